// SPDX-License-Identifier: GPL-3.0-or-later
// The published colour formulas, written by the tests themselves so that their checks never lean on the
// model's own tables: the sRGB curve (IEC 61966-2-1) and OKLab (Björn Ottosson, "A perceptual color space
// for image processing", 2020).
#pragma once

#include <cmath>

struct TLab {
    double L, a, b;
};

// One 8-bit sRGB component as linear light.
inline double LinearLight(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// OKLab of linear-light red, green and blue.
inline TLab OkLabOfLinear(double r, double g, double b)
{
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// ΔE in OKLab, squared.
inline double DistanceSquared(const TLab& x, const TLab& y)
{
    return (x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}
