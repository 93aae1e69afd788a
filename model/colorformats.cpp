// SPDX-License-Identifier: GPL-3.0-or-later
#include "colorformats.h"

#include "bodytag.h"
#include "colornames.h"

#include <cstdio>

namespace {

// The name each form gives a role, in slot order: --page-NAME, $page-NAME, the JSON key, the palette row.
constexpr const char* RoleNames[SlotCount] = {"background", "text", "link", "visited", "active"};

// Joins one entry per slot in slot order; the caller's two strings set the syntax around name and
// colour, so custom properties and SCSS variables share this loop.
std::string eachRole(const std::array<TColor, SlotCount>& colors, const char* before, const char* after)
{
    std::string text;
    for (int slot = 0; slot < SlotCount; ++slot)
        text += before + std::string(RoleNames[slot]) + ": " + ColorToHtml(colors[static_cast<std::size_t>(slot)]) + after;
    return text;
}

std::string json(const std::array<TColor, SlotCount>& colors)
{
    std::string text = "{";
    // The comma goes in front of each entry but the first, since JSON allows none after the last.
    // Names and colours hold no quote or backslash, so nothing needs escaping.
    for (int slot = 0; slot < SlotCount; ++slot)
        text +=
            std::string(slot ? ", " : "") + "\"" + RoleNames[slot] + "\": \"" + ColorToHtml(colors[static_cast<std::size_t>(slot)]) + "\"";
    return text + "}\n";
}

std::string gimpPalette(const std::array<TColor, SlotCount>& colors)
{
    std::string text = "GIMP Palette\nName: Tintaro\n";
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TColor c = colors[static_cast<std::size_t>(slot)];
        // Three numbers of up to three digits, two spaces and the tab take 12 characters, plus the
        // terminating zero.
        char row[32];
        std::snprintf(row, sizeof row, "%3d %3d %3d\t", RedOf(c), GreenOf(c), BlueOf(c));
        text += row + std::string(RoleNames[slot]) + "\n";
    }
    return text;
}

} // namespace

std::string ColorsAs(TColorFormat format, const std::array<TColor, SlotCount>& colors)
{
    switch (format) {
    case TColorFormat::Tag: {
        std::string tag;
        // BuildBodyTag returns a reference to the local tag; adding the line break makes a new
        // string that outlives it.
        return BuildBodyTag(colors, tag) + "\n";
    }
    case TColorFormat::CssRules: return CssRules(colors);
    case TColorFormat::CustomProperties: return ":root {\n" + eachRole(colors, "  --page-", ";\n") + "}\n";
    case TColorFormat::ScssVariables: return eachRole(colors, "$page-", ";\n");
    case TColorFormat::Json: return json(colors);
    case TColorFormat::GimpPalette: return gimpPalette(colors);
    }
    // Reached only by a value outside the enumerators, which gets empty text.
    return {};
}
