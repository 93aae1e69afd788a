// SPDX-License-Identifier: GPL-3.0-or-later
// Reading colours from text: which kind of text it is, BODY tags alone and in pages, CSS rules, the limits,
// and the CSS and tag the model writes read back.
//
// The reader's units are tested together, through their one entry point, here and against the browser
// (tests/browser: every row of table.tsv, which chromium drew). Where each unit's behaviour is checked:
//   colorreader.cpp  the kind of a text, its size and bytes: readColors, limits, messages
//   htmlreader.cpp   BODY tags, attributes and pages as the HTML parser reads them (the table's "attr",
//                    "markup" and "decoy" rows): bodyTags,
//                    duplicateAttributes, legacyColours, pageStyles (style elements and attributes),
//                    manyAttributesWithOneRepeated, deepNestingIsRefusedInTime, nestingLimitIsCountedNotTimed
//   charset.cpp      a page's and a sheet's bytes decoded: charsets, utf8FoundWhereverItLies, and the
//                    table's "charset" rows
//   csssyntax.cpp    CSS tokens, comments, escapes and line breaks: cssRules, styleSheetLineBreaks
//   cssselectors.cpp selectors matched against the body and a link: cssRules, pageStyles, and the
//                    table's "select" and "link" rows
//   cssconditions.cpp @media and @supports: pageStyles, and the table's "at" rows
//   cssreader.cpp    the cascade (origins, !important, @layer, shorthands): cssRules, pageStyles,
//                    cssRulesOutput, writtenColoursReadBack, and the table's "bg", "error" and "refuse" rows
// The colour forms themselves (color/colorparse.cpp) are tests/color/tst_colorparse's, and the table's "color4" rows.
#include "bodytag.h"
#include "colorreader.h"
#include "colortext.h"
#include "expectedtexts.h"
#include "readerinternal.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// The strings returned here are the enumerators' own spellings, and the data tables below compare
// against them, so a renamed enumerator needs its rows changed as well.
const char* errorName(TReadError e)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when TReadError gains one. Until a case is added, such a value is shown as "?", which
    // matches no row's expected text.
    switch (e) {
    case TReadError::None: return "None";
    case TReadError::NothingFound: return "NothingFound";
    case TReadError::UnknownColor: return "UnknownColor";
    case TReadError::MalformedColor: return "MalformedColor";
    case TReadError::TransparentColor: return "TransparentColor";
    case TReadError::DuplicateAttribute: return "DuplicateAttribute";
    case TReadError::TooLarge: return "TooLarge";
    case TReadError::NotText: return "NotText";
    case TReadError::TooComplex: return "TooComplex";
    }
    return "?";
}

// What a result says, as the tables write it: "slots #FFFFFF #000080 - - -", "one #0080FF" or the error's name.
QByteArray outcome(const TReadResult& r)
{
    // Success is told by Kind; Error is looked at for a failed result alone. A result of five
    // empty slots would come out as "slots - - - - -", which differs from "NothingFound", so the
    // tables tell the two apart.
    switch (r.Kind) {
    case TReadKind::OneColor: return "one " + HtmlOf(r.Color);
    case TReadKind::Slots: {
        // The slots are printed in the order background, text, link, visited link, active link, as
        // the row with the program's own tag shows: BGCOLOR, TEXT, LINK, VLINK, ALINK. A slot
        // without a value becomes "-", so a position in the string stands for the same slot in
        // every row.
        QByteArray s = "slots";
        for (const auto& slot : r.Slots)
            s += " " + (slot ? HtmlOf(*slot) : QByteArray("-"));
        return s;
    }
    // A failed result leaves the switch and takes the name of its error after it; the other two
    // kinds have returned by then.
    case TReadKind::Failed: break;
    }
    return errorName(r.Error);
}

// The five colours as the model stores them, from #RRGGBB written here.
std::array<TColor, SlotCount> colorsOf(std::initializer_list<uint> rgbs)
{
    // The braces set every element to zero, so a list shorter than SlotCount leaves black in the
    // rest. A list must not be longer than SlotCount: the index below is not checked.
    std::array<TColor, SlotCount> colors{};
    std::size_t i = 0;
    // The loop swaps the red and blue bytes, since TColor holds red lowest: 0x0A0B0C gives 0x0A
    // from the top byte, 0x0B00 from the middle and 0x0C0000 from the bottom one, together
    // 0x0C0B0A. The shift binds tighter than the mask, so "rgb >> 16 & 0xFF" shifts first.
    for (uint rgb : rgbs)
        colors[i++] = TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    return colors;
}

// A page with one true BODY tag and others in places where HTML does not read tags: title,
// comment, script, style, an attribute value and a textarea. The decoys before the true tag set
// the background or text colour; since the first BODY tag to set an attribute keeps it, one taken
// for real would replace #FFFFEE or #333333. The later ones set vlink and alink, which the true
// tag leaves out, so a mistake there would fill a slot that must stay "-".
QByteArray pageWithDecoys()
{
    return "<!DOCTYPE html>\n<html><head>\n"
           "<title>Not <body bgcolor=red> here</title>\n"
           "<!-- <body bgcolor=\"#FF0000\" text=yellow> -->\n"
           "<script>document.write('<body bgcolor=\"#00FF00\">'); if (a<b && c>d) {}</script>\n"
           "<style>p::before { content: \"<body text=red>\"; }</style>\n"
           "</head>\n"
           "<body bgcolor=\"#FFFFEE\" text=\"#333333\" link=\"#0000CC\" data-x=\"<body vlink=red>\">\n"
           "<textarea><body alink=red></textarea><p>Text.</p>\n"
           "</body></html>\n";
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot named like another with
// "_data" added is not a test itself: it fills the table for that other one, which then runs once
// for each row and fetches its columns by name and type. The four slots without such a partner,
// manyAttributesWithOneRepeated, deepNestingIsRefusedInTime, cssRulesOutput and
// writtenColoursReadBack, run once and build their own input.
class tst_ColorReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readColors_data();
    void readColors();
    void bodyTags_data();
    void bodyTags();
    void duplicateAttributes_data();
    void duplicateAttributes();
    void pageStyles_data();
    void pageStyles();
    void cssRules_data();
    void cssRules();
    void messages_data();
    void messages();
    void limits_data();
    void limits();
    void manyAttributesWithOneRepeated();
    void deepNestingIsRefusedInTime();
    void nestingLimitIsCountedNotTimed_data();
    void nestingLimitIsCountedNotTimed();
    void legacyColours_data();
    void legacyColours();
    void charsets_data();
    void charsets();
    void outsideThePlaneInEveryEncoding_data();
    void outsideThePlaneInEveryEncoding();
    void cssEscapesOfSixDigits_data();
    void cssEscapesOfSixDigits();
    void utf8FoundWhereverItLies_data();
    void utf8FoundWhereverItLies();
    void styleSheetLineBreaks_data();
    void styleSheetLineBreaks();
    void cssRulesOutput();
    void writtenColoursReadBack();
    void filesHaveLimitsOfTheirOwn_data();
    void filesHaveLimitsOfTheirOwn();
    void customPropertiesWithinTheirLimits_data();
    void customPropertiesWithinTheirLimits();
};

