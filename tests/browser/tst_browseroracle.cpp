// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the oracle table against ReadColors: the colours headless Chromium computed for a text are the
// colours the reader reads from it. The table is made by oracle.py from cases.txt, never by hand. A row of kind
// file is a page in this folder, read from its file with the style sheets beside it.
#include "colorreader.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct TRow {
    std::string name, kind, note;
    std::array<std::string, BodyRoleCount> browser; // #RRGGBB, '-' for a transparent background, 'alpha'
    std::string canvas;                             // the page's canvas as painted: #RRGGBB, '-' for a frameset
    std::string text;                               // as the table writes it, escapes and all
};

// The escapes of the table: \n, \r, \t, \\ and \xHH.
std::string unescaped(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[++i];
        if (n == 'x') {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
        }
    }
    return out;
}

std::vector<TRow> table()
{
    std::ifstream in(TINTARO_ORACLE_TABLE);
    std::vector<TRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int k = 0; k < 9; ++k) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        TRow row{fields[0], fields[1], fields[2], {fields[3], fields[4], fields[5], fields[6], fields[7]}, fields[8], line.substr(start)};
        rows.push_back(row);
    }
    return rows;
}

// What the browser shows where the text sets nothing.
constexpr const char* Defaults[BodyRoleCount] = {"-", "#000000", "#0000EE", "#551A8B", "#FF0000"};
constexpr const char* Roles[BodyRoleCount] = {"bgcolor", "text", "link", "vlink", "alink"};

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The sheets of a page in the tree, as a caller reads them: regular files only, up to the limit asked.
class TTreeSheets final : public TSheetSource {
public:
    TSheetFile Read(const std::string& path, std::size_t limit) override
    {
        TSheetFile f;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return f;
        if (!S_ISREG(st.st_mode)) {
            f.Status = TSheetFileStatus::NotRegular;
            return f;
        }
        if (std::size_t(st.st_size) > limit) {
            f.Status = TSheetFileStatus::TooLarge;
            return f;
        }
        f.Status = TSheetFileStatus::Read;
        f.Bytes = fileBytes(path);
        return f;
    }
};

std::string treePath(const std::string& relative)
{
    return (std::filesystem::path(TINTARO_ORACLE_TABLE).parent_path() / relative).string();
}

QByteArray html(TColor c)
{
    return QByteArray("#") + QByteArray::number(c & 0xFF, 16).rightJustified(2, '0').toUpper() +
           QByteArray::number(c >> 8 & 0xFF, 16).rightJustified(2, '0').toUpper() +
           QByteArray::number(c >> 16 & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// The sheet at path with its @import rules put in their place, each resolved against the importing sheet's
// folder and wrapped in @media when it names one: what a person pasting the sheets by hand would write. Every
// @import of these pages stands at the top of its sheet, so the imported rules go first, in order.
std::string withImports(const std::filesystem::path& path, int depth = 0)
{
    std::string css = fileBytes(path.string());
    if (depth > 16)
        return css;
    static const std::regex import("@import\\s+(?:url\\()?\\s*[\"']?([^\"')\\s;]+)[\"']?\\s*\\)?\\s*([^;]*);");
    std::string front, rest;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(css.begin(), css.end(), import); it != std::sregex_iterator(); ++it) {
        rest += css.substr(last, std::size_t(it->position()) - last);
        last = std::size_t(it->position() + it->length());
        const std::string inner = withImports(path.parent_path() / (*it)[1].str(), depth + 1);
        front += (*it)[2].length() ? "@media " + (*it)[2].str() + " {\n" + inner + "\n}\n" : inner + "\n";
    }
    return front + rest + css.substr(last);
}

// A page with each <link rel=stylesheet> to a local sheet made a <style> element in its place that carries the
// link's media and title and holds the sheet, imports resolved.
std::string inlined(const std::filesystem::path& page)
{
    const std::string html = fileBytes(page.string());
    static const std::regex link("<link\\b[^>]*>", std::regex::icase);
    static const std::regex attribute("\\b(rel|href|media|title)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))", std::regex::icase);
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        std::map<std::string, std::string> a;
        const std::string tag = it->str();
        for (auto at = std::sregex_iterator(tag.begin(), tag.end(), attribute); at != std::sregex_iterator(); ++at) {
            std::string name = (*at)[1].str();
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            a[name] = (*at)[2].matched ? (*at)[2].str() : (*at)[3].matched ? (*at)[3].str() : (*at)[4].str();
        }
        out += html.substr(last, std::size_t(it->position()) - last);
        last = std::size_t(it->position() + it->length());
        if (a["rel"] != "stylesheet" || a["href"].find(':') != std::string::npos) {
            out += tag;
            continue;
        }
        const std::string href = a["href"].substr(0, a["href"].find('?'));
        out += "<style" + (a.count("media") ? " media=\"" + a["media"] + "\"" : std::string()) +
               (a.count("title") ? " title=\"" + a["title"] + "\"" : std::string()) + ">" + withImports(page.parent_path() / href) +
               "</style>";
    }
    return out + html.substr(last);
}

// Whether two #RRGGBB colours differ by at most one in each channel.
bool withinOne(const QByteArray& a, const QByteArray& b)
{
    for (int i = 1; i < 7; i += 2)
        if (std::abs(a.mid(i, 2).toInt(nullptr, 16) - b.mid(i, 2).toInt(nullptr, 16)) > 1)
            return false;
    return true;
}

} // namespace

class tst_BrowserOracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableIsThere();
    void agreesWithTheBrowser_data();
    void agreesWithTheBrowser();
    void realPagesReadAsTheirSheetsInlined_data();
    void realPagesReadAsTheirSheetsInlined();
};

