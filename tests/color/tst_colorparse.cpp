// SPDX-License-Identifier: GPL-3.0-or-later
// One colour as a person writes it, the 148 CSS names, and the ASCII and UTF-8 helpers the readers share.
#include "asciitext.h"
#include "colornames.h"
#include "colorparse.h"
#include "colortext.h"

#include <QtTest>

#include <cstdio>

namespace {

// "#RRGGBB" -> 0x00BBGGRR, worked out here rather than taken from the model.
TColor fromHtml(const char* html)
{
    // Skipping the first character drops the '#'. With nullptr no success flag is kept, so text
    // that isn't hexadecimal quietly becomes 0, which is black; the literals passed in have to be
    // right.
    const uint rgb = QByteArray(html + 1).toUInt(nullptr, 16);
    // Red and blue change places and green stays put. "#1A2B3C" reads as 0x1A2B3C, and the three
    // parts 0x1A, 0x2B00 and 0x3C0000 join to 0x3C2B1A. The shift binds tighter than the mask in
    // the first part, so it needs no parentheses of its own.
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

// What ParseColor gave, as a test reads it: "#RRGGBB" or the error's name.
QByteArray outcome(const TParsedColor& p)
{
    // Success and failure share one text, so a single "expected" column can hold either. The
    // colour is read only when there is no error.
    switch (p.Error) {
    case TColorError::None: return HtmlOf(p.Color);
    case TColorError::UnknownColor: return "unknown";
    case TColorError::MalformedColor: return "malformed";
    case TColorError::TransparentColor: return "transparent";
    // An error without a case here shows up as its number. No row expects that text, so such a
    // result fails with the number in the message.
    default: return "error " + QByteArray::number(int(p.Error));
    }
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and the slot of the same name without the suffix then runs once for each
// row. Renaming one of a pair without the other breaks the link.
class tst_ParseColor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseColor_data();
    void parseColor();
    void errorMessages_data();
    void errorMessages();
    void cssNames_data();
    void cssNames();
    void cssNameTable();
    void hexDigits();
    void asciiCase();
    void utf8SequenceLength_data();
    void utf8SequenceLength();
    void quoted_data();
    void quoted();
};

void tst_ParseColor::parseColor_data()
{
    // The column names and types here must match the QFETCH lines in parseColor(), which look them
    // up by name while the test runs, not when it is compiled.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // Both texts are wrapped in QByteArray because QtTest stores a bare const char* as a QString,
    // which would not match the column type.
    const auto row = [](const char* name, const char* text, const char* expected) {
        QTest::newRow(name) << QByteArray(text) << QByteArray(expected);
    };

    // Hexadecimal.
    row("#RGB doubles each digit", "#1aF", "#11AAFF");
    row("#RRGGBB", "#1A2B3C", "#1A2B3C");
    row("RRGGBB without #, lower case", "1a2b3c", "#1A2B3C");
    row("spaces, tabs and line breaks around", " \t#fff\r\n ", "#FFFFFF");
    // The fourth digit is the alpha and doubles like the others: f becomes FF, fully opaque, so
    // the colour is accepted and the alpha dropped. In "#f008" it becomes 88, and the colour is
    // refused.
    row("#RGBA opaque", "#f00f", "#FF0000");
    row("#RRGGBBAA opaque", "#00ff00FF", "#00FF00");
    row("#RGBA with alpha", "#f008", "transparent");
    row("#RRGGBBAA with alpha", "#ff000080", "transparent");
    row("five digits", "#12345", "unknown");
    row("seven digits", "1234567", "unknown");
    // Without the '#', six digits are the one length these rows accept. Three or eight bare digits
    // are looked on as an unknown word, even though all of them are hexadecimal.
    row("three digits need the #", "abc", "unknown");
    row("eight digits need the #", "ff0000ff", "unknown");
    row("a letter that is not hex", "#12345G", "unknown");
    row("a name after #", "#red", "unknown");
    row("a space after #", "# fff", "unknown");
    // Empty and blank input counts as an unknown colour, not a malformed one. Malformed is kept
    // for text that begins as a colour function.
    row("empty", "", "unknown");
    row("only spaces", "   ", "unknown");

    // Names.
    row("a CSS 4 name", "rebeccapurple", "#663399");
    row("a name in upper case", "REBECCAPURPLE", "#663399");
    row("grey as well as gray", "Grey", "#808080");
    row("a grey of two words", "darkslategrey", "#2F4F4F");
    row("the longest name", "LightGoldenrodYellow", "#FAFAD2");
    row("a swatch name keeps its value", "Silver", "#C0C0C0");
    row("a name with a line break after it", "red\n", "#FF0000");
    row("a name with a space inside", "re d", "unknown");
    row("a misspelt name", "purpel", "unknown");
    // This word gets the transparent error although it has no entry in the name table, as
    // cssNameTable() checks. ParseColor therefore has to know it apart from the lookup.
    row("transparent has no colour to give", "transparent", "transparent");
    row("currentcolor is no colour of its own", "currentcolor", "unknown");
    row("the class library's name", "clRed", "unknown");
    row("a name longer than any", "lightgoldenrodyellowish", "unknown");

    // rgb().
    row("rgb() in space syntax", "rgb(0 128 255)", "#0080FF");
    row("rgb() with an alpha of 1", "rgb(0 128 255 / 1)", "#0080FF");
    row("rgba() in comma syntax", "rgba(0, 128, 255, 1)", "#0080FF");
    row("rgb() in comma syntax", "rgb(0,128,255)", "#0080FF");
    row("rgba() in space syntax", "rgba(0 128 255)", "#0080FF");
    row("rgb() in upper case with spaces", "RGB( 0 , 128 , 255 )", "#0080FF");
    row("50% of 255 is 127.5, which rounds to 128", "rgb(50%, 50%, 50%)", "#808080");
    // 10% of 255 is 25.5 and becomes 26, 0x1A; 20% is exactly 51, 0x33; 30% is 76.5 and becomes
    // 77, 0x4D.
    row("percentages round half up", "rgb(10%, 20%, 30%)", "#1A334D");
    // 127.5 becomes 128, 0x80, and 254.5 becomes 255, while 0.4999 falls to 0. Rounding halves to
    // the nearest even number would give 254 for the last value.
    row("numbers round half up", "rgb(127.5, 0.4999, 254.5)", "#8000FF");
    row("300 is clamped to 255", "rgb(300,0,0)", "#FF0000");
    row("below zero is clamped to 0", "rgb(-10, 0, 0)", "#000000");
    row("an exponent", "rgb(1e2, 0, 0)", "#640000");
    row("a sign and a bare fraction", "rgb(+.5e1, 0, 0)", "#050000");
    // Numbers out of a double's range are still valid input. The first is clamped to 255, the
    // second to 0, and the third is so small that it counts as 0.
    row("beyond a double, large and small", "rgb(1e999, -1e999, 1e-999)", "#FF0000");
    // The digits alone are far more than a 64-bit integer can hold, yet with the exponent the
    // value is just 10, 0x0A. Digits and exponent must be weighed together before anything is
    // clamped.
    row("many digits with a small exponent", "rgb(100000000000000000000000000000000000000e-37, 0, 0)", "#0A0000");
    // The value is 1e390, still above the largest double of about 1.8e308, so the negative
    // exponent does not save it and red is clamped to 255. The text is built at run time, which
    // the row helper with its const char* parameters is not used for.
    QTest::newRow("many digits and a small exponent, still past a double")
        << "rgb(1" + QByteArray(400, '0') + "e-10, 0, 0)" << QByteArray("#FF0000");
    // The opposite case: the 1 stands in the 401st decimal place, so with the exponent the value
    // is 1e-391, below the smallest double, and red is 0. A positive exponent alone does not make
    // a number large.
    QTest::newRow("a fraction too small for a double") << "rgb(0." + QByteArray(400, '0') + "1e10, 0, 0)" << QByteArray("#000000");
    row("space syntax mixes numbers and percentages", "rgb(50% 128 0)", "#808000");
    row("none is zero in space syntax", "rgb(none 128 255)", "#0080FF");
    row("an alpha of 100%", "rgba(0 128 255 / 100%)", "#0080FF");
    // Alpha is clamped before it is judged, so 2 counts as 1 and the colour is opaque.
    row("an alpha above 1 is clamped to 1", "rgb(0 128 255 / 2)", "#0080FF");
    row("an alpha of 0.5", "rgba(0,0,0,0.5)", "transparent");
    row("an alpha of 50%", "rgb(0 0 0 / 50%)", "transparent");
    // In an alpha, none is zero just as it is in a channel, so the colour is wholly transparent
    // and refused.
    row("an alpha of none", "rgb(0 0 0 / none)", "transparent");
    row("an alpha of 0", "rgba(0,0,0,0)", "transparent");
    // As a byte this alpha would be 254.745, which rounds to 255 and would look opaque. The
    // expected error means that opacity is decided on the alpha itself, not on a rounded byte.
    row("an alpha of 0.999", "rgba(0,0,0,0.999)", "transparent");
    // The first separator settles which grammar applies. With commas, the three values must all be
    // numbers or all be percentages, and none is not a value; the space syntax above allows both.
    row("comma syntax cannot mix", "rgb(50%, 128, 0)", "malformed");
    row("comma syntax has no none", "rgb(none, 128, 255)", "malformed");
    row("two values", "rgb(1,2)", "malformed");
    row("five values", "rgb(1,2,3,4,5)", "malformed");
    row("no values", "rgb()", "malformed");
    row("commas and spaces mixed", "rgb(1 2, 3)", "malformed");
    // Each grammar has its own way to add an alpha: a fourth comma in the list, or a slash after
    // values separated by spaces. This row and the next swap them, and both are refused.
    row("a slash in comma syntax", "rgb(1,2,3 / 1)", "malformed");
    row("an alpha without its slash", "rgb(1 2 3 1)", "malformed");
    row("two commas", "rgb(1,,2,3)", "malformed");
    row("a comma at the end", "rgb(1,2,3,)", "malformed");
    row("an angle for red", "rgb(1deg,2,3)", "malformed");
    row("a word for red", "rgb(x, 2, 3)", "malformed");
    row("no closing parenthesis", "rgb(1, 2, 3", "malformed");
    row("text after the parenthesis", "rgb(1,2,3)x", "malformed");
    // The name and its parenthesis must touch for the text to count as a function. With a space
    // between them the answer is unknown, whereas a missing closing parenthesis, two rows up, is
    // malformed.
    row("a space before the parenthesis", "rgb (1,2,3)", "unknown");
    row("another function", "rgbx(1,2,3)", "unknown");
    row("a colour function not read here", "color-mix(in srgb, red, blue)", "unknown");

    // hsl().
    row("hsl() in comma syntax", "hsl(120, 100%, 25%)", "#008000");
    row("red", "hsl(0, 100%, 50%)", "#FF0000");
    row("blue in space syntax", "hsl(240 100% 50%)", "#0000FF");
    // A hue of 30 is halfway from red to yellow, so green is half of 255: 127.5, which rounds to
    // 128, 0x80.
    row("orange, a half on green", "hsl(30, 100%, 50%)", "#FF8000");
    // Lightness 0.4 and saturation 0.5 give a chroma of 0.4, so the channels run from 0.2 to 0.6.
    // A hue of 210 puts green midway at 0.4. Times 255 that makes 51, 102 and 153, or 0x33, 0x66
    // and 0x99.
    row("a blue of three different bytes", "hsl(210, 50%, 40%)", "#336699");
    row("30% lightness is 76.5, which rounds to 77", "hsl(0, 0%, 30%)", "#4D4D4D");
    // Green is 19/30 of 255, exactly 161.5, which should round to 162, 0xA2. In doubles the
    // product can land just under the half and give 161, so plain rounding is not enough to pass
    // this row.
    row("a half on paper that binary falls short of", "hsl(2, 50%, 75%)", "#DFA29F");
    row("a third of a sector", "hsl(10, 100%, 50%)", "#FF2B00");
    row("half a turn", "hsl(0.5turn 100% 50%)", "#00FFFF");
    row("200 grads", "hsl(200grad, 100%, 50%)", "#00FFFF");
    // The angle is a hair under 180 degrees, since pi is cut after eight decimals. Blue comes out
    // just short of 255 and rounds up to it, so the result equals that of half a turn.
    row("pi radians", "hsl(3.14159265rad 100% 50%)", "#00FFFF");
    row("degrees written out, in upper case", "hsl(120DEG, 100%, 25%)", "#008000");
    // Hues wrap round instead of being clamped: -120 is the same as 240, blue, and 480 in the next
    // row is the same as 120, green.
    row("a hue below zero", "hsl(-120, 100%, 50%)", "#0000FF");
    row("a hue past a turn", "hsl(480, 100%, 50%)", "#00FF00");
    row("space syntax takes numbers for percentages", "hsl(120deg 100 25)", "#008000");
    row("saturation and lightness are clamped", "hsl(120 150% -10%)", "#000000");
    row("hsla() with an alpha of 1", "hsla(120, 100%, 25%, 1)", "#008000");
    row("hsl() in upper case", "HSL(120, 100%, 25%)", "#008000");
    // With no saturation the hue has no effect, and 50% lightness gives 127.5 in each channel,
    // rounded to 128, 0x80.
    row("none for the hue", "hsl(none 0% 50%)", "#808080");
    row("an infinite hue is taken as 0", "hsl(1e999, 100%, 50%)", "#FF0000");
    row("hsl() with an alpha of 0.5", "hsl(120 100% 25% / 0.5)", "transparent");
    row("one word", "hsl(x)", "malformed");
    row("comma syntax takes percentages only", "hsl(120, 100, 25)", "malformed");
    // A hue is a plain number or an angle, so a percentage is refused there, just as an angle is
    // refused for the saturation below.
    row("a percentage for the hue", "hsl(120%, 100%, 25%)", "malformed");
    row("two values", "hsl(120, 100%)", "malformed");
    row("an angle for the saturation", "hsl(120, 1deg, 25%)", "malformed");
    row("an unknown unit", "hsl(120px, 100%, 25%)", "malformed");
}

void tst_ParseColor::parseColor()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const TParsedColor parsed = ParseColor(AsView(text));
    QCOMPARE(outcome(parsed), expected);
    // A failed parse must also leave the colour at 0. That is the value of black too, so callers
    // have to look at the error, not the colour, to tell a failure from "#000000".
    if (parsed.Error != TColorError::None)
        QCOMPARE(parsed.Color, 0);
}

void tst_ParseColor::errorMessages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("where");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown") << QByteArray("purpel") << QByteArray("--text") << QByteArray("unknown colour 'purpel' for --text");
    // With an empty place the message ends after the quoted value, without a dangling " for ".
    QTest::newRow("unknown, nowhere") << QByteArray("purpel") << QByteArray() << QByteArray("unknown colour 'purpel'");
    QTest::newRow("rgb() malformed") << QByteArray("rgb(1,2)") << QByteArray("TEXT")
                                     << QByteArray("malformed colour 'rgb(1,2)' for TEXT: rgb() takes three numbers or three "
                                                   "percentages, then an optional alpha");
    // The value is quoted as it was given, with its spaces and capitals, while the hint is chosen
    // by function family: HSLA gets the text about hsl().
    QTest::newRow("hsl() malformed") << QByteArray(" HSLA(x) ") << QByteArray("color in a:link")
                                     << QByteArray("malformed colour ' HSLA(x) ' for color in a:link: hsl() takes a hue, a "
                                                   "saturation and a lightness, then an optional alpha");
    QTest::newRow("transparent") << QByteArray("rgba(0, 0, 0, 0.5)") << QByteArray("--bgcolor")
                                 << QByteArray("colour 'rgba(0, 0, 0, 0.5)' for --bgcolor is not opaque: a BODY tag has no transparency");
    // The doubled backslash stands for a real one in the expected text, so the message holds the
    // four characters \x0A in place of the line break.
    QTest::newRow("a line break stays on the line")
        << QByteArray("re\nd") << QByteArray("--text") << QByteArray("unknown colour 're\\x0Ad' for --text");
    // Of 100 bytes 80 are kept. The dots follow the closing quote, so they can't be taken for part
    // of the value.
    QTest::newRow("a long value is cut") << QByteArray(100, 'x') << QByteArray("text")
                                         << QByteArray("unknown colour '" + QByteArray(80, 'x') + "'... for text");
}

