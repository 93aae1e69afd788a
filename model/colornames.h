// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen swatch colours by their HTML names, the 148 colour names of CSS, and the #RRGGBB form HTML writes.
#pragma once

#include "colorstate.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct TNamedColor {
    std::string_view Name;
    TColor Value;
};

// In swatch order: entry n-1 names preset n, so the names can never drift from the swatches.
inline constexpr std::array<TNamedColor, PresetCount> NamedColors = {{
    {"Black", PresetTable[0]},
    {"Maroon", PresetTable[1]},
    {"Green", PresetTable[2]},
    {"Olive", PresetTable[3]},
    {"Navy", PresetTable[4]},
    {"Purple", PresetTable[5]},
    {"Teal", PresetTable[6]},
    {"Silver", PresetTable[7]},
    {"Gray", PresetTable[8]},
    {"Red", PresetTable[9]},
    {"Lime", PresetTable[10]},
    {"Yellow", PresetTable[11]},
    {"Blue", PresetTable[12]},
    {"Fuchsia", PresetTable[13]},
    {"Aqua", PresetTable[14]},
    {"White", PresetTable[15]},
}};

// The swatch colour called name, ASCII case ignored; nothing for any other word.
std::optional<TColor> ColorByName(std::string_view name);

// Every CSS named colour, lower case and sorted by name; "gray" and "grey" (and their kin) are both there.
// The sixteen swatch names have the same values in it.
struct TCssNamedColor {
    std::string_view Name;
    TColor Value;
};
inline constexpr std::size_t CssNamedColorCount = 148;
extern const std::array<TCssNamedColor, CssNamedColorCount> CssNamedColors;

// The CSS colour called name, ASCII case ignored; nothing for any other word ("transparent" included).
std::optional<TColor> CssColorByName(std::string_view name);

// The CSS colour name nearest to value in OKLab (ToOkLab, OkLabDistanceSquared); of names equally near, as the
// one colour's two names gray and grey are, the first in alphabetical order.
std::string_view NearestCssColorName(TColor value);

// The name of value if it is exactly one of the sixteen; system colours have none.
std::optional<std::string_view> NameOfColor(TColor value);

// "#RRGGBB" in upper case, from the three low bytes of value.
std::string ColorToHtml(TColor value);
