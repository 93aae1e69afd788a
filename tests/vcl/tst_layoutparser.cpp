// SPDX-License-Identifier: GPL-3.0-or-later
// The layout parser on its own, with Qt Core only: which tree a text gives (values of every kind,
// nested objects, the line of each object and property), and which error a malformed text gives,
// word for word (resource, line, word, why).
#include "layoutparser.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The expected texts in errors_data spell this name out, so changing it here means changing it in
// each of those messages.
const QString Resource = u"TPARSED"_s;

// A value as the test writes it: numbers in decimal, strings in quotes as they are, sets in
// brackets, binary data as upper-case hex in braces.
QString valueText(const TValue& v)
{
    // Numbers lose their notation here: $FF and 255 both come out as 255. Strings are not escaped,
    // so a text of one quote is shown as three.
    switch (v.kind) {
    case TValue::Integer: return QString::number(v.integer);
    case TValue::String: return u"'"_s + v.text + u"'"_s;
    case TValue::Ident: return v.text;
    case TValue::Set: return u"["_s + v.items.join(u", "_s) + u"]"_s;
    case TValue::Binary: return u"{"_s + QString::fromLatin1(v.data.toHex().toUpper()) + u"}"_s;
    }
    // Reached only if the kind is none of the five above; the result matches no expected line.
    return u"?"_s;
}

// One line per object ("Name: Class @line") and per property ("Name = value @line"), two spaces
// deeper for what an object holds, its properties before its children.
void describe(const TLayoutObject& o, const QString& indent, QStringList& out)
{
    out << u"%1%2: %3 @%4"_s.arg(indent, o.name, o.className).arg(o.line);
    // Properties and children sit in two separate lists, so their order relative to each other in
    // the text shows only in the line numbers.
    for (const TLayoutProperty& p : o.properties)
        out << u"%1  %2 = %3 @%4"_s.arg(indent, p.name, valueText(p.value)).arg(p.line);
    for (const TLayoutObject& child : o.children)
        describe(child, indent + u"  "_s, out);
}

// An ELayoutError from the parser passes straight through; both test functions rely on catching
// it.
QStringList tree(const QString& text)
{
    QStringList out;
    describe(ParseLayout(Resource, text), QString(), out);
    return out;
}

// A form with the given lines between its first and last line; the lines start on line 2.
QString form(const char* lines)
{
    return u"object Form1: TForm1\n"_s + QString::fromUtf8(lines) + u"end\n"_s;
}

} // namespace

