// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen colour names, the CSS name nearest to a colour, and the #RRGGBB form.
#include "colornames.h"
#include "colortext.h"
#include "oklaboracle.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// "#RRGGBB" -> 0x00BBGGRR, worked out here rather than taken from the model.
TColor fromHtml(const QString& html)
{
    // For "#12AB34", mid(1) drops the '#' and toUInt reads 0x12AB34. Red 0x12 then moves down to
    // the low byte, green stays where it is and blue 0x34 moves up, giving 0x34AB12. No ok flag is
    // passed, so malformed text would silently become 0, which is black.
    const uint rgb = html.mid(1).toUInt(nullptr, 16);
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

std::string latin1(const QString& s)
{
    return s.toLatin1().toStdString();
}

// "Silver" becomes "sIlVeR": even positions go to lower case, odd ones to upper.
QString alternatingCase(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i)
        out += i % 2 ? s[i].toUpper() : s[i].toLower();
    return out;
}

// Red is taken from the low byte, and the masks drop bits above 23.
TLab oklab(TColor c)
{
    return OkLabOfLinear(LinearLight(c & 0xFF), LinearLight(c >> 8 & 0xFF), LinearLight(c >> 16 & 0xFF));
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row; nearestCssNameIsTheNearest has no table
// and runs once.
class tst_ColorNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void lookupFails_data();
    void lookupFails();
    void nearestCssName_data();
    void nearestCssName();
    void nearestCssNameIsTheNearest();
    void nameOfUnnamedColour_data();
    void nameOfUnnamedColour();
    void colorToHtml_data();
    void colorToHtml();
};

void tst_ColorNames::names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("html");
    // Row order matters: names() uses a row's position as the subscript into NamedColors, so the
    // two tables must stay in step.
    const char* table[][2] = {{"Black", "#000000"}, {"Maroon", "#800000"},  {"Green", "#008000"}, {"Olive", "#808000"},
                              {"Navy", "#000080"},  {"Purple", "#800080"},  {"Teal", "#008080"},  {"Silver", "#C0C0C0"},
                              {"Gray", "#808080"},  {"Red", "#FF0000"},     {"Lime", "#00FF00"},  {"Yellow", "#FFFF00"},
                              {"Blue", "#0000FF"},  {"Fuchsia", "#FF00FF"}, {"Aqua", "#00FFFF"},  {"White", "#FFFFFF"}};
    int index = 0;
    for (const auto& row : table) {
        // The label counts from one, the stored index from zero: "entry 1 Black" carries index 0.
        QTest::addRow("entry %d %s", index + 1, row[0]) << index << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
        ++index;
    }
}

void tst_ColorNames::names()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, html);
    const TColor value = fromHtml(html);
    const TNamedColor& entry = NamedColors[std::size_t(index)];
    QCOMPARE(AsQString(entry.Name), name);
    QCOMPARE(entry.Value, value);

    // The expected value is wrapped in an optional so that a failed lookup shows as a mismatch,
    // with no empty result dereferenced.
    for (const QString& spelling : {name, name.toLower(), name.toUpper(), alternatingCase(name)})
        QCOMPARE(ColorByName(latin1(spelling)), std::optional<TColor>(value));
    const auto named = NameOfColor(value);
    // QVERIFY returns from the test on failure, so the dereference below is reached only when a
    // name was found.
    QVERIFY(named);
    QCOMPARE(AsQString(*named), name);
    QCOMPARE(QString::fromStdString(ColorToHtml(value)), html);
}

void tst_ColorNames::lookupFails_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("Grey is not one of the sixteen") << QByteArray("Grey");
    QTest::newRow("a prefix of a name") << QByteArray("Blac");
    QTest::newRow("a name with more after it") << QByteArray("Blacks");
    QTest::newRow("leading space") << QByteArray(" Red");
    QTest::newRow("trailing space") << QByteArray("Red ");
    // The explicit length of 4 takes in the literal's terminator. Without it the array would end
    // at "Red", a name that is found.
    QTest::newRow("trailing NUL") << QByteArray("Red", 4);
    QTest::newRow("the class library's name") << QByteArray("clRed");
    QTest::newRow("a hex value") << QByteArray("#FF0000");
    // The literal is split because a hex escape takes as many hex digits as follow, and 'd' is
    // one: "\xA9d" would be read as a single escape.
    QTest::newRow("a non-ASCII letter") << QByteArray("R\xC3\xA9"
                                                      "d");
}

void tst_ColorNames::lookupFails()
{
    QFETCH(QByteArray, word);
    // The size is passed along with the pointer so that a NUL inside the word counts as a
    // character instead of ending it.
    QCOMPARE(ColorByName(std::string_view(word.constData(), std::size_t(word.size()))), std::optional<TColor>());
}

