// SPDX-License-Identifier: GPL-3.0-or-later
// WCAG 2.x luminance, contrast ratio and verdict.
#include "contrast.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

// Lets QtTest carry the verdict as a table column. It has to stand outside any namespace and ahead
// of the first addColumn that uses the type.
Q_DECLARE_METATYPE(TTextContrast)

namespace {

// "#RRGGBB" -> 0x00BBGGRR
TColor fromHtml(const char* html)
{
    const uint rgb = QByteArray(html + 1).toUInt(nullptr, 16);
    // The lowest byte of the result is red. "#001280" becomes 0x801200.
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

// The expected values have sixteen digits; a fault in a coefficient or the curve is far larger.
constexpr double Tolerance = 1e-9;

} // namespace

// Luminance, verdict and formatting are each tested alone, and ratio() then runs the chain from
// two colours to both the shown text and the verdict. If ratio() fails alone, the fault lies in
// how the ratio is formed.
class tst_Contrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void luminance_data();
    void luminance();
    void linearOfEveryByte();
    void ratio_data();
    void ratio();
    void ratioIgnoresOrder();
    void verdict_data();
    void verdict();
    void formatRatio_data();
    void formatRatio();
};

void tst_Contrast::luminance_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("expected");
    QTest::newRow("black") << u"#000000"_s << 0.0;
    QTest::newRow("white") << u"#FFFFFF"_s << 1.0;
    // A channel of 255 is 1 in linear light, so each pure colour gives back its own weight. The
    // three weights add up to 1, the value for white.
    QTest::newRow("red weighs 0.2126") << u"#FF0000"_s << 0.2126;
    QTest::newRow("green weighs 0.7152") << u"#00FF00"_s << 0.7152;
    QTest::newRow("blue weighs 0.0722") << u"#0000FF"_s << 0.0722;
    // 10/255 is about 0.0392, under the threshold, so it is just divided by 12.92. 11/255 is about
    // 0.0431 and takes the power branch.
    QTest::newRow("10 is on the straight part") << u"#0A0A0A"_s << 0.003035269835488375;
    QTest::newRow("11 is on the curve") << u"#0B0B0B"_s << 0.0033465357638991604;
    QTest::newRow("gray") << u"#808080"_s << 0.21586050011389923;
    // With no red and different green and blue, mixing up the channel order changes the result,
    // which the greys above could not show.
    QTest::newRow("mixed") << u"#001280"_s << 0.019911253486170892;
}

void tst_Contrast::luminance()
{
    QFETCH(QString, html);
    QFETCH(double, expected);
    // The text made by qPrintable lives only until the end of this statement, which is long enough
    // because fromHtml returns a number.
    const double l = RelativeLuminance(fromHtml(qPrintable(html)));
    QVERIFY2(qAbs(l - expected) < Tolerance, qPrintable(QString::number(l, 'g', 17)));
}

void tst_Contrast::linearOfEveryByte()
{
    // The sRGB curve, with the threshold of IEC 61966-2-1 (0.04045), which WCAG's 0.03928 agrees with on bytes.
    for (int byte = 0; byte < 256; ++byte) {
        const double c = byte / 255.0;
        const double expected = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        // Much tighter than Tolerance: close to 1, neighbouring doubles lie about 2e-16 apart, so
        // only a few steps of rounding are allowed.
        QVERIFY2(qAbs(SrgbToLinear(byte) - expected) < 1e-15, qPrintable(u"byte %1"_s.arg(byte)));
    }
}

void tst_Contrast::ratio_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TTextContrast>("level");
    const auto row = [](const char* name, const char* front, const char* back, double expected, const char* shown, TTextContrast level) {
        QTest::newRow(name) << QString::fromLatin1(front) << QString::fromLatin1(back) << expected << QString::fromLatin1(shown) << level;
    };
    // Each luminance gets 0.05 added before the division: 1.05 / 0.05 is 21, the largest ratio
    // there is. Red on black below is 0.2626 / 0.05, or 5.252.
    row("black on white", "#000000", "#FFFFFF", 21.0, "21.00", TTextContrast::AAA);
    row("white on black", "#FFFFFF", "#000000", 21.0, "21.00", TTextContrast::AAA);
    row("identical colours", "#123456", "#123456", 1.0, "1.00", TTextContrast::Fail);
    row("identical white", "#FFFFFF", "#FFFFFF", 1.0, "1.00", TTextContrast::Fail);
    row("#777777 on white just fails AA", "#777777", "#FFFFFF", 4.478089453577214, "4.48", TTextContrast::Fail);
    row("#767676 on white just passes AA", "#767676", "#FFFFFF", 4.542224959605253, "4.54", TTextContrast::AA);
    // The verdict must come from the unrounded ratio. 4.49977 is shown as 4.50 and still fails,
    // while the next row shows the same text and passes.
    row("shown as 4.50 but below 4.5", "#008675", "#FFFFFF", 4.499765592594641, "4.50", TTextContrast::Fail);
    row("shown as 4.50 and above 4.5", "#0172F0", "#FFFFFF", 4.500189441417569, "4.50", TTextContrast::AA);
    row("shown as 7.00 but below 7", "#01681E", "#FFFFFF", 6.999617548222644, "7.00", TTextContrast::AA);
    row("shown as 7.00 and above 7", "#013DF6", "#FFFFFF", 7.001045040949719, "7.00", TTextContrast::AAA);
    row("red on black", "#FF0000", "#000000", 5.252, "5.25", TTextContrast::AA);
    row("blue on black", "#0000FF", "#000000", 2.444, "2.44", TTextContrast::Fail);
    row("default text on silver", "#000000", "#C0C0C0", 11.542302514116262, "11.54", TTextContrast::AAA);
    row("default active link on silver", "#FF0000", "#C0C0C0", 2.19769659446235, "2.20", TTextContrast::Fail);
}

