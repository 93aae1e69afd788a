// SPDX-License-Identifier: GPL-3.0-or-later
// The five colours in the forms other tools read: what tintaro-tag --format prints and the window copies.
#pragma once

#include "colorstate.h"

#include <array>
#include <string>

enum class TColorFormat : std::uint8_t {
    Tag,              // the BODY tag, one line
    CssRules,         // rules for body and the three link states (CssRules)
    CustomProperties, // :root { --page-background: #C0C0C0; ... }
    ScssVariables,    // $page-background: #C0C0C0; ...
    Json,             // {"background": "#C0C0C0", ...}, one line
    GimpPalette,      // a GIMP and Inkscape palette file
};

inline constexpr int ColorFormatCount = 6;

// Each form as tintaro-tag prints it, every line ending in a line break; the window copies it without the
// last one. For the defaults:
//   CustomProperties: ":root {\n  --page-background: #C0C0C0;\n  --page-text: #000000;\n  --page-link: #0000FF;\n"
//                     "  --page-visited: #800080;\n  --page-active: #FF0000;\n}\n"
//   ScssVariables:    "$page-background: #C0C0C0;\n$page-text: #000000;\n ... $page-active: #FF0000;\n"
//   Json:             "{\"background\": \"#C0C0C0\", \"text\": \"#000000\", \"link\": \"#0000FF\", \"visited\": \"#800080\","
//                     " \"active\": \"#FF0000\"}\n"
//   GimpPalette:      "GIMP Palette\nName: Tintaro\n192 192 192\tbackground\n  0   0   0\ttext\n ..." (GIMP's own
//                     rows: each component right-aligned in three places, a tab, the name)
std::string ColorsAs(TColorFormat format, const std::array<TColor, SlotCount>& colors);
