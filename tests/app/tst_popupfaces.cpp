// SPDX-License-Identifier: GPL-3.0-or-later
// The menu, a preview line's tooltip, the note under the tag field and the menu Qt gives the window's
// scroll bars are drawn in the desktop's face
// whichever font configuration the program starts with: pictures of them, in both languages, taken by the
// real program with its own configuration and with the system's (TINTARO_SYSTEM_FONTS=1), are the same
// pixel for pixel, and so is the main window after them. With its own configuration the program is run
// once for each of them opened first (the menu by the right button and by its key, the tooltip, the
// note, the scroll bar's menu), since the first decides. Run on a bare X server (no window manager), as the grabbing program,
// TINTARO_GRABPOPUPS, is.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList firstOpened = {u"menu,tip,note,bar"_s, u"keys,tip,note,bar"_s, u"tip,menu,note,bar"_s, u"note,menu,tip,bar"_s,
                                 u"bar,menu,tip,note"_s};

} // namespace

class tst_PopupFaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void drawnAsWithTheSystemsConfiguration_data();
    void drawnAsWithTheSystemsConfiguration();
    void eachInTheFaceTheSystemGives_data();
    void eachInTheFaceTheSystemGives();

private:
    // The pictures of one run and what it said of its faces.
    struct Run {
        QTemporaryDir dir;
        QStringList faces;
    };
    static bool grab(Run& run, const QByteArray& systemFonts, const QString& steps);
    Run system_;
    std::map<QString, std::unique_ptr<Run>> own_;
};

bool tst_PopupFaces::grab(Run& run, const QByteArray& systemFonts, const QString& steps)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TINTARO_SYSTEM_FONTS"_s, QString::fromLatin1(systemFonts));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(qEnvironmentVariable("TINTARO_GRABPOPUPS"), {run.dir.path(), steps});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    QFile faces(run.dir.filePath(u"faces.txt"_s));
    if (!faces.open(QIODevice::ReadOnly))
        return false;
    run.faces = QString::fromUtf8(faces.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return true;
}

void tst_PopupFaces::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb", "run on an X server (QT_QPA_PLATFORM=xcb)");
    QVERIFY(system_.dir.isValid());
    QVERIFY(grab(system_, "1", firstOpened.front()));
    QCOMPARE(system_.faces.value(0), u"configuration: system"_s);
    for (const QString& steps : firstOpened) {
        auto run = std::make_unique<Run>();
        QVERIFY(run->dir.isValid());
        QVERIFY2(grab(*run, "0", steps), qPrintable(steps));
        // Drawn with the configuration it was meant to.
        QCOMPARE(run->faces.value(0), u"configuration: own"_s);
        own_[steps] = std::move(run);
    }
}

void tst_PopupFaces::drawnAsWithTheSystemsConfiguration_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("picture");
    for (const QString& steps : firstOpened) {
        for (const QString& language : {u"it"_s, u"en"_s})
            for (const QString& popup : {u"menu"_s, u"tip"_s, u"note"_s, u"bar"_s})
                QTest::addRow("%s first: %s-%s", qPrintable(steps.section(u',', 0, 0)), qPrintable(popup), qPrintable(language))
                    << steps << popup + u'-' + language;
        QTest::addRow("%s first: the main window after them", qPrintable(steps.section(u',', 0, 0))) << steps << u"main-after"_s;
    }
}

void tst_PopupFaces::drawnAsWithTheSystemsConfiguration()
{
    QFETCH(QString, steps);
    QFETCH(QString, picture);
    const QImage own = QImage(own_.at(steps)->dir.filePath(picture + u".png"_s)).convertToFormat(QImage::Format_RGB32);
    const QImage system = QImage(system_.dir.filePath(picture + u".png"_s)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!own.isNull() && !system.isNull());
    QCOMPARE(own.size(), system.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            differing += (own.pixel(x, y) & RGB_MASK) != (system.pixel(x, y) & RGB_MASK);
    if (differing) {
        const QString kept = QDir::current().absoluteFilePath(u"popupfaces-seen"_s);
        QDir().mkpath(kept);
        const QString name = steps.section(u',', 0, 0) + u"-first-"_s + picture;
        own.save(kept + u'/' + name + u"-own.png"_s);
        system.save(kept + u'/' + name + u"-system.png"_s);
        QFAIL(qPrintable(u"%1 pixels differ; both pictures are in %2"_s.arg(differing).arg(kept)));
    }
}

void tst_PopupFaces::eachInTheFaceTheSystemGives_data()
{
    QTest::addColumn<QString>("steps");
    for (const QString& steps : firstOpened)
        QTest::addRow("%s first", qPrintable(steps.section(u',', 0, 0))) << steps;
}

// The face the system's configuration gives, not one of the layouts' that the program's own has at hand.
void tst_PopupFaces::eachInTheFaceTheSystemGives()
{
    QFETCH(QString, steps);
    const QStringList own = own_.at(steps)->faces.mid(1);
    QCOMPARE(own, system_.faces.mid(1));
    for (const QString& line : own)
        QVERIFY2(!line.contains(u"Liberation"_s), qPrintable(line));
}

QTEST_MAIN(tst_PopupFaces)
#include "tst_popupfaces.moc"
