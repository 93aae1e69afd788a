// OKLab (Björn Ottosson, 2020), the perceptual space in which the model measures how far apart two colours look.
#pragma once

#include "tcolor.h"

struct TOkLab {
    double L = 0; // lightness, 0 for black to 1 for white
    double a = 0; // green to red
    double b = 0; // blue to yellow
};

// The OKLab of an 8-bit sRGB colour, from the three low bytes of value.
TOkLab ToOkLab(TColor value);

// The OKLab of linear sRGB components, each 0 to 1.
TOkLab LinearSrgbToOkLab(double red, double green, double blue);

// Euclidean distance in OKLab, squared, and as it is.
double OkLabDistanceSquared(const TOkLab& x, const TOkLab& y);
double DeltaEOk(TColor x, TColor y);
