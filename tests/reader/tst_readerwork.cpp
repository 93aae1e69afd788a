// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's work against the shape of its text: texts built to make it grow faster than their size are
// refused or read within a work that grows with their size, and the largest real pages and style sheets read,
// so that the reading budget can be neither much too small nor much too large. Counted work (the steps a
// reading spent, the attribute comparisons counted before the HTML parser runs), never the clock.
#include "colornames.h"
#include "colorreader.h"
#include "readerinternal.h"

#include <QtTest>

#include <functional>

namespace {

std::string_view view(const QByteArray& b)
{
    return {b.constData(), std::size_t(b.size())};
}

// head, then unit(0), unit(1), ... while they fit in size bytes with tail, then tail.
QByteArray fill(qsizetype size, const QByteArray& head, const std::function<QByteArray(int)>& unit, const QByteArray& tail = {})
{
    QByteArray text = head;
    for (int i = 0;; ++i) {
        const QByteArray u = unit(i);
        if (text.size() + u.size() + tail.size() > size)
            break;
        text += u;
    }
    return text + tail;
}

std::function<QByteArray(int)> repeat(const QByteArray& unit)
{
    return [unit](int) { return unit; };
}

QByteArray outcome(const TReadResult& r)
{
    if (r.Kind == TReadKind::Failed)
        return r.Error == TReadError::TooComplex ? "TooComplex" : r.Error == TReadError::NothingFound ? "NothingFound" : "refused";
    return "read";
}

QByteArray file(const char* name)
{
    QFile f(QStringLiteral(TINTARO_READER_REAL_TEXTS "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", name);
    return f.readAll();
}

constexpr qsizetype KB = 1024, MB = 1024 * KB;

} // namespace

class tst_ReaderWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attributeComparisons_data();
    void attributeComparisons();
    void families_data();
    void families();
    void realTexts_data();
    void realTexts();
    void budgetFitsRealTexts();
};

void tst_ReaderWork::attributeComparisons_data()
{
    // What the HTML parser compares, from its algorithm: each new name of a tag with the names the tag kept
    // before it (a repeat is dropped after its comparisons), each attribute of a later <html> or <body> with
    // those the element already has.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("expected");
    const auto names = [](const char* prefix, int from, int n) {
        QByteArray s;
        for (int i = from; i < from + n; ++i)
            s += " " + QByteArray(prefix) + QByteArray::number(i) + "=x";
        return s;
    };
    QTest::newRow("no attributes") << QByteArray("<body><p>text") << 0ULL;
    QTest::newRow("one tag, 100 names") << "<body" + names("a", 0, 100) + ">" << 100ULL * 99 / 2;
    QTest::newRow("names in any case are one") << QByteArray("<p a=1 A=2 b=3>") << 0ULL + 1 + 1;
    QTest::newRow("a repeat compared, then dropped") << "<p" + names("a", 0, 10) + " a0=y a1=y>" << 10ULL * 9 / 2 + 10 + 10;
    QTest::newRow("a repeat among many names") << "<p" + names("a", 0, 20) + " A0=y a1=y b=z>" << 20ULL * 19 / 2 + 20 + 20 + 20;
    QTest::newRow("a value holding a tag is no tag") << "<p title='<body" + names("a", 0, 50) + ">'>" << 0ULL;
    // Three <body> tags of 20 new names each: 3 x 190 within the tags, 20 x 20 and 20 x 40 merged.
    QTest::newRow("body tags merged") << "<body" + names("a", 0, 20) + "><body" + names("a", 20, 20) + "><body" + names("a", 40, 20) + ">"
                                      << 3ULL * 190 + 20 * 20 + 20 * 40;
    QTest::newRow("html tags merged") << "<html" + names("a", 0, 20) + "><html" + names("a", 20, 20) + ">" << 2ULL * 190 + 20 * 20;
    // A name the element has already is compared too, and not added again.
    QTest::newRow("a merged name it has") << "<body" + names("a", 0, 20) + "><body" + names("a", 0, 20) + ">" << 2ULL * 190 + 20 * 20;
    QTest::newRow("an end tag's names") << "</p" + names("a", 0, 30) + ">" << 30ULL * 29 / 2;
    QTest::newRow("an end tag is not merged") << "<body" + names("a", 0, 20) + "></body" + names("a", 20, 20) + ">" << 2ULL * 190;
    QTest::newRow("other tags are not merged") << "<p" + names("a", 0, 20) + "><p" + names("a", 20, 20) + ">" << 2ULL * 190;
}

