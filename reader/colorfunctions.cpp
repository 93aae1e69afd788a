// SPDX-License-Identifier: GPL-3.0-or-later
// color-mix(), relative colours and calc() in colours, as CSS Color 4 and 5 and CSS Values 4 have them: each
// colour is worked out in floating point in its own space, converted through XYZ with the D65 white where it
// must be, and drawn in sRGB at the end, clipped to its gamut and rounded as the colour parser rounds.
#include "colorfunctions.h"

#include "asciitext.h"
#include "colorparse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Hsl and Hwb are other ways of writing sRGB, while ProPhoto, XyzD50, Lab and Lch are measured
// against the D50 white and so pass through D50ToD65 on their way to the common XYZ.
enum class TSpace : std::uint8_t { Srgb, SrgbLinear, DisplayP3, A98, ProPhoto, Rec2020, XyzD50, XyzD65, Lab, Lch, Oklab, Oklch, Hsl, Hwb };

using TVector = std::array<double, 3>;
using TMatrix = std::array<TVector, 3>;

// The numbers in C mean nothing without Space, so the two must change together. rgb(255 0 0) is
// held as Srgb {1, 0, 0}, and hsl(120 100% 50%) as Hsl {120, 100, 50}.
struct TColorValue {
    TSpace Space = TSpace::Srgb;
    TVector C{};                // in the space's own units: sRGB 0..1, hsl's s and l 0..100, lab's L 0..100, ...
    // Set by a written none, or by convert() for a hue without meaning. The number in C under a
    // set flag is not to be relied on: present() reads it as zero, and colorMix() replaces it with
    // the other colour's.
    std::array<bool, 3> None{}; // a missing component
    double Alpha = 1;
    // Kept apart from an alpha of 0, because in a mix a missing alpha takes the other colour's,
    // while a plain 0 fades the result.
    bool AlphaNone = false;
};

// Why no colour came out: a browser drops it, or it waits for currentcolor.
struct TFailure {
    bool NeedsCurrentColor = false;
};