void tst_ParseColor::errorMessages()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, where);
    QFETCH(QByteArray, message);
    // The error comes from a real parse of the same text, so a row fails when either the
    // classification or the wording changes.
    QCOMPARE(QByteArray::fromStdString(ColorErrorMessage(ParseColor(AsView(text)).Error, AsView(text), AsView(where))), message);
}

void tst_ParseColor::cssNames_data()
{
    // A sample across the table, both ends, both spellings of the greys, and all sixteen swatch names.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("html");
    // The values use capital hex digits because cssNames() compares them with what HtmlOf writes.
    // Two names may share a colour, as cyan and aqua do, so a lookup from colour to name would not
    // be unique.
    const char* table[][2] = {{"aliceblue", "#F0F8FF"},
                              {"antiquewhite", "#FAEBD7"},
                              {"blanchedalmond", "#FFEBCD"},
                              {"cornflowerblue", "#6495ED"},
                              {"darkgray", "#A9A9A9"},
                              {"darkgrey", "#A9A9A9"},
                              {"dimgrey", "#696969"},
                              {"gainsboro", "#DCDCDC"},
                              {"grey", "#808080"},
                              {"lightslategray", "#778899"},
                              {"mediumvioletred", "#C71585"},
                              {"navajowhite", "#FFDEAD"},
                              {"papayawhip", "#FFEFD5"},
                              {"peru", "#CD853F"},
                              {"rebeccapurple", "#663399"},
                              {"tan", "#D2B48C"},
                              {"yellowgreen", "#9ACD32"},
                              {"cyan", "#00FFFF"},
                              {"magenta", "#FF00FF"},
                              {"black", "#000000"},
                              {"maroon", "#800000"},
                              {"green", "#008000"},
                              {"olive", "#808000"},
                              {"navy", "#000080"},
                              {"purple", "#800080"},
                              {"teal", "#008080"},
                              {"silver", "#C0C0C0"},
                              {"gray", "#808080"},
                              {"red", "#FF0000"},
                              {"lime", "#00FF00"},
                              {"yellow", "#FFFF00"},
                              {"blue", "#0000FF"},
                              {"fuchsia", "#FF00FF"},
                              {"aqua", "#00FFFF"},
                              {"white", "#FFFFFF"}};
    for (const auto& row : table)
        QTest::newRow(row[0]) << QByteArray(row[0]) << QByteArray(row[1]);
}