// These rows settle how ReadColors chooses between one colour, HTML and CSS; the finer rules of
// each language have tables of their own below.
void tst_ColorReader::readColors_data()
{
    // Which reader the text goes to, by what it looks like.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // A plain string literal passed as text becomes a QByteArray that ends at its first NUL. A
    // text with a NUL inside has to be built with an explicit length, as the limits table does.
    const auto row = [](const char* name, const QByteArray& text, const char* expected) {
        QTest::newRow(name) << text << QByteArray(expected);
    };
    row("one colour in rgb()", "rgb(0 128 255)", "one #0080FF");
    row("one colour with spaces around", "  \n#fff\t ", "one #FFFFFF");
    row("one colour by name", "RebeccaPurple", "one #663399");
    row("one colour with an alpha", "rgba(0, 128, 255, 0.5)", "TransparentColor");
    row("one colour, malformed", "rgb(1,2)", "MalformedColor");
    // A single word is taken for an attempt at a colour, so it fails as an unknown one. Several
    // words, as in the sentence two rows on, are no such attempt and give NothingFound instead.
    row("one word that is no colour", "purpel", "UnknownColor");
    // The leading "#" makes this a colour attempt although it has a space inside, so the error
    // differs from that of a sentence.
    row("a # form with a space inside", "#12 34", "UnknownColor");
    row("a sentence", "hello world", "NothingFound");
    row("empty", "", "NothingFound");
    row("spaces only", " \r\n\t ", "NothingFound");
    row("a tag", "<body text=navy link=#c00>", "slots - #000080 #CC0000 - -");
    row("a tag after spaces", "\n  <body text=navy>", "slots - #000080 - - -");
    row("a BODY tag after text", "Hello <body bgcolor=navy>", "slots #000080 - - - -");
    // An active link is also a :link, so the a:link rule fills the fifth slot too when no a:active
    // rule stands against it. The visited slot stays empty, because a link is never :link and
    // :visited at once.
    row("CSS", "a:link { color: teal }", "slots - - #008080 - #008080");
    // The text starts with a comment and not with a tag, so the "<" in it must not send the whole
    // to the HTML reader: there the comment's tag would give red, here the rule gives navy.
    row("CSS with a '<' in a comment is still CSS", "/* <body text=red> */ body { color: navy }", "slots - #000080 - - -");
    // The braces send the text to the CSS reader, which finds nothing in them; the answer is the
    // same error as for plain words, not one about syntax.
    row("braces with no rule", "{}", "NothingFound");
    // CSS skips "<!--" and "-->" at a sheet's top level; a text with a tag beside them stays HTML.
    row("CSS inside HTML comment markers", "<!--\nbody { color: navy }\n-->", "slots - #000080 - - -");
    // The markers may stand several in a row, opened and closed in any order, and the rule between
    // them is still found. A lone "a" selector matches a link in each of its states, hence three
    // equal slots.
    row("CSS between several markers", "<!-- --> <!-- a { color: teal } --> -->", "slots - - #008080 #008080 #008080");
    row("HTML comment markers around a tag", "<!-- x --><body text=navy>", "slots - #000080 - - -");
    row("a tag with braces in a comment", "<!-- {} --><body text=navy>", "slots - #000080 - - -");
    // The literal is split after the mark because a hexadecimal escape in C++ takes as many digits
    // as follow: in "\xBFbody" the "b" would become part of the escape. The next two rows need no
    // split, as "<" and "#" are no hexadecimal digits.
    row("a byte order mark before CSS",
        "\xEF\xBB\xBF"
        "body { color: navy }",
        "slots - #000080 - - -");
    row("a byte order mark before a tag", "\xEF\xBB\xBF<body text=navy>", "slots - #000080 - - -");
    row("a byte order mark before a colour", "\xEF\xBB\xBF#fff", "one #FFFFFF");
}

// Besides the outcome, two rules hold for every result: an error is set exactly when the kind is
// Failed, and a message is there exactly then. Callers may thus test any of the three.
void tst_ColorReader::readColors()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const TReadResult r = ReadColors(AsView(text), TDuplicateAttributes::Refuse);
    QCOMPARE(outcome(r), expected);
    QCOMPARE(r.Kind == TReadKind::Failed, r.Error != TReadError::None);
    QCOMPARE(r.Message.empty(), r.Kind != TReadKind::Failed);
}

// The rows cover tags that count, then places where a BODY tag is no tag to an HTML parser, then
// odd values. No row repeats an attribute within one tag, because bodyTags expects the same answer
// under both duplicate rules.
void tst_ColorReader::bodyTags_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const QByteArray& text, const char* expected) {
        QTest::newRow(name) << text << QByteArray(expected);
    };

    row("the tag the program writes", "<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>",
        "slots #C0C0C0 #000000 #0000FF #800080 #FF0000");
    // The slots depend on the attribute's name, never on its position in the tag. FFFFEE without
    // "#" passes as a colour under the legacy rules, six hexadecimal digits being split two by
    // two.
    row("any order, case and quotes", "<body alink='#e00' Text=\"navy\" bgColor=FFFFEE vlink=\"#551a8b\" LINK='Blue'>",
        "slots #FFFFEE #000080 #0000FF #551A8B #EE0000");
    // Character references are decoded before the value is read as a colour. The link value
    // becomes "red" with its quotes, five characters; the quotes and the r are no hexadecimal
    // digits and turn to 0, giving 00ed0, padded to 00ed00, so #00ED00 and not red.
    row("entities in values are decoded", "<body text=\"&#x23;336699\" link=&quot;red&quot; vlink='&#35;fff' alink=#f&#48;0>",
        "slots - #336699 #00ED00 #FFFFFF #FF0000"); // &quot;red&quot; is the value "red" in quotes, no name
    row("entities in values, all colours", "<body text=\"&#x23;336699\" vlink='&#35;fff' alink=#f&#48;0 link=&#x72;ed>",
        "slots - #336699 #FF0000 #FFFFFF #FF0000");
    // Attributes know no colour functions; the text is read digit by digit. "rgb(0 128 255)" turns
    // into 00b00012802550, padded to fifteen digits and split into 00b00 01280 25500; the first
    // two digits of each part give #000125. The hsl() value makes 0000120 0010000 0250000, loses
    // one common leading zero and ends at the same colour. The name in the third value is found
    // once the spaces around it are gone.
    row("the colour forms in attributes", "<body bgcolor=\"rgb(0 128 255)\" text=\"hsl(120, 100%, 25%)\" link=' rebeccapurple '>",
        "slots #000125 #000125 #663399 - -");
    row("no space between attributes", "<body text=\"red\"link=blue>", "slots - #FF0000 #0000FF - -");
    row("slashes between attributes", "<body / text=red /link=blue>", "slots - #FF0000 #0000FF - -");
    // The "/" belongs to the value, so the four characters "red/" become 0ed0, padded to 0ed000:
    // #0ED000. The same slash between attributes, as two rows above, merely separates them.
    row("a slash after an unquoted value belongs to it", "<body text=red/>", "slots - #0ED000 - - -");
    row("a bare attribute", "<body hidden text=red>", "slots - #FF0000 - - -");
    row("a '>' inside quotes", "<body onload=\"go(1 > 0)\" text=lime>", "slots - #00FF00 - - -");
    row("spaces and line breaks around =", "<BODY\r\n  text = \"red\"\tlink =blue >", "slots - #FF0000 #0000FF - -");
    row("an empty tag", "<body>", "NothingFound");
    row("text after the tag", "<body text=red> and a page after it", "slots - #FF0000 - - -");
    // The parser has already opened a body for the word "Hello", so the written tag starts no new
    // element; its attributes are added to the one that exists.
    row("a BODY tag after text gives the implied body its attributes", "Hello <body bgcolor=navy text=white>",
        "slots #000080 #FFFFFF - - -");
    // Attributes of a later BODY tag are added where they are missing and never replace one
    // already set: bgcolor stays red, text is taken from the second. This is also no duplicate
    // attribute, which can arise only inside one tag.
    row("a second BODY tag adds what the first lacks", "<body bgcolor=red><body text=blue bgcolor=green>", "slots #FF0000 #0000FF - - -");
    row("a BODY tag in a table counts", "<table><body text=red>", "slots - #FF0000 - - -");
    row("a BODY tag breaks out of SVG", "<svg><body text=red>", "slots - #FF0000 - - -");
    // The html element gets its text attribute, but that attribute means nothing there; only the
    // body's own are read as colours.
    row("the html element's attributes do not count", "<html text=red><body link=blue>", "slots - - #0000FF - -");
    row("the page with decoys", pageWithDecoys(), "slots #FFFFEE #333333 #0000CC - -");

    // No BODY tag a browser would read.
    row("in a comment", "<!-- <body text=red> --><p>", "NothingFound");
    row("in a script", "<script><body text=red></script>", "NothingFound");
    row("in a style element", "<style><body text=red></style>", "NothingFound");
    row("in a textarea", "<textarea><body text=red></textarea>", "NothingFound");
    row("in a title", "<title><body text=red></title>", "NothingFound");
    row("in an attribute value", "<p title=\"<body text=red>\">", "NothingFound");
    row("in a template", "<template><body text=red></template>", "NothingFound");
    row("after plaintext", "<plaintext><body text=red>", "NothingFound");
    row("in a select", "<select><body bgcolor=red>", "NothingFound");
    // A tag still open when the text ends is dropped by an HTML tokenizer with all its attributes,
    // so nothing of it may be used, though the colour looks complete.
    row("without its '>'", "<body text=red", "NothingFound");
    row("with an unclosed quote", "<body text='red>", "NothingFound");
    row("another element whose name begins with body", "<bodyx text=red>", "NothingFound");
    row("another element", "<TABLE bgcolor=red>", "NothingFound");
    // Once a frameset has been seen, the page has no body for the later tag to attach to, so its
    // attributes are ignored.
    row("a frameset page", "<frameset><frame src=a.html></frameset><body text=red>", "NothingFound");

    // Values.
    // Values, as HTML's legacy colour rules read them: every word is some colour, an empty one none.
    row("a word that is no colour name", "<body text=nosuch>", "slots - #0000C0 - - -");
    // An empty value is no colour at all, which is different from a value of spaces alone: that
    // one is black, as the legacy table shows.
    row("an empty value is ignored", "<body vlink=''>", "NothingFound");
    row("an attribute without a value is ignored", "<body TEXT>", "NothingFound");
    // The value becomes 00ba0000000050, padded to 00ba0 00000 00500. Two zeros leading all three
    // parts are dropped, leaving ba0 000 500, and the first two digits of each make #BA0050. No
    // alpha is seen, so there is no TransparentColor error as in CSS.
    row("a function with an alpha", "<body bgcolor='rgba(0,0,0,.5)'>", "slots #BA0050 - - - -");
    // Eight characters become 00b01020, padded to 00b 010 200. The last part starts with 2, so no
    // zeros are dropped and the result is #000120; the CSS error for a malformed function does not
    // arise in an attribute.
    row("a malformed function", "<body link='rgb(1,2)'>", "slots - - #000120 - -");
    // The reference is unknown and stays as written. "&red;" then reads as 00ed0, padded to
    // 00ed00.
    row("a named character reference that is none", "<body text=&red;>", "slots - #00ED00 - - -");
    row("other attributes may hold anything", "<body class=\"x\" lang=en onload='nosuch' text=red>", "slots - #FF0000 - - -");
}

