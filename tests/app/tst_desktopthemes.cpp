// SPDX-License-Identifier: GPL-3.0-or-later
// The windows, the menu, the tooltips, the note and a scroll bar's menu as a light GNOME and a light Xfce
// show them, against Qt's own way there (its GTK theme loaded, as QT_QPA_PLATFORMTHEME=gtk3 has it): the
// same pixels, in both languages, with the theme left out; the windows the same as on a bare X server; and a
// dark window where the desktop asks for one. Each desktop is its name and a settings daemon (xsettingsd)
// serving its theme and interface font, on the bare X server this runs on; the real program is started
// through tests/tools/grabpopups, which starts as the program does. QT_SCALE_FACTOR comes from the run.
#include "picturecompare.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Desktop {
    const char* name;
    const char* currentDesktop;
    const char* xsettings; // the settings daemon's configuration; none where empty
    QStringList env;       // more variables
};

const char* const gnomeLight = "Net/ThemeName \"Adwaita\"\nNet/IconThemeName \"Adwaita\"\nGtk/FontName \"Cantarell 11\"\n";
const char* const gnomeDark = "Net/ThemeName \"Adwaita-dark\"\nNet/IconThemeName \"Adwaita\"\nGtk/FontName \"Cantarell 11\"\n";
const char* const xfceLight = "Net/ThemeName \"Xfce\"\nNet/IconThemeName \"Tango\"\nGtk/FontName \"Sans 10\"\n";

const Desktop desktops[] = {
    {"bare X", "", "", {}},
    {"GNOME", "GNOME", gnomeLight, {}},
    {"GNOME, Qt's way", "GNOME", gnomeLight, {u"QT_QPA_PLATFORMTHEME=gtk3"_s}},
    {"Xfce", "XFCE", xfceLight, {}},
    {"Xfce, Qt's way", "XFCE", xfceLight, {u"QT_QPA_PLATFORMTHEME=gtk3"_s}},
    {"GNOME, dark theme", "GNOME", gnomeDark, {}},
    {"GNOME, GTK_THEME dark", "GNOME", gnomeLight, {u"GTK_THEME=Adwaita:dark"_s}},
};

const QStringList windows = {u"main-it"_s, u"about"_s, u"main-after"_s};
const QStringList popups = {u"menu-it"_s, u"tip-it"_s, u"note-it"_s, u"bar-it"_s, u"menu-en"_s, u"tip-en"_s, u"note-en"_s, u"bar-en"_s};

// WCAG's relative luminance of a pixel, worked out here.
double luminance(QRgb p)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

} // namespace

class tst_DesktopThemes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startedAsDecided_data();
    void startedAsDecided();
    void sameAsQtsOwnWay_data();
    void sameAsQtsOwnWay();
    void windowsAsOnBareX_data();
    void windowsAsOnBareX();
    void darkWhereTheDesktopAsks_data();
    void darkWhereTheDesktopAsks();

private:
    struct Run {
        QTemporaryDir dir;
        QString decided;
    };
    bool grab(const Desktop& d, Run& run);
    void comparePictures(const QString& a, const QString& b, const QString& name);
    std::map<QString, std::unique_ptr<Run>> runs_;
};

bool tst_DesktopThemes::grab(const Desktop& d, Run& run)
{
    // The settings daemon holds the screen's XSETTINGS selection while the program starts.
    QProcess daemon;
    QTemporaryDir conf;
    if (*d.xsettings) {
        QFile f(conf.filePath(u"xsettingsd.conf"_s));
        if (!f.open(QIODevice::WriteOnly) || f.write(d.xsettings) < 0)
            return false;
        f.close();
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(u"xsettingsd"_s, {u"-c"_s, f.fileName()});
        QByteArray said;
        const bool owns = QTest::qWaitFor(
            [&] {
                said += daemon.readAll();
                return said.contains("Took ownership") || daemon.state() == QProcess::NotRunning;
            },
            20000);
        if (!owns || !said.contains("Took ownership")) {
            qWarning("xsettingsd: %s", said.constData());
            return false;
        }
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "GTK_THEME", "TINTARO_SYSTEM_FONTS"})
        env.remove(QString::fromLatin1(v));
    if (*d.currentDesktop)
        env.insert(u"XDG_CURRENT_DESKTOP"_s, QString::fromLatin1(d.currentDesktop));
    // GTK's settings files of this machine's user stay out of it: the daemon's settings decide.
    env.insert(u"XDG_CONFIG_HOME"_s, conf.path());
    for (const QString& v : d.env)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(qEnvironmentVariable("TINTARO_GRABPOPUPS"), {run.dir.path()});
    const bool ok = p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        daemon.waitForFinished(10000);
    }
    QFile decided(run.dir.filePath(u"desktop.txt"_s));
    if (!ok || !decided.open(QIODevice::ReadOnly))
        return false;
    run.decided = QString::fromUtf8(decided.readAll()).trimmed();
    return true;
}