void tst_ReaderWork::attributeComparisons()
{
    QFETCH(QByteArray, text);
    QFETCH(qulonglong, expected);
    QCOMPARE(qulonglong(AttributeComparisons(view(text))), expected);
}

void tst_ReaderWork::families_data()
{
    // A text of each family, the outcome it must have, and the steps it may spend: at least what its work is
    // charged (so that the charge is there), at most a few for each byte (so that it grows with the size).
    // The parser's families are refused before the parser runs, at no step at all.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qulonglong>("minSteps");
    QTest::addColumn<qulonglong>("maxSteps");
    const auto n = [](const char* f) { return [f](int i) { return QByteArray(f).replace("%d", QByteArray::number(i)); }; };
    const auto row = [](const char* name, const QByteArray& text, const char* expected, qulonglong minSteps, qulonglong maxSteps) {
        QTest::newRow(name) << text << QByteArray(expected) << minSteps << maxSteps;
    };
    const qulonglong budget = ReadingBudget;

    // The HTML parser's own: each tag's distinct names, and the tags merged into one element.
    row("distinct attributes on body, 256 KB", fill(256 * KB, "<body text=red", n(" a%d=x"), ">"), "TooComplex", 0, 0);
    row("distinct attributes on a div, 256 KB", fill(256 * KB, "<body text=red><div", n(" a%d=x"), ">"), "TooComplex", 0, 0);
    row("distinct attributes on an end tag, 256 KB", fill(256 * KB, "<body text=red></p", n(" a%d=x"), ">"), "TooComplex", 0, 0);
    row("body tags merged, 256 KB", fill(256 * KB, "<body text=red>", n("<body a%d=x>")), "TooComplex", 0, 0);
    row("html tags merged, 256 KB", fill(256 * KB, "<body text=red>", n("<html a%d=x>")), "TooComplex", 0, 0);
    // The limit lies between: a tag of 5,600 names reads, one of 5,700 is refused.
    const auto tagOf = [](int names) {
        QByteArray tag = "<body text=red";
        for (int i = 0; i < names; ++i)
            tag += " a" + QByteArray::number(i) + "=x";
        return tag + ">";
    };
    row("a tag of 5,600 distinct names", tagOf(5600), "read", 1, 100 * KB);
    row("a tag of 5,700 distinct names", tagOf(5700), "TooComplex", 0, 0);
    // A page parsed twice for its noscript element compares its names twice.
    row("a tag of 3,900 names, parsed twice", "<noscript><p>x</noscript>" + tagOf(3900), "read", 1, 100 * KB);
    row("a tag of 4,100 names, parsed twice", "<noscript><p>x</noscript>" + tagOf(4100), "TooComplex", 1, 100 * KB);
    // A repeated name is dropped as it comes, so its tag stays small.
    row("one name repeated, 1 MB", fill(MB, "<body text=red", repeat(" a=x"), ">"), "read", MB / 8, 2 * MB / 8);
    row("tags of 100 names each, 1 MB",
        fill(MB, "<body text=red>",
             [](int) { return "<p" + fill(900, "", [](int i) { return " a" + QByteArray::number(i) + "=x"; }) + ">"; }),
        "read", MB / 8, MB);

    // noscript elements whose raw text runs to the same end, or to the end of the text: each byte made a space once.
    row("noscript elements left open, 1 MB", fill(MB, "<body text=red>", repeat("<div><noscript><b>x</div>")), "read", MB / 4, 2 * MB);

    // The style sheet's layers: each name found at once, each layer a revert-layer passes charged; the bounds below
    // lie between the steps with those charges and without them.
    row("one @layer statement of many names, 1 MB", fill(MB, "@layer ", n("l%d,"), "z;body{color:red}"), "read", 3 * MB / 8, MB);
    row("many @layer blocks, 1 MB", fill(MB, "", n("@layer l%d{body{color:red}}")), "read", MB / 32, 2 * MB);
    row("revert-layer in every layer, 1 MB", fill(MB, "@layer l{body{color:red}}", n("@layer l%d{body{color:revert-layer}}")), "read",
        17 * MB / 20, 2 * MB);
    row("a dotted layer name, 1 MB", fill(MB, "@layer l", n(".l%d"), "{body{color:red}}"), "read", 3 * MB / 8, MB);

    // Selectors searched in long attribute values, and in elements of many attributes.
    const QByteArray classes = fill(128 * KB, "<body text=red class=\"", n("c%d "), "\">");
    row("class rules on a long class list, 256 KB", fill(128 * KB, "<style>", n(".d%d{color:red}"), "</style>") + classes, "TooComplex",
        budget * 9 / 10, budget);
    const QByteArray value = fill(128 * KB, "<body text=red title=\"", repeat("a"), "\">");
    row("substring rules on a long value, 256 KB",
        fill(
            128 * KB, "<style>", [](int) { return "[title*=" + QByteArray(200, 'a') + "b]{color:red}"; }, "</style>") +
            value,
        "TooComplex", budget / 2, budget); // each search a large charge, refused whole
    const QByteArray attributes = fill(40 * KB, "<body text=red", n(" a%d=x"), ">");
    row("attribute rules on an element of 5,000 attributes", fill(160 * KB, "<style>", n("[b%d]{color:red}"), "</style>") + attributes,
        "TooComplex", budget * 9 / 10, budget);
    const QByteArray selectors = fill(128 * KB, "body", repeat(",body"));
    row("a long selector's many declarations, 256 KB", fill(256 * KB, selectors + "{", repeat("color:red;"), "}"), "TooComplex",
        budget * 9 / 10, budget);

    // :lang() looks for the attribute on each ancestor in turn, and :has() asks it of every element below the body.
    row(":has(:lang()) over a deep page",
        "<style>" + QByteArray("body:has(:lang(zz)){color:red}").repeated(100) + "</style><body text=red>" +
            QByteArray("<div>").repeated(200) + QByteArray("<br>").repeated(8000),
        "TooComplex", budget * 9 / 10, budget);

    // Long lists and many rules grow with their size.
    row("a selector list, 1 MB", fill(MB, "body", n(",.c%d"), "{color:red}"), "read", MB / 16, 4 * MB);
    row("many rules, 1 MB", fill(MB, "", n(".c%d{color:red}"), "body{color:red}"), "read", MB / 16, 4 * MB);
    row("a long declaration list, 1 MB", fill(MB, "body{", repeat("color:red;"), "}"), "read", MB / 16, 2 * MB);
    row("many style elements, 1 MB", fill(MB, "<body text=red>", n("<style>.c%d{color:red}</style>")), "read", MB / 8, 4 * MB);
    row("a long @supports condition, 1 MB", fill(MB, "@supports ", repeat("(color:red) and "), "(color:red){body{color:red}}"), "read",
        MB / 16, 2 * MB);
    row("a long identifier, 1 MB", fill(MB, "body{color:red}.", repeat("x"), "{color:red}"), "read", MB / 16, MB / 4);
    row("a long string, 1 MB", fill(MB, "body{color:red;content:\"", repeat("x"), "\"}"), "read", MB / 16, MB / 4);
    row("a long attribute value, 1 MB", fill(MB, "<body text=red title=\"", repeat("x"), "\">"), "read", MB / 8, MB / 2);

    // Nesting of every kind is refused at its limit, after a look at the text.
    const auto nested = [](qsizetype size, const QByteArray& head, const QByteArray& open, const QByteArray& close,
                           const QByteArray& tail) {
        const qsizetype count = (size - head.size() - tail.size()) / (open.size() + close.size());
        return head + open.repeated(count) + close.repeated(count) + tail;
    };
    row("nested elements, 1 MB", nested(MB, "<body text=red>", "<div>", "</div>", ""), "TooComplex", MB / 8, MB / 4);
    row("nested rules, 1 MB", nested(MB, "", "body{color:red;", "}", ""), "TooComplex", MB / 16, MB / 8);
    row("nested :is(), 1 MB", nested(MB, "body", ":is(", ")", "{color:red}"), "TooComplex", MB / 16, MB / 8);
    row("nested :not(), 1 MB", nested(MB, "body", ":not(", ")", "{color:red}"), "TooComplex", MB / 16, MB / 8);
    row("nested :has(), 1 MB", nested(MB, "body", ":has(", ")", "{color:red}"), "TooComplex", MB / 16, MB / 8);
    row("nested @media, 1 MB", nested(MB, "", "@media screen{", "}", "body{color:red}"), "TooComplex", MB / 16, MB / 8);
    row("nested @supports, 1 MB", nested(MB, "", "@supports (color:red){", "}", "body{color:red}"), "TooComplex", MB / 16, MB / 8);
}

