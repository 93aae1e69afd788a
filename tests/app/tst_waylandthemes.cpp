// SPDX-License-Identifier: GPL-3.0-or-later
// The windows, the menu, the tooltips, the note and a scroll bar's menu as GNOME shows them on Wayland, where
// the theme and the interface font come from GSettings (dconf's user database, written here by dconf compile):
// the same pixels with the theme left out as Qt's own way there (its GTK theme loaded, QT_QPA_PLATFORMTHEME=gtk3),
// in both languages; the windows the same as with no desktop named; Qt's GTK theme kept, and a dark window,
// where the database asks for a dark theme, and kept where GSettings reads another backend. Runs on a private
// headless Weston; the real program is started through tests/tools/grabpopups, which starts as the program does.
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
    const char* keys; // the user's dconf database as a key file; none where empty
    QStringList env;
};

const char* const gnomeLight = "[org/gnome/desktop/interface]\ngtk-theme='Adwaita'\nfont-name='Cantarell 11'\n";
const char* const gnomeDark = "[org/gnome/desktop/interface]\ngtk-theme='Adwaita-dark'\nfont-name='Cantarell 11'\n";

const Desktop desktops[] = {
    {"no desktop name", "", "", {}},
    {"GNOME", "GNOME", gnomeLight, {}},
    {"GNOME, Qt's way", "GNOME", gnomeLight, {u"QT_QPA_PLATFORMTHEME=gtk3"_s}},
    {"GNOME, the schema's defaults", "GNOME", "", {}},
    {"GNOME, dark theme", "GNOME", gnomeDark, {}},
    {"GNOME, another backend", "GNOME", gnomeLight, {u"GSETTINGS_BACKEND=memory"_s}},
};

const QStringList windows = {u"main-it"_s, u"about"_s, u"main-after"_s};
const QStringList popups = {u"menu-it"_s, u"tip-it"_s, u"note-it"_s, u"bar-it"_s, u"menu-en"_s, u"tip-en"_s, u"note-en"_s, u"bar-en"_s};

double luminance(QRgb p)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

} // namespace

class tst_WaylandThemes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startedAsDecided_data();
    void startedAsDecided();
    void sameAsQtsOwnWay_data();
    void sameAsQtsOwnWay();
    void windowsAsWithNoDesktopName_data();
    void windowsAsWithNoDesktopName();
    void darkWhereTheDatabaseAsks_data();
    void darkWhereTheDatabaseAsks();

private:
    struct Run {
        QTemporaryDir dir;
        QString decided;
    };
    bool grab(const Desktop& d, Run& run);
    void comparePictures(const QString& a, const QString& b, const QString& name);
    std::map<QString, std::unique_ptr<Run>> runs_;
};

bool tst_WaylandThemes::grab(const Desktop& d, Run& run)
{
    QTemporaryDir conf;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "GTK_THEME", "TINTARO_SYSTEM_FONTS", "GSETTINGS_BACKEND",
                          "GSETTINGS_SCHEMA_DIR", "DCONF_PROFILE", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(v));
    // This machine's user's settings stay out of it: the profile names the run's own user database alone.
    env.insert(u"XDG_CONFIG_HOME"_s, conf.path());
    QFile profile(conf.filePath(u"profile"_s));
    if (!profile.open(QIODevice::WriteOnly) || profile.write("user-db:user\n") < 0)
        return false;
    profile.close();
    env.insert(u"DCONF_PROFILE"_s, profile.fileName());
    if (*d.keys) {
        QDir().mkpath(conf.filePath(u"keys"_s));
        QFile keys(conf.filePath(u"keys/00"_s));
        if (!keys.open(QIODevice::WriteOnly) || keys.write(d.keys) < 0)
            return false;
        keys.close();
        if (!QDir().mkpath(conf.filePath(u"dconf"_s)) ||
            QProcess::execute(u"dconf"_s, {u"compile"_s, conf.filePath(u"dconf/user"_s), conf.filePath(u"keys"_s)}) != 0)
            return false;
    }
    if (*d.currentDesktop)
        env.insert(u"XDG_CURRENT_DESKTOP"_s, QString::fromLatin1(d.currentDesktop));
    for (const QString& v : d.env)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(qEnvironmentVariable("TINTARO_GRABPOPUPS"), {run.dir.path()});
    const bool ok = p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile decided(run.dir.filePath(u"desktop.txt"_s));
    if (!ok || !decided.open(QIODevice::ReadOnly))
        return false;
    run.decided = QString::fromUtf8(decided.readAll()).trimmed();
    return true;
}

