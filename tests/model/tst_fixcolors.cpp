// SPDX-License-Identifier: GPL-3.0-or-later
// The nearest colour that reaches given contrast ratios, and the fix of a page's colours built on it, against a
// search of the whole 8-bit cube with this test's own luminance and OKLab.
#include "colortext.h"
#include "fixcolors.h"
#include "nearestcolor.h"
#include "oklab.h"
#include "oklaboracle.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The published formulas: the relative luminance and contrast ratio of WCAG 2 written here, the sRGB curve
// and OKLab as the tests write them; the curve tabled, as the whole cube is searched many times.
struct TLinear {
    double table[256];
    TLinear()
    {
        for (int byte = 0; byte < 256; ++byte)
            table[byte] = LinearLight(byte);
    }
};
const TLinear Linear;

// Colours here are numbers 0xRRGGBB; the model's are 0x00BBGGRR.
TColor modelColour(std::uint32_t rrggbb)
{
    return TColor((rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16);
}
std::uint32_t rrggbbOf(TColor c)
{
    return std::uint32_t((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

double luminance(std::uint32_t rrggbb)
{
    return 0.2126 * Linear.table[rrggbb >> 16] + 0.7152 * Linear.table[rrggbb >> 8 & 0xFF] + 0.0722 * Linear.table[rrggbb & 0xFF];
}

double contrast(double y1, double y2)
{
    return (std::max(y1, y2) + 0.05) / (std::min(y1, y2) + 0.05);
}

TLab oklab(std::uint32_t rrggbb)
{
    return OkLabOfLinear(Linear.table[rrggbb >> 16], Linear.table[rrggbb >> 8 & 0xFF], Linear.table[rrggbb & 0xFF]);
}

// A colour's contrast against Against at least Ratio, as the test states it.
struct TCondition {
    std::uint32_t Against;
    double Ratio;
};

bool passes(std::uint32_t rrggbb, const std::vector<TCondition>& conditions)
{
    const double y = luminance(rrggbb);
    return std::all_of(conditions.begin(), conditions.end(),
                       [y](const TCondition& c) { return contrast(y, luminance(c.Against)) >= c.Ratio; });
}

// Two squared distances closer than this are one: both OKLab's here and the model's are exact to about 1e-16.
constexpr double SameDistance = 1e-12;

// Every colour of the cube, in order of luminance, with its OKLab kept as floats (16 bytes a colour, 268 MB):
// a condition lets a run of the darkest and a run of the lightest colours pass, so the colours that meet all
// conditions are a few runs of this order, found by bisection with the exact test, and every one of them is
// looked at. The floats only choose the candidates; the nearest is decided in doubles.
class TCube {
public:
    static constexpr std::size_t Size = 1u << 24;

    TCube()
    {
        std::vector<double> y(Size);
        for (std::uint32_t c = 0; c < Size; ++c)
            y[c] = luminance(c);
        order_.resize(Size);
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(), [&y](std::uint32_t a, std::uint32_t b) { return y[a] < y[b] || (y[a] == y[b] && a < b); });
        std::vector<double>().swap(y);
        lab_.resize(3 * Size);
        for (std::size_t i = 0; i < Size; ++i) {
            const TLab lab = oklab(order_[i]);
            lab_[3 * i] = float(lab.L);
            lab_[3 * i + 1] = float(lab.a);
            lab_[3 * i + 2] = float(lab.b);
        }
    }

    struct TNearest {
        bool Any = false;
        std::uint32_t Colour = 0; // 0xRRGGBB
        double Distance = 0;      // squared
    };

    TNearest nearest(std::uint32_t target, const std::vector<TCondition>& conditions) const
    {
        const TLab t = oklab(target);
        const std::vector<std::pair<std::size_t, std::size_t>> runs = passingRuns(conditions);
        // Float distances err by far less than this.
        constexpr double candidateMargin = 1e-5;
        double bestApprox = INFINITY;
        std::vector<std::size_t> candidates;
        for (const auto& [from, to] : runs)
            for (std::size_t i = from; i < to; ++i) {
                const double dL = lab_[3 * i] - t.L, da = lab_[3 * i + 1] - t.a, db = lab_[3 * i + 2] - t.b;
                const double d = dL * dL + da * da + db * db;
                if (d <= bestApprox + candidateMargin) {
                    candidates.push_back(i);
                    bestApprox = std::min(bestApprox, d);
                }
            }
        TNearest n;
        for (std::size_t i : candidates) {
            const std::uint32_t c = order_[i];
            const double d = DistanceSquared(oklab(c), t);
            if (!n.Any || d < n.Distance || (d == n.Distance && c < n.Colour))
                n = {true, c, d};
        }
        return n;
    }

    // The darkest and the lightest colours that meet every condition, when any does.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> extremes(const std::vector<TCondition>& conditions) const
    {
        const std::vector<std::pair<std::size_t, std::size_t>> runs = passingRuns(conditions);
        if (runs.empty())
            return std::nullopt;
        return std::pair{order_[runs.front().first], order_[runs.back().second - 1]};
    }

private:
    double luminanceAt(std::size_t i) const { return luminance(order_[i]); }

    // The runs of the order in which every colour meets every condition.
    std::vector<std::pair<std::size_t, std::size_t>> passingRuns(const std::vector<TCondition>& conditions) const
    {
        std::vector<std::pair<std::size_t, std::size_t>> runs{{0, Size}};
        for (const TCondition& c : conditions) {
            const double against = luminance(c.Against);
            const auto first = [&](std::size_t lo, std::size_t hi, auto&& isPast) {
                while (lo < hi) {
                    const std::size_t mid = lo + (hi - lo) / 2;
                    if (isPast(mid))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                return lo;
            };
            // Darker than the colour against, the ratio falls as luminance rises; lighter, it rises.
            const std::size_t split = first(0, Size, [&](std::size_t i) { return luminanceAt(i) >= against; });
            const std::size_t darkEnd = first(0, split, [&](std::size_t i) { return contrast(luminanceAt(i), against) < c.Ratio; });
            const std::size_t lightStart = first(split, Size, [&](std::size_t i) { return contrast(luminanceAt(i), against) >= c.Ratio; });
            std::vector<std::pair<std::size_t, std::size_t>> kept;
            for (const auto& [from, to] : runs)
                for (const auto& [a, b] : {std::pair{std::size_t(0), darkEnd}, std::pair{lightStart, Size}}) {
                    const std::size_t lo = std::max(from, a), hi = std::min(to, b);
                    if (lo < hi)
                        kept.emplace_back(lo, hi);
                }
            runs = kept;
        }
        return runs;
    }

    std::vector<std::uint32_t> order_;
    std::vector<float> lab_;
};

std::unique_ptr<TCube> Cube;
// Random pages for each level, with and without links apart.
constexpr int PagesEach = 400;
int CubeQueries = 0;

QByteArray format(const char* pattern, auto... values)
{
    return QString::asprintf(pattern, values...).toLatin1();
}

QByteArray hex(std::uint32_t rrggbb)
{
    return format("#%06X", unsigned(rrggbb));
}

// Checks that the model's answer for target under conditions is the cube's; the failure text when not.
QByteArray checkNearest(std::uint32_t target, const std::vector<TCondition>& conditions, const std::optional<TColor>& found)
{
    ++CubeQueries;
    const TCube::TNearest best = Cube->nearest(target, conditions);
    if (!found)
        return best.Any ? "none found, but " + hex(best.Colour) + " passes" : QByteArray();
    const std::uint32_t f = rrggbbOf(*found);
    if (!passes(f, conditions))
        return hex(f) + " does not pass";
    if (!best.Any)
        return hex(f) + " found where the cube has no colour that passes";
    const double d = DistanceSquared(oklab(f), oklab(target));
    if (d > best.Distance + SameDistance)
        return hex(best.Colour) + " is nearer than " + hex(f) + format(" (%.17g against %.17g)", best.Distance, d);
    return {};
}

QByteArray describe(const std::vector<TCondition>& conditions)
{
    QByteArray s;
    for (const TCondition& c : conditions)
        s += format(" %.3g:1 against ", c.Ratio) + hex(c.Against);
    return s;
}

// Where the text of page must go when links are set apart, by the cube: a text lets some link pass exactly when
// it is 3:1 from the darkest or from the lightest colour that meets the background's condition, so the
// nearest such text is the nearer of the nearest 3:1 from each. Nothing when no text lets a link pass.
std::optional<TCube::TNearest> textForLinks(std::uint32_t text, const TCondition& background)
{
    const auto extremes = Cube->extremes({background});
    if (!extremes)
        return std::nullopt;
    const TCube::TNearest fromDarkest = Cube->nearest(text, {background, {extremes->first, 3.0}});
    const TCube::TNearest fromLightest = Cube->nearest(text, {background, {extremes->second, 3.0}});
    if (!fromDarkest.Any && !fromLightest.Any)
        return std::nullopt;
    if (!fromLightest.Any || (fromDarkest.Any && fromDarkest.Distance <= fromLightest.Distance))
        return fromDarkest;
    return fromLightest;
}

// What went wrong with the fix of page (0xRRGGBB, in slot order), or nothing: the background stays; a role
// that passes stays; one that moved passes and nothing on the cube nearer to it passes; one named unfixable
// has no colour on the cube that passes. The links are judged against the text as it was settled; with links
// apart the text settles where every link can pass, where any text lets them.
struct TPageCount {
    int Kept = 0, Moved = 0, Unfixable = 0, TextMovedForLinks = 0;
};

QByteArray checkPage(const std::array<std::uint32_t, SlotCount>& page, bool aaa, bool linksApart, const TFixResult& result,
                     TPageCount& count)
{
    const double level = aaa ? 7.0 : 4.5;
    const QByteArray context =
        "page " + hex(page[0]) + " " + hex(page[1]) + " " + hex(page[2]) + " " + hex(page[3]) + " " + hex(page[4]) + ": ";
    if (rrggbbOf(result.Colors[slBackground]) != page[slBackground] || result.Roles[slBackground] != TRoleFix::Kept)
        return context + "the background moved";
    const std::uint32_t settledText = rrggbbOf(result.Colors[slText]);
    const TCondition background{page[slBackground], level};
    const std::optional<TCube::TNearest> jointText = linksApart ? textForLinks(page[slText], background) : std::nullopt;
    bool movedForLinks = false;
    if (jointText) {
        const double own = Cube->nearest(page[slText], {background}).Distance;
        const double d = DistanceSquared(oklab(settledText), oklab(page[slText]));
        if (!passes(settledText, {background}) || d > jointText->Distance + SameDistance)
            return context + "the text went to " + hex(settledText) + ", but " + hex(jointText->Colour) + " lets every link pass" +
                   format(" (%.17g against %.17g)", jointText->Distance, d);
        const auto extremes = Cube->extremes({background});
        const double y = luminance(settledText);
        if (contrast(y, luminance(extremes->first)) < 3.0 && contrast(y, luminance(extremes->second)) < 3.0)
            return context + "the text went to " + hex(settledText) + ", from where no link can pass";
        if (settledText != page[slText] && result.Roles[slText] != TRoleFix::Moved)
            return context + "the text moved and is not called moved";
        movedForLinks = d > own + SameDistance;
        if (movedForLinks != result.TextMovedForLinks)
            return context + "TextMovedForLinks says otherwise";
        count.TextMovedForLinks += movedForLinks;
    } else if (result.TextMovedForLinks) {
        return context + "TextMovedForLinks where no text lets the links pass";
    }
    bool anyUnfixable = false;
    for (TColorSlot role : {slText, slLink, slVisitedLink, slActiveLink}) {
        std::vector<TCondition> conditions{background};
        if (role != slText && linksApart)
            conditions.push_back({settledText, 3.0});
        if (role == slText && jointText)
            continue;
        const std::uint32_t before = page[role];
        const std::uint32_t after = rrggbbOf(result.Colors[role]);
        const QByteArray where = context + "slot " + QByteArray::number(int(role)) + describe(conditions) + ": ";
        if (passes(before, conditions)) {
            ++count.Kept;
            if (after != before || result.Roles[role] != TRoleFix::Kept)
                return where + "a passing colour moved";
            continue;
        }
        const bool named = result.Roles[role] == TRoleFix::Unfixable;
        anyUnfixable = anyUnfixable || named;
        if (!named && result.Roles[role] != TRoleFix::Moved)
            return where + "a failing colour kept";
        if (named && after != before)
            return where + "an unfixable colour moved";
        if (const QByteArray problem = checkNearest(before, conditions, named ? std::nullopt : std::optional<TColor>(result.Colors[role]));
            !problem.isEmpty())
            return where + problem;
        ++(named ? count.Unfixable : count.Moved);
    }
    if (result.allPass() == anyUnfixable)
        return context + "allPass() says otherwise";
    return {};
}

} // namespace

class tst_FixColors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void okLabOfThePrimaries_data();
    void okLabOfThePrimaries();
    void nearest_data();
    void nearest();
    void randomConditions();
    void fix_data();
    void fix();
    void randomPages_data();
    void randomPages();
};

void tst_FixColors::initTestCase()
{
    const auto start = std::chrono::steady_clock::now();
    Cube = std::make_unique<TCube>();
    qInfo("the cube in luminance order: %.1f s", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void tst_FixColors::cleanupTestCase()
{
    qInfo("%d searches of the cube", CubeQueries);
    Cube.reset();
}

void tst_FixColors::okLabOfThePrimaries_data()
{
    // OKLab's own figures for the sRGB primaries and white, to five places.
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::newRow("white") << TColor(0xFFFFFF) << 1.0 << 0.0 << 0.0;
    QTest::newRow("red") << TColor(0x0000FF) << 0.62796 << 0.22486 << 0.12585;
    QTest::newRow("green") << TColor(0x00FF00) << 0.86644 << -0.23389 << 0.17950;
    QTest::newRow("blue") << TColor(0xFF0000) << 0.45201 << -0.03246 << -0.31153;
    QTest::newRow("black") << TColor(0) << 0.0 << 0.0 << 0.0;
}

void tst_FixColors::okLabOfThePrimaries()
{
    QFETCH(TColor, colour);
    QFETCH(double, L);
    QFETCH(double, a);
    QFETCH(double, b);
    const TOkLab lab = ToOkLab(colour);
    QVERIFY2(std::abs(lab.L - L) < 1e-5 && std::abs(lab.a - a) < 1e-5 && std::abs(lab.b - b) < 1e-5,
             qPrintable(u"%1 %2 %3"_s.arg(lab.L).arg(lab.a).arg(lab.b)));
}

void tst_FixColors::nearest_data()
{
    QTest::addColumn<uint>("target");
    QTest::addColumn<QList<uint>>("against");
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<int>("expected"); // 0xRRGGBB, or -1 for none
    const auto row = [](const char* name, uint target, QList<uint> against, QList<double> ratios, int expected) {
        QTest::newRow(name) << target << against << ratios << expected;
    };
    row("no condition: the colour itself", 0x123456, {}, {}, 0x123456);
    row("a colour that passes is itself", 0x000000, {0xFFFFFF}, {4.5}, 0x000000);
    row("ratio 1: everything passes", 0x808080, {0x808080}, {1.0}, 0x808080);
    row("21:1 against white is black alone", 0xFF0000, {0xFFFFFF}, {21.0}, 0x000000);
    row("21:1 against black is white alone", 0x0000FF, {0x000000}, {21.0}, 0xFFFFFF);
    row("more than 21:1: none", 0x000000, {0xFFFFFF}, {21.5}, -1);
    // The start colours' active link, red on silver at 2.2:1.
    row("red on silver at 4.5:1", 0xFF0000, {0xC0C0C0}, {4.5}, 0xA30107);
    row("red on white at 4.5:1", 0xFF0000, {0xFFFFFF}, {4.5}, 0xEE0701);
    row("red on silver at 4.5:1 and 3:1 against black: none", 0xFF0000, {0xC0C0C0, 0x000000}, {4.5, 3.0}, -1);
    row("mid grey at 7:1: none", 0x000000, {0x777777}, {7.0}, -1);
    row("#777777 on white", 0x777777, {0xFFFFFF}, {4.5}, 0x777676);
    // Reaching 4.5:1 against both white and black leaves a narrow band of luminance.
    row("4.5:1 against black and white", 0xFF00FF, {0x000000, 0xFFFFFF}, {4.5, 4.5}, -2);
    row("7:1 against white and 3:1 against black", 0x00FF00, {0xFFFFFF, 0x000000}, {7.0, 3.0}, -2);
}

void tst_FixColors::nearest()
{
    // -2 in expected: whatever the cube says.
    QFETCH(uint, target);
    QFETCH(QList<uint>, against);
    QFETCH(QList<double>, ratios);
    QFETCH(int, expected);
    std::vector<TContrastCondition> conditions;
    std::vector<TCondition> mine;
    for (qsizetype i = 0; i < against.size(); ++i) {
        conditions.push_back({modelColour(against[i]), ratios[i]});
        mine.push_back({against[i], ratios[i]});
    }
    const std::optional<TColor> found = NearestPassingColor(modelColour(target), conditions);
    const QByteArray problem = checkNearest(target, mine, found);
    QVERIFY2(problem.isEmpty(), problem.constData());
    if (expected == -1)
        QVERIFY(!found);
    else if (expected >= 0)
        QCOMPARE(found ? hex(rrggbbOf(*found)) : QByteArray("none"), hex(uint(expected)));
}

void tst_FixColors::randomConditions()
{
    // One to three conditions against random colours at random ratios, and the colour to move at random.
    std::mt19937 rng(20091291);
    std::uniform_real_distribution<double> ratio(1.0, 8.0);
    for (int round = 0; round < 120; ++round) {
        const std::uint32_t target = rng() & 0xFFFFFF;
        std::vector<TContrastCondition> conditions;
        std::vector<TCondition> mine;
        for (int n = 1 + int(rng() % 3); n > 0; --n) {
            const std::uint32_t against = rng() & 0xFFFFFF;
            const double r = std::round(ratio(rng) * 100) / 100;
            conditions.push_back({modelColour(against), r});
            mine.push_back({against, r});
        }
        const QByteArray problem = checkNearest(target, mine, NearestPassingColor(modelColour(target), conditions));
        QVERIFY2(problem.isEmpty(), hex(target) + describe(mine) + ": " + problem);
    }
}

void tst_FixColors::fix_data()
{
    QTest::addColumn<QList<uint>>("page"); // 0xRRGGBB, in slot order
    QTest::addColumn<bool>("aaa");
    QTest::addColumn<bool>("linksApart");
    QTest::addColumn<QList<uint>>("fixed");    // empty: whatever the cube says
    QTest::addColumn<QList<int>>("unfixable"); // slots
    const QList<uint> start = {0xC0C0C0, 0x000000, 0x0000FF, 0x800080, 0xFF0000};
    QTest::newRow("start colours, AA: the active link alone moves")
        << start << false << false << QList<uint>{0xC0C0C0, 0x000000, 0x0000FF, 0x800080, 0xA30107} << QList<int>{};
    QTest::newRow("start colours, AAA: the three links move")
        << start << true << false << QList<uint>{0xC0C0C0, 0x000000, 0x0101B2, 0x5C0066, 0x6C0205} << QList<int>{};
    QTest::newRow("start colours, links apart: on silver no link can be 3:1 from black")
        << start << false << true << start << QList<int>{slLink, slVisitedLink, slActiveLink};
    QTest::newRow("grey page, AAA: nothing reaches 7:1 against #808080")
        << QList<uint>{0x808080, 0x000000, 0x0000FF, 0x800080, 0xFF0000} << true << false
        << QList<uint>{0x808080, 0x000000, 0x0000FF, 0x800080, 0xFF0000} << QList<int>{slText, slLink, slVisitedLink, slActiveLink};
    QTest::newRow("links apart: the text moves first, the links go 3:1 from where it went")
        << QList<uint>{0xFFFFFF, 0x777777, 0x0000EE, 0x551A8B, 0xEE0000} << false << true
        << QList<uint>{0xFFFFFF, 0x777676, 0x0100A5, 0x45007C, 0x640008} << QList<int>{};
    QTest::newRow("links apart: the text moves so that every link can pass")
        << QList<uint>{0x8DF476, 0x5A0C11, 0x77AF9F, 0x1B3C40, 0x9C2CC2} << false << true
        << QList<uint>{0x8DF476, 0x320000, 0x4A6762, 0x346A68, 0x9B24C0} << QList<int>{};
    QTest::newRow("links apart on #202020: black fails, so the links are 3:1 from the lightest")
        << QList<uint>{0x202020, 0x808080, 0x777777, 0x777777, 0x777777} << false << true << QList<uint>{} << QList<int>{};
    QTest::newRow("a passing page stays as it is") << QList<uint>{0xFFFFFF, 0x000000, 0x0000EE, 0x551A8B, 0xEE0000} << false << false
                                                   << QList<uint>{0xFFFFFF, 0x000000, 0x0000EE, 0x551A8B, 0xEE0000} << QList<int>{};
}

void tst_FixColors::fix()
{
    QFETCH(QList<uint>, page);
    QFETCH(bool, aaa);
    QFETCH(bool, linksApart);
    QFETCH(QList<uint>, fixed);
    QFETCH(QList<int>, unfixable);
    std::array<TColor, SlotCount> colours;
    for (int slot = 0; slot < SlotCount; ++slot)
        colours[std::size_t(slot)] = modelColour(page[slot]);
    const TFixResult result = FixColors(colours, {aaa ? TContrastLevel::AAA : TContrastLevel::AA, linksApart});
    QList<uint> got;
    QList<int> failing;
    for (int slot = 0; slot < SlotCount; ++slot) {
        got << rrggbbOf(result.Colors[std::size_t(slot)]);
        if (result.Roles[std::size_t(slot)] == TRoleFix::Unfixable)
            failing << slot;
    }
    if (!fixed.isEmpty())
        QCOMPARE(got, fixed);
    QCOMPARE(failing, unfixable);
    std::array<std::uint32_t, SlotCount> mine;
    std::copy(page.begin(), page.end(), mine.begin());
    TPageCount count;
    const QByteArray problem = checkPage(mine, aaa, linksApart, result, count);
    QVERIFY2(problem.isEmpty(), problem.constData());
}

void tst_FixColors::randomPages_data()
{
    QTest::addColumn<bool>("aaa");
    QTest::addColumn<bool>("linksApart");
    QTest::newRow("AA") << false << false;
    QTest::newRow("AA, links apart") << false << true;
    QTest::newRow("AAA") << true << false;
    QTest::newRow("AAA, links apart") << true << true;
}

void tst_FixColors::randomPages()
{
    QFETCH(bool, aaa);
    QFETCH(bool, linksApart);
    std::mt19937 rng(aaa * 2 + linksApart + 1291);
    // Every other page as pages are made: a light or a dark background with text of the other kind and links
    // of any lightness; the rest wholly at random.
    const auto channels = [&rng](int from, int to) {
        std::uint32_t c = 0;
        for (int i = 0; i < 3; ++i)
            c = c << 8 | std::uint32_t(from + int(rng() % std::uint32_t(to - from + 1)));
        return c;
    };
    TPageCount count;
    for (int round = 0; round < PagesEach; ++round) {
        std::array<std::uint32_t, SlotCount> page;
        for (std::uint32_t& c : page)
            c = rng() & 0xFFFFFF;
        if (round % 2) {
            const bool light = rng() % 2;
            page[slBackground] = light ? channels(190, 255) : channels(0, 70);
            page[slText] = light ? channels(0, 110) : channels(150, 255);
        }
        std::array<TColor, SlotCount> colours;
        for (int slot = 0; slot < SlotCount; ++slot)
            colours[std::size_t(slot)] = modelColour(page[std::size_t(slot)]);
        const TFixResult result = FixColors(colours, {aaa ? TContrastLevel::AAA : TContrastLevel::AA, linksApart});
        const QByteArray problem = checkPage(page, aaa, linksApart, result, count);
        QVERIFY2(problem.isEmpty(), ("round " + QByteArray::number(round) + ", " + problem).constData());
    }
    qInfo("%d roles kept, %d moved, %d unfixable; the text moved for the links on %d pages", count.Kept, count.Moved, count.Unfixable,
          count.TextMovedForLinks);
    // Pages whose text passed, or had a fix of its own, but left no link a passing colour; at AAA almost no
    // text leaves a link both 7:1 from the background and 3:1 from it.
    if (linksApart && !aaa)
        QVERIFY(count.TextMovedForLinks > 0);
}

QTEST_APPLESS_MAIN(tst_FixColors)
#include "tst_fixcolors.moc"
