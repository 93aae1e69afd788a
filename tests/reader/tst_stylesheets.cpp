// SPDX-License-Identifier: GPL-3.0-or-later
// The sheets a page read from its file names: which files are asked of the caller's source, and the limits of
// their number, size and depth, with the files held in memory here. What the browser draws for such pages is
// checked in tests/browser.
#include "colorreader.h"

#include <QtTest>

#include <map>
#include <string>
#include <vector>

namespace {

// Files by path; a path with no file is missing, one marked so is a FIFO. Every question is kept.
class TMemorySheets final : public TSheetSource {
public:
    // Keys are compared as exact strings, with no folding of dot segments or escapes, so a file is
    // found only if the reader has already resolved its reference to this very path.
    std::map<std::string, std::string> Files;
    std::vector<std::string> Fifos;
    // Kept in call order, with repeats, across every reading that uses the same object. Missing,
    // FIFO and oversized paths are in it too, because the path is stored before any lookup.
    std::vector<std::string> Asked;

    TSheetFile Read(const std::string& path, std::size_t limit) override
    {
        Asked.push_back(path);
        TSheetFile f;
        if (std::find(Fifos.begin(), Fifos.end(), path) != Fifos.end()) {
            f.Status = TSheetFileStatus::NotRegular;
            return f;
        }
        const auto it = Files.find(path);
        if (it == Files.end())
            return f;
        // A file of exactly limit bytes is still read. One byte more returns the status alone,
        // with no bytes.
        if (it->second.size() > limit) {
            f.Status = TSheetFileStatus::TooLarge;
            return f;
        }
        f.Status = TSheetFileStatus::Read;
        f.Bytes = it->second;
        return f;
    }
};

// The origin holds a plain pointer to the source, so sheets has to outlive the call. The caller's
// object keeps its list of questions afterwards.
TReadResult readPage(const std::string& path, const std::string& page, TSheetSource& sheets)
{
    return ReadColors(page, TDuplicateAttributes::TakeFirst, TTextOrigin{path, &sheets});
}

// Slot 1 holds the text colour. It comes back as a decimal string so that a failed reading or an
// unset slot compares as "none". Colours keep red in the lowest byte: CSS #000001 is 0x010000,
// which gives "65536".
std::string text(const TReadResult& r)
{
    return r.Kind == TReadKind::Slots && r.Slots[1] ? std::to_string(*r.Slots[1]) : "none";
}

} // namespace

// Each slot is a separate test, and those that need a source build their own, so no test depends
// on what another left behind.
class tst_StyleSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with the test by its name: the _data suffix makes it run first and supply
    // the rows.
    void referencesResolve_data();
    void referencesResolve();
    void manyLinksToOneSheet();
    void importsNestSixteenDeep();
    void sheetTextIsOneMegabyteInAll();
    void cyclesAreCut();
    void whatCannotBeReadIsLeftOut();
    void aTextWithoutAFolderReadsDataAlone();
    void aStyleSheetReadFromItsFileImports();
};

