// SPDX-License-Identifier: GPL-3.0-or-later
// Moves the page's colours that read too faintly to the nearest colours that read well enough.
#pragma once

#include "colorstate.h"
#include "nearestcolor.h"

#include <array>
#include <optional>
#include <vector>

enum class TContrastLevel : std::uint8_t { AA, AAA };

// 4.5 for AA, 7 for AAA: what normal text needs against its background.
double NormalTextRatio(TContrastLevel level);

struct TFixOptions {
    TContrastLevel Level = TContrastLevel::AA;
    // For pages that take the underline off links: each link also at least 3:1 against the normal text.
    bool LinksApart = false;
};

// What role must meet among colors: the text and each link against the background at the level's ratio,
// each link also against the text when links are set apart. The background has none.
std::vector<TContrastCondition> RoleConditions(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options);

bool RolePasses(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options);

// The colour role takes when fixed among colors: its own when it passes, else the nearest passing one
// (NearestPassingColor), nothing when no colour can pass.
std::optional<TColor> FixedRoleColor(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options);

enum class TRoleFix : std::uint8_t {
    Kept,     // it passed, or it is the background, which never moves
    Moved,    // it failed and took the nearest colour that passes
    Unfixable // it fails and no colour could pass; it keeps its colour
};

struct TFixResult {
    std::array<TColor, SlotCount> Colors{};
    std::array<TRoleFix, SlotCount> Roles{};
    // Links apart: the text went further than its own fix, or moved though it passed, so that the links could.
    bool TextMovedForLinks = false;
    bool allPass() const;
};

// Fixes the text, then each link against the settled text. With links apart the text is settled where every
// link can pass, where any text lets them: the nearest such colour to its own in OKLab. A role is unfixable
// only when no choice of text and link colours meets its conditions.
TFixResult FixColors(const std::array<TColor, SlotCount>& colors, const TFixOptions& options);
