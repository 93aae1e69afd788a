// SPDX-License-Identifier: GPL-3.0-or-later
// What start-up reads to decide whether the desktop's GTK theme would change the windows: the XSETTINGS
// property of the settings daemon, GTK's settings.ini files, the desktop's name, and the decision on them.
// The properties are written here byte by byte as the XSETTINGS specification lays them out.
#include "desktoptheme.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// An XSETTINGS property written by hand: the byte order, the serial, the count, then each setting.
class XSettingsWriter {
public:
    // The one flag sets both the byte-order mark and the layout of each number after it, so the
    // two agree within a property.
    explicit XSettingsWriter(bool msbFirst) : msb_(msbFirst) {}

    // Returns the writer itself so that settings chain, and they stand in the data in the order of
    // the calls. The length field counts the bare value: "Adwaita" goes out as length 7 followed
    // by 8 bytes, the last one padding.
    XSettingsWriter& string(const QByteArray& name, const QByteArray& value)
    {
        header(1, name);
        card32(quint32(value.size()));
        bytes(value);
        return *this;
    }
    // An integer has no length field: its four bytes follow the setting's serial at once, a
    // negative value as its two's complement bits.
    XSettingsWriter& integer(const QByteArray& name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        return *this;
    }
    // Four components of two bytes make 8 bytes, already a multiple of four, so no padding
    // follows. No test compares their value; a reader only has to step over the right number of
    // bytes.
    XSettingsWriter& color(const QByteArray& name)
    {
        header(2, name);
        for (int i = 0; i < 4; ++i)
            card16(0xabcd);
        return *this;
    }
    QByteArray data() const
    {
        QByteArray out;
        out += char(msb_ ? 1 : 0);
        out += QByteArray(3, '\0');
        // The count is known only once the settings are written, so these two numbers are built
        // apart and joined in front of the body here. Together with the first four bytes they make
        // a header of 12 bytes: serial at 4, count at 8, first setting at 12.
        QByteArray serial, count;
        put(serial, 7, 4);
        put(count, quint32(settings_), 4);
        return out + serial + count + body_;
    }

private:
    // Appends the low n bytes of v. For v = 13 and n = 2, most significant first gives 00 0D and
    // least significant first gives 0D 00.
    void put(QByteArray& to, quint32 v, int n) const
    {
        for (int i = 0; i < n; ++i)
            to += char(msb_ ? (v >> (8 * (n - 1 - i))) : (v >> (8 * i)));
    }
    void card16(quint32 v) { put(body_, v, 2); }
    void card32(quint32 v) { put(body_, v, 4); }
    // Pads to a multiple of four: 13 bytes get 3 zeros, 7 get 1. The outer modulo keeps a length
    // that already fits, such as 8 or 0, from getting 4 more.
    void bytes(const QByteArray& b)
    {
        body_ += b;
        body_ += QByteArray((4 - b.size() % 4) % 4, '\0');
    }
    // The start common to the three types: type, a zero byte, the name's unpadded length in two
    // bytes, the padded name and the serial. Counting here keeps the count in data() equal to the
    // settings written.
    void header(char type, const QByteArray& name)
    {
        ++settings_;
        body_ += type;
        body_ += '\0';
        card16(quint32(name.size()));
        bytes(name);
        card32(3); // the serial of the last change
    }
    bool msb_;
    int settings_ = 0;
    // The settings alone, without the header, so its first byte becomes byte 12 of the property.
    QByteArray body_;
};

// GNOME's settings daemon serves these among its forty or so.
QByteArray gnomeLike(bool msbFirst)
{
    // The temporary writer lives until the end of this whole expression, and data() returns a
    // copy, so nothing refers to it afterwards. The integers and the colour stand between the
    // strings so that a wrong step over one of them spoils what follows.
    return XSettingsWriter(msbFirst)
        .integer("Net/DoubleClickTime", 400)
        .string("Net/ThemeName", "Adwaita")
        .color("Gtk/ColorPalette")
        .string("Gtk/FontName", "Cantarell 11")
        .string("Net/IconThemeName", "")
        .integer("Xft/DPI", 98304)
        .data();
}

// Takes the contents of the files, not their paths, and reads them in order into one result, so a
// later file adds to or overrides what an earlier one set.
TGtkSettings iniSettings(const QList<QByteArray>& files)
{
    TGtkSettings s;
    for (const QByteArray& f : files)
        ReadGtkSettingsIni(f, s);
    return s;
}

} // namespace

// QtTest runs each private slot as a test and takes its rows from the slot of the same name ending
// in _data, so the two must be renamed together.
class tst_DesktopTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void xsettingsStringsInEitherByteOrder_data();
    void xsettingsStringsInEitherByteOrder();
    void malformedXSettingsReadAsNothing_data();
    void malformedXSettingsReadAsNothing();
    void settingsIniAsGtkReadsIt();
    void settingsIniValuesGtkMightReadOtherwise_data();
    void settingsIniValuesGtkMightReadOtherwise();
    void theGtkDesktopsQtLoadsItsThemeFor_data();
    void theGtkDesktopsQtLoadsItsThemeFor();
    void leftOutOnlyForALightDefaultTheme_data();
    void leftOutOnlyForALightDefaultTheme();
};

