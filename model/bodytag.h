// SPDX-License-Identifier: GPL-3.0-or-later
// Composes the HTML BODY tag that carries the five slot colours, and the same colours as CSS rules.
#pragma once

#include "colorstate.h"

#include <string>

// At least six upper-case hexadecimal digits; a value needing more keeps them all.
std::string ColorToHex6(TColor value);

// Composes the tag from SlotColors into BodyTag and returns it.
const std::string& BuildBodyTag(const std::array<TColor, SlotCount>& slotColors, std::string& BodyTag);

inline constexpr std::size_t BodyTagLength = 76;

// The CSS rules tintaro-tag --css prints, four lines, each ending in a line break:
//   body { background-color: #C0C0C0; color: #000000; }
//   a:link { color: #0000FF; }
//   a:visited { color: #800080; }
//   a:active { color: #FF0000; }
std::string CssRules(const std::array<TColor, SlotCount>& slotColors);
