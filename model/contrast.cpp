/*
 * Measures how far two colours stand apart: channels are linearised and weighted into a luminance,
 * and two luminances give a ratio, which is then graded or printed.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linearise(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(TColor value)
{
    return 0.2126 * linearise(RedOf(value)) + 0.7152 * linearise(GreenOf(value)) + 0.0722 * linearise(BlueOf(value));
}

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero; black with white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TTextContrast NormalTextContrast(double ratio)
{
    if (ratio >= AAANormalTextRatio)
        return TTextContrast::AAA;
    if (ratio >= AANormalTextRatio)
        return TTextContrast::AA;
    return TTextContrast::Fail;
}

std::string FormatRatio(double ratio)
{
    // 3.047 becomes 305, which splits into 3 and 5 and prints as "3.05".
    const long hundredths = std::lround(ratio * 100);
    const long cents = hundredths % 100;
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}