void tst_DesktopTheme::xsettingsStringsInEitherByteOrder_data()
{
    QTest::addColumn<bool>("msbFirst");
    QTest::newRow("least significant byte first") << false;
    QTest::newRow("most significant byte first") << true;
}

// Names and values of every length modulo four, between integers and colours that are passed over.
void tst_DesktopTheme::xsettingsStringsInEitherByteOrder()
{
    QFETCH(bool, msbFirst);
    const auto settings = ParseXSettings(gnomeLike(msbFirst));
    // Stops the test on a failed parse, before the result is dereferenced below.
    QVERIFY(settings);
    const QHash<QByteArray, QByteArray> expected = {
        {"Net/ThemeName", "Adwaita"}, {"Gtk/FontName", "Cantarell 11"}, {"Net/IconThemeName", ""}};
    // Compares the whole table, so an integer or colour let in as an entry would fail here, as
    // would leaving out the string whose value is empty.
    QCOMPARE(*settings, expected);
    const auto lengths = ParseXSettings(XSettingsWriter(msbFirst).string("a", "b").string("ab", "cde").string("abcd", "efghi").data());
    QVERIFY(lengths);
    QCOMPARE(lengths->value("a"), "b");
    QCOMPARE(lengths->value("ab"), "cde");
    QCOMPARE(lengths->value("abcd"), "efghi");
    // No settings at all is a table, not a failure.
    QCOMPARE(ParseXSettings(XSettingsWriter(msbFirst).data()), std::make_optional(QHash<QByteArray, QByteArray>()));
}

void tst_DesktopTheme::malformedXSettingsReadAsNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = gnomeLike(false);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a byte order of 2") << (QByteArray(1, '\2') + good.mid(1));
    QTest::newRow("cut inside the count") << good.left(10);
    // In this data byte 14 is where the first name's length starts, 20 lies inside that name, and
    // 40 is where its integer value starts. The last cut loses one byte of the final integer,
    // after all the strings have been read whole.
    for (qsizetype cut : {qsizetype(14), qsizetype(20), qsizetype(40), good.size() - 1})
        QTest::addRow("cut at byte %d of %d", int(cut), int(good.size())) << good.left(cut);
    QByteArray unknownType = XSettingsWriter(false).string("Net/ThemeName", "Adwaita").data();
    // Byte 12 is the type of the first setting; the writer itself uses only 0, 1 and 2.
    unknownType[12] = 3;
    QTest::newRow("a setting of type 3") << unknownType;
    QByteArray tooMany = XSettingsWriter(false).string("Net/ThemeName", "Adwaita").data();
    // The low byte of the count, as the least significant byte comes first here: two settings are
    // announced and one follows.
    tooMany[8] = 2;
    QTest::newRow("a count beyond the settings") << tooMany;
    QByteArray longName = XSettingsWriter(false).string("Net/ThemeName", "Adwaita").data();
    // The low byte of the name's length, which turns 13 into 255 in a property of 48 bytes.
    longName[14] = char(0xff);
    QTest::newRow("a name longer than the data") << longName;
}

void tst_DesktopTheme::malformedXSettingsReadAsNothing()
{
    QFETCH(QByteArray, data);
    // One fault discards the whole table: even the strings that stand complete before a cut are
    // not returned.
    QCOMPARE(ParseXSettings(data), std::nullopt);
}

void tst_DesktopTheme::settingsIniAsGtkReadsIt()
{
    const QByteArray system = "# the system's\n[Settings]\ngtk-theme-name = Adwaita-dark\ngtk-font-name=DejaVu\\sSans 9\n"
                              "gtk-application-prefer-dark-theme=1\n";
    const QByteArray user = "[Other]\ngtk-theme-name=Ignored\n\n[Settings]\n  gtk-application-prefer-dark-theme = false  \n"
                            "gtk-theme-name=Adwaita\ngtk-theme-name=Xfce\ngtk-icon-theme-name=Tango\n";
    const TGtkSettings both = iniSettings({system, user});
    // The later file and the later line win; another group's keys and other keys are not the theme's.
    QCOMPARE(both.ThemeName, std::make_optional(u"Xfce"_s));
    QCOMPARE(both.PreferDark, std::make_optional(false));
    QCOMPARE(both.FontName, std::make_optional(u"DejaVu Sans 9"_s));
    QVERIFY(!both.Unreadable);
    const TGtkSettings alone = iniSettings({system});
    QCOMPARE(alone.ThemeName, std::make_optional(u"Adwaita-dark"_s));
    QCOMPARE(alone.PreferDark, std::make_optional(true));
    // The second text has no group header, so its key counts for nothing even though the text read
    // before it ended inside [Settings]: the group does not carry over between files.
    const TGtkSettings none = iniSettings({"[Settings]\n# gtk-theme-name=Adwaita-dark\n", "gtk-theme-name=Outside\n"});
    QCOMPARE(none.ThemeName, std::nullopt);
    QCOMPARE(none.PreferDark, std::nullopt);
    QCOMPARE(none.FontName, std::nullopt);
}