// Every row goes through three calls: the tag reader under both duplicate rules, then ReadColors,
// which has to recognise the text as HTML by itself and reach the same answer.
void tst_ColorReader::bodyTags()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(outcome(ReadBodyTag(AsView(text), TDuplicateAttributes::Refuse)), expected);
    QCOMPARE(outcome(ReadBodyTag(AsView(text), TDuplicateAttributes::TakeFirst)), expected);
    QCOMPARE(outcome(ReadColors(AsView(text), TDuplicateAttributes::Refuse)), expected);
}

// The column "refused" holds the message expected under Refuse, and an empty one means that the
// tag has no repeat. The column "takingFirst" holds the outcome under TakeFirst, and also the
// strict outcome where nothing is repeated.
void tst_ColorReader::duplicateAttributes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QByteArray>("takingFirst");
    // Names are compared without regard to case, and the message quotes the name as it is spelled
    // the second time: TEXT, not text.
    QTest::newRow("a colour attribute in two cases")
        << QByteArray("<body text=red TEXT=blue>") << QByteArray("TEXT is given twice") << QByteArray("slots - #FF0000 - - -");
    QTest::newRow("another attribute") << QByteArray("<body class=a text=red class=b>") << QByteArray("class is given twice")
                                       << QByteArray("slots - #FF0000 - - -");
    QTest::newRow("the second one without a value")
        << QByteArray("<body link=lime link>") << QByteArray("link is given twice") << QByteArray("slots - - #00FF00 - -");
    // Under TakeFirst the first value stays even though the second is a proper colour name:
    // "nosuch" becomes 0000c0, and red is never looked at.
    QTest::newRow("the first one bad, the second good")
        << QByteArray("<body text=nosuch text=red>") << QByteArray("text is given twice") << QByteArray("slots - #0000C0 - - -");
    // A splitter that cut at spaces or "=" would see names inside the title's value. The value "x
    // y" is three characters without a hexadecimal digit, so 0, 0 and 0, which is black and not an
    // empty slot.
    QTest::newRow("after quoted values with spaces and '='") << QByteArray("<body title='a b=c' text=\"x y\" TITLE=d>")
                                                             << QByteArray("TITLE is given twice") << QByteArray("slots - #000000 - - -");
    QTest::newRow("in a BODY tag after text") << QByteArray("Hello <body text=red text=blue>") << QByteArray("text is given twice")
                                              << QByteArray("slots - #FF0000 - - -");
    // The repeat is reported although the attribute has nothing to do with colours. A name with a
    // quote character in it is set in single quotes, so that the message stays readable; taking
    // the first leaves a tag without colours.
    QTest::newRow("a name with odd characters is quoted")
        << QByteArray("<body a\"b=1 A\"B=2>") << QByteArray("'A\"B' is given twice") << QByteArray("NothingFound");
    // Not a repeat: one name is a prefix of the other, or the '=' begins a name of its own.
    QTest::newRow("names that differ") << QByteArray("<body text=red textx=blue =text=lime>") << QByteArray()
                                       << QByteArray("slots - #FF0000 - - -");
    // Text that looks like an attribute but lies inside quotes is part of a value; neither the
    // title's nor the alt's "text=" counts as a second one.
    QTest::newRow("a repeat inside a quoted value")
        << QByteArray("<body title=\"a text=blue\" text=red alt='b text=c'>") << QByteArray() << QByteArray("slots - #FF0000 - - -");
}

// Both rules are tried on the same text. The strict result must either carry the exact message or,
// where there is no repeat, agree with the lenient one.
void tst_ColorReader::duplicateAttributes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, refused);
    QFETCH(QByteArray, takingFirst);
    const TReadResult strict = ReadColors(AsView(text), TDuplicateAttributes::Refuse);
    if (refused.isEmpty()) {
        QCOMPARE(outcome(strict), takingFirst);
    } else {
        QCOMPARE(outcome(strict), QByteArray("DuplicateAttribute"));
        QCOMPARE(QByteArray::fromStdString(strict.Message), refused);
    }
    QCOMPARE(outcome(ReadColors(AsView(text), TDuplicateAttributes::TakeFirst)), takingFirst);
}

// These rows set the three sources of a page's colours against each other. From weakest to
// strongest they are the colour attributes, style elements, the body's style attribute, then
// !important in a style element and !important in the style attribute.
void tst_ColorReader::pageStyles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const QByteArray& text, const char* expected) {
        QTest::newRow(name) << text << QByteArray(expected);
    };
    // The visited slot alone comes from a link attribute here: a:link does not match a visited
    // link, so vlink=red stands. The active slot takes teal from a:link, and text=white stays
    // since no rule sets the body's colour.
    row("a style element wins over the attributes",
        "<style>body { background-color: white } a:link { color: teal }</style><body bgcolor=navy text=white link=lime vlink=red>",
        "slots #FFFFFF #FFFFFF #008080 #FF0000 #008080");
    // A style element applies to the whole page wherever it stands, so the rule has to be applied
    // after the full page is read, not while the BODY tag is met.
    row("a style element after the body counts too", "<body text=white><style>body { color: navy }</style>", "slots - #000080 - - -");
    row("the later of two style elements wins", "<style>body { color: red }</style><style>body { color: navy }</style><body>",
        "slots - #000080 - - -");
    row("the body's style attribute wins over a style element", "<style>body { color: red }</style><body style='color: navy' text=lime>",
        "slots - #000080 - - -");
    row("!important in a style element wins over the style attribute",
        "<style>body { color: red !important }</style><body style='color: navy'>", "slots - #FF0000 - - -");
    row("the style attribute's own !important wins over all",
        "<style>body { color: red !important }</style><body style='color: navy !important'>", "slots - #000080 - - -");
    row("CSS a page hides in HTML comments", "<style><!--\nbody { color: navy }\n--></style><body>", "slots - #000080 - - -");
    // The parser makes a head and a body even where none is written. Colours can therefore be
    // found in a page without any BODY tag.
    row("a page with style and no written BODY tag", "<html><head><style>a:visited { color: teal }</style></head><p>text",
        "slots - - - #008080 -");
    row("a style for print does not count", "<style media=print>body { color: red }</style><body text=navy>", "slots - #000080 - - -");
    // The media attribute is compared without its outer spaces and without regard to case.
    row("a style for the screen counts", "<style media=' Screen '>body { color: red }</style><body text=navy>", "slots - #FF0000 - - -");
    row("a style in another language does not count", "<style type=text/less>body { color: red }</style><body text=navy>",
        "slots - #000080 - - -");
    row("a style of type text/css counts", "<style type=TEXT/CSS>body { color: red }</style><body text=navy>", "slots - #FF0000 - - -");
    row("a style in a template does not count", "<template><style>body { color: red }</style></template><body text=navy>",
        "slots - #000080 - - -");
    // A browser with scripts on does not treat the content of noscript as elements, so the style
    // in it is mere text.
    row("a style in noscript does not count", "<noscript><style>body { color: red }</style></noscript><body text=navy>",
        "slots - #000080 - - -");
    row("CSS that wins makes a bad attribute harmless", "<body bgcolor=nosuch><style>body { background: red }</style>",
        "slots #FF0000 - - - -");
    // An invalid value is dropped while the sheet is parsed, so it never enters the cascade and
    // the attribute underneath shows through. A value with var() is different: it can turn out bad
    // only after it has won, as a row of the CSS table shows.
    row("a bad colour in CSS is dropped, as a browser drops it", "<style>body { color: nosuch }</style><body text=red>",
        "slots - #FF0000 - - -");
    row("a style element alone, with no rule for the page", "<style>p { color: red }</style>", "NothingFound");
}

void tst_ColorReader::pageStyles()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(outcome(ReadColors(AsView(text), TDuplicateAttributes::Refuse)), expected);
}