void tst_ParseColor::cssNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, html);
    // Held as an optional so that a name that isn't found fails the comparison, with no need to
    // unwrap an empty result first.
    const std::optional<TColor> expected = fromHtml(html.constData());
    QCOMPARE(CssColorByName(AsView(name)), expected);
    QCOMPARE(CssColorByName(AsView(name.toUpper())), expected);
    // The same name goes through the full parser as well, which shows that ParseColor reaches the
    // table and that the colour survives the way back to text.
    QCOMPARE(outcome(ParseColor(AsView(name))), html);
}

void tst_ParseColor::cssNameTable()
{
    // QCOMPARE wants the same type on both sides, hence the cast; the same goes for the optionals
    // below.
    QCOMPARE(CssNamedColors.size(), std::size_t(148));
    // Every entry is found by its own name in upper case, and no name is there twice.
    QSet<QByteArray> seen;
    for (const TCssNamedColor& c : CssNamedColors) {
        // The entry's name is copied by pointer and length, so it need not end in a zero byte. The
        // copy does, which the failure message relies on.
        const QByteArray name(c.Name.data(), qsizetype(c.Name.size()));
        QVERIFY2(!seen.contains(name), name.constData());
        seen.insert(name);
        QCOMPARE(CssColorByName(AsView(name.toUpper())), std::optional<TColor>(c.Value));
    }
    // Near misses must find nothing: one letter too few at one end of the table and one too many
    // at the other. A lookup that accepted a matching prefix would fail here.
    QCOMPARE(CssColorByName(""), std::optional<TColor>());
    QCOMPARE(CssColorByName("transparent"), std::optional<TColor>());
    QCOMPARE(CssColorByName("aliceblu"), std::optional<TColor>());
    QCOMPARE(CssColorByName("yellowgreenx"), std::optional<TColor>());
}

