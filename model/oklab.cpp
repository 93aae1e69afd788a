/*
 * Turns 8-bit colours into OKLab by way of linear light, and measures the distance between two of
 * them there.
 */
#include "oklab.h"

#include "contrast.h"

#include <cmath>

TOkLab LinearSrgbToOkLab(double red, double green, double blue)
{
    // Linear sRGB to the cone responses, then their cube roots to lightness and the two opponent axes.
    const double l = std::cbrt(0.4122214708 * red + 0.5363325363 * green + 0.0514459929 * blue);
    const double m = std::cbrt(0.2119034982 * red + 0.6806995451 * green + 0.1073969566 * blue);
    const double s = std::cbrt(0.0883024619 * red + 0.2817188376 * green + 0.6299787005 * blue);
    // The weights of l, m and s each sum to 1 and those of both axes to about 0, so a grey comes
    // out with a and b near 0.
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

TOkLab ToOkLab(TColor value)
{
    return LinearSrgbToOkLab(SrgbToLinear(RedOf(value)), SrgbToLinear(GreenOf(value)), SrgbToLinear(BlueOf(value)));
}

// Ranks distances as the root would, without its cost.
double OkLabDistanceSquared(const TOkLab& x, const TOkLab& y)
{
    const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

double DeltaEOk(TColor x, TColor y)
{
    return std::sqrt(OkLabDistanceSquared(ToOkLab(x), ToOkLab(y)));
}
