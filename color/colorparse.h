// SPDX-License-Identifier: GPL-3.0-or-later
// One colour as a person or a style sheet writes it: hex forms, names, and the CSS colour functions.
#pragma once

#include "tcolor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Why a text is no colour read here.
enum class TColorError : std::uint8_t {
    None,
    UnknownColor,     // no colour form read here: #RGB, #RRGGBB, RRGGBB, a CSS name, rgb(), hsl(), ...
    MalformedColor,   // rgb(), rgba(), hsl() or hsla() with the wrong number or kind of values
    TransparentColor, // an alpha other than 1, or "transparent": a BODY tag's colours are opaque
};

struct TParsedColor {
    TColorError Error = TColorError::UnknownColor; // None when Color holds the colour
    TColor Color = 0;
    bool Clear = false; // TransparentColor with nothing of it drawn: transparent, or an alpha of 0
};

// One colour: #RGB, #RRGGBB, RRGGBB, #RGBA and #RRGGBBAA when opaque, the 148 CSS names in any case, and
// rgb()/rgba()/hsl()/hsla() in comma or space syntax with numbers or percentages, clamped and rounded as CSS
// does; hues take deg, rad, grad or turn. Spaces around it are allowed. Gives UnknownColor, MalformedColor
// or TransparentColor for anything else.
TParsedColor ParseColor(std::string_view text);

// The same forms without RRGGBB bare, as CSS itself reads a colour in standards mode.
TParsedColor ParseCssColor(std::string_view text);

// A colour attribute's value as HTML reads it (its rules for parsing a legacy colour value): a CSS colour name,
// #RGB, or anything else made into hexadecimal digits ("fff" is #0F0F0F, "chucknorris" #C00000). Nothing for
// an empty value and "transparent", which a browser ignores.
std::optional<TColor> ParseLegacyColor(std::string_view value);

// The English line for a colour error of ParseColor about text, found where ("--text", "TEXT",
// "color in a:link"; empty for none): "unknown colour 'x' for --text".
std::string ColorErrorMessage(TColorError error, std::string_view text, std::string_view where);