// The expected slots follow the cascade: importance first, then specificity, then order in the
// sheet. The active slot deserves care in new rows, because rules for a:link and a plain "a" match
// an active link too.
void tst_ColorReader::cssRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const QByteArray& text, const char* expected) {
        QTest::newRow(name) << text << QByteArray(expected);
    };
    row("what --css writes",
        "body { background-color: #C0C0C0; color: #000000; }\na:link { color: #0000FF; }\na:visited { color: #800080; }\n"
        "a:active { color: #FF0000; }\n",
        "slots #C0C0C0 #000000 #0000FF #800080 #FF0000");
    row("no spaces at all", "body{background-color:navy;color:white}a:link{color:red}", "slots #000080 #FFFFFF #FF0000 - #FF0000");
    row("spaces, tabs and line breaks anywhere", "\n\tbody\n{\n\tcolor\t:\n navy \n;\n}\n", "slots - #000080 - - -");
    row("comments anywhere", "/* a */body/* b */{/* c */color/* d */:/* e */navy/* f */}/* body { color: red } */",
        "slots - #000080 - - -");
    // The comment swallows the rest of the sheet, the a:link rule with it; what was complete
    // before it stays valid.
    row("an unterminated comment ends the sheet", "body { color: navy } /* a:link { color: red }", "slots - #000080 - - -");
    // A block left open runs to the end of the sheet, spaces and all; the value is read as if closed there.
    row("a function left open at the end", "a:active { color: rgb(255 0 calc(5", "slots - - - - #FF0005");
    row("a function left open, spaces after it", "a:active { color: rgb(255 0 calc(5  \n", "slots - - - - #FF0005");
    row("the later declaration wins", "body { color: red; color: navy }", "slots - #000080 - - -");
    row("the later rule wins", "body { color: red } body { color: navy }", "slots - #000080 - - -");
    row("!important wins over a later one", "body { color: navy !important } body { color: red }", "slots - #000080 - - -");
    row("the later of two !important", "body { color: red !important; color: navy ! IMPORTANT }", "slots - #000080 - - -");
    // a:link has a pseudo-class more than a, so it wins for the link and active slots even when it
    // comes first. The visited slot is matched by "a" alone and becomes red. The next row swaps
    // the rules and must give the same.
    row("a:link wins over a after it", "a:link { color: teal } a { color: red }", "slots - - #008080 #FF0000 #008080");
    row("a:link wins over a before it", "a { color: red } a:link { color: teal }", "slots - - #008080 #FF0000 #008080");
    row("a alone is every link", "a { color: teal }", "slots - - #008080 #008080 #008080");
    // The rule gives teal to the active slot as well, through a:link, although a:active is not in
    // the list.
    row("a selector list", "a:link, a:visited { color: teal }", "slots - - #008080 #008080 #008080");
    row("a selector list with one other selector", "p, a:active, h1 { color: teal }", "slots - - - - #008080");
    row("selectors in any case", "BODY { COLOR: NAVY } A:LINK { Color: Teal }", "slots - #000080 #008080 - #008080");
    row("background as one colour", "body { background: navy }", "slots #000080 - - - -");
    row("background with an image and a colour", "body { background: url(x.png) navy }", "slots #000080 - - - -");
    row("background-color wins as the later", "body { background: navy; background-color: teal }", "slots #008080 - - - -");
    row("colour functions with spaces", "body { color: rgb( 0 , 128 , 255 ) }", "slots - #0080FF - - -");
    // The background slot belongs to the body; a background set on a link has no slot of its five
    // to go to.
    row("a link's background does not count", "a:link { background-color: red }", "NothingFound");
    row("unknown properties are ignored", "body { margin: 0; font: 12px/1.5 serif; color: navy; -webkit-x: y }", "slots - #000080 - - -");
    // The space in "a :link" makes it a link inside an "a" element, not the link itself, and
    // body.x needs a class that a bare sheet's body lacks. A link being hovered over is no slot
    // either.
    row("other selectors are ignored", "p { color: red } a:hover { color: red } body.x { color: red } a :link { color: red }",
        "NothingFound");
    // The navy rule has the same specificity as the one inside @media and comes after it, so it
    // wins by order. The row also checks that reading goes on correctly past the import's
    // semicolon and the nested closing braces.
    row("at-rules are skipped whole", "@import url(x.css); @media screen { body { color: red } } body { color: navy }",
        "slots - #000080 - - -");
    row("strings may hold braces and semicolons", "body { font-family: \"};{\"; color: navy }", "slots - #000080 - - -");
    row("a rule left open at the end", "body { color: navy", "slots - #000080 - - -");
    row("HTML comment markers around the sheet", "<!-- body { color: navy } -->", "slots - #000080 - - -");
    // The earlier red does not come back. A value with var() is resolved after the cascade has
    // picked it, and by then the other declaration is gone; the fallback Highlight has no fixed
    // colour, so the whole reading fails.
    row("a bad colour that wins", "body { color: red; color: var(--x, Highlight) }", "UnknownColor");
    // A declaration that loses is never resolved, so the undefined --x does no harm here.
    row("a bad colour that a later one overrides", "body { color: var(--x); color: red }", "slots - #FF0000 - - -");
    row("a colour with an alpha that wins", "a:visited { color: rgba(0, 0, 0, 0.5) }", "TransparentColor");
    // For the background, transparent is the same as having none, so the slot stays empty instead
    // of giving TransparentColor as the half-opaque link colour above does.
    row("transparent as the background is none", "body { background-color: transparent }", "NothingFound");
    row("no rule for the page or its links", "p { color: red }", "NothingFound");
}

// The sheet goes straight to the CSS reader. The rows thus do not depend on how ReadColors guesses
// the kind of a text.
void tst_ColorReader::cssRules()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(outcome(ReadCssRules(AsView(text))), expected);
}

// The messages are compared to the letter, so a change in wording has to be made here as well.
// They show three habits: the offending value is quoted as written, property and selector are
// named in lower case, and the place of the declaration is given.
void tst_ColorReader::messages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    // What is quoted is the value after substitution, rgba(0,0,0,.5), which --x's fallback reaches
    // through --c, and not the var() the declaration holds.
    QTest::newRow("a variable in the BODY tag's style")
        << QByteArray("<body style='--c: rgba(0,0,0,.5); color: var(--x, var(--c))'>")
        << QByteArray("colour 'rgba(0,0,0,.5)' for color in the BODY tag's style is not opaque: a BODY tag has no transparency");
    QTest::newRow("env()") << QByteArray("body { color: env(--x, red) }")
                           << QByteArray("the value 'env(--x, red)' for color in body depends on env() or attr(), which is not read");
    QTest::newRow("a system colour, with its property and selector")
        << QByteArray("A:Link { COLOR: AccentColor }")
        << QByteArray("colour 'AccentColor' for color in a:link is a system colour, which each browser sets its own way");
    QTest::newRow("a colour of the body's style attribute")
        << QByteArray("<body style='color: rgba(0,0,0,.5)'>")
        << QByteArray("colour 'rgba(0,0,0,.5)' for color in the BODY tag's style is not opaque: a BODY tag has no transparency");
    QTest::newRow("a bare colour")
        << QByteArray("rgb(1,2)")
        << QByteArray("malformed colour 'rgb(1,2)': rgb() takes three numbers or three percentages, then an optional alpha");
    // A text that does contain a BODY tag, though not one a browser reads, gets the longer message
    // explaining why it does not count; the next row has no such tag and gets the short one.
    QTest::newRow("a page with a BODY tag only in a comment")
        << QByteArray("<!-- <body text=red> -->")
        << QByteArray("no BODY tag that a browser would read: one in a comment, a script, a style or an attribute value does not "
                      "count, nor one without its closing '>'");
    QTest::newRow("a page without one") << QByteArray("<TABLE bgcolor=red>")
                                        << QByteArray("no BODY tag and no CSS rule for body or links in the page");
    QTest::newRow("CSS without a rule for the page")
        << QByteArray("p { color: red }") << QByteArray("no CSS rule for the colours of the page or its links");
    QTest::newRow("a sentence") << QByteArray("hello world") << QByteArray("no colour, BODY tag or CSS rule in the text");
    // The length 4 is needed, since the literal would otherwise end at the NUL. The message writes
    // the byte as the four characters \x00, so it holds no NUL itself.
    QTest::newRow("a NUL byte") << QByteArray("ab\0c", 4) << QByteArray("unknown colour 'ab\\x00c'");
    QTest::newRow("a tag that sets no colour")
        << QByteArray("<body>") << QByteArray("no colour in the text: what it sets leaves the five colours at a browser's defaults");
}

void tst_ColorReader::messages()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    QCOMPARE(QByteArray::fromStdString(ReadColors(AsView(text), TDuplicateAttributes::Refuse).Message), message);
}