void tst_StyleSheets::referencesResolve_data()
{
    // The file the source is asked for, by the URL standard worked by hand.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("asked");
    QTest::newRow("beside the page") << "/a/b/index.html"
                                     << "<link rel=stylesheet href=x.css>"
                                     << "/a/b/x.css";
    QTest::newRow("up and across") << "/a/b/index.html"
                                   << "<link rel=stylesheet href=../c/x.css>"
                                   << "/a/c/x.css";
    // The first .. goes from /a/ to the root; the other two have nothing left to remove and are
    // dropped.
    QTest::newRow("above the root") << "/a/index.html"
                                    << "<link rel=stylesheet href=../../../x.css>"
                                    << "/x.css";
    // The folder d is entered and left again by the .. after it, so only e stays below /a/b.
    QTest::newRow("dot segments") << "/a/b/index.html"
                                  << "<link rel=stylesheet href=./d/./../e/x.css>"
                                  << "/a/b/e/x.css";
    QTest::newRow("absolute path") << "/a/b/index.html"
                                   << "<link rel=stylesheet href=/s/x.css>"
                                   << "/s/x.css";
    QTest::newRow("file: URL") << "/a/index.html"
                               << "<link rel=stylesheet href=file:///s/x.css>"
                               << "/s/x.css";
    // Scheme and host match in any letter case, and localhost counts as no host at all.
    QTest::newRow("file: URL of localhost") << "/a/index.html"
                                            << "<link rel=stylesheet href=FILE://LocalHost/s/x.css>"
                                            << "/s/x.css";
    // The query and fragment have to go before the file is looked up, as they are no part of its
    // name.
    QTest::newRow("query and fragment") << "/a/index.html"
                                        << "<link rel=stylesheet href='x.css?v=2#top'>"
                                        << "/a/x.css";
    QTest::newRow("percent escapes") << "/a/index.html"
                                     << "<link rel=stylesheet href='my%20sheet.css'>"
                                     << "/a/my sheet.css";
    // The C++ literal holds a single backslash, which is taken as a slash.
    QTest::newRow("backslashes") << "/a/index.html"
                                 << "<link rel=stylesheet href='sub\\x.css'>"
                                 << "/a/sub/x.css";
    // The spaces at the ends are trimmed, while the line break inside is removed, which joins x
    // and .css.
    QTest::newRow("spaces and a line break around") << "/a/index.html"
                                                    << "<link rel=stylesheet href=' x\n.css '>"
                                                    << "/a/x.css";
    QTest::newRow("a page in a folder with a space") << "/my docs/index.html"
                                                     << "<link rel=stylesheet href=x.css>"
                                                     << "/my docs/x.css";
    // The page's location is a file path and not a URL, so its percent sign stands for itself and
    // must come back unchanged.
    QTest::newRow("a page in a folder with a percent") << "/100%/index.html"
                                                       << "<link rel=stylesheet href=x.css>"
                                                       << "/100%/x.css";
    // The base is itself relative: ../c/ against /a/b/ gives /a/c/, and the link is then resolved
    // against that.
    QTest::newRow("base") << "/a/b/index.html"
                          << "<base href=../c/><link rel=stylesheet href=x.css>"
                          << "/a/c/x.css";
    QTest::newRow("the first base") << "/a/index.html"
                                    << "<base href=one/><base href=two/><link rel=stylesheet href=x.css>"
                                    << "/a/one/x.css";
    // Two questions are expected, in order and joined by a space. The import is looked for beside
    // m.css, not beside the page.
    QTest::newRow("an import against its sheet") << "/a/index.html"
                                                 << "<link rel=stylesheet href=css/m.css>"
                                                 << "/a/css/m.css /a/css/i.css";
    QTest::newRow("an import in a style element against the base") << "/a/index.html"
                                                                   << "<base href=s/><style>@import 'i.css';</style>"
                                                                   << "/a/s/i.css";
    QTest::newRow("not .css: never asked") << "/a/index.html"
                                           << "<link rel=stylesheet href=x.txt>"
                                           << "";
    QTest::newRow("the web: never asked") << "/a/index.html"
                                          << "<link rel=stylesheet href=//host/x.css>"
                                          << "";
}

void tst_StyleSheets::referencesResolve()
{
    QFETCH(QString, page);
    QFETCH(QString, markup);
    QFETCH(QString, asked);
    TMemorySheets sheets;
    // The one file that exists here. In the other rows the file asked for is missing, which is
    // enough, since the question itself is what gets compared.
    sheets.Files["/a/css/m.css"] = "@import 'i.css';";
    readPage(page.toStdString(), ("<!doctype html>" + markup + "<body text=navy>").toStdString(), sheets);
    QString got;
    for (const std::string& p : sheets.Asked)
        got += (got.isEmpty() ? "" : " ") + QString::fromStdString(p);
    QCOMPARE(got, asked);
}

void tst_StyleSheets::manyLinksToOneSheet()
{
    TMemorySheets sheets;
    sheets.Files["/p/s.css"] = "body { color: #000001 }";
    sheets.Files["/p/last.css"] = "body { color: #000002 }";
    std::string page = "<!doctype html>";
    // With last.css these make 64 sheets; one more link to s.css makes last.css the 65th. Repeated
    // links to one file each count towards the limit.
    for (int i = 0; i < 63; ++i)
        page += "<link rel=stylesheet href=s.css>";
    // The 64th sheet is read; the 65th is past the limit, named, and what it sets is not guessed.
    TReadResult r = readPage("/p/index.html", page + "<link rel=stylesheet href=last.css>", sheets);
    QCOMPARE(text(r), std::to_string(0x020000));
    QVERIFY(r.LeftOut.empty());
    r = readPage("/p/index.html", page + "<link rel=stylesheet href=s.css><link rel=stylesheet href=last.css>", sheets);
    // last.css would win by coming last, so the colour of s.css shows that it was not applied.
    QCOMPARE(text(r), std::to_string(0x010000));
    QCOMPARE(r.LeftOut.size(), std::size_t(1));
    QCOMPARE(r.LeftOut[0].Url, std::string("last.css"));
    QCOMPARE(r.LeftOut[0].Reason, TLeftOutReason::PastLimit);
    // One file is read once a reading, however many sheets name it.
    QCOMPARE(std::count(sheets.Asked.begin(), sheets.Asked.end(), "/p/s.css"), 2);
}

