// SPDX-License-Identifier: GPL-3.0-or-later
// GNOME's interface settings read from dconf's databases and GLib's compiled schemas as files, against what
// GSettings itself answers (the gsettings tool, with the same environment) for the same files. The databases
// are written by dconf compile from key files, the schemas by glib-compile-schemas.
#include "gsettingsfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One database: the key file's text, and the keys it locks.
struct Db {
    QString name; // "user" for the user's database, else a file beside the profile
    // Key-file text as dconf compile takes it: groups are paths without the leading slash, and
    // values are written in GVariant's text form.
    QByteArray keys;
    // Full key paths, with the leading slash, one to a line in the locks file. An empty list
    // writes no such file.
    QByteArrayList locks;
};
using Dbs = QList<Db>;

// The variables that Environment clears, and the only ones it puts back. A variable set by a row
// but not listed here would stay set for the rows after it.
const char* const vars[] = {"HOME",           "XDG_CONFIG_HOME",   "XDG_RUNTIME_DIR",         "XDG_DATA_HOME",     "XDG_DATA_DIRS",
                            "XDG_CACHE_HOME", "DCONF_PROFILE",     "GSETTINGS_SCHEMA_DIR",    "GSETTINGS_BACKEND", "GTK_USE_PORTAL",
                            "GIO_MODULE_DIR", "GIO_EXTRA_MODULES", "DBUS_SESSION_BUS_ADDRESS"};

// The values are GVariant text, so a string brings its own quotes: interfaceKeys(nullptr, "'Sans
// 12'") gives the group's line and then font-name='Sans 12'. A null leaves its key out altogether,
// so that a database below or the schema's default answers for it.
QByteArray interfaceKeys(const char* theme, const char* font = nullptr)
{
    QByteArray k = "[org/gnome/desktop/interface]\n";
    if (theme)
        k += "gtk-theme=" + QByteArray(theme) + "\n";
    if (font)
        k += "font-name=" + QByteArray(font) + "\n";
    return k;
}

// True only if the program started, ended by itself within 30 seconds and returned 0. Otherwise
// its error output goes to the test's log and OUT is left as it was. The program inherits this
// process's environment as it is at the time of the call.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return false;
    }
    // The trimming takes off the final newline; gsettingsGet counts on that, as it cuts the quotes
    // off by position.
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return true;
}

// Writes the key files into a folder named after the database, so that several databases under one
// DIR don't mix their keys, and has dconf compile make the binary file TO from that folder.
bool compileDb(const QString& dir, const Db& db, const QString& to)
{
    const QString keyDir = dir + u"/keys-"_s + db.name;
    if (!QDir().mkpath(keyDir + u"/locks"_s))
        return false;
    QFile keys(keyDir + u"/00-keys"_s);
    if (!keys.open(QIODevice::WriteOnly) || keys.write(db.keys) < 0)
        return false;
    // Closed here because QFile buffers: dconf, another process, would otherwise find the file
    // still empty or short. The locks file is closed by the end of its block.
    keys.close();
    if (!db.locks.isEmpty()) {
        QFile locks(keyDir + u"/locks/00-locks"_s);
        if (!locks.open(QIODevice::WriteOnly) || locks.write(db.locks.join('\n') + '\n') < 0)
            return false;
    }
    // The user's database goes to config/dconf, which doesn't exist yet in a fresh temporary
    // directory.
    QDir().mkpath(QFileInfo(to).path());
    return run(u"dconf"_s, {u"compile"_s, to, keyDir});
}

// The variables of a row set in this process, and put back as they were.
class Environment {
public:
    // Clears every listed variable before setting the row's, so that nothing of the session the
    // test runs in reaches the row. A variable that was not set is not saved, which keeps "unset"
    // apart from "set but empty" when they are put back.
    explicit Environment(const QHash<QByteArray, QByteArray>& set)
    {
        for (const char* v : vars) {
            if (qEnvironmentVariableIsSet(v))
                saved_.insert(v, qgetenv(v));
            qunsetenv(v);
        }
        for (auto it = set.begin(); it != set.end(); ++it)
            qputenv(it.key().constData(), it.value());
    }
    ~Environment()
    {
        // Everything is unset first: a variable the row added and the session didn't have is in no
        // saved entry, and would otherwise remain. This also runs when a failed check returns
        // early from the test.
        for (const char* v : vars)
            qunsetenv(v);
        for (auto it = saved_.begin(); it != saved_.end(); ++it)
            qputenv(it.key().constData(), it.value());
    }

private:
    QHash<QByteArray, QByteArray> saved_;
};

