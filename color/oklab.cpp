// SPDX-License-Identifier: GPL-3.0-or-later
#include "oklab.h"

#include "contrast.h"

#include <cmath>

// Converts colours to OKLab and measures the distance between them. A TColor's bytes become linear
// light, then three cone responses, then lightness and two axes. DeltaEOk runs two colours through
// that path and takes the root of their squared distance.
TOkLab LinearSrgbToOkLab(double red, double green, double blue)
{
    // Linear sRGB to the cone responses, then their cube roots to lightness and the two opponent axes.
    const auto& c = OkLabConeWeights;
    const auto& w = OkLabWeights;
    const double l = std::cbrt(c[0][0] * red + c[0][1] * green + c[0][2] * blue);
    const double m = std::cbrt(c[1][0] * red + c[1][1] * green + c[1][2] * blue);
    const double s = std::cbrt(c[2][0] * red + c[2][1] * green + c[2][2] * blue);
    return {w[0][0] * l + w[0][1] * m + w[0][2] * s, w[1][0] * l + w[1][1] * m + w[1][2] * s, w[2][0] * l + w[2][1] * m + w[2][2] * s};
}

TOkLab ToOkLab(TColor value)
{
    // The cone weights hold for linear light only, so each byte is linearised before it is mixed.
    return LinearSrgbToOkLab(SrgbToLinear(RedOf(value)), SrgbToLinear(GreenOf(value)), SrgbToLinear(BlueOf(value)));
}

double OkLabDistanceSquared(const TOkLab& x, const TOkLab& y)
{
    const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    // No root here: squares order distances just as well.
    return dL * dL + da * da + db * db;
}

double DeltaEOk(TColor x, TColor y)
{
    return std::sqrt(OkLabDistanceSquared(ToOkLab(x), ToOkLab(y)));
}
