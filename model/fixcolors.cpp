// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixcolors.h"

#include "contrast.h"
#include "oklab.h"

#include <algorithm>
#include <cmath>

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
    // The text is left out because against itself its ratio is 1:1, which could never reach 3:1.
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
    // Each channel's term of RelativeLuminance, so that the sum is that function's to the last bit.
    std::array<double, 256> red{}, green{}, blue{};
    for (std::size_t v = 0; v < 256; ++v) {
        red[v] = RelativeLuminance(rgb(int(v), 0, 0));
        green[v] = RelativeLuminance(rgb(0, int(v), 0));
        blue[v] = RelativeLuminance(rgb(0, 0, int(v)));
    }
    const auto luminance = [&](int r, int g, int b) { return red[std::size_t(r)] + green[std::size_t(g)] + blue[std::size_t(b)]; };
    // The condition as a bound on luminance: the passing luminances on this side are those at or past the
    // bound, found to the last bit from the ratio's formula, for the condition is judged on LuminanceContrastRatio.
    const double y = RelativeLuminance(against);
    const auto meets = [&](double v) { return (lighter ? v > y : v < y) && LuminanceContrastRatio(v, y) >= ratio; };
    const double towards = lighter ? -INFINITY : INFINITY, away = -towards;
    double bound = lighter ? ratio * (y + 0.05) - 0.05 : (y + 0.05) / ratio - 0.05;
    while (meets(bound) && meets(std::nextafter(bound, towards)))
        bound = std::nextafter(bound, towards);
    while (!meets(bound) && (lighter ? bound <= 1 : bound >= 0))
        bound = std::nextafter(bound, away);
    const auto passes = [&](double v) { return lighter ? v >= bound : v <= bound; };
    std::optional<TColor> best;
    double bestY = 0;
    for (int r = 0; r < 256; ++r) {
        int b = 255;
        for (int g = 0; g < 256 && b >= 0; ++g) {
            if (lighter) {
                if (!passes(luminance(r, g, b)))
                    continue;
                while (b > 0 && passes(luminance(r, g, b - 1)))
                    --b;
            } else {
                while (b >= 0 && !passes(luminance(r, g, b)))
                    --b;
                if (b < 0)
                    break;
            }
            const double v = luminance(r, g, b);
            if (!best || (lighter ? v < bestY : v > bestY)) {
                best = rgb(r, g, b);
                bestY = v;
            }
        }
    }
    return best;
}

// Whether some link colour meets the background's condition and is 3:1 from text: exactly when the darkest
// or the lightest colour that meets it is, as the contrast against the text only grows away from it. Black
// and white are those colours where they pass; otherwise the one missing is found by a sweep.
bool linksCanPass(TColor text, const TContrastCondition& background)
{
    const TContrastCondition only[] = {background};
    const bool black = MeetsConditions(clBlack, only), white = MeetsConditions(clWhite, only);
    if ((black && ContrastRatio(text, clBlack) >= LinkAgainstTextRatio) || (white && ContrastRatio(text, clWhite) >= LinkAgainstTextRatio))
        return true;
    if (black == white)
        return false;
    const std::optional<TColor> other = extremeOnOneSide(background.Against, background.MinRatio, !black);
    return other && ContrastRatio(text, *other) >= LinkAgainstTextRatio;
}

// The darkest and the lightest colours that meet the background's condition, when any does.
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
std::optional<TColor> textForLinks(TColor text, const TContrastCondition& background)
{
    const TContrastCondition beside[] = {background};
    const std::optional<TColor> alone = NearestPassingColor(text, beside);
    if (!alone || linksCanPass(*alone, background))
        return alone;
    // Apart from the darkest colour, or from the lightest: the nearest text either way is the nearer of the two.
    const std::optional<TExtremes> extremes = passingExtremes(background);
    const TContrastCondition fromDarkest[] = {background, {extremes->Darkest, LinkAgainstTextRatio}};
    const TContrastCondition fromLightest[] = {background, {extremes->Lightest, LinkAgainstTextRatio}};
    return nearer(text, NearestPassingColor(text, fromDarkest), NearestPassingColor(text, fromLightest));
}

} // namespace

TFixResult FixColors(const std::array<TColor, SlotCount>& colors, const TFixOptions& options)
{
    TFixResult result{colors, {}};
    if (options.LinksApart) {
        const TContrastCondition background{colors[slBackground], NormalTextRatio(options.Level)};
        const std::optional<TColor> text = textForLinks(colors[slText], background);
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
