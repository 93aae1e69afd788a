// SPDX-License-Identifier: GPL-3.0-or-later
// WCAG 2.x relative luminance and contrast ratio.
#pragma once

#include "tcolor.h"

#include <string>

// Normal text needs 4.5:1 for AA and 7:1 for AAA; a link told apart from the
// text around it by colour alone needs 3:1 against that text.
inline constexpr double AANormalTextRatio = 4.5;
inline constexpr double AAANormalTextRatio = 7.0;
inline constexpr double LinkAgainstTextRatio = 3.0;

// An sRGB component byte as linear light, 0 to 1, by the sRGB curve WCAG gives (the 0.03928 and 0.04045
// thresholds agree on every byte). From a table: every colour routine of the model decodes the same way.
double SrgbToLinear(int byte);

// 0 for black to 1 for white, from the three low bytes of value.
double RelativeLuminance(TColor value);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours up to 21, whichever comes first.
double ContrastRatio(TColor a, TColor b);
// The same from two relative luminances; ContrastRatio(a, b) is exactly this of theirs.
double LuminanceContrastRatio(double a, double b);

enum class TTextContrast { Fail, AA, AAA };

// Judged on the exact ratio, never the rounded one: 4.499 fails AA even though it shows as 4.50.
TTextContrast NormalTextContrast(double ratio);

// The ratio with two decimals, rounded to nearest: "4.48". No locale, so always a point.
std::string FormatRatio(double ratio);
