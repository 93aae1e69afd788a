// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the oracle table against ReadColors: the colours headless Chromium computed for a text are the
// colours the reader reads from it. The table is made by oracle.py from cases.txt, never by hand.
#include "colorreader.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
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

QByteArray html(TColor c)
{
    return QByteArray("#") + QByteArray::number(c & 0xFF, 16).rightJustified(2, '0').toUpper() +
           QByteArray::number(c >> 8 & 0xFF, 16).rightJustified(2, '0').toUpper() +
           QByteArray::number(c >> 16 & 0xFF, 16).rightJustified(2, '0').toUpper();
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
    const std::string text = unescaped(row.text);
    const TReadResult r = ReadColors(text, TDuplicateAttributes::TakeFirst);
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

QTEST_APPLESS_MAIN(tst_BrowserOracle)
#include "tst_browseroracle.moc"
