// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions of @media and @supports, for the screen the colours are read for. Not for use outside reader/.
#pragma once

#include "csssyntax.h"

#include <functional>
#include <string_view>

// Whether a media query list holds for a desktop screen of 1280 x 800 CSS pixels at 96 dpi, 8 bits a channel,
// in sRGB, light, with scripting and no pointer (as headless browsers report). An empty list holds.
bool MediaQueryListMatches(TCssRange list, TWorkBudget& budget);

// What @supports asks of the cascade: whether a declaration is valid, whether a selector list is.
struct TSupportsQuestions {
    std::function<bool(std::string_view property, TCssRange value)> Declaration;
    std::function<bool(TCssRange selector)> Selector;
};

// Whether an @supports condition holds; an invalid condition does not.
bool SupportsConditionHolds(TCssRange condition, const TSupportsQuestions& questions, TWorkBudget& budget);