TVector times(const TMatrix& m, const TVector& v)
{
    TVector out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

// The transposed cofactors over the determinant. Nothing tests for a zero determinant, so the
// matrix must be invertible, as the fixed colour matrices passed in are.
TMatrix inverse(const TMatrix& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

// CSS Color 4's matrices: each space's linear light to XYZ (D65, or D50 for ProPhoto), and D50 to D65.
constexpr TMatrix SrgbToXyz = {{{0.41239079926595934, 0.357584339383878, 0.1804807884018343},
                                {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
                                {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}}};
constexpr TMatrix P3ToXyz = {{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                              {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                              {0, 0.04511338185890264, 1.043944368900976}}};
constexpr TMatrix A98ToXyz = {{{0.5766690429101305, 0.1855582379065463, 0.1882286462349947},
                               {0.29734497525053605, 0.6273635662554661, 0.07529145849399788},
                               {0.02703136138641234, 0.07068885253582723, 0.9913375368376388}}};
// This one lands in XYZ under D50, unlike its neighbours, so its users must add D50ToD65 after it,
// or the inverse of that before its own inverse.
constexpr TMatrix ProPhotoToXyzD50 = {{{0.7977604896723027, 0.13518583717574031, 0.0313493495815248},
                                       {0.2880711282292934, 0.7118432178101014, 0.00008565396060525902},
                                       {0, 0, 0.8251046025104601}}};
constexpr TMatrix Rec2020ToXyz = {{{0.6369580483012914, 0.14461690358620832, 0.1688809751641721},
                                   {0.2627002120112671, 0.6779980715188708, 0.05930171646986196},
                                   {0, 0.028072693049087428, 1.060985057710791}}};
constexpr TMatrix D50ToD65 = {{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                               {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                               {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
// What comes out are the cube roots of the LMS values: toXyzD65() cubes them before LmsToXyz, and
// fromXyzD65() takes cube roots before going back through this matrix.
constexpr TMatrix OklabToLms = {{{1, 0.3963377773761749, 0.2158037573099136},
                                 {1, -0.1055613458156586, -0.0638541728258133},
                                 {1, -0.0894841775298119, -1.2914855480194092}}};
constexpr TMatrix LmsToXyz = {{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                               {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
                               {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};

// std::pow gives NaN for a negative base and a fractional exponent, and colours outside a gamut do
// have negative components. So the magnitude is raised and the sign put back: -0.25 to the power
// 0.5 gives -0.5.
double signedPow(double v, double p)
{
    return std::copysign(std::pow(std::fabs(v), p), v);
}
// The curve is mirrored about zero for out-of-gamut values. An encoded 0.5 is above the linear
// part and becomes (0.555 / 1.055) to the power 2.4, about 0.214.
double srgbToLinear(double v)
{
    const double m = std::fabs(v);
    return std::copysign(m <= 0.04045 ? m / 12.92 : std::pow((m + 0.055) / 1.055, 2.4), v);
}
double srgbFromLinear(double v)
{
    const double m = std::fabs(v);
    return std::copysign(m > 0.0031308 ? 1.055 * std::pow(m, 1 / 2.4) - 0.055 : 12.92 * m, v);
}
// The straight part and the power curve meet at 16/512: divided by 16 that is 1/512, and 2^-5 to
// the power 1.8 is 2^-9, again 1/512. proPhotoFromLinear() therefore switches at 1/512.
double proPhotoToLinear(double v)
{
    return std::fabs(v) <= 16.0 / 512.0 ? v / 16 : signedPow(v, 1.8);
}
double proPhotoFromLinear(double v)
{
    return std::fabs(v) < 1.0 / 512.0 ? v * 16 : signedPow(v, 1 / 1.8);
}
// Beta is the linear value where the straight part ends. Times the slope 4.5 it gives the same
// point in encoded values, about 0.081, which is where rec2020ToLinear() switches.
constexpr double Rec2020Alpha = 1.09929682680944, Rec2020Beta = 0.018053968510807;
double rec2020ToLinear(double v)
{
    return std::fabs(v) < Rec2020Beta * 4.5 ? v / 4.5
                                            : std::copysign(std::pow((std::fabs(v) + Rec2020Alpha - 1) / Rec2020Alpha, 1 / 0.45), v);
}
double rec2020FromLinear(double v)
{
    return std::fabs(v) < Rec2020Beta ? v * 4.5 : std::copysign(Rec2020Alpha * std::pow(std::fabs(v), 0.45) - (Rec2020Alpha - 1), v);
}

// Runs one transfer curve over the three components. f takes a single number, so a curve with a
// parameter, such as signedPow(), does not fit.
TVector each(const TVector& v, double (*f)(double))
{
    return {f(v[0]), f(v[1]), f(v[2])};
}

// The white's X and Z for Y = 1, from its chromaticity x = 0.3457, y = 0.3585: X is x / y, about
// 0.964, and Z is (1 - x - y) / y, about 0.825.
constexpr double D50WhiteX = 0.3457 / 0.3585, D50WhiteZ = (1.0 - 0.3457 - 0.3585) / 0.3585;
// Epsilon is where the cube root gives way to a straight line, and Kappa is that line's slope in
// lightness. Their product is 216 / 27 = 8, the lightness at the same point.
constexpr double Kappa = 24389.0 / 27.0, Epsilon = 216.0 / 24389.0;

TVector labToXyzD50(const TVector& lab)
{
    // f1 belongs to Y and comes from lightness alone; a shifts it to give X's value and b to give
    // Z's. For L = 50, f1 is 66 / 116, about 0.569, and Y its cube, about 0.184.
    const double f1 = (lab[0] + 16) / 116, f0 = lab[1] / 500 + f1, f2 = f1 - lab[2] / 200;
    const double x = f0 * f0 * f0 > Epsilon ? f0 * f0 * f0 : (116 * f0 - 16) / Kappa;
    // Tests the lightness itself against Kappa * Epsilon, which is 8, where x and z test their
    // cubes against Epsilon.
    const double y = lab[0] > Kappa * Epsilon ? f1 * f1 * f1 : lab[0] / Kappa;
    const double z = f2 * f2 * f2 > Epsilon ? f2 * f2 * f2 : (116 * f2 - 16) / Kappa;
    return {x * D50WhiteX, y, z * D50WhiteZ};
}
TVector xyzD50ToLab(const TVector& xyz)
{
    // Dark and negative values take the straight line, so the steep start of the cube root is
    // never used. The white point gives 1 for all three, hence L = 100 and a = b = 0.
    const auto f = [](double t) { return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116; };
    const double fx = f(xyz[0] / D50WhiteX), fy = f(xyz[1]), fz = f(xyz[2] / D50WhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

TVector toPolar(const TVector& v)
{
    // atan2 answers from -180 to 180 degrees, so negative angles are moved up a turn: a = 0, b =
    // -10 gives -90, which becomes a hue of 270 with chroma 10.
    double h = std::atan2(v[2], v[1]) * 180 / std::numbers::pi;
    if (h < 0)
        h += 360;
    return {v[0], std::hypot(v[1], v[2]), h};
}
TVector fromPolar(const TVector& v)
{
    // A negative chroma counts as none; otherwise it would point to the opposite hue.
    const double r = v[2] * std::numbers::pi / 180, c = std::max(0.0, v[1]);
    return {v[0], c * std::cos(r), c * std::sin(r)};
}

// Brings an angle into one turn: 750 gives 30 and -30 gives 330. Infinity and NaN, which calc()
// can produce, become 0, since fmod would give NaN for them.
double hueNormal(double h)
{
    if (!std::isfinite(h))
        return 0;
    h = std::fmod(h, 360.0);
    return h < 0 ? h + 360 : h;
}

// In single precision and by the older formula (two temporaries and a hue in sixths), as the browser works
// hsl() and hwb() out, so that its halves fall where its do.
TVector hslToSrgb(const TVector& hsl)
{
    // The narrowing to float comes before the arithmetic, so the later steps round in single
    // precision too. The hue is in sixths of a turn: 120 degrees is 2.
    const float h = float(hueNormal(hsl[0]) / 60), s = float(hsl[1] / 100), l = float(hsl[2] / 100);
    // temp2 is the highest channel and temp1 the lowest. Saturation 1 and lightness 0.5 give 1 and
    // 0; saturation 0 makes both equal to the lightness, a grey.
    const float temp2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float temp1 = 2.0f * l - temp2;
    // Red is read two sixths ahead of the hue and blue two behind, so the argument runs from -2 to
    // 8 and one wrap either way is enough.
    const auto channel = [&](float hue) {
        if (hue < 0)
            hue += 6.0f;
        if (hue >= 6.0f)
            hue -= 6.0f;
        // Around the wheel a channel climbs for one sixth, stays high for two, falls for one and
        // stays low for two. Pure green, h = 2, reads red at 4 (low), green at 2 (high) and blue
        // at 0 (start of the climb, still low).
        if (hue < 1.0f)
            return (temp2 - temp1) * hue + temp1;
        if (hue < 3.0f)
            return temp2;
        if (hue < 4.0f)
            return (temp2 - temp1) * (4.0f - hue) + temp1;
        return temp1;
    };
    return {channel(h + 2.0f), channel(h), channel(h - 2.0f)};
}
// The input may lie outside 0..1, since colours from wider spaces arrive here unclipped; the
// special cases below for lightness and saturation exist for them.
TVector srgbToHsl(const TVector& rgb)
{
    const double mx = std::max({rgb[0], rgb[1], rgb[2]}), mn = std::min({rgb[0], rgb[1], rgb[2]});
    const double l = (mx + mn) / 2, d = mx - mn;
    double h = 0, s = 0;
    // With equal channels there is no hue and d would be a zero divisor, so hue and saturation
    // stay 0. convert() then marks that hue as missing.
    if (d != 0) {
        // Lightness can be exactly 0 or 1 while the channels differ if some are out of range, and
        // the divisor would then be zero.
        s = (l == 0 || l == 1) ? 0 : (mx - l) / std::min(l, 1 - l);
        // The largest channel picks the third of the wheel, and the other two the place in it. The
        // 6 keeps hues just below red positive: {1, 0, 0.5} gives -0.5 + 6 = 5.5 sixths, or 330
        // degrees.
        if (mx == rgb[0])
            h = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
        else if (mx == rgb[1])
            h = (rgb[2] - rgb[0]) / d + 2;
        else
            h = (rgb[0] - rgb[1]) / d + 4;
        h *= 60;
    }
    // A lightness below 0 or above 1 makes the saturation negative. The same colour has a positive
    // one with the hue turned by half: {1.2, 1.1, 1.0} first gives hue 30 and saturation -1, and
    // leaves as 210 and 100.
    if (s < 0) {
        h += 180;
        s = -s;
    }
    return {hueNormal(h), s * 100, l * 100};
}
TVector hwbToSrgb(const TVector& hwb)
{
    const float w = float(hwb[1] / 100), b = float(hwb[2] / 100);
    // White and black that together reach 100% leave no room for the hue, and their ratio decides
    // the grey: 60% and 60% give 0.6 / 1.2 = 0.5. The divisor is at least 1 here.
    if (w + b >= 1) {
        const float grey = w / (w + b);
        return {grey, grey, grey};
    }
    // Starts from the pure hue and squeezes each channel into the span from w to 1 - b. With 20%
    // white and 30% black, a channel of 1 becomes 0.7 and a channel of 0 becomes 0.2.
    TVector rgb = hslToSrgb({hwb[0], 100, 50});
    for (double& c : rgb)
        c = float(c) * (1 - w - b) + w;
    return rgb;
}
TVector srgbToHwb(const TVector& rgb)
{
    // HSL and HWB share their hue, so it is taken from there. White is the smallest channel, and
    // black what the largest lacks of 1.
    const TVector hsl = srgbToHsl(rgb);
    const double w = std::min({rgb[0], rgb[1], rgb[2]}), b = 1 - std::max({rgb[0], rgb[1], rgb[2]});
    return {hsl[0], w * 100, b * 100};
}

// The spaces that have a hue. It is component 0 in Hsl and Hwb but component 2 in Lch and Oklch,
// and callers must pick the index themselves.
bool polar(TSpace s)
{
    return s == TSpace::Lch || s == TSpace::Oklch || s == TSpace::Hsl || s == TSpace::Hwb;
}
// The spaces that reach one another through encoded sRGB alone, without XYZ.
bool rgbLike(TSpace s)
{
    return s == TSpace::Srgb || s == TSpace::Hsl || s == TSpace::Hwb;
}

// Missing components count as zero when a colour is converted.
TVector present(const TColorValue& c)
{
    TVector v = c.C;
    for (std::size_t i = 0; i < 3; ++i)
        if (c.None[i])
            v[i] = 0;
    return v;
}

// This and toXyzD65() call each other. The recursion ends because toXyzD65() calls it for the
// rgb-like spaces only, and those are the ones it answers without calling back; a new space must
// keep to that split.
TVector toSrgbEncoded(const TColorValue& c); // for the rgb-like spaces

// The hub of the conversions: encoded values are made linear, then multiplied into XYZ, with a
// step from D50 to D65 where the space needs it. Nothing is clipped, so out-of-gamut colours
// survive.
TVector toXyzD65(const TColorValue& c)
{
    const TVector v = present(c);
    switch (c.Space) {
    case TSpace::Srgb:
    case TSpace::Hsl:
    case TSpace::Hwb: return times(SrgbToXyz, each(toSrgbEncoded(c), srgbToLinear));
    case TSpace::SrgbLinear: return times(SrgbToXyz, v);
    case TSpace::DisplayP3: return times(P3ToXyz, each(v, srgbToLinear));
    case TSpace::A98: {
        // Written out because the exponent is a second argument, which each() cannot pass.
        const TVector l{signedPow(v[0], 563.0 / 256.0), signedPow(v[1], 563.0 / 256.0), signedPow(v[2], 563.0 / 256.0)};
        return times(A98ToXyz, l);
    }
    case TSpace::ProPhoto: return times(D50ToD65, times(ProPhotoToXyzD50, each(v, proPhotoToLinear)));
    case TSpace::Rec2020: return times(Rec2020ToXyz, each(v, rec2020ToLinear));
    case TSpace::XyzD50: return times(D50ToD65, v);
    case TSpace::XyzD65: return v;
    case TSpace::Lab: return times(D50ToD65, labToXyzD50(v));
    case TSpace::Lch: return times(D50ToD65, labToXyzD50(fromPolar(v)));
    case TSpace::Oklab:
    case TSpace::Oklch: {
        // The matrix works on the a and b axes, so Oklch must become rectangular first.
        TVector lms = times(OklabToLms, c.Space == TSpace::Oklch ? fromPolar(v) : v);
        for (double& x : lms)
            x = x * x * x;
        return times(LmsToXyz, lms);
    }
    }
    return v;
}

TVector toSrgbEncoded(const TColorValue& c)
{
    const TVector v = present(c);
    switch (c.Space) {
    case TSpace::Srgb: return v;
    case TSpace::Hsl: return hslToSrgb(v);
    case TSpace::Hwb: return hwbToSrgb(v);
    // For the other spaces the result may lie outside 0..1. It stays so here, and drawnChannel()
    // clips it.
    default: return each(times(inverse(SrgbToXyz), toXyzD65(c)), srgbFromLinear);
    }
}

// Undoes the steps of toXyzD65() in reverse order, so a change to a space there needs its mirror
// here. Alpha and the missing flags are left at their defaults for convert() to fill in.
TColorValue fromXyzD65(const TVector& xyz, TSpace space)
{
    TColorValue out;
    out.Space = space;
    switch (space) {
    case TSpace::Srgb: out.C = each(times(inverse(SrgbToXyz), xyz), srgbFromLinear); break;
    case TSpace::Hsl: out.C = srgbToHsl(each(times(inverse(SrgbToXyz), xyz), srgbFromLinear)); break;
    case TSpace::Hwb: out.C = srgbToHwb(each(times(inverse(SrgbToXyz), xyz), srgbFromLinear)); break;
    case TSpace::SrgbLinear: out.C = times(inverse(SrgbToXyz), xyz); break;
    case TSpace::DisplayP3: out.C = each(times(inverse(P3ToXyz), xyz), srgbFromLinear); break;
    case TSpace::A98: {
        const TVector l = times(inverse(A98ToXyz), xyz);
        out.C = {signedPow(l[0], 256.0 / 563.0), signedPow(l[1], 256.0 / 563.0), signedPow(l[2], 256.0 / 563.0)};
        break;
    }
    // Back to the D50 white first, then into ProPhoto's own light, and the transfer curve last.
    // The matrices do not commute, so the order matters.
    case TSpace::ProPhoto: out.C = each(times(inverse(ProPhotoToXyzD50), times(inverse(D50ToD65), xyz)), proPhotoFromLinear); break;
    case TSpace::Rec2020: out.C = each(times(inverse(Rec2020ToXyz), xyz), rec2020FromLinear); break;
    case TSpace::XyzD50: out.C = times(inverse(D50ToD65), xyz); break;
    case TSpace::XyzD65: out.C = xyz; break;
    case TSpace::Lab: out.C = xyzD50ToLab(times(inverse(D50ToD65), xyz)); break;
    case TSpace::Lch: out.C = toPolar(xyzD50ToLab(times(inverse(D50ToD65), xyz))); break;
    case TSpace::Oklab:
    case TSpace::Oklch: {
        TVector lms = times(inverse(LmsToXyz), xyz);
        // std::cbrt takes negative numbers, so out-of-gamut colours need no separate care with the
        // sign.
        for (double& x : lms)
            x = std::cbrt(x);
        out.C = times(inverse(OklabToLms), lms);
        if (space == TSpace::Oklch)
            out.C = toPolar(out.C);
        break;
    }
    }
    return out;
}

// A colour in another space; a hue that means nothing there (no chroma, no saturation) is missing.
TColorValue convert(const TColorValue& c, TSpace space)
{
    // Returned untouched, so missing components stay missing. When the space does change,
    // present() turns them to zero and their flags are lost.
    if (c.Space == space)
        return c;
    TColorValue out;
    // These stay out of XYZ, whose matrices and curves would add rounding error. That error could
    // push a channel lying on a half to the other side when drawnChannel() rounds it.
    if (rgbLike(c.Space) && rgbLike(space)) {
        const TVector rgb = toSrgbEncoded(c);
        out.Space = space;
        out.C = space == TSpace::Srgb ? rgb : space == TSpace::Hsl ? srgbToHsl(rgb) : srgbToHwb(rgb);
    } else {
        out = fromXyzD65(toXyzD65(c), space);
    }
    // Both ways above leave alpha at its default of 1, so it has to be carried over here.
    out.Alpha = c.Alpha;
    out.AlphaNone = c.AlphaNone;
    // Greys seldom come out of the matrices with a chroma of exactly zero, and the angle of such a
    // remainder is noise, hence the small tolerances. Marked missing, the hue lets colorMix() take
    // the other colour's, so mixing with white does not swing towards an arbitrary hue.
    if ((space == TSpace::Hsl && std::fabs(out.C[1]) < 1e-7) || (space == TSpace::Hwb && out.C[1] + out.C[2] >= 100 - 1e-7) ||
        (space == TSpace::Lch && out.C[1] < 1e-5) || (space == TSpace::Oklch && out.C[1] < 1e-7))
        out.None[space == TSpace::Hsl || space == TSpace::Hwb ? 0 : 2] = true;
    return out;
}

// The browser keeps a computed colour's components in single precision and makes them 8-bit as it draws:
// times 255, plus one half, truncated, all in single precision.
int drawnChannel(double v)
{
    // std::clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(v))
        return 0;
    // A channel of 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, which truncates to 255.
    const float x = float(std::clamp(v, 0.0, 1.0)) * 255.0f + 0.5f;
    return std::min(255, static_cast<int>(x));
}

TColor drawn(const TColorValue& c)
{
    const TVector rgb = toSrgbEncoded(c);
    // Red goes in the lowest byte and blue in the third, the order in which srgbOf() takes a
    // TColor apart. Alpha is dropped, so the caller must have dealt with it first.
    return TColor(drawnChannel(rgb[0]) | drawnChannel(rgb[1]) << 8 | drawnChannel(rgb[2]) << 16);
}

// ---------------------------------------------------------------- arithmetic

struct TNumeric {
    // None stands for the keyword none. Inside mathFunction() it also marks a rounding strategy,
    // with the strategy's code in Value.
    enum class TType : std::uint8_t { Number, Percent, Angle, None };
    TType Type = TType::Number;
    // A percentage is held as written, 50 for 50%, and is scaled only once the component it
    // belongs to is known.
    double Value = 0; // an angle in degrees
};

// A recursive descent over the tokens. color() takes one colour and hands functions to
// colorFunction() or colorMix(), which call color() again for nested ones. Components go through
// component() to term(), and within math functions sum(), product() and term() give the usual
// precedence. An empty result means the value is invalid, or, with NeedsCurrentColor set, that it
// cannot be settled yet.
class TEvaluator {
public:
    TEvaluator(const std::optional<TColor>& current, std::optional<bool> dark, TWorkBudget& budget)
        : current_(current), dark_(dark), budget_(budget)
    {}

    std::optional<TColorValue> color(TCssRange value);
    // Set and not cleared again for a new colour, so one evaluator serves one value. It is raised
    // for an unknown light or dark scheme as well as for an unknown currentcolor.
    bool NeedsCurrentColor = false;

private:
    using TChannels = std::vector<std::pair<std::string, double>>;

    std::optional<TNumeric> component(TCssRange range, const TChannels& channels);
    // In sum(), product() and term(), i is a cursor into range: on success it stands just after
    // what was read. They may stop before the end, so the caller must check that nothing but space
    // is left.
    std::optional<TNumeric> sum(TCssRange range, std::size_t& i, const TChannels& channels);
    std::optional<TNumeric> product(TCssRange range, std::size_t& i, const TChannels& channels);
    std::optional<TNumeric> term(TCssRange range, std::size_t& i, const TChannels& channels);
    std::optional<TNumeric> mathFunction(std::string_view name, TCssRange inside, const TChannels& channels);
    std::optional<TColorValue> colorFunction(const std::string& name, TCssRange inside);
    std::optional<TColorValue> colorMix(TCssRange inside);

    // A reference, so the optional given to the constructor must outlive the evaluator.
    const std::optional<TColor>& current_;
    const std::optional<bool> dark_;
    TWorkBudget& budget_;
    int depth_ = 0;      // of math functions: constants and parentheses belong inside them
    int colorDepth_ = 0; // of colours within colours
};

// Steps with Next(), so a comma inside a nested function does not split. An empty range gives one
// empty part and a trailing comma a last empty one, which the parsers then refuse.
std::vector<TCssRange> splitCommas(TCssRange range)
{
    std::vector<TCssRange> parts;
    std::size_t start = range.Begin;
    // Runs up to and including End, since reaching the end is what stores the last part.
    for (std::size_t i = range.Begin; i <= range.End;) {
        if (i == range.End || range[i].Kind == TCssTokenKind::Comma) {
            parts.push_back(range.Sub(start, i).Trimmed());
            start = i + 1;
            if (i == range.End)
                break;
            ++i;
            continue;
        }
        i = range.Next(i);
    }
    return parts;
}

// The component values of a range, split at whitespace and at '/': each a range of its own; slash is the
// index of the first after a '/', or none.
bool splitSpaces(TCssRange range, std::vector<TCssRange>& values, std::optional<std::size_t>& slash)
{
    for (std::size_t i = range.SkipSpace(range.Begin); i < range.End; i = range.SkipSpace(i)) {
        if (range[i].Kind == TCssTokenKind::Delim && range[i].Value == "/") {
            // One slash at most, and not before the first value.
            if (slash || values.empty())
                return false;
            slash = values.size();
            ++i;
            continue;
        }
        const std::size_t next = range.Next(i);
        values.push_back(range.Sub(i, next));
        i = next;
    }
    // Exactly one value may follow the slash. "1 2 3 / 4" gives four values and slash = 3, while
    // "1 / 2 3" gives slash = 1 of three values and is refused.
    return !slash || *slash == values.size() - 1;
}

// Reads a single term that must fill the range. Bare arithmetic such as "1 + 2" leaves tokens over
// and fails; it has to stand inside calc() or another math function.
std::optional<TNumeric> TEvaluator::component(TCssRange range, const TChannels& channels)
{
    range = range.Trimmed();
    std::size_t i = range.Begin;
    const auto v = term(range, i, channels);
    if (!v || range.SkipSpace(i) != range.End)
        return std::nullopt;
    return v;
}

std::optional<TNumeric> TEvaluator::term(TCssRange range, std::size_t& i, const TChannels& channels)
{
    budget_.Spend(1);
    i = range.SkipSpace(i);
    if (i >= range.End)
        return std::nullopt;
    const TCssToken& t = range[i];
    TNumeric n;
    switch (t.Kind) {
    case TCssTokenKind::Number: n.Value = t.Number; break;
    case TCssTokenKind::Percentage:
        n.Type = TNumeric::TType::Percent;
        n.Value = t.Number;
        break;
    case TCssTokenKind::Dimension: {
        const std::string unit = AsciiLowered(t.Unit);
        // The zero marks an unknown unit, so 10px is refused. The test is on the factor and not on
        // the product, so 0deg is still a valid angle.
        const double degrees = unit == "deg" ? 1 : unit == "grad" ? 0.9 : unit == "rad" ? 180 / std::numbers::pi : unit == "turn" ? 360 : 0;
        if (degrees == 0)
            return std::nullopt;
        n.Type = TNumeric::TType::Angle;
        n.Value = t.Number * degrees;
        break;
    }
    case TCssTokenKind::Ident: {
        const std::string name = AsciiLowered(t.Value);
        // Channels come first and count inside and outside math, as in rgb(from red r g b). They
        // are plain numbers, hue included, so calc(h + 30) works and calc(h + 30deg) fails in
        // sum() because the types differ.
        const auto channel = std::find_if(channels.begin(), channels.end(), [&](const auto& c) { return c.first == name; });
        if (channel != channels.end())
            n.Value = channel->second;
        else if (name == "none" && depth_ == 0)
            n.Type = TNumeric::TType::None;
        else if (depth_ > 0 && name == "e")
            n.Value = std::numbers::e;
        else if (depth_ > 0 && name == "pi")
            n.Value = std::numbers::pi;
        else if (depth_ > 0 && name == "infinity")
            n.Value = HUGE_VAL;
        else if (depth_ > 0 && name == "-infinity")
            n.Value = -HUGE_VAL;
        else if (depth_ > 0 && name == "nan")
            n.Value = std::nan("");
        else
            return std::nullopt;
        break;
    }
    case TCssTokenKind::Function: {
        // The cap bounds the recursion through nested math functions. Nothing here catches
        // TTooComplex, so it leaves EvaluateColorFunction() and ends the whole evaluation.
        if (++depth_ > 64)
            throw TTooComplex{};
        const auto r = mathFunction(AsciiLowered(t.Value), range.Inside(i), channels);
        --depth_;
        if (!r)
            return std::nullopt;
        n = *r;
        break;
    }
    case TCssTokenKind::OpenParen: {
        // Outside a math function a parenthesis is no component value.
        if (depth_ == 0)
            return std::nullopt;
        const TCssRange inside = range.Inside(i);
        std::size_t k = inside.Begin;
        const auto r = sum(inside, k, channels);
        if (!r || inside.SkipSpace(k) != inside.End)
            return std::nullopt;
        n = *r;
        break;
    }
    default: return std::nullopt;
    }
    // Steps over the whole term, which for a function or a parenthesis includes its contents.
    i = range.Next(i);
    return n;
}

std::optional<TNumeric> TEvaluator::product(TCssRange range, std::size_t& i, const TChannels& channels)
{
    auto left = term(range, i, channels);
    if (!left)
        return std::nullopt;
    for (;;) {
        // Only looks ahead. When no operator follows, i stays before the whitespace, because sum()
        // needs to find that whitespace in front of its '+' or '-'.
        const std::size_t k = range.SkipSpace(i);
        if (k >= range.End || range[k].Kind != TCssTokenKind::Delim || (range[k].Value != "*" && range[k].Value != "/"))
            return left;
        const bool divide = range[k].Value == "/";
        i = k + 1;
        const auto right = term(range, i, channels);
        if (!right)
            return std::nullopt;
        if (divide) {
            // Only a plain number may divide. Dividing by zero is not refused: it gives infinity
            // or NaN, which colorFunction() later clamps or turns into 0.
            if (right->Type != TNumeric::TType::Number)
                return std::nullopt;
            left->Value /= right->Value;
        } else {
            // One side must be a plain number and the product takes the other's type: 2 * 30deg is
            // 60deg, while 10% * 10% is refused.
            if (left->Type != TNumeric::TType::Number && right->Type != TNumeric::TType::Number)
                return std::nullopt;
            if (left->Type == TNumeric::TType::Number)
                left->Type = right->Type;
            left->Value *= right->Value;
        }
    }
}

std::optional<TNumeric> TEvaluator::sum(TCssRange range, std::size_t& i, const TChannels& channels)
{
    auto left = product(range, i, channels);
    if (!left)
        return std::nullopt;
    for (;;) {
        // '+' and '-' stand between spaces.
        if (i >= range.End || range[i].Kind != TCssTokenKind::Whitespace)
            return left;
        const std::size_t k = range.SkipSpace(i);
        if (k >= range.End)
            return left;
        if (range[k].Kind != TCssTokenKind::Delim || (range[k].Value != "+" && range[k].Value != "-"))
            return left;
        // A sign with a space before it but none after it is an error and not the end of the sum.
        if (k + 1 >= range.End || range[k + 1].Kind != TCssTokenKind::Whitespace)
            return std::nullopt;
        const bool minus = range[k].Value == "-";
        i = k + 1;
        const auto right = product(range, i, channels);
        // Both sides must have the same type, so 50% + 10 fails. Working from the left, 10 - 4 - 3
        // gives 6 and then 3.
        if (!right || right->Type != left->Type)
            return std::nullopt;
        left->Value += minus ? -right->Value : right->Value;
    }
}

// Reads the arguments first, then picks the function by its lower-case name and by the count and
// types of its arguments. A mismatch falls through to the empty result at the end.
std::optional<TNumeric> TEvaluator::mathFunction(std::string_view name, TCssRange inside, const TChannels& channels)
{
    std::vector<TNumeric> args;
    for (const TCssRange part : splitCommas(inside)) {
        // round()'s first argument may be its rounding strategy.
        if (name == "round" && args.empty() && part.End == part.Begin + 1 && part[part.Begin].Kind == TCssTokenKind::Ident) {
            const std::string s = AsciiLowered(part[part.Begin].Value);
            // Zero means the word is no strategy. It then goes on to sum(), since it may be a
            // channel or a constant, as in round(r, 5).
            const double code = s == "nearest" ? 1 : s == "up" ? 2 : s == "down" ? 3 : s == "to-zero" ? 4 : 0;
            if (code != 0) {
                // No ordinary argument can have the type None, because term() refuses none inside
                // math, so the type is free to mark the strategy.
                args.push_back({TNumeric::TType::None, code});
                continue;
            }
        }
        std::size_t k = part.Begin;
        const auto v = sum(part, k, channels);
        if (!v || part.SkipSpace(k) != part.End)
            return std::nullopt;
        args.push_back(*v);
    }
    const auto sameType = [&](std::size_t from) {
        for (std::size_t a = from + 1; a < args.size(); ++a)
            if (args[a].Type != args[from].Type)
                return false;
        return true;
    };
    const auto numbers = [&] {
        return std::all_of(args.begin(), args.end(), [](const TNumeric& n) { return n.Type == TNumeric::TType::Number; });
    };
    const auto radians = [](const TNumeric& n) { return n.Type == TNumeric::TType::Angle ? n.Value * std::numbers::pi / 180 : n.Value; };
    const auto angle = [](double r) { return TNumeric{TNumeric::TType::Angle, r * 180 / std::numbers::pi}; };
    const auto number = [](double v) { return TNumeric{TNumeric::TType::Number, v}; };
    const std::size_t n = args.size();
    if (name == "calc" && n == 1)
        return args[0];
    if ((name == "min" || name == "max") && n >= 1 && sameType(0)) {
        TNumeric r = args[0];
        for (const TNumeric& a : args)
            r.Value = name == "min" ? std::min(r.Value, a.Value) : std::max(r.Value, a.Value);
        return r;
    }
    // The lower bound is applied last and so wins when the bounds cross: clamp(10, 5, 3) takes
    // min(5, 3) = 3 and then max(10, 3) = 10.
    if (name == "clamp" && n == 3 && sameType(0))
        return TNumeric{args[0].Type, std::max(args[0].Value, std::min(args[1].Value, args[2].Value))};
    if (name == "round" && n >= 1) {
        std::size_t from = 0;
        int strategy = 1;
        if (args[0].Type == TNumeric::TType::None) {
            strategy = int(args[0].Value);
            from = 1;
        }
        // After an optional strategy come the value and perhaps a step of the same type. The step
        // defaults to 1, which the next test allows for plain numbers only.
        if (n - from < 1 || n - from > 2 || !sameType(from))
            return std::nullopt;
        const double a = args[from].Value;
        const double step = n - from == 2 ? args[from + 1].Value : 1;
        if (n - from == 1 && args[from].Type != TNumeric::TType::Number)
            return std::nullopt;
        const double q = a / step;
        // Nearest puts halves upwards, also below zero: -2.5 gives floor(-2) = -2. round(up, 13,
        // 5) takes 2.6 to 3 and returns 15.
        const double r = strategy == 2 ? std::ceil(q) : strategy == 3 ? std::floor(q) : strategy == 4 ? std::trunc(q) : std::floor(q + 0.5);
        return TNumeric{args[from].Type, r * step};
    }
    if ((name == "mod" || name == "rem") && n == 2 && sameType(0)) {
        const double a = args[0].Value, b = args[1].Value;
        // fmod keeps the sign of the dividend, which is what rem() wants. mod() follows the
        // divisor: for -30 and 360, rem() gives -30 and mod() adds 360 to give 330.
        double r = std::fmod(a, b);
        if (name == "mod" && r != 0 && (r < 0) != (b < 0))
            r += b;
        return TNumeric{args[0].Type, r};
    }
    if (name == "abs" && n == 1)
        return TNumeric{args[0].Type, std::fabs(args[0].Value)};
    // Zero and NaN are returned as they are, so a negative zero keeps its sign.
    if (name == "sign" && n == 1)
        return number(args[0].Value > 0 ? 1 : args[0].Value < 0 ? -1 : args[0].Value);
    // A plain number counts as radians, while an angle is held in degrees and has to be converted.
    if ((name == "sin" || name == "cos" || name == "tan") && n == 1 && args[0].Type != TNumeric::TType::Percent) {
        const double r = radians(args[0]);
        return number(name == "sin" ? std::sin(r) : name == "cos" ? std::cos(r) : std::tan(r));
    }
    // The inverse functions return an angle, so their result can serve as a hue but cannot be
    // added to a plain number.
    if ((name == "asin" || name == "acos" || name == "atan") && n == 1 && numbers()) {
        const double v = args[0].Value;
        return angle(name == "asin" ? std::asin(v) : name == "acos" ? std::acos(v) : std::atan(v));
    }
    if (name == "atan2" && n == 2 && sameType(0))
        return angle(std::atan2(args[0].Value, args[1].Value));
    if (name == "pow" && n == 2 && numbers())
        return number(std::pow(args[0].Value, args[1].Value));
    if (name == "sqrt" && n == 1 && numbers())
        return number(std::sqrt(args[0].Value));
    if (name == "hypot" && n >= 1 && sameType(0)) {
        double s = 0;
        for (const TNumeric& a : args)
            s += a.Value * a.Value;
        return TNumeric{args[0].Type, std::sqrt(s)};
    }
    if (name == "log" && (n == 1 || n == 2) && numbers())
        return number(n == 1 ? std::log(args[0].Value) : std::log(args[0].Value) / std::log(args[1].Value));
    if (name == "exp" && n == 1 && numbers())
        return number(std::exp(args[0].Value));
    return std::nullopt;
}

// ---------------------------------------------------------------- colours

std::optional<TColorValue> srgbOf(TColor c, double alpha = 1)
{
    TColorValue v;
    // Takes the bytes out from the lowest up as red, green and blue, so 0x0000FF is pure red, {1,
    // 0, 0}.
    v.C = {double(c & 0xFF) / 255, double(c >> 8 & 0xFF) / 255, double(c >> 16 & 0xFF) / 255};
    v.Alpha = alpha;
    return v;
}

// Takes the names case-insensitively, with xyz another name for xyz-d65. colorMix() accepts all of
// these, while colorFunction() narrows them for color().
std::optional<TSpace> spaceNamed(std::string_view name)
{
    const std::string n = AsciiLowered(name);
    static constexpr std::pair<std::string_view, TSpace> spaces[] = {{"srgb", TSpace::Srgb},
                                                                     {"srgb-linear", TSpace::SrgbLinear},
                                                                     {"display-p3", TSpace::DisplayP3},
                                                                     {"a98-rgb", TSpace::A98},
                                                                     {"prophoto-rgb", TSpace::ProPhoto},
                                                                     {"rec2020", TSpace::Rec2020},
                                                                     {"xyz", TSpace::XyzD65},
                                                                     {"xyz-d65", TSpace::XyzD65},
                                                                     {"xyz-d50", TSpace::XyzD50},
                                                                     {"lab", TSpace::Lab},
                                                                     {"lch", TSpace::Lch},
                                                                     {"oklab", TSpace::Oklab},
                                                                     {"oklch", TSpace::Oklch},
                                                                     {"hsl", TSpace::Hsl},
                                                                     {"hwb", TSpace::Hwb}};
    for (const auto& [word, space] : spaces)
        if (word == n)
            return space;
    return std::nullopt;
}

std::optional<TColorValue> TEvaluator::color(TCssRange value)
{
    budget_.Spend(1);
    value = value.Trimmed();
    // The range must hold exactly one component value, so "red blue" is refused here.
    if (value.Empty() || value.Next(value.Begin) != value.End)
        return std::nullopt;
    const TCssToken& t = value[value.Begin];
    if (t.Kind == TCssTokenKind::Ident) {
        if (!IsPlainCssName(t.Value))
            return std::nullopt;
        const std::string name = AsciiLowered(t.Value);
        if (name == "currentcolor") {
            // The empty result and the flag go together: without the flag, EvaluateColorFunction()
            // would report the value as invalid.
            if (!current_) {
                NeedsCurrentColor = true;
                return std::nullopt;
            }
            return srgbOf(*current_);
        }
        // Black with alpha 0. As colorMix() weights components by alpha, that black does not
        // darken the other colour in a rectangular space.
        if (name == "transparent")
            return srgbOf(0, 0);
        const TParsedColor parsed = ParseCssColor(t.Value);
        if (parsed.Error != TColorError::None)
            return std::nullopt;
        return srgbOf(parsed.Color);
    }
    if (t.Kind == TCssTokenKind::Hash) {
        const std::string_view h = t.Value;
        if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8)
            return std::nullopt;
        // Alpha starts at 255, so the forms with 3 and 6 digits come out opaque.
        std::array<int, 4> v{0, 0, 0, 255};
        for (char c : h)
            if (HexDigitValue(c) < 0)
                return std::nullopt;
        const bool shortForm = h.size() <= 4;
        // A single digit stands for itself doubled, which is a multiplication by 17: f is 15 * 17
        // = 255 and a is 170, the same as ff and aa.
        for (std::size_t k = 0; k < (shortForm ? h.size() : h.size() / 2); ++k)
            v[k] = shortForm ? HexDigitValue(h[k]) * 17 : HexDigitValue(h[2 * k]) * 16 + HexDigitValue(h[2 * k + 1]);
        TColorValue c;
        c.C = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0};
        c.Alpha = v[3] / 255.0;
        return c;
    }
    if (t.Kind != TCssTokenKind::Function)
        return std::nullopt;
    // Counts colours within colours, such as a color-mix() inside another or a relative colour's
    // origin, and stops the recursion at 64 levels.
    if (++colorDepth_ > 64)
        throw TTooComplex{};
    const std::string name = AsciiLowered(t.Value);
    std::optional<TColorValue> r =
        name == "color-mix" ? colorMix(value.Inside(value.Begin)) : colorFunction(name, value.Inside(value.Begin));
    --colorDepth_;
    return r;
}

// The scale of each component of a colour function: what 100% stands for, and the range it is clamped to.
struct TComponentRule {
    // What 100% is worth in the units a bare number uses: 50% in rgb() is 127.5 and 100% for
    // lab()'s a is 125. It plays no part for a hue, where percentages are refused.
    double HundredPercent;
    bool Hue;
    double Low, High; // clamped to, where Low < High
};

// Limits are in the units the function is written in, so they apply before colorFunction() divides
// rgb() values by 255.
std::array<TComponentRule, 3> rulesFor(const std::string& function, TSpace space)
{
    const double inf = HUGE_VAL;
    if (function == "rgb" || function == "rgba")
        return {{{255, false, 0, 255}, {255, false, 0, 255}, {255, false, 0, 255}}};
    if (function == "hsl" || function == "hsla")
        return {{{0, true, 0, 0}, {100, false, 0, inf}, {100, false, 0, 100}}};
    if (function == "hwb")
        return {{{0, true, 0, 0}, {100, false, 0, 100}, {100, false, 0, 100}}};
    if (function == "lab")
        return {{{100, false, 0, 100}, {125, false, -inf, inf}, {125, false, -inf, inf}}};
    if (function == "lch")
        return {{{100, false, 0, 100}, {150, false, 0, inf}, {0, true, 0, 0}}};
    if (function == "oklab")
        return {{{1, false, 0, 1}, {0.4, false, -inf, inf}, {0.4, false, -inf, inf}}};
    if (function == "oklch")
        return {{{1, false, 0, 1}, {0.4, false, 0, inf}, {0, true, 0, 0}}};
    (void)space;
    // color() has no limits, so components beyond 0..1 are kept and clipped only when the colour
    // is drawn.
    return {{{1, false, -inf, inf}, {1, false, -inf, inf}, {1, false, -inf, inf}}};
}

// The names of a relative colour's channels, in its function's units.
std::array<std::string_view, 3> channelNames(const std::string& function, TSpace space)
{
    // The order must match the components of the space, and the names must be lower case, since
    // term() lowers the identifier before comparing. The same letter differs by function: b is
    // blue in rgb() and blackness in hwb().
    if (function == "rgb" || function == "rgba")
        return {"r", "g", "b"};
    if (function == "hsl" || function == "hsla")
        return {"h", "s", "l"};
    if (function == "hwb")
        return {"h", "w", "b"};
    if (function == "lab" || function == "oklab")
        return {"l", "a", "b"};
    if (function == "lch" || function == "oklch")
        return {"l", "c", "h"};
    if (space == TSpace::XyzD50 || space == TSpace::XyzD65)
        return {"x", "y", "z"};
    return {"r", "g", "b"};
}

// Settles the space, reads an optional "from" origin and the space name of color(), turns the
// origin into named channels, and splits the rest into three components and an alpha. Those are
// then checked, clamped and stored in TColorValue's units.
std::optional<TColorValue> TEvaluator::colorFunction(const std::string& name, TCssRange inside)
{
    TSpace space;
    if (name == "rgb" || name == "rgba")
        space = TSpace::Srgb;
    else if (name == "hsl" || name == "hsla")
        space = TSpace::Hsl;
    else if (name == "hwb")
        space = TSpace::Hwb;
    else if (name == "lab")
        space = TSpace::Lab;
    else if (name == "lch")
        space = TSpace::Lch;
    else if (name == "oklab")
        space = TSpace::Oklab;
    else if (name == "oklch")
        space = TSpace::Oklch;
    else if (name == "color")
        space = TSpace::Srgb; // named below
    else if (name == "light-dark") {
        // The first in a light scheme, the second in a dark one.
        const std::vector<TCssRange> parts = splitCommas(inside);
        if (parts.size() != 2)
            return std::nullopt;
        // Both colours are worked out whichever is used, so an invalid one spoils the whole, and
        // an unknown currentcolor in either makes it wait.
        const auto light = color(parts[0]);
        const bool needed = NeedsCurrentColor;
        const auto dark = color(parts[1]);
        NeedsCurrentColor = needed || NeedsCurrentColor;
        if (!light || !dark)
            return std::nullopt;
        // With the scheme unknown, both colours are valid but neither can be chosen; the same flag
        // tells the caller to try later.
        if (!dark_) {
            NeedsCurrentColor = true;
            return std::nullopt;
        }
        return *dark_ ? dark : light;
    } else
        return std::nullopt;

    std::size_t i = inside.SkipSpace(inside.Begin);
    std::optional<TColorValue> origin;
    if (i < inside.End && inside[i].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(inside[i].Value, "from")) {
        i = inside.SkipSpace(i + 1);
        if (i >= inside.End)
            return std::nullopt;
        // The origin is one component value, so a nested function is taken with its contents.
        const std::size_t next = inside.Next(i);
        origin = color(inside.Sub(i, next));
        if (!origin)
            return std::nullopt;
        i = next;
    }
    TCssRange rest = inside.Sub(i, inside.End);
    if (name == "color") {
        const std::size_t k = rest.SkipSpace(rest.Begin);
        if (k >= rest.End || rest[k].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        const auto named = spaceNamed(rest[k].Value);
        // color() takes the RGB and XYZ spaces only. The others have functions of their own.
        if (!named || polar(*named) || *named == TSpace::Lab || *named == TSpace::Oklab)
            return std::nullopt;
        space = *named;
        rest = rest.Sub(k + 1, rest.End);
    }

    // The origin's channels, in this function's space and units.
    TChannels channels;
    if (origin) {
        // Whatever the origin was written in, its channels are those of the target space, so
        // lch(from red l c h) sees red's Lch values.
        TColorValue o = convert(*origin, space);
        const auto names = channelNames(name, space);
        for (std::size_t k = 0; k < 3; ++k) {
            double v = o.None[k] ? 0 : o.C[k];
            // Srgb is stored as 0..1 but rgb() counts to 255, so r is 255 in rgb(from red r g b)
            // and 1 in color(from red srgb r g b). The division by 255 further down undoes this.
            if (space == TSpace::Srgb && name != "color")
                v *= 255;
            channels.push_back({std::string(names[k]), v});
        }
        // Alpha is a channel too and may be used in any component. A missing one reads as 0, like
        // the others.
        channels.push_back({"alpha", o.AlphaNone ? 0 : o.Alpha});
    }

    std::vector<TCssRange> values;
    std::optional<std::size_t> slash;
    bool legacy = false;
    // Commas inside nested functions do not count, so rgb(calc(1) 2 3) is still the form with
    // spaces.
    const std::vector<TCssRange> commaParts = splitCommas(rest);
    if (commaParts.size() > 1) {
        // The comma form: rgb(), rgba(), hsl() and hsla() only, with no origin and no none.
        if (origin || (space != TSpace::Srgb && space != TSpace::Hsl) || name == "color" ||
            (commaParts.size() != 3 && commaParts.size() != 4))
            return std::nullopt;
        legacy = true;
        values = commaParts;
        // Marks the fourth value as alpha, so that the code below treats both forms alike.
        if (values.size() == 4)
            slash = 3;
    } else if (!splitSpaces(rest, values, slash)) {
        return std::nullopt;
    }
    // Three values, or four with a slash. splitSpaces() has ensured that only one value follows
    // the slash, so the fourth is the alpha.
    if (values.size() != (slash ? 4u : 3u))
        return std::nullopt;

    const auto rules = rulesFor(name, space);
    TColorValue out;
    out.Space = space;
    std::optional<TNumeric::TType> legacyType;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto v = component(values[k], channels);
        if (!v)
            return std::nullopt;
        const TComponentRule& r = rules[k];
        if (v->Type == TNumeric::TType::None) {
            if (legacy)
                return std::nullopt;
            // The number in C stays 0, and the flag lets a later mix fill it from the other
            // colour.
            out.None[k] = true;
            continue;
        }
        // With commas, the three components of rgb() must be all numbers or all percentages:
        // rgb(100%, 0, 0) is refused. The first one sets the type below.
        if (legacy && k > 0 && space == TSpace::Srgb) {
            if (legacyType && *legacyType != v->Type)
                return std::nullopt;
            legacyType = v->Type;
        }
        if (legacy && space == TSpace::Srgb && k == 0)
            legacyType = v->Type;
        if (legacy && space == TSpace::Hsl && k > 0 && v->Type != TNumeric::TType::Percent)
            return std::nullopt;
        double x;
        if (r.Hue) {
            if (v->Type == TNumeric::TType::Percent)
                return std::nullopt;
            // Plain numbers count as degrees and angles are already held in degrees, so both go in
            // as they are.
            x = hueNormal(v->Value);
        } else {
            if (v->Type == TNumeric::TType::Angle)
                return std::nullopt;
            x = v->Type == TNumeric::TType::Percent ? v->Value * r.HundredPercent / 100 : v->Value;
            // Comes before the clamp, which would let NaN through. An infinity needs no such care
            // where the limits are finite: it ends at one of them.
            if (std::isnan(x))
                x = 0;
            if (r.Low < r.High)
                x = std::clamp(x, r.Low, r.High);
        }
        // After the clamp, whose limits are 0 and 255; storage wants 0..1. color(srgb ...) is in
        // that unit already.
        if (space == TSpace::Srgb && name != "color")
            x /= 255;
        out.C[k] = x;
    }
    if (slash) {
        const auto a = component(values[3], channels);
        if (!a || a->Type == TNumeric::TType::Angle)
            return std::nullopt;
        if (a->Type == TNumeric::TType::None) {
            if (legacy)
                return std::nullopt;
            // Alpha is set to 0 beside the flag, so code that reads the number alone sees a
            // missing alpha as fully transparent.
            out.AlphaNone = true;
            out.Alpha = 0;
        } else {
            const double alpha = a->Type == TNumeric::TType::Percent ? a->Value / 100 : a->Value;
            out.Alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
        }
    } else if (origin) {
        // A relative colour without its own alpha keeps its origin's. Without an origin the
        // default of 1 stands.
        out.Alpha = origin->Alpha;
        out.AlphaNone = origin->AlphaNone;
    }
    return out;
}

// Reads the space and hue method, then two colours with optional percentages, converts both
// colours into the space and turns the percentages into weights. Missing components are filled
// before hues are adjusted, and the weighted sums come last; that order has to stay.
std::optional<TColorValue> TEvaluator::colorMix(TCssRange inside)
{
    const std::vector<TCssRange> parts = splitCommas(inside);
    if (parts.size() != 3)
        return std::nullopt;
    // in <space> [<hue method> hue]
    const TCssRange how = parts[0];
    std::vector<std::string> words;
    for (std::size_t i = how.SkipSpace(how.Begin); i < how.End; i = how.SkipSpace(i + 1)) {
        if (how[i].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        words.push_back(AsciiLowered(how[i].Value));
    }
    if (words.size() < 2 || words[0] != "in")
        return std::nullopt;
    const auto space = spaceNamed(words[1]);
    if (!space)
        return std::nullopt;
    std::string method = "shorter";
    if (words.size() == 4) {
        // A hue method needs a space with a hue, so "in srgb longer hue" is refused.
        if (!polar(*space) || words[3] != "hue" ||
            (words[2] != "shorter" && words[2] != "longer" && words[2] != "increasing" && words[2] != "decreasing"))
            return std::nullopt;
        method = words[2];
    } else if (words.size() != 2) {
        return std::nullopt;
    }

    TColorValue colors[2];
    std::optional<double> percents[2];
    for (int k = 0; k < 2; ++k) {
        const TCssRange part = parts[std::size_t(k) + 1];
        std::optional<TColorValue> c;
        // Colour and percentage may come in either order, "red 30%" or "30% red", but neither
        // twice.
        for (std::size_t i = part.SkipSpace(part.Begin); i < part.End; i = part.SkipSpace(i)) {
            const std::size_t next = part.Next(i);
            const TCssRange one = part.Sub(i, next);
            // A function that is not one of the colour functions is taken for a math function that
            // yields a percentage, such as calc(). A new colour function must be added here, or it
            // would be read as a percentage.
            const bool percentLike = part[i].Kind == TCssTokenKind::Percentage ||
                                     (part[i].Kind == TCssTokenKind::Function && !spaceNamed(part[i].Value) &&
                                      !EqualsAsciiNoCase(part[i].Value, "rgb") && !EqualsAsciiNoCase(part[i].Value, "rgba") &&
                                      !EqualsAsciiNoCase(part[i].Value, "hsla") && !EqualsAsciiNoCase(part[i].Value, "color") &&
                                      !EqualsAsciiNoCase(part[i].Value, "color-mix") && !EqualsAsciiNoCase(part[i].Value, "light-dark"));
            if (percentLike) {
                if (percents[k])
                    return std::nullopt;
                const auto p = component(one, {});
                // Written as a negated range test so that NaN fails as well.
                if (!p || p->Type != TNumeric::TType::Percent || !(p->Value >= 0 && p->Value <= 100))
                    return std::nullopt;
                percents[k] = p->Value;
            } else {
                if (c)
                    return std::nullopt;
                c = color(one);
                if (!c)
                    return std::nullopt;
            }
            i = next;
        }
        if (!c)
            return std::nullopt;
        colors[k] = convert(*c, *space);
    }
    double p1, p2;
    // One percentage given leaves the rest of 100 to the other colour; none given means half each.
    if (!percents[0] && !percents[1])
        p1 = p2 = 50;
    else if (!percents[1])
        p1 = *percents[0], p2 = 100 - p1;
    else if (!percents[0])
        p2 = *percents[1], p1 = 100 - p2;
    else
        p1 = *percents[0], p2 = *percents[1];
    const double total = p1 + p2;
    // Two zeros leave nothing to divide by.
    if (total <= 0) {
        // Nothing of either: a colour with nothing drawn.
        TColorValue none;
        none.Alpha = 0;
        return none;
    }
    // Less than 100% in total makes the result more transparent: 30% and 30% give weights of a
    // half each and a multiplier of 0.6. A total above 100 only rescales the weights.
    const double multiplier = total < 100 ? total / 100 : 1;
    const double w2 = p2 / total, w1 = 1 - w2;

    TColorValue& a = colors[0];
    TColorValue& b = colors[1];
    // A missing component takes the other colour's.
    for (std::size_t k = 0; k < 3; ++k) {
        // After this a component is missing in both colours or in neither. White mixed with blue
        // in oklch has no hue of its own and takes blue's, so the mix stays on that hue.
        if (a.None[k] && !b.None[k])
            a.C[k] = b.C[k], a.None[k] = false;
        else if (b.None[k] && !a.None[k])
            b.C[k] = a.C[k], b.None[k] = false;
    }
    if (a.AlphaNone && !b.AlphaNone)
        a.Alpha = b.Alpha, a.AlphaNone = false;
    else if (b.AlphaNone && !a.AlphaNone)
        b.Alpha = a.Alpha, b.AlphaNone = false;

    // Has a meaning only for spaces with a hue; for the others it is 2 by default, which is why
    // its uses also test polar().
    const std::size_t hue = *space == TSpace::Hsl || *space == TSpace::Hwb ? 0 : 2;
    if (polar(*space) && !a.None[hue] && !b.None[hue]) {
        double h1 = hueNormal(a.C[hue]), h2 = hueNormal(b.C[hue]);
        const double d = h2 - h1;
        // The longest step allowed is half a turn. From 350 to 10 the difference is -340, so the
        // second becomes 370 and the midpoint 360, which hueNormal() turns into 0.
        if (method == "shorter") {
            if (d > 180)
                h1 += 360;
            else if (d < -180)
                h2 += 360;
        } else if (method == "longer") {
            // Takes the way round of more than half a turn. Equal hues fall in the second case and
            // make a full turn, while a difference already beyond 180 is left alone.
            if (d > 0 && d < 180)
                h1 += 360;
            else if (d > -180 && d <= 0)
                h2 += 360;
        } else if (method == "increasing") {
            if (h2 < h1)
                h2 += 360;
        } else if (h1 < h2) {
            // What is left is decreasing: the first hue must not be below the second, so from 10
            // to 350 it starts at 370 and goes down.
            h1 += 360;
        }
        a.C[hue] = h1;
        b.C[hue] = h2;
    }
    TColorValue out;
    out.Space = *space;
    const double alpha = a.Alpha * w1 + b.Alpha * w2;
    for (std::size_t k = 0; k < 3; ++k) {
        if (a.None[k] && b.None[k]) {
            out.None[k] = true;
            continue;
        }
        // A hue is an angle and not an amount, so it is weighted without alpha and brought back
        // into one turn.
        if (polar(*space) && k == hue) {
            out.C[k] = hueNormal(a.C[k] * w1 + b.C[k] * w2);
            continue;
        }
        // Premultiplied by alpha, as CSS Color 4 interpolates.
        const double mixed = a.C[k] * a.Alpha * w1 + b.C[k] * b.Alpha * w2;
        // Opaque red and transparent in equal parts in srgb give red 0.5 over alpha 0.5, which is
        // 1: still pure red, at half alpha. With an alpha of 0 the division would be 0 / 0, so it
        // is skipped.
        out.C[k] = alpha == 0 ? mixed : mixed / alpha;
    }
    // The multiplier comes in after the components were divided by the unscaled alpha, so a low
    // total changes the transparency and not the colour.
    out.Alpha = alpha * multiplier;
    out.AlphaNone = a.AlphaNone && b.AlphaNone;
    return out;
}

} // namespace

// Judges by shape alone: color-mix(), a "from" origin, or a function anywhere inside. rgb(1 2 3)
// answers false and rgb(calc(1) 2 3) true; whether the value is valid is left to
// EvaluateColorFunction().
bool IsComputedColorFunction(TCssRange value)
{
    value = value.Trimmed();
    if (value.Empty() || value[value.Begin].Kind != TCssTokenKind::Function)
        return false;
    if (EqualsAsciiNoCase(value[value.Begin].Value, "color-mix"))
        return true;
    const TCssRange inside = value.Inside(value.Begin);
    const std::size_t first = inside.SkipSpace(inside.Begin);
    if (first < inside.End && inside[first].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(inside[first].Value, "from"))
        return true;
    // Goes token by token and not with Next(), so a function inside plain parentheses is found
    // too.
    for (std::size_t i = inside.Begin; i < inside.End; ++i)
        if (inside[i].Kind == TCssTokenKind::Function)
            return true;
    return false;
}

// Color is filled in for an opaque result only; otherwise Kind says why there is none. TTooComplex
// passes through to the caller.
TColorFunctionResult EvaluateColorFunction(TCssRange value, const std::optional<TColor>& currentColor, std::optional<bool> dark,
                                           TWorkBudget& budget)
{
    TEvaluator e(currentColor, dark, budget);
    const std::optional<TColorValue> c = e.color(value);
    TColorFunctionResult r;
    if (!c) {
        r.Kind = e.NeedsCurrentColor ? TColorFunctionResult::TKind::NeedsCurrentColor : TColorFunctionResult::TKind::Invalid;
        return r;
    }
    if (e.NeedsCurrentColor) {
        r.Kind = TColorFunctionResult::TKind::NeedsCurrentColor;
        return r;
    }
    const double alpha = c->AlphaNone ? 0 : c->Alpha;
    // The small tolerance lets an alpha that lost a little to the weights of a mix still count as
    // opaque. The negated test sends NaN down the path that is not opaque.
    if (!(alpha >= 1 - 1e-9)) {
        r.Kind = alpha <= 0 ? TColorFunctionResult::TKind::Clear : TColorFunctionResult::TKind::SeeThrough;
        return r;
    }
    r.Kind = TColorFunctionResult::TKind::Color;
    r.Color = drawn(*c);
    return r;
}