// GSettings' own answer, "'value'" unquoted.
QString gsettingsGet(const char* key)
{
    QByteArray out;
    // The size is checked before the quotes are cut off. The text returned on failure equals no
    // row's expected value, so the comparison in the test fails and shows it.
    if (!run(u"gsettings"_s, {u"get"_s, u"org.gnome.desktop.interface"_s, QString::fromLatin1(key)}, &out) || out.size() < 2)
        return u"(gsettings failed)"_s;
    // One character goes from each end, whichever quote it is: a value with an apostrophe in it is
    // printed in double quotes. Escapes inside the value are not undone.
    return QString::fromUtf8(out.mid(1, out.size() - 2));
}

} // namespace

// The tests that read settings go the same way: setUp writes the row's files and changes no
// variable of this process, then an Environment puts the returned variables in force, and only
// then is anything asked. The last two tests work on bytes and need no environment.
class tst_GSettingsFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asGSettingsReadsThem_data();
    void asGSettingsReadsThem();
    void whatIsNotReadHere_data();
    void whatIsNotReadHere();
    void cutDatabasesFindNothingOrTheKey();
    void variantStrings_data();
    void variantStrings();

private:
    // Writes the row's files under DIR and returns the environment that names them.
    QHash<QByteArray, QByteArray> setUp(const QTemporaryDir& dir, const QString& profile, const Dbs& dbs, const QByteArray& override);
};