// Rows for sizes at and just past the default limit, for NUL bytes, and for bytes that are not
// proper UTF-8. None of them may end in a crash or cut the text short.
void tst_ColorReader::limits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray tag = "<body text=navy>";
    // The padding makes the text exactly 1048576 bytes, which is still allowed; the next row adds
    // a single byte and is refused.
    QTest::newRow("a tag padded to 1 MB") << tag + QByteArray(1024 * 1024 - tag.size(), ' ') << QByteArray("slots - #000080 - - -");
    QTest::newRow("one byte more") << tag + QByteArray(1024 * 1024 - tag.size() + 1, ' ') << QByteArray("TooLarge");
    QTest::newRow("2 MB of a colour") << QByteArray(2 * 1024 * 1024, 'a') << QByteArray("TooLarge");
    // A NUL byte is read on as HTML and CSS read it; in one colour it is a character of no colour.
    QTest::newRow("a NUL byte at the end") << tag + QByteArray(1, '\0') << QByteArray("slots - #000080 - - -");
    QTest::newRow("a NUL byte in a colour") << QByteArray("red\0", 4) << QByteArray("UnknownColor");
    // The NUL stands between two attributes as a name of its own. The reading must go on past it,
    // or link=red would be missing.
    QTest::newRow("a NUL byte between attributes")
        << QByteArray("<body text=navy \0 link=red>", 27) << QByteArray("slots - #000080 #FF0000 - -");
    // The length 19 takes in the literal's own closing NUL, so one NUL lies inside the rule and
    // another after its brace. Neither may spoil the navy before them.
    QTest::newRow("a NUL byte in a style sheet") << QByteArray("body{color:navy;\0}", 19) << QByteArray("slots - #000080 - - -");
    // The bytes are a little-endian byte order mark, sixteen-bit characters of a BODY tag and one
    // NUL character: 2 + 15 x 2 + 2 = 34. The zero halves of ordinary letters must not be taken
    // for NULs.
    QTest::newRow("a NUL character in UTF-16") << QByteArray("\xFF\xFE<\0b\0o\0d\0y\0 \0t\0e\0x\0t\0=\0r\0e\0d\0>\0\0\0", 34)
                                               << QByteArray("slots - #FF0000 - - -");
    // Bytes that are not UTF-8 are windows-1252, as a browser reads a file that names no charset.
    QTest::newRow("Latin-1") << QByteArray("<body text=navy title='caf\xE9'>") << QByteArray("slots - #000080 - - -");
    // 0xC0 0xBC is "<" to a decoder that accepts overlong forms, while UTF-8 forbids it. The text
    // is then read as windows-1252, where the two bytes are letters and signs after the rule and
    // change nothing.
    QTest::newRow("an overlong form") << QByteArray("body { color: navy } \xC0\xBC") << QByteArray("slots - #000080 - - -");
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80 red") << QByteArray("NothingFound");
    // The text ends in the middle of a three-byte sequence. Were the incomplete bytes simply left
    // out, the rest would read as the colour red; they count as characters instead, so it is no
    // single colour.
    QTest::newRow("a cut sequence at the end") << QByteArray("red \xE2\x82") << QByteArray("NothingFound");
    QTest::newRow("UTF-8 letters are text") << QByteArray("<body text=navy title='caf\xC3\xA9 \xE2\x82\xAC'>")
                                            << QByteArray("slots - #000080 - - -");
}

// For texts that are refused for their size or bytes, the two single readers are asked as well and
// must give the same error, so that the check does not hang on calling ReadColors first.
void tst_ColorReader::limits()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const TReadResult r = ReadColors(AsView(text), TDuplicateAttributes::TakeFirst);
    QCOMPARE(outcome(r), expected);
    if (r.Error == TReadError::TooLarge)
        QCOMPARE(QByteArray::fromStdString(r.Message), QByteArray("the text has more than 1048576 bytes (1 MB); none of it was read"));
    // Each reader refuses such text by itself too.
    if (r.Error == TReadError::TooLarge || r.Error == TReadError::NotText) {
        QCOMPARE(ReadBodyTag(AsView(text), TDuplicateAttributes::TakeFirst).Error, r.Error);
        QCOMPARE(ReadCssRules(AsView(text)).Error, r.Error);
    }
}

// The tag has attributes a0 to a4999, and many names begin with another's, such as a49 and a499;
// only whole names may match. The lenient reading then shows that the text colour is found behind
// all of them.
void tst_ColorReader::manyAttributesWithOneRepeated()
{
    // Thousands of attributes, the repeat last: found, and named as written the second time.
    QByteArray tag = "<body";
    for (int i = 0; i < 5000; ++i)
        tag += " a" + QByteArray::number(i) + "=" + QByteArray::number(i);
    tag += " text=red A4999=x>";
    const TReadResult r = ReadColors(AsView(tag), TDuplicateAttributes::Refuse);
    QCOMPARE(outcome(r), QByteArray("DuplicateAttribute"));
    QCOMPARE(QByteArray::fromStdString(r.Message), QByteArray("A4999 is given twice"));
    QCOMPARE(outcome(ReadColors(AsView(tag), TDuplicateAttributes::TakeFirst)), QByteArray("slots - #FF0000 - - -"));
}

void tst_ColorReader::deepNestingIsRefusedInTime()
{
    // A megabyte of nested <b> would keep the HTML parser busy for many minutes; its limits end it.
    QByteArray page = "<body text=navy>";
    // The loop stops before the next "<b>" would pass MaxReadBytes, so the page is as large as it
    // can be and still comes past the size check. The error must therefore be TooComplex and not
    // TooLarge.
    while (page.size() + 3 <= qsizetype(MaxReadBytes))
        page += "<b>";
    const TReadResult r = ReadColors(AsView(page), TDuplicateAttributes::Refuse);
    QCOMPARE(outcome(r), QByteArray("TooComplex"));
    QCOMPARE(QByteArray::fromStdString(r.Message), QByteArray("the page is too complex to read: it nests too deep or asks too much work"));
}

void tst_ColorReader::nestingLimitIsCountedNotTimed_data()
{
    // The depth a page may nest to: 512, and less as it holds more: (20 x tags + bytes + 1) x depth stays within
    // 250 million. html and body stand above the nested elements, so n of them reach depth n + 2.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("read");
    const QByteArray head = "<body text=navy>";
    // The function puts n open div elements after the body tag and never closes them; what follows
    // is a child of the innermost one.
    const auto nested = [&](int n, const QByteArray& after) { return head + QByteArray("<div>").repeated(n) + after; };
    // 510 elements and the two above them make a depth of 512. The page is so small that the
    // product of weight and depth is far below 250 million, so the flat limit decides here and in
    // the next row.
    QTest::newRow("510 nested, as deep as a page may go") << nested(510, {}) << true;
    QTest::newRow("511 nested, one past") << nested(511, {}) << false;
    // After them 900 KB of text, which lowers the limit (worked out here from the rule above) and is itself a
    // node one deeper than the last element.
    const QByteArray text(900 * 1024, 'x');
    // The numbers lie on both sides of the edge. For 266 the weight is 5340 + 16 + 1330 + 921600 +
    // 1 = 928287, and 250 million divided by it gives 269; the depth is 266 + 3 = 269, just
    // allowed. For 267 the limit is still 269 but the depth is 270, so it is refused.
    for (int n : {200, 265, 266, 267}) {
        // The tags counted are the n divs and the body tag itself, hence n + 1; the bytes are the
        // head, five for each div and the text. The rule is written out here a second time on
        // purpose of comparison, so a change to the reader's constants must be made here too.
        const double weight = 20.0 * (n + 1) + double(head.size() + 5 * n + text.size()) + 1;
        const int limit = int(std::min(512.0, std::floor(250e6 / weight)));
        QTest::newRow(qPrintable(QStringLiteral("%1 nested, then 900 KB of text (limit %2)").arg(n).arg(limit)))
            << nested(n, text) << (n + 3 <= limit);
    }
}

// Three readings of one page must agree with the row and so with each other; an answer that hung
// on elapsed time could differ between them.
void tst_ColorReader::nestingLimitIsCountedNotTimed()
{
    // The same page gets the same answer every time, however busy the machine: the limit is counted.
    QFETCH(QByteArray, page);
    QFETCH(bool, read);
    for (int run = 0; run < 3; ++run)
        QCOMPARE(outcome(ReadColors(AsView(page), TDuplicateAttributes::TakeFirst)),
                 read ? QByteArray("slots - #000080 - - -") : QByteArray("TooComplex"));
}