void tst_WaylandThemes::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("QT_QPA_PLATFORM") == u"wayland", "run on a Wayland compositor (QT_QPA_PLATFORM=wayland)");
    for (const Desktop& d : desktops) {
        auto run = std::make_unique<Run>();
        QVERIFY(run->dir.isValid());
        QVERIFY2(grab(d, *run), d.name);
        runs_[QString::fromLatin1(d.name)] = std::move(run);
    }
}

void tst_WaylandThemes::startedAsDecided_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("decided");
    const auto row = [](const char* d, const char* theme, const char* loaded) {
        QTest::newRow(d) << QString::fromLatin1(d)
                         << u"theme: %1\ngtk theme loaded: %2"_s.arg(QLatin1StringView(theme), QLatin1StringView(loaded));
    };
    row("no desktop name", "untouched", "no");
    row("GNOME", "left out", "no");
    row("GNOME, Qt's way", "untouched", "yes");
    row("GNOME, the schema's defaults", "left out", "no");
    row("GNOME, dark theme", "kept", "yes");
    row("GNOME, another backend", "untouched", "yes");
}

void tst_WaylandThemes::startedAsDecided()
{
    QFETCH(QString, desktop);
    QFETCH(QString, decided);
    QCOMPARE(runs_.at(desktop)->decided, decided);
}

void tst_WaylandThemes::comparePictures(const QString& a, const QString& b, const QString& name)
{
    const QString difference =
        PictureDifference(QDir(runs_.at(a)->dir.path()), a, QDir(runs_.at(b)->dir.path()), b, name, u"waylandthemes-seen"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_WaylandThemes::sameAsQtsOwnWay_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("picture");
    for (const char* d : {"GNOME", "GNOME, the schema's defaults"})
        for (const QString& picture : windows + popups)
            QTest::addRow("%s: %s", d, qPrintable(picture)) << QString::fromLatin1(d) << picture;
}

void tst_WaylandThemes::sameAsQtsOwnWay()
{
    QFETCH(QString, desktop);
    QFETCH(QString, picture);
    comparePictures(desktop, u"GNOME, Qt's way"_s, picture);
}

void tst_WaylandThemes::windowsAsWithNoDesktopName_data()
{
    QTest::addColumn<QString>("picture");
    for (const QString& picture : windows)
        QTest::newRow(qPrintable(picture)) << picture;
}

void tst_WaylandThemes::windowsAsWithNoDesktopName()
{
    QFETCH(QString, picture);
    comparePictures(u"GNOME"_s, u"no desktop name"_s, picture);
}

void tst_WaylandThemes::darkWhereTheDatabaseAsks_data()
{
    QTest::addColumn<QString>("picture");
    for (const QString& picture : {u"main-it"_s, u"about"_s, u"menu-it"_s})
        QTest::newRow(qPrintable(picture)) << picture;
}

// A pixel only the palette colours, inside the frame: dark under the dark theme, light without a desktop.
void tst_WaylandThemes::darkWhereTheDatabaseAsks()
{
    QFETCH(QString, picture);
    const QImage dark(runs_.at(u"GNOME, dark theme"_s)->dir.filePath(picture + u".png"_s));
    const QImage light(runs_.at(u"no desktop name"_s)->dir.filePath(picture + u".png"_s));
    QVERIFY(!dark.isNull() && !light.isNull());
    const auto face = [](const QImage& i) { return i.pixel(i.width() - 5, i.height() - 5); };
    QVERIFY2(luminance(face(light)) > 0.8, qPrintable(QColor(face(light)).name()));
    QVERIFY2(luminance(face(dark)) < 0.05, qPrintable(QColor(face(dark)).name()));
}

QTEST_MAIN(tst_WaylandThemes)
#include "tst_waylandthemes.moc"
