// SPDX-License-Identifier: GPL-3.0-or-later
// OKLab (Björn Ottosson, 2020), the perceptual space in which the model measures how far apart two colours look.
#pragma once

#include "tcolor.h"

struct TOkLab {
    double L = 0; // lightness, 0 for black to 1 for white
    double a = 0; // green to red
    double b = 0; // blue to yellow
};

// OKLab's two matrices: linear sRGB to the cone responses l, m and s (rows), and their cube roots to L, a and b.
inline constexpr double OkLabConeWeights[3][3] = {
    {0.4122214708, 0.5363325363, 0.0514459929}, {0.2119034982, 0.6806995451, 0.1073969566}, {0.0883024619, 0.2817188376, 0.6299787005}};
inline constexpr double OkLabWeights[3][3] = {
    {0.2104542553, 0.7936177850, -0.0040720468}, {1.9779984951, -2.4285922050, 0.4505937099}, {0.0259040371, 0.7827717662, -0.8086757660}};

// The OKLab of an 8-bit sRGB colour, from the three low bytes of value.
TOkLab ToOkLab(TColor value);

// The OKLab of linear sRGB components, each 0 to 1.
TOkLab LinearSrgbToOkLab(double red, double green, double blue);

// Euclidean distance in OKLab, squared, and as it is.
double OkLabDistanceSquared(const TOkLab& x, const TOkLab& y);
double DeltaEOk(TColor x, TColor y);
