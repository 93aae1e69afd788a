// SPDX-License-Identifier: GPL-3.0-or-later
// The colours readers with a colour-vision deficiency see, against the published simulation worked out here.
#include "colortext.h"
#include "vision.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TVision)

namespace {

// Machado, Oliveira and Fernandes (2009), "A Physiologically-based Model for Simulation of Color Vision
// Deficiency", IEEE TVCG 15(6): the severity 1.0 matrices of the paper's supplementary material, on linear RGB.
const double PaperProtanopia[3][3] = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
const double PaperDeuteranopia[3][3] = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
const double PaperTritanopia[3][3] = {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

// The sRGB transfer function of IEC 61966-2-1, both ways.
double decode(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int encode(double linear)
{
    const double c = std::min(1.0, std::max(0.0, linear));
    return int(std::floor((c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055) * 255 + 0.5));
}

TColor rgb(int r, int g, int b)
{
    return TColor(r | g << 8 | b << 16);
}

TColor expected(TVision vision, TColor c)
{
    const double in[3] = {decode(c & 0xFF), decode(c >> 8 & 0xFF), decode(c >> 16 & 0xFF)};
    if (vision == TVision::Achromatopsia) {
        // The relative luminance of WCAG 2, as the contrast ratios take it.
        const int grey = encode(0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2]);
        return rgb(grey, grey, grey);
    }
    const auto& m = vision == TVision::Protanopia ? PaperProtanopia : vision == TVision::Deuteranopia ? PaperDeuteranopia : PaperTritanopia;
    int out[3];
    for (int row = 0; row < 3; ++row)
        out[row] = encode(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    return rgb(out[0], out[1], out[2]);
}

bool withinOneStep(TColor seen, TColor want)
{
    if ((seen & ~0xFFFFFF) != 0)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs((seen >> shift & 0xFF) - (want >> shift & 0xFF)) > 1)
            return false;
    return true;
}

// The sixteen swatches (the cube's eight corners among them), greys, and random colours.
QList<TColor> tableColours()
{
    QList<TColor> colours = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                             0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int grey = 0x11; grey < 0xFF; grey += 0x11)
        colours << grey * 0x010101;
    colours << 0x010101 << 0x0B0B0B << 0xFEFEFE;
    std::mt19937 rng(2009);
    for (int i = 0; i < 40; ++i)
        colours << TColor(rng() & 0xFFFFFF);
    return colours;
}

} // namespace

class tst_Vision : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agreesWithThePaper_data();
    void agreesWithThePaper();
    void achromatopsiaIsGrey();
    void achromatopsiaGreyIsNearestInLight();
    void contrastIsJudgedOnTheLightSeen();
    void pageColoursEachSimulated();
};

void tst_Vision::agreesWithThePaper_data()
{
    QTest::addColumn<TVision>("vision");
    QTest::addColumn<TColor>("colour");
    const QList<TColor> colours = tableColours();
    QVERIFY(colours.size() >= 50);
    const struct {
        const char* name;
        TVision vision;
    } visions[] = {{"protanopia", TVision::Protanopia},
                   {"deuteranopia", TVision::Deuteranopia},
                   {"tritanopia", TVision::Tritanopia},
                   {"achromatopsia", TVision::Achromatopsia}};
    for (const auto& v : visions)
        for (TColor c : colours)
            QTest::addRow("%s %s", v.name, HtmlOf(c).constData()) << v.vision << c;
}

void tst_Vision::agreesWithThePaper()
{
    // Each channel within one step of 255 of the paper's matrix applied here.
    QFETCH(TVision, vision);
    QFETCH(TColor, colour);
    const TColor seen = SimulateVision(vision, colour);
    QVERIFY2(withinOneStep(seen, expected(vision, colour)), HtmlOf(seen) + ", expected " + HtmlOf(expected(vision, colour)));
}

void tst_Vision::achromatopsiaIsGrey()
{
    // Exactly grey, and never lighter or darker for a colour of greater or smaller luminance.
    std::mt19937 rng(1994);
    for (int i = 0; i < 20000; ++i) {
        const TColor a = TColor(rng() & 0xFFFFFF), b = TColor(rng() & 0xFFFFFF);
        const TColor sa = SimulateVision(TVision::Achromatopsia, a), sb = SimulateVision(TVision::Achromatopsia, b);
        QVERIFY2((sa & 0xFF) == (sa >> 8 & 0xFF) && (sa & 0xFF) == (sa >> 16 & 0xFF), HtmlOf(sa));
        const double ya = 0.2126 * decode(a & 0xFF) + 0.7152 * decode(a >> 8 & 0xFF) + 0.0722 * decode(a >> 16 & 0xFF);
        const double yb = 0.2126 * decode(b & 0xFF) + 0.7152 * decode(b >> 8 & 0xFF) + 0.0722 * decode(b >> 16 & 0xFF);
        if (ya < yb)
            QVERIFY2((sa & 0xFF) <= (sb & 0xFF), HtmlOf(a) + " and " + HtmlOf(b));
    }
}

void tst_Vision::achromatopsiaGreyIsNearestInLight()
{
    // Of the 256 greys, the one whose linear light is nearest the colour's luminance; rounding in the encoded
    // scale misses it for some colours, such as those of luminance just below a grey's midpoint in light.
    std::mt19937 rng(2027);
    int offTheRounded = 0;
    for (int i = 0; i < 20000; ++i) {
        const TColor c = TColor(rng() & 0xFFFFFF);
        const double y = 0.2126 * decode(c & 0xFF) + 0.7152 * decode(c >> 8 & 0xFF) + 0.0722 * decode(c >> 16 & 0xFF);
        int nearest = 0;
        for (int g = 1; g < 256; ++g)
            if (std::abs(decode(g) - y) < std::abs(decode(nearest) - y))
                nearest = g;
        const TColor seen = SimulateVision(TVision::Achromatopsia, c);
        QVERIFY2(seen == rgb(nearest, nearest, nearest),
                 HtmlOf(c) + " seen as " + HtmlOf(seen) + ", nearest " + HtmlOf(rgb(nearest, nearest, nearest)));
        offTheRounded += nearest != encode(y);
    }
    QVERIFY(offTheRounded > 0);
}

void tst_Vision::contrastIsJudgedOnTheLightSeen()
{
    // Under achromatopsia the page's own colours, whose luminance the reader meets; else the colours seen.
    const std::array<TColor, BodyRoleCount> page = {0xFFFFFF, 0x0107EE, 0xFF0000, 0x800080, 0x0000FF};
    QVERIFY(ContrastColors(TVision::Achromatopsia, page) == page);
    for (TVision v : {TVision::Protanopia, TVision::Deuteranopia, TVision::Tritanopia})
        QVERIFY(ContrastColors(v, page) == SimulateVision(v, page));
}

void tst_Vision::pageColoursEachSimulated()
{
    // Each slot as its own colour is seen, in its own place.
    const std::array<TColor, BodyRoleCount> page = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};
    for (TVision v : {TVision::Protanopia, TVision::Deuteranopia, TVision::Tritanopia, TVision::Achromatopsia}) {
        const std::array<TColor, BodyRoleCount> seen = SimulateVision(v, page);
        for (std::size_t slot = 0; slot < page.size(); ++slot)
            QVERIFY2(withinOneStep(seen[slot], expected(v, page[slot])), qPrintable(u"slot %1"_s.arg(slot)));
    }
}

QTEST_APPLESS_MAIN(tst_Vision)
#include "tst_vision.moc"