void tst_DesktopThemes::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb", "run on an X server (QT_QPA_PLATFORM=xcb)");
    for (const Desktop& d : desktops) {
        auto run = std::make_unique<Run>();
        QVERIFY(run->dir.isValid());
        QVERIFY2(grab(d, *run), d.name);
        runs_[QString::fromLatin1(d.name)] = std::move(run);
    }
}

void tst_DesktopThemes::startedAsDecided_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("decided");
    const auto row = [](const char* d, const char* theme, const char* loaded) {
        QTest::newRow(d) << QString::fromLatin1(d)
                         << u"theme: %1\ngtk theme loaded: %2"_s.arg(QLatin1StringView(theme), QLatin1StringView(loaded));
    };
    row("bare X", "untouched", "no");
    row("GNOME", "left out", "no");
    row("GNOME, Qt's way", "untouched", "yes");
    row("Xfce", "left out", "no");
    row("Xfce, Qt's way", "untouched", "yes");
    row("GNOME, dark theme", "kept", "yes");
    row("GNOME, GTK_THEME dark", "kept", "yes");
}

// Left out where it changes nothing, and then not loaded at all; loaded where it changes the windows or is named.
void tst_DesktopThemes::startedAsDecided()
{
    QFETCH(QString, desktop);
    QFETCH(QString, decided);
    QCOMPARE(runs_.at(desktop)->decided, decided);
}

void tst_DesktopThemes::comparePictures(const QString& a, const QString& b, const QString& name)
{
    const QString difference =
        PictureDifference(QDir(runs_.at(a)->dir.path()), a, QDir(runs_.at(b)->dir.path()), b, name, u"desktopthemes-seen"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_DesktopThemes::sameAsQtsOwnWay_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("picture");
    for (const char* d : {"GNOME", "Xfce"})
        for (const QString& picture : windows + popups)
            QTest::addRow("%s: %s", d, qPrintable(picture)) << QString::fromLatin1(d) << picture;
}

void tst_DesktopThemes::sameAsQtsOwnWay()
{
    QFETCH(QString, desktop);
    QFETCH(QString, picture);
    comparePictures(desktop, desktop + u", Qt's way"_s, picture);
}

void tst_DesktopThemes::windowsAsOnBareX_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("picture");
    for (const char* d : {"GNOME", "Xfce"})
        for (const QString& picture : windows)
            QTest::addRow("%s: %s", d, qPrintable(picture)) << QString::fromLatin1(d) << picture;
}

void tst_DesktopThemes::windowsAsOnBareX()
{
    QFETCH(QString, desktop);
    QFETCH(QString, picture);
    comparePictures(desktop, u"bare X"_s, picture);
}

void tst_DesktopThemes::darkWhereTheDesktopAsks_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("picture");
    for (const char* d : {"GNOME, dark theme", "GNOME, GTK_THEME dark"})
        for (const QString& picture : {u"main-it"_s, u"about"_s, u"menu-it"_s})
            QTest::addRow("%s: %s", d, qPrintable(picture)) << QString::fromLatin1(d) << picture;
}

// The windows' and the menu's face, a pixel of them that only the palette colours (inside the frame, above
// everything drawn on it), is as dark as the dark palette makes it, and light on a bare X server.
void tst_DesktopThemes::darkWhereTheDesktopAsks()
{
    QFETCH(QString, desktop);
    QFETCH(QString, picture);
    const QImage dark(runs_.at(desktop)->dir.filePath(picture + u".png"_s));
    const QImage light(runs_.at(u"bare X"_s)->dir.filePath(picture + u".png"_s));
    QVERIFY(!dark.isNull() && !light.isNull());
    const auto face = [](const QImage& i) { return i.pixel(i.width() - 5, i.height() - 5); };
    QVERIFY2(luminance(face(light)) > 0.8, qPrintable(QColor(face(light)).name()));
    QVERIFY2(luminance(face(dark)) < 0.05, qPrintable(QColor(face(dark)).name()));
}

QTEST_MAIN(tst_DesktopThemes)
#include "tst_desktopthemes.moc"