// The steps behind the rows: trim spaces, try names and #RGB, turn what is no hexadecimal digit
// into 0, pad with 0 to a multiple of three, split into three parts, drop zeros that lead all
// three while a part is longer than two digits, and keep the first two digits of each.
void tst_ColorReader::legacyColours_data()
{
    // HTML's rules for parsing a legacy colour value, worked out here by hand from the rules' own steps.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("three digits, no #: 0f 0f 0f") << QByteArray("fff") << QByteArray("#0F0F0F");
    QTest::newRow("#RGB is CSS's") << QByteArray("#fff") << QByteArray("#FFFFFF");
    QTest::newRow("chucknorris: c00c 0000 0000") << QByteArray("chucknorris") << QByteArray("#C00000");
    QTest::newRow("chucknorr: c00 c00 000") << QByteArray("chucknorr") << QByteArray("#C0C000");
    QTest::newRow("five digits padded to six") << QByteArray("#12345") << QByteArray("#123450");
    QTest::newRow("#RGBA is no CSS form here: f0 0f 00") << QByteArray("#f00f") << QByteArray("#F00F00");
    // No zeros are dropped, as the middle part starts with 2; the first two digits of the parts
    // are 00, 25 and 00. A red in CSS is thus a dark green in an attribute.
    QTest::newRow("rgb() read digit by digit: 00b0 2550 0000") << QByteArray("rgb(255,0,0)") << QByteArray("#002500");
    QTest::newRow("a name in any case") << QByteArray("  NaVy\t") << QByteArray("#000080");
    QTest::newRow("leading zeros dropped together: 00000f 00000f 00000f") << QByteArray("#00000f00000f00000f") << QByteArray("#0F0F0F");
    // The sixteen digits are padded to eighteen and split into 123456, 7890ab and cdef00. Their
    // first two digits make 12, 78 and cd.
    QTest::newRow("past eight digits the last eight") << QByteArray("#1234567890abcdef") << QByteArray("#1278CD");
    // A character outside the Basic Multilingual Plane counts as two and so gives 00; with ff that
    // is 00ff, padded to 00ff00. The literal is split so that the two letters f do not join the
    // escape before them.
    QTest::newRow("outside the plane, two digits: 00ff00") << QByteArray("\xF0\x9F\x98\x80"
                                                                         "ff")
                                                           << QByteArray("#00FF00");
    QTest::newRow("a letter of two bytes, one digit: 0ff") << QByteArray("\xC3\xA9"
                                                                         "ff")
                                                           << QByteArray("#000F0F");
    // Emptiness is tested before the spaces are trimmed. Two spaces pass that test, are trimmed to
    // nothing and are padded to 000, which is black, while the empty value in the next row yields
    // no colour.
    QTest::newRow("spaces only: 000") << QByteArray("  ") << QByteArray("#000000");
    QTest::newRow("empty") << QByteArray() << QByteArray("none");
    QTest::newRow("transparent") << QByteArray(" Transparent ") << QByteArray("none");
}

// The value goes straight to ParseLegacyColor, without a tag around it, so no character of it is
// changed by HTML parsing first.
void tst_ColorReader::legacyColours()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const std::optional<TColor> c = ParseLegacyColor(AsView(value));
    QCOMPARE(c ? HtmlOf(*c) : QByteArray("none"), expected);
}

void tst_ColorReader::charsets_data()
{
    // A class of the body written in the page's bytes, and a rule naming it by a CSS escape of the character
    // meant: the rule holds only where the bytes were decoded as the browser decodes them.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("matches");
    // The attribute bgcolor=red stays readable whatever the bytes decode to. A rule that does not
    // match therefore gives a result with an empty text slot instead of an error, and the test can
    // tell the two apart.
    const auto page = [](const char* meta, const char* escape, const QByteArray& bytes) {
        return QByteArray(meta) + "<style>.x" + escape + "{color:navy}</style><body class=\"x" + bytes + "\" bgcolor=red>";
    };
    QTest::newRow("no charset, not UTF-8: windows-1252") << page("", "\\e9", "\xE9") << true;
    // Byte 0x80 is the euro sign, U+20AC, in windows-1252 but a control character in true
    // ISO-8859-1, so the row and the one for latin1 tell these apart.
    QTest::newRow("no charset, 0x80 is the euro sign") << page("", "\\20ac", "\x80") << true;
    QTest::newRow("no charset, UTF-8 where it is that") << page("", "\\e9", "\xC3\xA9") << true;
    QTest::newRow("latin1 means windows-1252") << page("<meta charset=latin1>", "\\20ac", "\x80") << true;
    QTest::newRow("us-ascii means windows-1252") << page("<meta charset=US-ASCII>", "\\e9", "\xE9") << true;
    // The bytes C3 A9 would be one e-acute in UTF-8. Under the declared charset they are two
    // characters, U+00C3 and U+00A9, and the selector names both.
    QTest::newRow("a declared latin1 wins over UTF-8 bytes") << page("<meta charset=latin1>", "\\c3\\a9", "\xC3\xA9") << true;
    QTest::newRow("http-equiv") << page("<meta http-equiv=content-type content='text/html;charset=iso-8859-1'>", "\\e9", "\xE9") << true;
    // Without http-equiv the declaration is ignored and the bytes, being valid UTF-8, become one
    // e-acute. The selector for two characters then must not match.
    QTest::newRow("content without http-equiv counts not")
        << page("<meta content='text/html;charset=iso-8859-1'>", "\\c3\\a9", "\xC3\xA9") << false;
    // Byte 0xF8 is U+0159 in iso-8859-2 and U+00F8 in windows-1252, so the match proves that the
    // declared charset was used.
    QTest::newRow("iso-8859-2 through iconv") << page("<meta charset=iso-8859-2>", "\\159", "\xF8") << true;
    QTest::newRow("the byte order mark wins over the declaration")
        << "\xEF\xBB\xBF" + page("<meta charset=latin1>", "\\e9", "\xC3\xA9") << true;
    QTest::newRow("windows-1252 by its own table, 0x8A") << page("", "\\160", "\x8A") << true;
}

// In both outcomes the background is red from the attribute; the navy text shows that the class
// and the escape came to the same character.
void tst_ColorReader::charsets()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, matches);
    QCOMPARE(outcome(ReadColors(AsView(page), TDuplicateAttributes::TakeFirst)),
             matches ? QByteArray("slots #FF0000 #000080 - - -") : QByteArray("slots #FF0000 - - - -"));
}

void tst_ColorReader::outsideThePlaneInEveryEncoding_data()
{
    // One page with characters outside the Basic Multilingual Plane in the body's classes and in the rules that
    // name them, literally and by escapes; written in UTF-8, UTF-16LE and UTF-16BE (each with its byte order
    // mark), so that UTF-16's surrogate pairs must make the same characters the escapes stand for.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected");
    struct TPage {
        const char* name;
        QString html;
        const char* expected;
    };
    // In UTF-16 these are surrogate pairs: U+1F600 is D83D DE00 and U+1D11E is D834 DD1E. U+1F601,
    // used in a row below, is D83D DE01, so it shares the first half with U+1F600 and must still
    // be a different character.
    const QString grin = QString::fromUcs4(U"\U0001F600"), music = QString::fromUcs4(U"\U0001D11E"),
                  last = QString::fromUcs4(U"\U0010FFFD");
    const TPage pages[] = {
        {"a five-digit escape", "<style>.\\1F600{color:navy}</style><body class=\"" + grin + "\">", "slots - #000080 - - -"},
        {"a six-digit escape", "<style>.\\01D11E{background:teal}</style><body class=\"" + music + "\">", "slots #008080 - - - -"},
        {"the last plane", "<style>.\\10fffd{color:navy}</style><body class=\"" + last + "\">", "slots - #000080 - - -"},
        {"literally in the selector", "<style>." + grin + music + "{color:navy}</style><body class=\"" + grin + music + "\">",
         "slots - #000080 - - -"},
        {"in a BODY tag's attribute", "<body title=\"" + grin + "\" text=navy class=\"" + music + "\"><style>.\\1d11e{color:teal}</style>",
         "slots - #008080 - - -"},
        {"a class that differs in the low surrogate", "<style>.\\1F601{color:navy}</style><body class=\"" + grin + "\" bgcolor=red>",
         "slots #FF0000 - - - -"},
    };
    for (const TPage& p : pages) {
        QTest::addRow("UTF-8, %s", p.name) << QByteArray("\xEF\xBB\xBF") + p.html.toUtf8() << QByteArray(p.expected);
        for (const bool big : {false, true}) {
            QByteArray bytes = big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
            // The loop walks over UTF-16 units and not over characters, so a character outside the
            // plane is written as its two surrogates, high one first in both byte orders; just the
            // bytes within a unit change places.
            for (const QChar c : p.html) {
                const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
                // The form with a count of one and a character appends exactly one byte, a zero
                // one included. Most units here have a zero high byte, which a C string would
                // lose.
                bytes += big ? QByteArray{1, high} + QByteArray{1, low} : QByteArray{1, low} + QByteArray{1, high};
            }
            QTest::addRow("UTF-16%s, %s", big ? "BE" : "LE", p.name) << bytes << QByteArray(p.expected);
        }
    }
}

void tst_ColorReader::outsideThePlaneInEveryEncoding()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);
    QCOMPARE(outcome(ReadColors(AsView(page), TDuplicateAttributes::TakeFirst)), expected);
}