void tst_ReaderWork::families()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(qulonglong, minSteps);
    QFETCH(qulonglong, maxSteps);
    QVERIFY(qsizetype(text.size()) <= qsizetype(MaxReadBytes));
    const TReadResult r = ReadColors(view(text), TDuplicateAttributes::TakeFirst);
    QCOMPARE(outcome(r), expected);
    const qulonglong spent = TWorkBudget::LastSpent;
    if (spent < minSteps || spent > maxSteps)
        QFAIL(qPrintable(QStringLiteral("%1 steps, not within %2 to %3").arg(spent).arg(minSteps).arg(maxSteps)));
}

void tst_ReaderWork::realTexts_data()
{
    // The largest real texts in the tree (tests/reader/real/README.md): what a browser reads in them.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // Node.js's API manual sets no colour of the page's; Bootstrap sets the body's and the links'.
    QTest::newRow("Node.js API manual, first 1 MB") << file("nodejs-api-all-1MB.html") << QByteArray("NothingFound");
    const QByteArray bootstrap = file("bootstrap-4.css");
    QTest::newRow("Bootstrap 4") << bootstrap << QByteArray("#FFFFFF #212529 #007BFF #007BFF #007BFF");
    QTest::newRow("Bootstrap 4, five times") << bootstrap.repeated(MB / bootstrap.size())
                                             << QByteArray("#FFFFFF #212529 #007BFF #007BFF #007BFF");
    QTest::newRow("Bootstrap 4 in a page") << "<!doctype html><style>" + bootstrap + "</style><body>"
                                           << QByteArray("#FFFFFF #212529 #007BFF #007BFF #007BFF");
}