// An empty result means that a file could not be written or a tool failed. A good one is never
// empty, since it starts with the fixed entries below, so the callers need only check isEmpty().
QHash<QByteArray, QByteArray> tst_GSettingsFiles::setUp(const QTemporaryDir& dir, const QString& profile, const Dbs& dbs,
                                                        const QByteArray& override)
{
    const QString d = dir.path();
    QHash<QByteArray, QByteArray> env = {
        {"HOME", QFile::encodeName(d + u"/home"_s)},
        {"XDG_CONFIG_HOME", QFile::encodeName(d + u"/config"_s)},
        {"XDG_RUNTIME_DIR", QFile::encodeName(d + u"/run"_s)},
        {"XDG_DATA_HOME", QFile::encodeName(d + u"/data"_s)},
        {"XDG_DATA_DIRS", "/usr/share"},
        // gsettings reads without the session bus; no bus is started for it.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(d + u"/no-bus"_s)},
    };
    // The database "user" goes where XDG_CONFIG_HOME, set above, leads dconf for user-db:user. Any
    // other lies directly in the row's directory, where a profile names it as file-db:DIR/site,
    // DIR being replaced by the real path.
    for (const Db& db : dbs) {
        const QString to = db.name == u"user" ? d + u"/config/dconf/user"_s : d + u'/' + db.name;
        if (!compileDb(d, db, to))
            return {};
    }
    // "runtime:TEXT" is the runtime profile; "xdg:TEXT" the profile "user" in XDG_DATA_DIRS; "name:NAME" a named profile that is not there;
    // else the profile's text.
    if (profile.startsWith(u"runtime:")) {
        QDir().mkpath(d + u"/run/dconf"_s);
        QFile f(d + u"/run/dconf/profile"_s);
        if (!f.open(QIODevice::WriteOnly) || f.write(profile.mid(8).replace(u"DIR"_s, d).toUtf8()) < 0)
            return {};
    } else if (profile.startsWith(u"xdg:")) {
        QDir().mkpath(d + u"/share/dconf/profile"_s);
        QFile f(d + u"/share/dconf/profile/user"_s);
        if (!f.open(QIODevice::WriteOnly) || f.write(profile.mid(4).replace(u"DIR"_s, d).toUtf8()) < 0)
            return {};
        // The row's own folder comes first, for the profile; /usr/share stays behind it, because
        // the installed schemas are still found there.
        env.insert("XDG_DATA_DIRS", QFile::encodeName(d + u"/share:/usr/share"_s));
    } else if (profile.startsWith(u"name:")) {
        // No file is written for this one: the name alone goes into the variable.
        env.insert("DCONF_PROFILE", profile.mid(5).toUtf8());
    } else if (!profile.isEmpty()) {
        QFile f(d + u"/profile"_s);
        if (!f.open(QIODevice::WriteOnly) || f.write(QString(profile).replace(u"DIR"_s, d).toUtf8()) < 0)
            return {};
        env.insert("DCONF_PROFILE", QFile::encodeName(f.fileName()));
    }
    if (!override.isEmpty()) {
        // The system's schema compiled again with a vendor override, found first.
        const QString schemas = d + u"/schemas"_s;
        QDir().mkpath(schemas);
        // Both files are needed: the interface schema refers to enumerations that the second one
        // defines, and would not compile without it.
        if (!QFile::copy(u"/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"_s,
                         schemas + u"/org.gnome.desktop.interface.gschema.xml"_s) ||
            !QFile::copy(u"/usr/share/glib-2.0/schemas/org.gnome.desktop.enums.xml"_s, schemas + u"/org.gnome.desktop.enums.xml"_s))
            return {};
        QFile f(schemas + u"/90_vendor.gschema.override"_s);
        if (!f.open(QIODevice::WriteOnly) || f.write("[org.gnome.desktop.interface]\n" + override) < 0)
            return {};
        // Closed before the compiler, another process, reads the folder.
        f.close();
        if (!run(u"glib-compile-schemas"_s, {schemas}))
            return {};
        env.insert("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    }
    return env;
}

void tst_GSettingsFiles::asGSettingsReadsThem_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<Dbs>("dbs");
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QString>("theme"); // what GSettings answers, written here too, so that a row means what it says
    QTest::addColumn<QString>("font");
    const QString sys = u"/usr/share/glib-2.0/schemas/gschemas.compiled"_s;
    QTest::newRow("no database: the schema's defaults") << QString() << Dbs{} << QByteArray() << u"Adwaita"_s << u"Cantarell 11"_s;
    QTest::newRow("the user's database") << QString() << Dbs{{u"user"_s, interfaceKeys("'Adwaita-dark'", "'DejaVu Sans 9'"), {}}}
                                         << QByteArray() << u"Adwaita-dark"_s << u"DejaVu Sans 9"_s;
    QTest::newRow("one key set, the other the default")
        << QString() << Dbs{{u"user"_s, interfaceKeys(nullptr, "'Sans 12'"), {}}} << QByteArray() << u"Adwaita"_s << u"Sans 12"_s;
    // Each key is looked up by itself: the theme is found in the user's database, while the font,
    // not set there, comes from the site's.
    QTest::newRow("a system database under the user's")
        << u"user-db:user\nfile-db:DIR/site\n"_s
        << Dbs{{u"user"_s, interfaceKeys("'HighContrast'"), {}}, {u"site"_s, interfaceKeys("'Adwaita-dark'", "'Sans 8'"), {}}}
        << QByteArray() << u"HighContrast"_s << u"Sans 8"_s;
    // The lock covers the theme only, so the user's 'Adwaita-dark' is passed over for the site's
    // 'Adwaita', but the user's 'Sans 12' still wins over the site's 'Sans 8'.
    QTest::newRow("locked down in the system database")
        << u"user-db:user\nfile-db:DIR/site\n"_s
        << Dbs{{u"user"_s, interfaceKeys("'Adwaita-dark'", "'Sans 12'"), {}},
               {u"site"_s, interfaceKeys("'Adwaita'", "'Sans 8'"), {"/org/gnome/desktop/interface/gtk-theme"}}}
        << QByteArray() << u"Adwaita"_s << u"Sans 12"_s;
    // The search for a locked key starts at the database that locks it and goes on downwards: the
    // user's value is skipped, the site has none, and the base's 'HighContrast' is the answer.
    QTest::newRow("locked where it has no value: the databases below")
        << u"user-db:user\nfile-db:DIR/site\nfile-db:DIR/base\n"_s
        << Dbs{{u"user"_s, interfaceKeys("'Adwaita-dark'"), {}},
               {u"site"_s, interfaceKeys(nullptr, "'Sans 8'"), {"/org/gnome/desktop/interface/gtk-theme"}},
               {u"base"_s, interfaceKeys("'HighContrast'"), {}}}
        << QByteArray() << u"HighContrast"_s << u"Sans 8"_s;
    QTest::newRow("a lock in the top database locks nothing")
        << QString() << Dbs{{u"user"_s, interfaceKeys("'Adwaita-dark'"), {"/org/gnome/desktop/interface/gtk-theme"}}} << QByteArray()
        << u"Adwaita-dark"_s << u"Cantarell 11"_s;
    // The first value found settles it, even when its type is wrong: the answer is the schema's
    // default, not the good 'Adwaita-dark' in the database below.
    QTest::newRow("a value of another type: the default")
        << u"user-db:user\nfile-db:DIR/site\n"_s
        << Dbs{{u"user"_s, interfaceKeys("uint32 7", "@as ['Sans']"), {}}, {u"site"_s, interfaceKeys("'Adwaita-dark'"), {}}} << QByteArray()
        << u"Adwaita"_s << u"Cantarell 11"_s;
    QTest::newRow("the runtime profile") << u"runtime:file-db:DIR/site\n"_s
                                         << Dbs{{u"user"_s, interfaceKeys("'HighContrast'"), {}},
                                                {u"site"_s, interfaceKeys("'Adwaita-dark'"), {}}}
                                         << QByteArray() << u"Adwaita-dark"_s << u"Cantarell 11"_s;
    // The profile names the user's database, but none is made here: one that is absent counts as
    // empty.
    QTest::newRow("the profile user in XDG_DATA_DIRS")
        << u"xdg:user-db:user\nfile-db:DIR/site\n"_s << Dbs{{u"site"_s, interfaceKeys("'Adwaita-dark'", "'Sans 7'"), {}}} << QByteArray()
        << u"Adwaita-dark"_s << u"Sans 7"_s;
    // A lock works on the databases listed above its own. Here the user's is the second, so its
    // lock does count, unlike in the row where it is at the top.
    QTest::newRow("the user's database below another locks the key")
        << u"file-db:DIR/top\nuser-db:user\n"_s
        << Dbs{{u"top"_s, interfaceKeys("'HighContrast'"), {}},
               {u"user"_s, interfaceKeys("'Adwaita-dark'"), {"/org/gnome/desktop/interface/gtk-theme"}}}
        << QByteArray() << u"Adwaita-dark"_s << u"Cantarell 11"_s;
    QTest::newRow("a profile's comments, blanks and unknown lines")
        << u"# the site's\n\n  file-db:DIR/site  # last\nnonsense\nuser-db:\n"_s << Dbs{{u"site"_s, interfaceKeys("'Adwaita-dark'"), {}}}
        << QByteArray() << u"Adwaita-dark"_s << u"Cantarell 11"_s;
    QTest::newRow("a named profile that is missing: no databases")
        << u"name:no-such-profile"_s << Dbs{{u"user"_s, interfaceKeys("'Adwaita-dark'"), {}}} << QByteArray() << u"Adwaita"_s
        << u"Cantarell 11"_s;
    QTest::newRow("a vendor's override of the defaults")
        << QString() << Dbs{} << QByteArray("gtk-theme='HighContrast'\nfont-name='Noto Sans 10'\n") << u"HighContrast"_s
        << u"Noto Sans 10"_s;
    // The user's value is the same as the schema's plain default, yet must win: a reader that took
    // it for unset would answer 'HighContrast'.
    QTest::newRow("the user's over a vendor's override") << QString() << Dbs{{u"user"_s, interfaceKeys("'Adwaita'"), {}}}
                                                         << QByteArray("gtk-theme='HighContrast'\n") << u"Adwaita"_s << u"Cantarell 11"_s;
    QTest::newRow("non-ASCII, quotes and escapes in the key file")
        << QString() << Dbs{{u"user"_s, interfaceKeys("\"Th\\u00e8me 'a'\"", "'Sans \\u03a9 9'"), {}}} << QByteArray() << u"Thème 'a'"_s
        << u"Sans Ω 9"_s;
}

void tst_GSettingsFiles::asGSettingsReadsThem()
{
    QFETCH(QString, profile);
    QFETCH(Dbs, dbs);
    QFETCH(QByteArray, override);
    QFETCH(QString, theme);
    QFETCH(QString, font);
    // Without a profile of the row's own, dconf would read this machine's profile "user", if it has one.
    if ((profile.isEmpty() || profile.startsWith(u"xdg:")) && QFile::exists(u"/etc/dconf/profile/user"_s))
        QSKIP("this machine has /etc/dconf/profile/user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QHash<QByteArray, QByteArray> env = setUp(dir, profile, dbs, override);
    QVERIFY(!env.isEmpty());
    // It needs a name, as an unnamed one would be destroyed at the end of this statement. Declared
    // after the directory, it is destroyed first, so the variables are back before the files go.
    const Environment set(env);
    // GSettings itself says what the row holds.
    QCOMPARE(gsettingsGet("gtk-theme"), theme);
    QCOMPARE(gsettingsGet("font-name"), font);
    const TGnomeInterface read = ReadGnomeInterface();
    QCOMPARE(read.From, TGnomeInterface::Source::Read);
    QCOMPARE(read.GtkTheme, theme);
    QCOMPARE(read.FontName, font);
}

void tst_GSettingsFiles::whatIsNotReadHere_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("garbage"); // the user's database's bytes
    QTest::addColumn<TGnomeInterface::Source>("from");
    using S = TGnomeInterface::Source;
    QTest::newRow("GSETTINGS_BACKEND=memory") << QString() << QByteArray("GSETTINGS_BACKEND=memory") << QByteArray() << S::Unknown;
    QTest::newRow("GSETTINGS_BACKEND=keyfile") << QString() << QByteArray("GSETTINGS_BACKEND=keyfile") << QByteArray() << S::Unknown;
    QTest::newRow("GSETTINGS_BACKEND=dconf") << QString() << QByteArray("GSETTINGS_BACKEND=dconf") << QByteArray() << S::Read;
    QTest::newRow("GTK through the portal") << QString() << QByteArray("GTK_USE_PORTAL=1") << QByteArray() << S::Unknown;
    QTest::newRow("GIO's modules elsewhere") << QString() << QByteArray("GIO_MODULE_DIR=/nowhere") << QByteArray() << S::Unknown;
    QTest::newRow("a service's database") << u"user-db:user\nservice-db:ca.desrt.dconf-editor.Demo.MutableSubdir\n"_s << QByteArray()
                                          << QByteArray() << S::Unknown;
    QTest::newRow("a user's database that is not one")
        << QString() << QByteArray() << QByteArray("not a database at all, 40 bytes long") << S::Unknown;
    QTest::newRow("in the other byte order") << QString() << QByteArray() << QByteArray("raVGtnai") + QByteArray(40, '\0') << S::Unknown;
    QTest::newRow("no schema installed") << QString() << QByteArray("XDG_DATA_DIRS=/nonexistent") << QByteArray() << S::NoSchema;
}

void tst_GSettingsFiles::whatIsNotReadHere()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, garbage);
    QFETCH(TGnomeInterface::Source, from);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QHash<QByteArray, QByteArray> env = setUp(dir, profile, {}, {});
    QVERIFY(!env.isEmpty());
    // Only the first two parts are used, so a row's value must hold no further "=". The entry
    // replaces one that setUp made, as with XDG_DATA_DIRS.
    if (!variable.isEmpty())
        env.insert(variable.split('=')[0], variable.split('=')[1]);
    // Written after setUp, to the path where the user's database would be; these rows compile
    // none, so the folder has to be made too.
    if (!garbage.isEmpty()) {
        QDir().mkpath(dir.filePath(u"config/dconf"_s));
        QFile f(dir.filePath(u"config/dconf/user"_s));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(garbage) == garbage.size());
    }
    const Environment set(env);
    QCOMPARE(ReadGnomeInterface().From, from);
}