void tst_ColorReader::cssEscapesOfSixDigits_data()
{
    // An escape takes at most six hexadecimal digits, and one space after them; a seventh digit is a character
    // of its own.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // The escape is the letter e and takes the space after it, so the value is the one word red.
    QTest::newRow("six digits in a colour name") << QByteArray("body{color:r\\000065 d}") << QByteArray("slots - #FF0000 - - -");
    // The "a" after the sixth digit is itself a hexadecimal digit, yet no part of the escape:
    // 00006E is n and the value reads navy.
    QTest::newRow("six digits, no space needed") << QByteArray("body{color:\\00006Eavy}") << QByteArray("slots - #000080 - - -");
    QTest::newRow("a seventh digit stays literal")
        << QByteArray("<style>.x\\0000411{color:navy}</style><body class=xA1 bgcolor=red>") << QByteArray("slots #FF0000 #000080 - - -");
    // Seven digits taken together would be U+0411, whose UTF-8 bytes D0 91 are in this class. The
    // rule must not match, as the selector means xA1.
    QTest::newRow("a seventh digit is no part of the escape")
        << QByteArray("<style>.x\\0000411{color:navy}</style><body class=x\xD0\x91 bgcolor=red>") << QByteArray("slots #FF0000 - - - -");
    // Were the space left standing, it would be a descendant combinator and "1" no valid selector
    // after it, so the rule would be lost.
    QTest::newRow("the one space after six digits belongs to the escape")
        << QByteArray("<style>.x\\000041 1{color:navy}</style><body class=xA1 bgcolor=red>") << QByteArray("slots #FF0000 #000080 - - -");
    // An escaped "#" begins an identifier and no hash token, so this is no hexadecimal colour
    // although the characters look the same; the declaration is dropped and nothing is left.
    QTest::newRow("the escape of a hash is an identifier, no colour") << QByteArray("body{color:\\#00ff00}") << QByteArray("NothingFound");
    // The escape \31 with its space is the digit 1, but a token that begins with an escape is an
    // identifier: "100" here is a name and no number. The rgb() is invalid, and the earlier navy
    // stays.
    QTest::newRow("the escape of a hash in a function")
        << QByteArray("body{color:navy;color:rgb(\\31 00 0 0)}") << QByteArray("slots - #000080 - - -");
}

void tst_ColorReader::cssEscapesOfSixDigits()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(outcome(ReadColors(AsView(text), TDuplicateAttributes::TakeFirst)), expected);
}

// The positions matter for a decoder that looks at eight bytes at a time: a four-byte character
// put in at 5, 6 or 7 lies across the border of the first two words, one at 13, 14 or 15 across
// the next.
void tst_ColorReader::utf8FoundWhereverItLies_data()
{
    // An ASCII text with one character put in at each place of the first three eight-byte words, and what the
    // decoders give for it, written out here: a character that is UTF-8 kept, a byte that is not read as
    // windows-1252 (0xE9 is U+00E9), or, where the page declares UTF-8, each bad part as U+FFFD.
    QTest::addColumn<int>("kind"); // 0 DecodeText, 1 DecodePage declaring UTF-8
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("decoded");
    const QByteArray filler(24, 'a');
    const QByteArray meta = "<meta charset=utf-8>";
    // The piece is inserted and replaces nothing, so the text grows by its length and the letters
    // after it move on.
    const auto put = [&](int at, const QByteArray& piece) { return filler.left(at) + piece + filler.mid(at); };
    for (int at = 0; at <= 17; ++at) {
        QTest::addRow("UTF-8 e-acute at %d", at) << 0 << put(at, "\xC3\xA9") << put(at, "\xC3\xA9");
        QTest::addRow("a four-byte character at %d", at) << 0 << put(at, "\xF0\x9F\x8C\x88") << put(at, "\xF0\x9F\x8C\x88");
        QTest::addRow("byte 0xE9 at %d, windows-1252", at) << 0 << put(at, "\xE9") << put(at, "\xC3\xA9");
        // One bad byte makes the whole text windows-1252, the good pair before it too: C3, A9 and
        // 80 become three characters, written in UTF-8 as C3 83, C2 A9 and E2 82 AC.
        QTest::addRow("UTF-8 then a bad byte at %d", at) << 0 << put(at, "\xC3\xA9\x80") << put(at, "\xC3\x83\xC2\xA9\xE2\x82\xAC");
        // With the charset declared there is no falling back to windows-1252; the bad byte alone
        // is replaced and the text around it kept. The meta tag is 20 bytes long, so here the
        // places are shifted by four within an eight-byte word.
        QTest::addRow("declared UTF-8, a bad byte at %d", at) << 1 << meta + put(at, "\xE9") << meta + put(at, "\xEF\xBF\xBD");
        // The three bytes are the start of one four-byte character cut off by the letter after
        // them, and they give a single U+FFFD, not three.
        QTest::addRow("declared UTF-8, a cut sequence at %d", at) << 1 << meta + put(at, "\xF0\x9F\x8C") << meta + put(at, "\xEF\xBF\xBD");
    }
}

void tst_ColorReader::utf8FoundWhereverItLies()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, decoded);
    // A page that cannot be decoded gives "(none)", which equals no expected value, so the row
    // fails with a comparison instead of reading an empty optional.
    const std::string out = kind == 0 ? DecodeText(AsView(bytes)) : DecodePage(AsView(bytes)).value_or("(none)");
    // Both sides are compared as hexadecimal text, so a failure shows the differing bytes even
    // where they cannot be printed.
    QCOMPARE(QByteArray::fromStdString(out).toHex(' '), decoded.toHex(' '));
}

void tst_ColorReader::styleSheetLineBreaks_data()
{
    // CSS reads CR, CR LF and FF as line breaks, which are spaces between tokens; taken for anything else
    // they would end the selector or the declaration they stand in.
    QTest::addColumn<QByteArray>("css");
    for (const char* brk : {"\r", "\r\n", "\f", "\r\r", "\f\r\n\f"}) {
        const QByteArray b(brk);
        // Percent-encoding makes a visible row name of the control characters, "%0D%0A" for CR LF.
        // It is passed as an argument to the format and not as the format itself, so its percent
        // signs are not interpreted.
        const QByteArray name = b.toPercentEncoding();
        QTest::addRow("%s between the tokens", name.constData())
            << b + "body" + b + "{" + b + "color" + b + ":" + b + "#000080" + b + "}" + b;
        QTest::addRow("%s in a comment and after the last rule", name.constData()) << "/*" + b + "*/body{color:#000080}" + b + b;
        // The 500 rules put 6000 bytes without a line break before the first one, so breaks late
        // in a sheet are covered as well as those at its start.
        QTest::addRow("%s among many rules", name.constData())
            << QByteArray("p{color:red}").repeated(500) + b + "body" + b + "{color:#000080}";
    }
}

void tst_ColorReader::styleSheetLineBreaks()
{
    QFETCH(QByteArray, css);
    QCOMPARE(outcome(ReadColors(AsView(css), TDuplicateAttributes::TakeFirst)), QByteArray("slots - #000080 - - -"));
}

// The order of the written rules is part of what is checked: a:link and a:active weigh the same
// and both match an active link, so a:active has to come later for its colour to win when the
// sheet is read back.
void tst_ColorReader::cssRulesOutput()
{
    QCOMPARE(QByteArray::fromStdString(CssRules(colorsOf({0xC0C0C0, 0x000000, 0x0000FF, 0x800080, 0xFF0000}))),
             QByteArray("body { background-color: #C0C0C0; color: #000000; }\n"
                        "a:link { color: #0000FF; }\n"
                        "a:visited { color: #800080; }\n"
                        "a:active { color: #FF0000; }\n"));
    // Red, green and blue differ in most of these colours and some have small values, so swapped
    // channels or missing leading zeros would show: 0x010203 must come out as #010203.
    QCOMPARE(QByteArray::fromStdString(CssRules(colorsOf({0x0A0B0C, 0xABCDEF, 0x010203, 0xFFFFFF, 0x000001}))),
             QByteArray("body { background-color: #0A0B0C; color: #ABCDEF; }\n"
                        "a:link { color: #010203; }\n"
                        "a:visited { color: #FFFFFF; }\n"
                        "a:active { color: #000001; }\n"));
}

