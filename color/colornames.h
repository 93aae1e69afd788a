// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen colours of HTML 4 by their names, the 148 colour names of CSS, and the #RRGGBB form HTML writes.
#pragma once

#include "tcolor.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct TNamedColor {
    std::string_view Name;
    TColor Value;
};

// The sixteen colours HTML 4 names, in the order of the classic sixteen-colour palette: the eight dark ones
// from black to silver, then the eight bright ones from gray to white.
inline constexpr std::size_t NamedColorCount = 16;
inline constexpr std::array<TNamedColor, NamedColorCount> NamedColors = {{
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Silver", clSilver},
    {"Gray", clGray},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
}};

// The HTML 4 colour called name, ASCII case ignored; nothing for any other word.
std::optional<TColor> ColorByName(std::string_view name);

// Every CSS named colour, lower case and sorted by name; "gray" and "grey" (and their kin) are both there.
// The sixteen HTML 4 names have the same values in it.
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
