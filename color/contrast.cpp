// SPDX-License-Identifier: GPL-3.0-or-later
#include "contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double linearise(int byte)
{
    const double c = byte / 255.0;
    // Bytes 0 to 10 take the straight segment (10 / 255 is about 0.0392), 11 and up the power
    // curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Built at first use; the fix's search reads it millions of times.
const std::array<double, 256>& linearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int byte = 0; byte < 256; ++byte)
            t[static_cast<std::size_t>(byte)] = linearise(byte);
        return t;
    }();
    return table;
}

} // namespace

double SrgbToLinear(int byte)
{
    // The mask keeps the index inside the table: 256 reads entry 0.
    return linearTable()[static_cast<std::size_t>(byte & 0xFF)];
}

double RelativeLuminance(TColor value)
{
    const std::array<double, 256>& lin = linearTable();
    // luminanceOf in nearestcolor.cpp repeats this sum term for term to agree to the last bit, so
    // change both together.
    return 0.2126 * lin[static_cast<std::size_t>(RedOf(value))] + 0.7152 * lin[static_cast<std::size_t>(GreenOf(value))] +
           0.0722 * lin[static_cast<std::size_t>(BlueOf(value))];
}

double LuminanceContrastRatio(double a, double b)
{
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double ContrastRatio(TColor a, TColor b)
{
    return LuminanceContrastRatio(RelativeLuminance(a), RelativeLuminance(b));
}

TTextContrast NormalTextContrast(double ratio)
{
    // Strictest first, since a ratio of 7 also passes AA.
    if (ratio >= AAANormalTextRatio)
        return TTextContrast::AAA;
    if (ratio >= AANormalTextRatio)
        return TTextContrast::AA;
    return TTextContrast::Fail;
}

std::string FormatRatio(double ratio)
{
    // Rounding before the split carries into the whole part: 4.999 becomes 500, then "5.00".
    const long hundredths = std::lround(ratio * 100);
    const long cents = hundredths % 100;
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}