void tst_StyleSheets::importsNestSixteenDeep()
{
    // A link's sheet imports 1.css, which imports 2.css, ... each setting the text colour to its number.
    const auto chain = [](int depth) {
        TMemorySheets sheets;
        sheets.Files["/p/0.css"] = "@import '1.css'; body { color: #000000 }";
        // With depth 16, 3.css is "@import '4.css'; body { background: #000003 }". The deepest
        // sheet has no import, and from 16 on the number fills two hex digits, so the padding zero
        // is left off.
        for (int i = 1; i <= depth; ++i)
            sheets.Files["/p/" + std::to_string(i) + ".css"] =
                (i < depth ? "@import '" + std::to_string(i + 1) + ".css'; " : std::string()) + "body { background: #0000" +
                (i < 16 ? "0" : "") + QByteArray::number(i, 16).toStdString() + " }";
        return sheets;
    };
    TMemorySheets deep = chain(16);
    TReadResult r = ReadColors("<link rel=stylesheet href=0.css>", TDuplicateAttributes::TakeFirst, {"/p/i.html", &deep});
    QVERIFY(r.LeftOut.empty());
    QCOMPARE(r.Slots[0], std::optional<TColor>(0x010000)); // the outermost import's background comes last
    // The linked 0.css and its 16 nested imports.
    QCOMPARE(deep.Asked.size(), std::size_t(17));
    TMemorySheets deeper = chain(17);
    r = ReadColors("<link rel=stylesheet href=0.css>", TDuplicateAttributes::TakeFirst, {"/p/i.html", &deeper});
    QCOMPARE(r.LeftOut.size(), std::size_t(1));
    QCOMPARE(r.LeftOut[0].Url, std::string("17.css"));
    QCOMPARE(r.LeftOut[0].Reason, TLeftOutReason::PastLimit);
    // 17.css is held in memory but never asked for: the depth is checked before the file is read.
    QCOMPARE(deeper.Asked.size(), std::size_t(17));
}

void tst_StyleSheets::sheetTextIsOneMegabyteInAll()
{
    TMemorySheets sheets;
    // Two sheets of a little over 600 KiB each fit alone, but together pass 1024 KiB, so the
    // second is the one left out.
    const std::string filler = "/*" + std::string(600 * 1024, ' ') + "*/";
    sheets.Files["/p/a.css"] = filler + "body { color: #000001 }";
    sheets.Files["/p/b.css"] = filler + "body { color: #000002 }";
    // The rule is 23 bytes long, so this sheet is exactly 1048576 bytes, the most allowed. The
    // next one has one space more and is a byte over.
    sheets.Files["/p/whole.css"] = std::string(1024 * 1024 - 23, ' ') + "body { color: #000003 }";
    sheets.Files["/p/over.css"] = std::string(1024 * 1024 - 22, ' ') + "body { color: #000004 }";
    TReadResult r = readPage("/p/i.html", "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css>", sheets);
    QCOMPARE(text(r), std::to_string(0x010000));
    QCOMPARE(r.LeftOut.size(), std::size_t(1));
    QCOMPARE(r.LeftOut[0].Url, std::string("b.css"));
    // The same source is used again, yet the whole megabyte is available: the total starts afresh
    // with each reading.
    r = readPage("/p/i.html", "<link rel=stylesheet href=whole.css>", sheets);
    QCOMPARE(text(r), std::to_string(0x030000));
    QVERIFY(r.LeftOut.empty());
    r = readPage("/p/i.html", "<body text=red><link rel=stylesheet href=over.css>", sheets);
    // The body's own attribute remains, as the oversized sheet is not applied even in part.
    QCOMPARE(text(r), std::to_string(0x0000FF));
    QCOMPARE(r.LeftOut.size(), std::size_t(1));
}

