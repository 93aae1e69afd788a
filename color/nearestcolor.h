// SPDX-License-Identifier: GPL-3.0-or-later
// The colour nearest to a given one that reaches given contrast ratios: the search behind every fix of a
// colour that reads too faintly, in the page's colours and in the program's own texts.
#pragma once

#include "tcolor.h"

#include <optional>
#include <span>

// A colour's WCAG contrast ratio against Against must be at least MinRatio.
struct TContrastCondition {
    TColor Against = 0;
    double MinRatio = 1;
};

// Whether color meets every condition, judged on the exact ratio as --check judges it (ContrastRatio).
bool MeetsConditions(TColor color, std::span<const TContrastCondition> conditions);

// The 8-bit sRGB colour nearest to target in OKLab (Euclidean ΔE) that meets every condition: target itself
// when it does, nothing when no colour of the cube does. Exact on the whole cube: no colour nearer meets
// them. Of colours equally near (the same squared distance, ToOkLab and OkLabDistanceSquared), the one whose
// #RRGGBB is the smaller number wins: less red, then less green, then less blue.
std::optional<TColor> NearestPassingColor(TColor target, std::span<const TContrastCondition> conditions);