// A database cut anywhere is no table, or one that finds only what it still holds whole: never a read out of it.
void tst_GSettingsFiles::cutDatabasesFindNothingOrTheKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"db"_s);
    QVERIFY(compileDb(dir.path(), {u"db"_s, interfaceKeys("'Adwaita-dark'", "'Sans 9'") + "[a/b]\nc=1\n", {"/a/b/c"}}, file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    const TGvdbTable full = TGvdbTable::FromFile(whole);
    QVERIFY(full.IsValid());
    QCOMPARE(VariantString(full.Value("/org/gnome/desktop/interface/gtk-theme").value_or("")), u"Adwaita-dark"_s);
    QVERIFY(full.Table(".locks").HasValue("/a/b/c"));
    // A key matches only as a whole: not short of its last letter, not without its leading slash,
    // not with one added at its end.
    QVERIFY(!full.HasValue("/org/gnome/desktop/interface/gtk-them"));
    QVERIFY(!full.HasValue("org/gnome/desktop/interface/gtk-theme"));
    QVERIFY(!full.HasValue("/a/b/c/"));
    // Directories are lists, not values.
    QVERIFY(!full.HasValue("/org/gnome/"));
    // Every proper beginning of the file is tried, from no bytes at all to all but the last. A key
    // may be missing from it, but if it is found, its value must be the whole file's, byte for
    // byte.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const TGvdbTable cut = TGvdbTable::FromFile(whole.left(n));
        for (const char* key : {"/org/gnome/desktop/interface/gtk-theme", "/org/gnome/desktop/interface/font-name"})
            if (const std::optional<QByteArrayView> v = cut.Value(key))
                QCOMPARE(v->toByteArray(), full.Value(key)->toByteArray());
        // The lock's path is 6 bytes long: if it first stood at offset 500, a cut file could find
        // it only from n = 506 on.
        if (cut.Table(".locks").HasValue("/a/b/c"))
            QVERIFY(n >= whole.indexOf("/a/b/c") + 6);
    }
    // A byte changed anywhere: still nothing read outside the file (run under the sanitizers too).
    for (qsizetype i = 0; i < whole.size(); ++i) {
        QByteArray changed = whole;
        // An exclusive or with a value that isn't zero changes whatever byte is there, 0x00
        // becoming 0x5a for example. The copy detaches on this write, so the next round starts
        // again from the unchanged file. The results are dropped because a changed file may
        // rightly give another value or none.
        changed[i] = char(changed[i] ^ 0x5a);
        const TGvdbTable t = TGvdbTable::FromFile(changed);
        (void)t.Value("/org/gnome/desktop/interface/gtk-theme");
        (void)t.Table(".locks").HasValue("/a/b/c");
    }
}