void tst_ParseColor::hexDigits()
{
    QCOMPARE(QByteArray(HexDigits), QByteArray("0123456789ABCDEF"));
    const QByteArray digits = "0123456789abcdefABCDEF";
    // Runs parallel to the 22 digits above: ten figures, then 10 to 15 twice, for the small and
    // the capital letters.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (qsizetype i = 0; i < digits.size(); ++i)
        QCOMPARE(HexDigitValue(digits[i]), values[i]);
    // These are the neighbours of the accepted ranges: '/' and ':' around the figures, '@' and '`'
    // just before the letters, 'G' and 'g' just after F and f. 0xB0 is '0' with the top bit set,
    // and is negative where char is signed.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xB0'})
        QCOMPARE(HexDigitValue(c), -1);
}

void tst_ParseColor::asciiCase()
{
    QCOMPARE(AsciiLower('A'), 'a');
    QCOMPARE(AsciiLower('Z'), 'z');
    // '@' and '[' sit right before A and right after Z. Setting the case bit without a range check
    // would turn them into '`' and '{', which the capital direction tests in reverse.
    QCOMPARE(AsciiLower('@'), '@');
    QCOMPARE(AsciiLower('['), '[');
    QCOMPARE(AsciiUpper('a'), 'A');
    QCOMPARE(AsciiUpper('z'), 'Z');
    QCOMPARE(AsciiUpper('`'), '`');
    QCOMPARE(AsciiUpper('{'), '{');
    // Bytes of UTF-8 letters stay as they are: "É" is not "é" to an ASCII reader.
    QCOMPARE(AsciiLower('\xC3'), '\xC3');
    // 0xA9 is the second byte of "é", and 0x89 that of "É". Taking 0x20 from it, as for a small
    // letter, would change the character.
    QCOMPARE(AsciiUpper('\xA9'), '\xA9');
    QVERIFY(EqualIgnoringAsciiCase("LightGoldenrodYellow", "lightgoldenrodyellow"));
    QVERIFY(!EqualIgnoringAsciiCase("red", "reds"));
    // The literals are split because d is a hex digit and would be read as part of the escape
    // before it. The ASCII letters match apart from case, so only the bytes 0xA9 and 0x89 make the
    // two differ.
    QVERIFY(!EqualIgnoringAsciiCase("r\xC3\xA9"
                                    "d",
                                    "R\xC3\x89"
                                    "D"));
    QCOMPARE(AsciiLowered("A:LINK"), std::string("a:link"));
}