// Qt Test runs trees() and errors() once for each row that the _data slot of the same name adds.
class LayoutParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The typed parameters let a row give its expected lines as a plain braced list, which <<
        // would not accept, and store exactly the column's type, as QFETCH requires.
        auto row = [](const char* name, const QString& text, const QStringList& expected) { QTest::newRow(name) << text << expected; };

        row("the smallest layout", u"object Form1: TForm1\nend"_s, {"Form1: TForm1 @1"});
        row("decimal numbers, zero and negatives", form("  Left = 8\n  Top = 0\n  Font.Height = -13\n"),
            {"Form1: TForm1 @1", "  Left = 8 @2", "  Top = 0 @3", "  Font.Height = -13 @4"});
        // $00ff00FF is 255 * 65536 + 255 = 16711935. The minus sign stands before the $.
        row("hexadecimal numbers in either case, and negative", form("  Color = $FF\n  Mask = $00ff00FF\n  Back = -$10\n"),
            {"Form1: TForm1 @1", "  Color = 255 @2", "  Mask = 16711935 @3", "  Back = -16 @4"});
        // 2147483648 + 15 is past the signed 32-bit range, so the value must stay positive in a
        // wider integer.
        row("a system colour's number", form("  Color = $8000000F\n"), {"Form1: TForm1 @1", "  Color = 2147483663 @2"});
        // Of the four quotes in the last line, the outer two delimit and the inner pair gives one
        // quote, which valueText then wraps in two of its own.
        row("a doubled quote is one quote", form("  Caption = 'l''uno e l''altro'\n  Empty = ''\n  Quote = ''''\n"),
            {"Form1: TForm1 @1", "  Caption = 'l'uno e l'altro' @2", "  Empty = '' @3", "  Quote = ''' @4"});
        // Quoted and numbered pieces that touch join without a +. #13#10 puts a real carriage
        // return and line feed in the value.
        row("characters by number, alone and between pieces", form("  Caption = #233't'#233\n  Lines = 'a'#13#10'b'\n  Only = #65\n"),
            {"Form1: TForm1 @1", u"  Caption = 'été' @2"_s, "  Lines = 'a\r\nb' @3", "  Only = 'A' @4"});
        // 128512 is 0x1F600, which a QString holds as the surrogate pair D83D DE00.
        row("a character beyond 16 bits", form("  Caption = #128512\n"), {"Form1: TForm1 @1", u"  Caption = '\U0001F600' @2"_s});
        // A property carries the line of its name, not of its last piece: Caption stays on 2
        // although its value ends on 3, and Left is on 4.
        row("pieces joined with + across lines", form("  Caption = 'uno ' +\n    'due' + #33\n  Left = 1\n"),
            {"Form1: TForm1 @1", "  Caption = 'uno due!' @2", "  Left = 1 @4"});
        row("sets, empty and spaced", form("  Font.Style = [fsBold, fsItalic]\n  Anchors = []\n  Icons = [ biSystemMenu ,biMinimize ]\n"),
            {"Form1: TForm1 @1", "  Font.Style = [fsBold, fsItalic] @2", "  Anchors = [] @3", "  Icons = [biSystemMenu, biMinimize] @4"});
        row("names with dots and underscores", form("  Brush.Color = clRed\n  Picture.HiDpi = 'logo'\n  _Tag = x_1.y\n"),
            {"Form1: TForm1 @1", "  Brush.Color = clRed @2", "  Picture.HiDpi = 'logo' @3", "  _Tag = x_1.y @4"});
        row("binary data across lines, in either case", form("  Picture.Data = {\n    0A0b\n    C0 d1\n  }\n  Left = 2\n"),
            {"Form1: TForm1 @1", "  Picture.Data = {0A0BC0D1} @2", "  Left = 2 @6"});
        row("empty binary data", form("  Picture.Data = {}\n"), {"Form1: TForm1 @1", "  Picture.Data = {} @2"});
        row("nested objects, properties after a child",
            form("  Left = 1\n  object Panel1: TPanel\n    object Button1: TButton\n      Caption = 'Vai'\n    end\n"
                 "    Width = 50\n  end\n  object Label1: TLabel\n  end\n  Top = 3\n"),
            {"Form1: TForm1 @1", "  Left = 1 @2", "  Top = 3 @11", "  Panel1: TPanel @3", "    Width = 50 @7", "    Button1: TButton @4",
             "      Caption = 'Vai' @5", "  Label1: TLabel @9"});
        row("blank lines, tabs and no final line break", u"\n\nobject Form1: TForm1\n\n\tLeft\t=\t4\n  \nend"_s,
            {"Form1: TForm1 @3", "  Left = 4 @5"});
        // A carriage return and line feed count as one line break, and the carriage return stays
        // out of the values.
        row("Windows line ends", u"object Form1: TForm1\r\n  Left = 4\r\n  Caption = 'a'\r\nend\r\n"_s,
            {"Form1: TForm1 @1", "  Left = 4 @2", "  Caption = 'a' @3"});
    }

    void trees()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Catching here puts the parser's own message in the failure report.
        try {
            QCOMPARE(tree(text), expected);
        } catch (const ELayoutError& e) {
            QFAIL(qPrintable(u"not read: "_s + e.Message()));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        auto row = [](const char* name, const QString& text, const char* message) {
            QTest::newRow(name) << text << QString::fromUtf8(message);
        };

        // Digits may run on over line breaks, so the odd count (five here) is known only at the
        // brace, and the error names the brace's line.
        row("binary data with an odd number of digits", form("  Picture.Data = {\n    0A0B\n    C\n  }\n"),
            "TPARSED, line 5, at '}': binary data has an odd number of digits");
        // Only the offending character is named, not the whole word 0G.
        row("binary data with a letter beyond F", form("  Picture.Data = {\n    0G\n  }\n"),
            "TPARSED, line 3, at 'G': expected hexadecimal digits in binary data");
        row("binary data never closed", u"object Form1: TForm1\n  Picture.Data = {0A0B\n  0C\n"_s, "TPARSED, line 4, at '': expected '}'");
        // The 'e' of 'end' is a valid hexadecimal digit and is taken as data, so the first
        // character refused is 'n'.
        row("the end of an object read as binary data", form("  Picture.Data = {0A0B\n"),
            "TPARSED, line 3, at 'n': expected hexadecimal digits in binary data");
        row("a string not closed on its line", form("  Caption = 'Vai\n  Left = 1\n"),
            "TPARSED, line 2, at 'Vai': the string is not closed on its line");
        // The word reported is the string as read so far, with the doubled quote already made one.
        row("a string not closed at the end of the text", u"object Form1: TForm1\n  Caption = 'l''ul"_s,
            "TPARSED, line 2, at 'l'ul': the string is not closed on its line");
        // The line break after + is skipped in search of the next piece, so the error falls on the
        // following line.
        row("a + with no string after it", form("  Caption = 'a' +\n"), "TPARSED, line 3, at 'end': expected a string");
        // 1114112 is 0x110000, one past the last Unicode code point.
        row("a character number beyond Unicode", form("  Caption = #1114112\n"), "TPARSED, line 2, at '1114112': not a character number");
        row("a number with letters in it", form("  Left = 12x\n"), "TPARSED, line 2, at '12x': not a number");
        row("a $ without digits", form("  Left = $\n"), "TPARSED, line 2, at '$': not a number");
        // Twenty digits, beyond the largest signed 64-bit integer, 9223372036854775807: refused
        // rather than wrapped or clipped.
        row("a number too large", form("  Left = 99999999999999999999\n"), "TPARSED, line 2, at '99999999999999999999': not a number");
        row("something that is no value", form("  Left = )\n"), "TPARSED, line 2, at ')': expected a value");
        // An error at the end of the text names the line where the text ends, here the empty one
        // after the last line break.
        row("a value missing at the end", u"object Form1: TForm1\n  Left =\n"_s, "TPARSED, line 3, at '': expected a value");
        row("a set member that is a number", form("  Font.Style = [1]\n"), "TPARSED, line 2, at '1]': expected a set member");
        row("a set not closed", form("  Font.Style = [fsBold\n  Left = 1\n"), "TPARSED, line 3, at 'Left': expected ']'");
        row("a property name that starts with a digit", form("  1Left = 3\n"), "TPARSED, line 2, at '1Left': expected a property name");
        row("a property without =", form("  Left 8\n"), "TPARSED, line 2, at '8': expected '='");
        row("a stray character among the properties", form("  Left = 1\n  %\n"),
            "TPARSED, line 3, at '%': expected a property, an object or 'end'");
        row("a layout that does not start with object", u"objet Form1: TForm1\nend\n"_s, "TPARSED, line 1, at 'objet': expected 'object'");
        row("an object without a colon", u"object Form1 TForm1\nend\n"_s, "TPARSED, line 1, at 'TForm1': expected ':'");
        row("a class name that starts with a digit", u"object Form1: 1Form\nend\n"_s, "TPARSED, line 1, at '1Form': expected a class name");
        row("the last end missing", u"object Form1: TForm1\n  Left = 1\n"_s, "TPARSED, line 3, at '': the layout ends before 'end'");
        // The only 'end' closes Button1 whatever its indentation, which leaves Form1 open when the
        // text runs out.
        row("an inner object's end taken for the form's", u"object Form1: TForm1\n  object Button1: TButton\n    Left = 1\nend\n"_s,
            "TPARSED, line 5, at '': the layout ends before 'end'");
        row("text after the last end", u"object Form1: TForm1\nend\n\nmore text\n"_s,
            "TPARSED, line 4, at 'more': text after the last 'end'");
        row("an empty text", QString(), "TPARSED, line 1, at '': expected 'object'");
    }

    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // If the text is read after all, QFAIL shows the resulting tree. Otherwise the whole
        // message is compared, so rewording an error in the parser breaks its row here.
        try {
            const QStringList t = tree(text);
            QFAIL(qPrintable(u"the text was read: "_s + t.join(u" | "_s)));
        } catch (const ELayoutError& e) {
            QCOMPARE(e.Message(), message);
        }
    }
};

// Starts a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(LayoutParserTest)
#include "tst_layoutparser.moc"