void tst_ColorReader::writtenColoursReadBack()
{
    // Whatever five colours: the CSS and the tag the model writes read back to them, from either reader.
    std::mt19937 rng(1996);
    // The generator has a fixed seed and its sequence is laid down by the C++ standard, so each
    // run tests the same colours and a failing round can be repeated.
    for (int round = 0; round < 2000; ++round) {
        std::array<TColor, SlotCount> colors;
        TSlotChoices expected;
        for (int slot = 0; slot < SlotCount; ++slot) {
            // The mask keeps the three colour bytes and leaves the top byte of the TColor zero.
            colors[std::size_t(slot)] = TColor(rng() & 0xFFFFFF);
            expected[std::size_t(slot)] = colors[std::size_t(slot)];
        }
        std::string tag;
        BuildBodyTag(colors, tag);
        const std::string css = CssRules(colors);
        // The two forms go to the same entry point under the strict rule, so the tag must be
        // recognised as HTML without repeated attributes and the rules as CSS, and both must fill
        // all five slots.
        for (const std::string& text : {tag, css}) {
            const TReadResult r = ReadColors(text, TDuplicateAttributes::Refuse);
            // The comparison is made by hand so that a failure can show the round, the text and
            // what was read; QFAIL ends the test at the first one.
            if (r.Kind != TReadKind::Slots || r.Slots != expected)
                QFAIL(qPrintable(QString::fromStdString("round " + std::to_string(round) + ": " + text + " reads as ") + outcome(r)));
        }
    }
}

void tst_ColorReader::filesHaveLimitsOfTheirOwn_data()
{
    // A file may be larger than a paste, and a page of several megabytes gets the room of its megabytes: 150
    // elements deep in 3 MB of text passes the depth a megabyte's work allows (about 80 there), not three's.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("limits"); // 0 a paste, 1 the window's file, 2 tintaro-tag's file
    QTest::addColumn<QByteArray>("expected");
    const QByteArray tag = "<body text=navy>";
    // The text inside the innermost div lies at depth 150 + 3 = 153. By the rule for one
    // megabyte's work the weight of about 3.15 million would allow a depth of 79, so these rows
    // pass only with the larger allowance.
    const QByteArray deep = tag + QByteArray("<div>").repeated(150) + QByteArray(3 * 1024 * 1024, 'x');
    QTest::newRow("2 MB pasted") << tag + QByteArray(2 * 1024 * 1024, ' ') << 0 << QByteArray("TooLarge");
    QTest::newRow("2 MB in the window") << tag + QByteArray(2 * 1024 * 1024, ' ') << 1 << QByteArray("slots - #000080 - - -");
    QTest::newRow("4 MB in the window") << tag + QByteArray(4 * 1024 * 1024 - tag.size(), ' ') << 1 << QByteArray("slots - #000080 - - -");
    QTest::newRow("4 MB and a byte in the window")
        << tag + QByteArray(4 * 1024 * 1024 - tag.size() + 1, ' ') << 1 << QByteArray("TooLarge");
    QTest::newRow("16 MB on the command line") << tag + QByteArray(16 * 1024 * 1024 - tag.size(), ' ') << 2
                                               << QByteArray("slots - #000080 - - -");
    QTest::newRow("16 MB and a byte") << tag + QByteArray(16 * 1024 * 1024 - tag.size() + 1, ' ') << 2 << QByteArray("TooLarge");
    QTest::newRow("deep in 3 MB, in the window") << deep << 1 << QByteArray("slots - #000080 - - -");
    QTest::newRow("deep in 3 MB, on the command line") << deep << 2 << QByteArray("slots - #000080 - - -");
    // The window reads at most a million tokens of one sheet, the command line two.
    const QByteArray list = "body" + QByteArray(",body").repeated(600000) + "{color:navy}";
    QTest::newRow("a selector list of 1.2 million tokens in the window") << list << 1 << QByteArray("TooComplex");
    QTest::newRow("the same on the command line") << list << 2 << QByteArray("slots - #000080 - - -");
    // The 160000 rules of twelve bytes have six tokens each, about 960000 in all, which stays
    // below the command line's two million; the body's rule stands at the very start and must
    // survive the rest.
    QTest::newRow("a style sheet of 2 MB") << QByteArray("body{color:navy}") + QByteArray("p{color:red}").repeated(160000) << 2
                                           << QByteArray("slots - #000080 - - -");
}

void tst_ColorReader::filesHaveLimitsOfTheirOwn()
{
    QFETCH(QByteArray, text);
    QFETCH(int, limits);
    QFETCH(QByteArray, expected);
    // This is the one test that names the limits itself; the others leave the argument out. The
    // numbers in the column must stay in step with this choice, where anything but 0 and 1 means
    // the command line.
    const TReadingLimits& l = limits == 0 ? PasteLimits : limits == 1 ? WindowFileLimits : CommandLineFileLimits;
    QCOMPARE(outcome(ReadColors(AsView(text), TDuplicateAttributes::TakeFirst, l)), expected);
}

void tst_ColorReader::customPropertiesWithinTheirLimits_data()
{
    // Values that grow as they are substituted, or refer to each other deeply: answered within the budget, the
    // same every time; a chain or a growth a page could need is read.
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<QByteArray>("expected");
    // Each property holds the one before it twice, so --vN stands for 2^N times the word navy:
    // four for --v2, 1024 for --v10 and about a million million for --v40. The sheet itself stays
    // small, so no limit on size can catch this.
    const auto doubling = [](int levels, const char* use) {
        QByteArray css = ":root{--v0:navy;";
        for (int i = 1; i <= levels; ++i)
            css += "--v" + QByteArray::number(i) + ":var(--v" + QByteArray::number(i - 1) + ") var(--v" + QByteArray::number(i - 1) + ");";
        return css + "} body{" + use + "}";
    };
    QTest::newRow("doubling forty times") << doubling(40, "color:var(--v40)") << QByteArray("TooComplex");
    // The properties of :root are worked out even when no declaration uses them, so the budget
    // runs out here too, although color is a plain navy.
    QTest::newRow("doubling forty times, never used") << doubling(40, "color:navy") << QByteArray("TooComplex");
    // --v2 exists and holds navy four times, which is no background. The fallback red serves for a
    // missing property alone, so it is not used; the background is left unset and the text colour
    // stands.
    QTest::newRow("doubling twice, a value of no colour")
        << doubling(2, "color:teal; background:var(--v2, red)") << QByteArray("slots - #008080 - - -");
    // --nope is not defined, so its fallback is taken, and that is --v0, a single navy. The 1024
    // words of --v10 fit within the budget.
    QTest::newRow("doubling ten times, in a fallback")
        << doubling(10, "color:var(--nope, var(--v0))") << QByteArray("slots - #000080 - - -");
    // The chain runs from --c0 through each next property to the last, which holds teal. That last
    // one is declared first, so the order of the declarations cannot be what makes the chain
    // resolve.
    const auto chain = [](int length) {
        QByteArray css = "body{color:var(--c0);--c" + QByteArray::number(length) + ":teal;";
        for (int i = 0; i < length; ++i)
            css += "--c" + QByteArray::number(i) + ":var(--c" + QByteArray::number(i + 1) + ");";
        return css + "}";
    };
    QTest::newRow("a chain of a hundred") << chain(100) << QByteArray("slots - #008080 - - -");
    // The length is taken from MaxSubstitutionDepth, so the row stays past the limit when that
    // constant changes.
    QTest::newRow("a chain past the depth") << chain(MaxSubstitutionDepth + 10) << QByteArray("TooComplex");
    // None of the properties --x0 to --x199 is defined, so each var() falls back to the next one
    // inside it, down to teal. The 200 brackets at the end close them all.
    QByteArray fallbacks = "body{color:";
    for (int i = 0; i < 200; ++i)
        fallbacks += "var(--x" + QByteArray::number(i) + ",";
    fallbacks += "teal" + QByteArray(200, ')') + "}";
    QTest::newRow("two hundred fallbacks within each other") << fallbacks << QByteArray("slots - #008080 - - -");
    // The values run from #100000 to #119999 and so always have six digits. The link takes
    // --p19999 from :root by inheritance, and 100000 + 19999 gives the #119999 expected in its
    // three slots.
    QByteArray many = ":root{";
    for (int i = 0; i < 20000; ++i)
        many += "--p" + QByteArray::number(i) + ":#" + QByteArray::number(100000 + i) + ";";
    QTest::newRow("twenty thousand properties inherited")
        << many + "} a{color:var(--p19999)}" << QByteArray("slots - - #119999 #119999 #119999");
}

// The sheet is read twice and the answers must agree, so nothing the first reading stored or used
// up may change the second.
void tst_ColorReader::customPropertiesWithinTheirLimits()
{
    QFETCH(QByteArray, css);
    QFETCH(QByteArray, expected);
    const QByteArray first = outcome(ReadColors(AsView(css), TDuplicateAttributes::TakeFirst));
    QCOMPARE(first, expected);
    QCOMPARE(outcome(ReadColors(AsView(css), TDuplicateAttributes::TakeFirst)), first);
}

// This macro gives a main() that makes no QApplication, which suffices because the tests need
// neither an event loop nor a window. The include after it is needed as the class with Q_OBJECT is
// defined in a .cpp: moc's output for it has to be compiled in this same unit, where the class is
// known.
QTEST_APPLESS_MAIN(tst_ColorReader)
#include "tst_colorreader.moc"
