// SPDX-License-Identifier: GPL-3.0-or-later
// The five colours in the forms other tools read, against texts written out here.
#include "colorformats.h"
#include "expectedtexts.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// QVariant carries the cells of the data table, so the format has to be a known meta type before
// addColumn and QFETCH use it. The macro must stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(TColorFormat)

namespace {

// The start colours, and a page whose components have one, two and three digits.
const std::array<TColor, SlotCount> StartColours = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};
// Blue is the high byte and red the low one: 0x636405 is red 5, green 100, blue 99, written
// #056463. None of these reads the same backwards, while three of the start colours do and would
// hide a swap of red and blue.
const std::array<TColor, SlotCount> Digits = {0x0C0B0A, 0x636405, 0xFFC81E, 0x010203, 0x09FA64};

} // namespace

class tst_ColorFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
};

void tst_ColorFormats::text_data()
{
    QTest::addColumn<TColorFormat>("format");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    // Cells are streamed in the order of the addColumn calls above, and their types must match the
    // columns. Page 0 picks the start colours, 1 the digits.
    const auto row = [](const char* name, TColorFormat f, int page, const QString& text) { QTest::newRow(name) << f << page << text; };

    row("tag", TColorFormat::Tag, 0, u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>\n"_s);
    // The three link rules weigh the same in CSS, so the later one wins: a:active has to come last
    // to show on a visited link.
    row("CSS rules", TColorFormat::CssRules, 1,
        u"body { background-color: #0A0B0C; color: #056463; }\n"
        "a:link { color: #1EC8FF; }\n"
        "a:visited { color: #030201; }\n"
        "a:active { color: #64FA09; }\n"_s);
    row("custom properties, start colours", TColorFormat::CustomProperties, 0,
        u":root {\n"
        "  --page-background: #C0C0C0;\n"
        "  --page-text: #000000;\n"
        "  --page-link: #0000FF;\n"
        "  --page-visited: #800080;\n"
        "  --page-active: #FF0000;\n"
        "}\n"_s);
    row("custom properties", TColorFormat::CustomProperties, 1,
        u":root {\n"
        "  --page-background: #0A0B0C;\n"
        "  --page-text: #056463;\n"
        "  --page-link: #1EC8FF;\n"
        "  --page-visited: #030201;\n"
        "  --page-active: #64FA09;\n"
        "}\n"_s);
    row("SCSS variables", TColorFormat::ScssVariables, 1,
        u"$page-background: #0A0B0C;\n"
        "$page-text: #056463;\n"
        "$page-link: #1EC8FF;\n"
        "$page-visited: #030201;\n"
        "$page-active: #64FA09;\n"_s);
    row("JSON", TColorFormat::Json, 1,
        u"{\"background\": \"#0A0B0C\", \"text\": \"#056463\", \"link\": \"#1EC8FF\", \"visited\": \"#030201\", \"active\": \"#64FA09\"}\n"_s);
    // GIMP writes each component right-aligned in three places, then a tab and the name.
    row("GIMP palette, start colours", TColorFormat::GimpPalette, 0,
        u"GIMP Palette\n"
        "Name: Tintaro\n"
        "192 192 192\tbackground\n"
        "  0   0   0\ttext\n"
        "  0   0 255\tlink\n"
        "128   0 128\tvisited\n"
        "255   0   0\tactive\n"_s);
    // One line mixes the widths here: 5, 100 and 99 become "  5 100  99", so numbers joined by
    // plain spaces would fail.
    row("GIMP palette", TColorFormat::GimpPalette, 1,
        u"GIMP Palette\n"
        "Name: Tintaro\n"
        " 10  11  12\tbackground\n"
        "  5 100  99\ttext\n"
        " 30 200 255\tlink\n"
        "  3   2   1\tvisited\n"
        "100 250   9\tactive\n"_s);
}

void tst_ColorFormats::text()
{
    QFETCH(TColorFormat, format);
    QFETCH(int, page);
    QFETCH(QString, expected);
    // The comparison is exact, down to the newline that ends the text.
    QCOMPARE(QString::fromStdString(ColorsAs(format, page ? Digits : StartColours)), expected);
}

QTEST_APPLESS_MAIN(tst_ColorFormats)
#include "tst_colorformats.moc"
