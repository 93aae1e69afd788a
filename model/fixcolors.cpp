// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixcolors.h"

#include "contrast.h"

#include <algorithm>

double NormalTextRatio(TContrastLevel level)
{
    return level == TContrastLevel::AAA ? AAANormalTextRatio : AANormalTextRatio;
}

std::vector<TContrastCondition> RoleConditions(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options)
{
    std::vector<TContrastCondition> conditions;
    if (role == slBackground)
        return conditions;
    conditions.push_back({colors[slBackground], NormalTextRatio(options.Level)});
    if (role != slText && options.LinksApart)
        conditions.push_back({colors[slText], LinkAgainstTextRatio});
    return conditions;
}

bool RolePasses(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options)
{
    return MeetsConditions(colors[role], RoleConditions(colors, role, options));
}

std::optional<TColor> FixedRoleColor(const std::array<TColor, SlotCount>& colors, TColorSlot role, const TFixOptions& options)
{
    return NearestPassingColor(colors[role], RoleConditions(colors, role, options));
}

bool TFixResult::allPass() const
{
    return std::none_of(Roles.begin(), Roles.end(), [](TRoleFix r) { return r == TRoleFix::Unfixable; });
}

TFixResult FixColors(const std::array<TColor, SlotCount>& colors, const TFixOptions& options)
{
    TFixResult result{colors, {}};
    for (const TColorSlot role : {slText, slLink, slVisitedLink, slActiveLink}) {
        if (RolePasses(result.Colors, role, options))
            continue;
        if (const std::optional<TColor> fixed = FixedRoleColor(result.Colors, role, options)) {
            result.Colors[role] = *fixed;
            result.Roles[role] = TRoleFix::Moved;
        } else {
            result.Roles[role] = TRoleFix::Unfixable;
        }
    }
    return result;
}