void tst_ColorNames::nearestCssName_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("name");
    QTest::newRow("a named colour itself") << u"#663399"_s << u"rebeccapurple"_s;
    QTest::newRow("one step from red") << u"#FE0101"_s << u"red"_s;
    QTest::newRow("one step from black") << u"#000001"_s << u"black"_s;
    // One colour, two names: the first in alphabetical order.
    QTest::newRow("gray, not grey") << u"#808080"_s << u"gray"_s;
    QTest::newRow("aqua, not cyan") << u"#00FFFF"_s << u"aqua"_s;
    QTest::newRow("fuchsia, not magenta") << u"#FF00FF"_s << u"fuchsia"_s;
    // Where the nearest in RGB is another: forestgreen, sandybrown, olivedrab.
    QTest::newRow("a green") << u"#12AB34"_s << u"mediumseagreen"_s;
    QTest::newRow("a yellow") << u"#F9C859"_s << u"gold"_s;
    QTest::newRow("an olive") << u"#6B7F32"_s << u"olive"_s;
}

void tst_ColorNames::nearestCssName()
{
    QFETCH(QString, html);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(NearestCssColorName(fromHtml(html))), name);
}

void tst_ColorNames::nearestCssNameIsTheNearest()
{
    // Seeded colours: the name given is as near in OKLab as any of the 148, and the first of those as near.
    std::mt19937 rng(7);
    // The standard fixes the sequence mt19937 gives for a seed, so every run checks the same 3000
    // colours and a failure can be repeated.
    for (int i = 0; i < 3000; ++i) {
        const TColor c = TColor(rng() & 0xFFFFFF);
        const TLab here = oklab(c);
        std::string_view best;
        // Far above any squared distance between two of these colours, so the first entry is
        // always taken.
        double bestDistance = 1e9;
        for (const TCssNamedColor& named : CssNamedColors) {
            const double d = DistanceSquared(here, oklab(named.Value));
            // A later entry must be nearer by more than 1e-12 to win. Aqua and cyan share a value
            // and so a distance, and whichever the table lists first is kept. Comparing squares
            // gives the same order as comparing distances.
            if (d < bestDistance - 1e-12) {
                best = named.Name;
                bestDistance = d;
            }
        }
        QCOMPARE(NearestCssColorName(c), best);
    }
}

void tst_ColorNames::nameOfUnnamedColour_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("one step from black") << 0x010101;
    QTest::newRow("one step from white") << 0xFEFFFF;
    // The low 24 bits equal those of black, so a lookup that masked the value first would wrongly
    // find a name.
    QTest::newRow("black with bit 24 set") << 0x01000000;
    QTest::newRow("white with bit 24 set") << 0x01FFFFFF;
    QTest::newRow("system colour") << clBtnFace;
    // All bits are set, so the low three bytes match white and only the top byte tells them apart.
    QTest::newRow("minus one") << -1;
}

void tst_ColorNames::nameOfUnnamedColour()
{
    QFETCH(int, value);
    QCOMPARE(NameOfColor(value), std::optional<std::string_view>());
}

void tst_ColorNames::colorToHtml_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("html");
    QTest::newRow("zero") << 0 << u"#000000"_s;
    QTest::newRow("red byte comes first") << 0x0000FF << u"#FF0000"_s;
    QTest::newRow("green byte in the middle") << 0x00FF00 << u"#00FF00"_s;
    QTest::newRow("blue byte comes last") << 0xFF0000 << u"#0000FF"_s;
    // Red is the low byte 03, green 02 and blue 01, so the text reads in the opposite order to the
    // hex number.
    QTest::newRow("three different bytes") << 0x010203 << u"#030201"_s;
    QTest::newRow("letters in upper case") << 0xABCDEF << u"#EFCDAB"_s;
    // Each byte here is below 0x10 and needs its leading zero; without padding the digits would
    // shrink to "CBA".
    QTest::newRow("each byte two digits") << 0x0A0B0C << u"#0C0B0A"_s;
    // The top byte 7F is dropped and the rest is written from the low byte up: 56, 34, 12.
    QTest::newRow("bits above 23 are left out") << 0x7F123456 << u"#563412"_s;
    QTest::newRow("system colour shows its low bytes") << clBtnFace << u"#0F0000"_s;
}

void tst_ColorNames::colorToHtml()
{
    QFETCH(int, value);
    QFETCH(QString, html);
    QCOMPARE(QString::fromStdString(ColorToHtml(value)), html);
}

// This main creates no application object, so tests added here can't rely on one or on its event
// loop.
QTEST_APPLESS_MAIN(tst_ColorNames)
#include "tst_colornames.moc"