void tst_Contrast::ratio()
{
    QFETCH(QString, front);
    QFETCH(QString, back);
    QFETCH(double, expected);
    QFETCH(QString, shown);
    QFETCH(TTextContrast, level);
    const double r = ContrastRatio(fromHtml(qPrintable(front)), fromHtml(qPrintable(back)));
    QVERIFY2(qAbs(r - expected) < Tolerance, qPrintable(QString::number(r, 'g', 17)));
    QCOMPARE(QString::fromStdString(FormatRatio(r)), shown);
    QCOMPARE(NormalTextContrast(r), level);
}

void tst_Contrast::ratioIgnoresOrder()
{
    // The fixed seed yields the same pairs in each run, so a failure can be repeated.
    std::mt19937 rng(4711);
    for (int i = 0; i < 100000; ++i) {
        const TColor a = TColor(rng() & 0xFFFFFF);
        const TColor b = TColor(rng() & 0xFFFFFF);
        const double ab = ContrastRatio(a, b);
        // The comparison is exact on purpose: swapping the colours must not change even the last
        // bit. On failure the colours are printed as TColor values, so blue comes first in the hex
        // digits.
        if (ab != ContrastRatio(b, a) || ab < 1.0 || ab > 21.0)
            QFAIL(qPrintable(u"%1 and %2: %3"_s.arg(a, 6, 16, QChar(u'0')).arg(b, 6, 16, QChar(u'0')).arg(ab)));
    }
}

void tst_Contrast::verdict_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<TTextContrast>("level");
    QTest::newRow("1:1") << 1.0 << TTextContrast::Fail;
    QTest::newRow("just under 4.5") << 4.4999 << TTextContrast::Fail;
    // Both thresholds belong to the better level, so a change from >= to > would fail here and at
    // 7.
    QTest::newRow("4.5 is AA") << 4.5 << TTextContrast::AA;
    QTest::newRow("just under 7") << 6.9999 << TTextContrast::AA;
    QTest::newRow("7 is AAA") << 7.0 << TTextContrast::AAA;
    QTest::newRow("21:1") << 21.0 << TTextContrast::AAA;
}

void tst_Contrast::verdict()
{
    QFETCH(double, ratio);
    QFETCH(TTextContrast, level);
    QCOMPARE(NormalTextContrast(ratio), level);
}

void tst_Contrast::formatRatio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << 1.0 << u"1.00"_s;
    QTest::newRow("rounds up") << 4.478 << u"4.48"_s;
    // Rounding must happen in one step. Going by way of three decimals would give 4.475 and then
    // 4.48.
    QTest::newRow("rounds down") << 4.4749 << u"4.47"_s;
    QTest::newRow("rounds up into the next tenth") << 4.4999 << u"4.50"_s;
    // The carry has to reach the whole part: 999.6 hundredths round to 1000, which is 10 and 00.
    QTest::newRow("rounds up into the next unit") << 9.996 << u"10.00"_s;
    // That is 205 hundredths, 2 and 5, so the second part needs padding to two digits or it would
    // read 2.5.
    QTest::newRow("a leading zero in the hundredths") << 2.05 << u"2.05"_s;
    QTest::newRow("a trailing zero") << 3.1 << u"3.10"_s;
    QTest::newRow("two-digit ratio") << 12.3456 << u"12.35"_s;
    QTest::newRow("twenty-one") << 21.0 << u"21.00"_s;
}

void tst_Contrast::formatRatio()
{
    QFETCH(double, ratio);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(FormatRatio(ratio)), shown);
}

QTEST_APPLESS_MAIN(tst_Contrast)
#include "tst_contrast.moc"