void tst_BrowserOracle::tableIsThere()
{
    QVERIFY2(table().size() >= 100, "tests/browser/table.tsv holds fewer rows than it should");
}

void tst_BrowserOracle::agreesWithTheBrowser_data()
{
    QTest::addColumn<int>("index");
    const auto rows = table();
    for (std::size_t i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].name.c_str()) << int(i);
}

void tst_BrowserOracle::agreesWithTheBrowser()
{
    QFETCH(int, index);
    const TRow row = table()[std::size_t(index)];
    TTreeSheets sheets;
    const bool file = row.kind == "file";
    const std::string text = file ? fileBytes(treePath(row.text)) : unescaped(row.text);
    QVERIFY(!text.empty());
    const TReadResult r = file ? ReadColors(text, TDuplicateAttributes::TakeFirst, TTextOrigin{treePath(row.text), &sheets})
                               : ReadColors(text, TDuplicateAttributes::TakeFirst);
    // leftout:N ROLE...: the answer names N sheets as not read, and leaves the roles they set to the reader.
    std::size_t leftOut = 0;
    std::vector<std::string> notCompared;
    if (row.note.starts_with("leftout:")) {
        std::istringstream words(row.note.substr(8));
        words >> leftOut;
        for (std::string role; words >> role;)
            notCompared.push_back(role);
    }
    QVERIFY2(r.LeftOut.size() == leftOut,
             qPrintable(QStringLiteral("%1 sheets named as left out, %2 due").arg(r.LeftOut.size()).arg(leftOut)));
    if (row.note.starts_with("refuse")) {
        // The browser draws something, and the sound answer is to say that it is no colour read here.
        QVERIFY2(r.Kind == TReadKind::Failed && r.Error != TReadError::NothingFound,
                 qPrintable(QString::fromStdString("a refusal was due (" + row.note + "), and the reader did not refuse")));
        QVERIFY(!r.Message.empty());
        return;
    }
    QVERIFY2(r.Kind != TReadKind::OneColor, "the text reads as one colour");
    QVERIFY2(r.Kind == TReadKind::Slots || r.Error == TReadError::NothingFound,
             qPrintable(QString::fromStdString("refused: " + r.Message)));
    // A text that sets no colour says so; it never reads as five colours left unset.
    QVERIFY2(r.Kind != TReadKind::Slots || std::any_of(r.Slots.begin(), r.Slots.end(), [](const auto& s) { return s.has_value(); }),
             "read with no colour set, not reported as no colour");
    for (int slot = 0; slot < BodyRoleCount; ++slot) {
        if (std::find(notCompared.begin(), notCompared.end(), Roles[slot]) != notCompared.end())
            continue;
        // The page's background is the body's where it has one, else the canvas the root paints (white when
        // nothing does, the browser's default).
        const bool canvas = slot == brBackground && row.browser[0] == "-" && row.canvas != "-";
        const std::string& drawn = canvas ? row.canvas : row.browser[std::size_t(slot)];
        const std::string unset = canvas ? "#FFFFFF" : Defaults[slot];
        const auto& read = r.Kind == TReadKind::Slots ? r.Slots[std::size_t(slot)] : std::optional<TColor>();
        const QByteArray got = read ? html(*read) : QByteArray("unset");
        // A colour left unset is the browser's default; a colour set to that default may be either. A colour the
        // browser computes in floating point may be given as the few it can stand for ("#80BF40|#80C040").
        const QList<QByteArray> alternatives = QByteArray::fromStdString(drawn).split('|');
        bool agrees = read ? alternatives.contains(got) : alternatives.contains(QByteArray::fromStdString(unset));
        // A row noted near: one unit in a channel, the browser's single precision against the reader's double.
        if (!agrees && read && row.note.starts_with("near:"))
            for (const QByteArray& a : alternatives)
                agrees = agrees || (a.size() == 7 && a.startsWith('#') && withinOne(a, got));
        QVERIFY2(agrees, qPrintable(QStringLiteral("slot %1: the browser drew %2, the reader read %3")
                                        .arg(slot)
                                        .arg(QString::fromStdString(drawn), QString::fromLatin1(got))));
    }
}

void tst_BrowserOracle::realPagesReadAsTheirSheetsInlined_data()
{
    QTest::addColumn<QString>("page");
    int pages = 0;
    for (const TRow& row : table())
        if (row.kind == "file" && row.text.starts_with("pages/")) {
            QTest::newRow(row.name.c_str()) << QString::fromStdString(row.text);
            ++pages;
        }
    QVERIFY(pages >= 5);
}

void tst_BrowserOracle::realPagesReadAsTheirSheetsInlined()
{
    // The same answer from the page read from its file as from the page with its sheets pasted in.
    QFETCH(QString, page);
    const std::string path = treePath(page.toStdString());
    TTreeSheets sheets;
    const TReadResult fromFile = ReadColors(fileBytes(path), TDuplicateAttributes::TakeFirst, TTextOrigin{path, &sheets});
    const std::string pasted = inlined(path);
    QVERIFY2(pasted != fileBytes(path), "no sheet was pasted in");
    const TReadResult fromPaste = ReadColors(pasted, TDuplicateAttributes::TakeFirst);
    QCOMPARE(fromFile.Kind, TReadKind::Slots);
    QCOMPARE(fromPaste.Kind, fromFile.Kind);
    QVERIFY(fromFile.LeftOut.empty());
    for (int slot = 0; slot < BodyRoleCount; ++slot)
        QCOMPARE(fromPaste.Slots[std::size_t(slot)], fromFile.Slots[std::size_t(slot)]);
}

QTEST_APPLESS_MAIN(tst_BrowserOracle)
#include "tst_browseroracle.moc"
