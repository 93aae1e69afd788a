// SPDX-License-Identifier: GPL-3.0-or-later
// What the program prepares in its idle time after the first frame (the system's font configuration, the
// faces of menus and tooltips, the pop-up menu made) changes no pixel: the windows, the menu, the tooltips,
// the note and a scroll bar's menu, in both languages, opened after all of it against opened at once (when
// the first of them makes the switch itself), and drawn in the same faces. The real program runs through
// tests/tools/grabpopups on a bare X server; QT_SCALE_FACTOR comes from the run.
#include "picturecompare.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_IdlePictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void samePictures_data();
    void samePictures();
    void sameFaces();

private:
    bool grab(const QString& steps, const QTemporaryDir& dir);
    QTemporaryDir atOnce_, afterIdle_;
};

bool tst_IdlePictures::grab(const QString& steps, const QTemporaryDir& dir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "GTK_THEME", "TINTARO_SYSTEM_FONTS"})
        env.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(qEnvironmentVariable("TINTARO_GRABPOPUPS"), {dir.path(), steps});
    return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void tst_IdlePictures::initTestCase()
{
    QVERIFY(atOnce_.isValid() && afterIdle_.isValid());
    QVERIFY(grab(u"menu,tip,note,bar"_s, atOnce_));
    QVERIFY(grab(u"idle,menu,tip,note,bar"_s, afterIdle_));
}

void tst_IdlePictures::samePictures_data()
{
    QTest::addColumn<QString>("picture");
    for (const char* p :
         {"main-it", "about", "main-after", "menu-it", "tip-it", "note-it", "bar-it", "menu-en", "tip-en", "note-en", "bar-en"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void tst_IdlePictures::samePictures()
{
    QFETCH(QString, picture);
    const QString difference =
        PictureDifference(QDir(atOnce_.path()), u"at once"_s, QDir(afterIdle_.path()), u"after idle"_s, picture, u"idlepictures-seen"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_IdlePictures::sameFaces()
{
    QFile a(atOnce_.filePath(u"faces.txt"_s)), b(afterIdle_.filePath(u"faces.txt"_s));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray faces = a.readAll();
    QVERIFY(faces.contains("configuration: own"));
    QCOMPARE(b.readAll(), faces);
}

QTEST_MAIN(tst_IdlePictures)
#include "tst_idlepictures.moc"