void tst_DesktopTheme::settingsIniValuesGtkMightReadOtherwise_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("prefer-dark yes") << QByteArray("gtk-application-prefer-dark-theme=yes");
    QTest::newRow("prefer-dark True") << QByteArray("gtk-application-prefer-dark-theme=True");
    QTest::newRow("an unknown escape") << QByteArray("gtk-theme-name=Adw\\aita");
    QTest::newRow("an escape at the end") << QByteArray("gtk-font-name=Sans 10\\");
}

void tst_DesktopTheme::settingsIniValuesGtkMightReadOtherwise()
{
    QFETCH(QByteArray, line);
    const TGtkSettings s = iniSettings({"[Settings]\n" + line + "\n"});
    QVERIFY(s.Unreadable);
    // An unreadable value leaves the decision at keeping the theme. Unset settings would instead
    // give a font, as the first row of the last test expects.
    QCOMPARE(FontWhereThemeChangesNothing("", s), std::nullopt);
}

void tst_DesktopTheme::theGtkDesktopsQtLoadsItsThemeFor_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("gtk");
    // The first name in the colon-separated list decides, in either case of letters, and names
    // after it do not matter.
    for (const char* d : {"GNOME", "gnome", "XFCE", "X-Cinnamon", "MATE", "Unity", "LXDE", "GNOME:GNOME-Classic", "XFCE:foo"})
        QTest::newRow(d) << QByteArray(d) << true;
    // A name before the GTK desktop's has Qt look for a theme of that name first.
    for (const char* d : {"", "KDE", "LXQt", "Pantheon", "ubuntu:GNOME", "KDE:GNOME", "GNOMEX", ":GNOME"})
        QTest::newRow(*d ? d : "(none)") << QByteArray(d) << false;
}

void tst_DesktopTheme::theGtkDesktopsQtLoadsItsThemeFor()
{
    QFETCH(QByteArray, desktop);
    QFETCH(bool, gtk);
    QCOMPARE(GtkDesktopNamedFirst(desktop), gtk);
}

void tst_DesktopTheme::leftOutOnlyForALightDefaultTheme_data()
{
    QTest::addColumn<QByteArray>("gtkTheme");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("font"); // empty: the theme is kept
    const QByteArray none;
    QTest::newRow("nothing set: GTK's Adwaita, GTK's font") << none << none << u"Sans 10"_s;
    QTest::newRow("Adwaita, a font") << none << QByteArray("gtk-theme-name=Adwaita\ngtk-font-name=Cantarell 11") << u"Cantarell 11"_s;
    QTest::newRow("Xfce") << none << QByteArray("gtk-theme-name=Xfce") << u"Sans 10"_s;
    QTest::newRow("Adwaita, prefer-dark false") << none << QByteArray("gtk-application-prefer-dark-theme=0") << u"Sans 10"_s;
    QTest::newRow("Adwaita-dark") << none << QByteArray("gtk-theme-name=Adwaita-dark") << QString();
    QTest::newRow("Adwaita, prefer-dark") << none << QByteArray("gtk-application-prefer-dark-theme=true") << QString();
    QTest::newRow("another light theme") << none << QByteArray("gtk-theme-name=Greybird") << QString();
    QTest::newRow("HighContrast") << none << QByteArray("gtk-theme-name=HighContrast") << QString();
    QTest::newRow("adwaita, not GTK's spelling") << none << QByteArray("gtk-theme-name=adwaita") << QString();
    // GTK_THEME outranks the files in both directions: here it turns a light setting dark, and in
    // the next row it overrides prefer-dark.
    QTest::newRow("GTK_THEME Adwaita:dark over a light setting")
        << QByteArray("Adwaita:dark") << QByteArray("gtk-theme-name=Adwaita") << QString();
    QTest::newRow("GTK_THEME Adwaita over prefer-dark")
        << QByteArray("Adwaita") << QByteArray("gtk-application-prefer-dark-theme=1") << u"Sans 10"_s;
    QTest::newRow("GTK_THEME Adwaita-dark") << QByteArray("Adwaita-dark") << none << QString();
    QTest::newRow("GTK_THEME HighContrast") << QByteArray("HighContrast") << none << QString();
}

void tst_DesktopTheme::leftOutOnlyForALightDefaultTheme()
{
    QFETCH(QByteArray, gtkTheme);
    QFETCH(QByteArray, ini);
    QFETCH(QString, font);
    // An empty ini leaves the group without keys, which is how the rows without settings are made.
    const std::optional<QString> decided = FontWhereThemeChangesNothing(gtkTheme, iniSettings({"[Settings]\n" + ini + "\n"}));
    QCOMPARE(decided, font.isEmpty() ? std::nullopt : std::make_optional(font));
}

// No application object is created: the functions under test are handed their input as bytes.
QTEST_APPLESS_MAIN(tst_DesktopTheme)
#include "tst_desktoptheme.moc"