void tst_ReaderWork::realTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const TReadResult r = ReadColors(view(text), TDuplicateAttributes::TakeFirst);
    if (r.Kind == TReadKind::Slots) {
        QByteArray colors;
        for (const auto& slot : r.Slots)
            colors += (colors.isEmpty() ? "" : " ") + (slot ? QByteArray::fromStdString(ColorToHtml(*slot)) : QByteArray("-"));
        QCOMPARE(colors, expected);
    } else {
        QCOMPARE(outcome(r), expected);
    }
}

void tst_ReaderWork::budgetFitsRealTexts()
{
    // The budget is a few times what the costliest real text spends: enough that real pages read (realTexts),
    // little enough that a text built to make the reader work is refused soon.
    qulonglong most = 0;
    const QByteArray bootstrap = file("bootstrap-4.css");
    for (const QByteArray& text : {file("nodejs-api-all-1MB.html"), bootstrap.repeated(MB / bootstrap.size())}) {
        QVERIFY(ReadColors(view(text), TDuplicateAttributes::TakeFirst).Error != TReadError::TooComplex);
        most = std::max<qulonglong>(most, TWorkBudget::LastSpent);
    }
    QVERIFY2(ReadingBudget >= 2 * most, qPrintable(QStringLiteral("%1 steps spent of %2").arg(most).arg(ReadingBudget)));
    QVERIFY2(ReadingBudget <= 8 * most, qPrintable(QStringLiteral("%1 steps spent of %2").arg(most).arg(ReadingBudget)));
}

QTEST_GUILESS_MAIN(tst_ReaderWork)
#include "tst_readerwork.moc"
