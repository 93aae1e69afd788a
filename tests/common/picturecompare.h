// SPDX-License-Identifier: GPL-3.0-or-later
// Two grabs of one picture compared pixel for pixel, as the tests that grab the windows in two ways compare
// them: where they differ, both are kept for a person to look at.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

using namespace Qt::StringLiterals;

// The picture name.png of the folders of two runs, a and b: empty when they are the same to the pixel, else
// what is wrong. Differing pictures are saved as keptFolder/RUN-name.png, RUN the run's name.
inline QString PictureDifference(const QDir& a, const QString& runA, const QDir& b, const QString& runB, const QString& name,
                                 const QString& keptFolder)
{
    const QImage one = QImage(a.filePath(name + u".png"_s)).convertToFormat(QImage::Format_RGB32);
    const QImage other = QImage(b.filePath(name + u".png"_s)).convertToFormat(QImage::Format_RGB32);
    if (one.isNull() || other.isNull())
        return u"%1.png is missing from a run"_s.arg(name);
    if (one.size() != other.size())
        return u"%1.png: %2x%3 against %4x%5"_s.arg(name).arg(one.width()).arg(one.height()).arg(other.width()).arg(other.height());
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != other.pixel(x, y);
    if (!differing)
        return {};
    const QString kept = QDir::current().absoluteFilePath(keptFolder);
    QDir().mkpath(kept);
    const auto file = [&](const QString& run) { return kept + u'/' + QString(run).replace(u' ', u'_') + u'-' + name + u".png"_s; };
    one.save(file(runA));
    other.save(file(runB));
    return u"%1 pixels differ; both pictures are in %2"_s.arg(differing).arg(kept);
}