void tst_StyleSheets::cyclesAreCut()
{
    TMemorySheets sheets;
    sheets.Files["/p/a.css"] = "@import 'b.css'; @import 'a.css'; body { color: #000001 }";
    sheets.Files["/p/b.css"] = "@import 'a.css'; @import 'c.css'; body { background: #000002 }";
    // The path ../p/a.css is a.css spelled otherwise, so a cycle has to be recognised by the
    // resolved path and not by the text of the reference.
    sheets.Files["/p/c.css"] = "@import 'b.css'; @import '../p/a.css'; a { color: #000003 }";
    const TReadResult r = readPage("/p/i.html", "<link rel=stylesheet href=a.css><style>@import 'i.html';</style>", sheets);
    QCOMPARE(text(r), std::to_string(0x010000));
    QCOMPARE(r.Slots[0], std::optional<TColor>(0x020000));
    QCOMPARE(r.Slots[2], std::optional<TColor>(0x030000));
    // An import cut for its cycle is not reported as left out, and neither is the page's attempt
    // to import itself.
    QVERIFY(r.LeftOut.empty());
}

void tst_StyleSheets::whatCannotBeReadIsLeftOut()
{
    TMemorySheets sheets;
    sheets.Fifos.push_back("/p/fifo.css");
    // Of these two imports only the screen one is expected in the list; print does not apply, as
    // with the link marked media=print below.
    sheets.Files["/p/s.css"] = "@import url(https://example.invalid/a.css) screen; @import url(http://example.invalid/p.css) print;";
    const TReadResult r =
        readPage("/p/i.html",
                 "<link rel=stylesheet href=fifo.css><link rel=stylesheet href=gone.css><link rel=stylesheet href=s.css>"
                 "<link rel=stylesheet href=//cdn.example.invalid/b.css><link rel=stylesheet media=print href=https://x/c.css>",
                 sheets);
    // A FIFO and a missing file are left out as the browser leaves them; only sheets that would apply are named.
    QCOMPARE(r.Kind, TReadKind::Failed);
    QCOMPARE(r.Error, TReadError::NothingFound);
    QCOMPARE(r.LeftOut.size(), std::size_t(2));
    // Sheets are listed in the order they are met, by the URL as written: the import inside s.css
    // comes before the link after it.
    QCOMPARE(r.LeftOut[0].Url, std::string("https://example.invalid/a.css"));
    QCOMPARE(r.LeftOut[1].Url, std::string("//cdn.example.invalid/b.css"));
    QVERIFY(r.Message.find("2 style sheets") != std::string::npos);
}

void tst_StyleSheets::aTextWithoutAFolderReadsDataAlone()
{
    // The data URL decodes to body{color:#000001}. Its # must be written %23, or it would start a
    // fragment and cut the sheet short.
    const TReadResult r = ReadColors("<link rel=stylesheet href=s.css><link rel=stylesheet href='data:text/css,body%7Bcolor:%23000001%7D'>"
                                     "<style>@import '/abs.css'; @import 'file:///f.css';</style>",
                                     TDuplicateAttributes::TakeFirst);
    QCOMPARE(text(r), std::to_string(0x010000));
    QCOMPARE(r.LeftOut.size(), std::size_t(3));
    for (const TLeftOutSheet& s : r.LeftOut)
        QCOMPARE(s.Reason, TLeftOutReason::NoFolder);
}

void tst_StyleSheets::aStyleSheetReadFromItsFileImports()
{
    // A dropped .css file: its imports resolve against its own location, and it cannot import itself.
    TMemorySheets sheets;
    sheets.Files["/p/css/theme.css"] = "a { color: #000003 }";
    const TReadResult r = ReadColors("@import 'css/theme.css'; @import 'main.css'; body { color: #000001 }",
                                     TDuplicateAttributes::TakeFirst, TTextOrigin{"/p/main.css", &sheets});
    QCOMPARE(text(r), std::to_string(0x010000));
    QCOMPARE(r.Slots[2], std::optional<TColor>(0x030000));
    // main.css resolves to /p/main.css, the origin itself, so it is dropped without a question.
    QCOMPARE(sheets.Asked, std::vector<std::string>{"/p/css/theme.css"});
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_StyleSheets)
#include "tst_stylesheets.moc"
