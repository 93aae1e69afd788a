// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixcolors.h"

#include "contrast.h"
#include "oklab.h"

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

namespace {

TColor rgb(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}

std::uint32_t rrggbb(TColor c)
{
    return static_cast<std::uint32_t>((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

// The darkest colour lighter than against that is at least ratio from it, or the lightest darker than it, by
// a sweep of the cube: for each red, the least (or greatest) blue that passes with each green, which only
// falls as green rises, so that every channel pair is looked at once.
std::optional<TColor> extremeOnOneSide(TColor against, double ratio, bool lighter)
{
    const double y = RelativeLuminance(against);
    const auto passes = [&](int r, int g, int b) {
        const double v = RelativeLuminance(rgb(r, g, b));
        return (lighter ? v > y : v < y) && LuminanceContrastRatio(v, y) >= ratio;
    };
    std::optional<TColor> best;
    double bestY = 0;
    const auto offer = [&](int r, int g, int b) {
        const double v = RelativeLuminance(rgb(r, g, b));
        if (!best || (lighter ? v < bestY : v > bestY)) {
            best = rgb(r, g, b);
            bestY = v;
        }
    };
    for (int r = 0; r < 256; ++r) {
        if (lighter) {
            int b = 255;
            for (int g = 0; g < 256; ++g) {
                if (!passes(r, g, b))
                    continue;
                while (b > 0 && passes(r, g, b - 1))
                    --b;
                offer(r, g, b);
            }
        } else {
            int b = 255;
            for (int g = 0; g < 256 && b >= 0; ++g) {
                while (b >= 0 && !passes(r, g, b))
                    --b;
                if (b >= 0)
                    offer(r, g, b);
            }
        }
    }
    return best;
}

// The darkest and the lightest colours that meet the background's condition: a link 3:1 from the text can be
// found exactly when one of the two is, as the contrast against the text only grows away from it.
struct TExtremes {
    TColor Darkest, Lightest;
};

std::optional<TExtremes> passingExtremes(const TContrastCondition& background)
{
    const TContrastCondition only[] = {background};
    const bool black = MeetsConditions(clBlack, only), white = MeetsConditions(clWhite, only);
    if (!black && !white)
        return std::nullopt;
    const std::optional<TColor> darkest =
        black ? std::optional<TColor>(clBlack) : extremeOnOneSide(background.Against, background.MinRatio, true);
    const std::optional<TColor> lightest =
        white ? std::optional<TColor>(clWhite) : extremeOnOneSide(background.Against, background.MinRatio, false);
    return TExtremes{*darkest, *lightest};
}

bool linksCanPass(TColor text, const TExtremes& extremes)
{
    return ContrastRatio(text, extremes.Darkest) >= LinkAgainstTextRatio || ContrastRatio(text, extremes.Lightest) >= LinkAgainstTextRatio;
}

// Of two candidates for target, the nearer in OKLab, the smaller #RRGGBB between equally near ones.
std::optional<TColor> nearer(TColor target, std::optional<TColor> x, std::optional<TColor> y)
{
    if (!x || !y)
        return x ? x : y;
    const TOkLab t = ToOkLab(target);
    const double dx = OkLabDistanceSquared(ToOkLab(*x), t), dy = OkLabDistanceSquared(ToOkLab(*y), t);
    return dx < dy || (dx == dy && rrggbb(*x) < rrggbb(*y)) ? x : y;
}

// The text's colour under links apart: the nearest one that passes against the background and leaves every
// link a colour that passes, or nothing when no text does.
std::optional<TColor> textForLinks(TColor text, const TContrastCondition& background, const TExtremes& extremes)
{
    const TContrastCondition beside[] = {background};
    const std::optional<TColor> alone = NearestPassingColor(text, beside);
    if (alone && linksCanPass(*alone, extremes))
        return alone;
    // Apart from the darkest colour, or from the lightest: the nearest text either way is the nearer of the two.
    const TContrastCondition fromDarkest[] = {background, {extremes.Darkest, LinkAgainstTextRatio}};
    const TContrastCondition fromLightest[] = {background, {extremes.Lightest, LinkAgainstTextRatio}};
    return nearer(text, NearestPassingColor(text, fromDarkest), NearestPassingColor(text, fromLightest));
}

} // namespace

TFixResult FixColors(const std::array<TColor, SlotCount>& colors, const TFixOptions& options)
{
    TFixResult result{colors, {}};
    if (options.LinksApart) {
        const TContrastCondition background{colors[slBackground], NormalTextRatio(options.Level)};
        const std::optional<TExtremes> extremes = passingExtremes(background);
        const std::optional<TColor> text = extremes ? textForLinks(colors[slText], background, *extremes) : std::nullopt;
        if (text && *text != colors[slText]) {
            const std::optional<TColor> alone = FixedRoleColor(colors, slText, options);
            result.Colors[slText] = *text;
            result.Roles[slText] = TRoleFix::Moved;
            result.TextMovedForLinks = alone != text;
        }
        // With no text that leaves the links a colour, the text is fixed on its own below, and the links fail.
    }
    for (const TColorSlot role : {slText, slLink, slVisitedLink, slActiveLink}) {
        if (result.Roles[role] == TRoleFix::Moved || RolePasses(result.Colors, role, options))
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