void tst_ParseColor::utf8SequenceLength_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("ASCII") << QByteArray("a") << 1;
    QTest::newRow("two bytes, e acute") << QByteArray("\xC3\xA9") << 2;
    QTest::newRow("three bytes, euro sign") << QByteArray("\xE2\x82\xAC") << 3;
    QTest::newRow("four bytes, U+1F600") << QByteArray("\xF0\x9F\x98\x80") << 4;
    QTest::newRow("the last code point, U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << 4;
    // From here on, 0 means that no well-formed sequence starts at this place. A caller that steps
    // through text by the returned length has to handle 0 itself, or it would never move on.
    QTest::newRow("a stray continuation byte") << QByteArray("\x80") << 0;
    QTest::newRow("an overlong NUL") << QByteArray("\xC0\x80") << 0;
    QTest::newRow("an overlong slash in three bytes") << QByteArray("\xE0\x80\xAF") << 0;
    // The bytes have the right shape for three, but after 0xED the second byte may go no higher
    // than 0x9F. Checking only for continuation bytes would let this through, as it would the
    // overlong slash and 0xF4 0x90.
    QTest::newRow("a surrogate, U+D800") << QByteArray("\xED\xA0\x80") << 0;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0;
    QTest::newRow("a lead byte F5") << QByteArray("\xF5\x80\x80\x80") << 0;
    QTest::newRow("FF") << QByteArray("\xFF") << 0;
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << 0;
    QTest::newRow("a continuation that is ASCII") << QByteArray("\xC3"
                                                                "A")
                                                  << 0;
}