// A variant is its data, a zero byte and its type. The lengths are given because a literal with
// zeros in it would otherwise end at the first: "Adwaita", its own closing zero, the separating
// zero and "s" make 7 + 1 + 1 + 1 = 10.
void tst_GSettingsFiles::variantStrings_data()
{
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<QString>("expected"); // "(none)" where it is not a string
    QTest::newRow("s") << QByteArray("Adwaita\0\0s", 10) << u"Adwaita"_s;
    // An empty string is still a string: the result holds an empty text, which is not the same as
    // "(none)".
    QTest::newRow("empty s") << QByteArray("\0\0s", 3) << QString();
    QTest::newRow("(s)") << QByteArray("Cantarell 11\0\0(s)", 17) << u"Cantarell 11"_s;
    QTest::newRow("a string with options") << QByteArray("default\0e\0\0\0\x08\0(s(yau))", 21) << u"(none)"_s;
    QTest::newRow("u") << QByteArray("\7\0\0\0\0u", 6) << u"(none)"_s;
    // The one zero here is the separator before the type, which leaves the string without its own.
    QTest::newRow("s without its zero") << QByteArray("Adwaita\0s", 9) << u"(none)"_s;
    QTest::newRow("s with a zero inside") << QByteArray("Adw\0aita\0\0s", 11) << u"(none)"_s;
    QTest::newRow("no type") << QByteArray("Adwaita") << u"(none)"_s;
}

void tst_GSettingsFiles::variantStrings()
{
    QFETCH(QByteArray, variant);
    QFETCH(QString, expected);
    // The substitute text keeps "not a string" apart from an empty string; a plain value_or of an
    // empty text would make the two look alike.
    QCOMPARE(VariantString(variant).value_or(u"(none)"_s), expected);
}

QTEST_MAIN(tst_GSettingsFiles)
#include "tst_gsettingsfiles.moc"
