// What tintaro-tag reads: colour values as a person types them, and an existing BODY tag.
#pragma once

#include "colorstate.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// #RRGGBB, RRGGBB, #RGB (each digit doubled) or one of the sixteen names, case ignored.
std::optional<TColor> ParseColor(std::string_view text);

using TSlotChoices = std::array<std::optional<TColor>, SlotCount>;

// Reads the five colour attributes of tag into colors, leaving the ones it lacks empty.
// Returns what was wrong, or an empty string when the tag is good.
std::string ReadBodyTag(std::string_view tag, TSlotChoices& colors);

// text in single quotes for a one-line message; control characters become \xHH so
// the message stays on one line whatever was typed.
std::string Quoted(std::string_view text);