void tst_ParseColor::utf8SequenceLength()
{
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QCOMPARE(Utf8SequenceLength(AsView(text), 0), std::size_t(length));
    // Asking at the very end of the text is allowed and gives 0, the same answer as for a broken
    // sequence.
    QCOMPARE(Utf8SequenceLength(AsView(text), std::size_t(text.size())), std::size_t(0));
}

void tst_ParseColor::quoted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("quoted");
    QTest::newRow("plain") << QByteArray("red") << QByteArray("'red'");
    QTest::newRow("empty") << QByteArray() << QByteArray("''");
    QTest::newRow("a line break and a tab") << QByteArray("a\nb\tc") << QByteArray("'a\\x0Ab\\x09c'");
    QTest::newRow("escape and DEL") << QByteArray("\x1B[31m\x7F") << QByteArray("'\\x1B[31m\\x7F'");
    // This is valid UTF-8, but it encodes a control character, so each of its two bytes is
    // escaped. Being well formed is not enough to be shown as it is.
    QTest::newRow("C1 next line, U+0085") << QByteArray("a\xC2\x85"
                                                        "b")
                                          << QByteArray("'a\\xC2\\x85b'");
    QTest::newRow("the line separator, U+2028") << QByteArray("a\xE2\x80\xA8"
                                                              "b")
                                                << QByteArray("'a\\xE2\\x80\\xA8b'");
    QTest::newRow("the paragraph separator, U+2029") << QByteArray("\xE2\x80\xA9") << QByteArray("'\\xE2\\x80\\xA9'");
    QTest::newRow("a byte that is not UTF-8") << QByteArray("a\xFF"
                                                            "b")
                                              << QByteArray("'a\\xFFb'");
    // The last character is U+00A0, which follows directly after the C1 controls. It stays
    // unescaped and so marks the upper edge of that range.
    QTest::newRow("letters of other scripts stay")
        << QByteArray("r\xC3\xA9 \xE2\x82\xAC \xC2\xA0") << QByteArray("'r\xC3\xA9 \xE2\x82\xAC \xC2\xA0'");
}

void tst_ParseColor::quoted()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, quoted);
    // Only this comparison depends on the row; the fixed ones below run again with each row.
    QCOMPARE(QByteArray::fromStdString(Quoted(AsView(text))), quoted);
    // Cut at a character, never inside one.
    QCOMPARE(QByteArray::fromStdString(Quoted("ab\xC3\xA9"
                                              "cd",
                                              3)),
             QByteArray("'ab'..."));
    // The limit counts bytes, not characters. "ab" and the two-byte "é" fill 4 exactly, whereas a
    // limit of 3 would fall between the bytes of "é" and so steps back to "ab".
    QCOMPARE(QByteArray::fromStdString(Quoted("ab\xC3\xA9"
                                              "cd",
                                              4)),
             QByteArray("'ab\xC3\xA9'..."));
    // A text that just fits is neither cut nor given dots.
    QCOMPARE(QByteArray::fromStdString(Quoted("abc", 3)), QByteArray("'abc'"));
}

// This main creates no application object, so tests added here can't rely on one. The moc file is
// included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_APPLESS_MAIN(tst_ParseColor)
#include "tst_colorparse.moc"
