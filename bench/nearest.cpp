// SPDX-License-Identifier: GPL-3.0-or-later
// The time the fix's search takes for one role: the roles that fail on seeded pages of random colours and on
// pages of swatch and grey colours (where conditions meet at a single luminance), at AA and AAA, with links
// apart and without, the text first and the links against the settled text. Each search is timed alone, the
// least of three runs. Then the whole fix of each page, as --fix makes it (with links apart, the text settled
// where every link can pass, which may take two more searches and a sweep for the extremes), the least of
// three runs. Prints one key=value line.
#include "fixcolors.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct TTimes {
    std::vector<double> Moved, Unfixable;  // milliseconds a search
    std::vector<double> Pages, PagesApart; // milliseconds a whole fix, without and with links apart
};

void fixPage(const std::array<TColor, SlotCount>& colors, TTimes& times)
{
    for (const TFixOptions options : {TFixOptions{TContrastLevel::AA, false}, TFixOptions{TContrastLevel::AA, true},
                                      TFixOptions{TContrastLevel::AAA, false}, TFixOptions{TContrastLevel::AAA, true}}) {
        std::array<TColor, SlotCount> settled = colors;
        for (const TColorSlot role : {slText, slLink, slVisitedLink, slActiveLink}) {
            if (RolePasses(settled, role, options))
                continue;
            double least = 1e9;
            std::optional<TColor> fixed;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                fixed = FixedRoleColor(settled, role, options);
                least = std::min(least, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            (fixed ? times.Moved : times.Unfixable).push_back(least);
            if (fixed)
                settled[role] = *fixed;
        }
        double least = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const TFixResult result = FixColors(colors, options);
            least = std::min(least, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (result.Colors[slBackground] != colors[slBackground])
                std::abort();
        }
        (options.LinksApart ? times.PagesApart : times.Pages).push_back(least);
    }
}

void report(const char* name, std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))]; };
    std::printf(" %s_roles=%zu %s_median_ms=%.3f %s_p99_ms=%.3f %s_max_ms=%.3f", name, v.size(), name, at(0.5), name, at(0.99), name,
                v.empty() ? 0.0 : v.back());
}

} // namespace

int main()
{
    std::mt19937 rng(2009);
    TTimes random, swatches;
    for (int page = 0; page < 500; ++page) {
        std::array<TColor, SlotCount> colors;
        for (TColor& c : colors)
            c = static_cast<TColor>(rng() & 0xFFFFFF);
        fixPage(colors, random);
    }
    std::vector<TColor> plain(PresetTable.begin(), PresetTable.end());
    for (int grey = 0x11; grey < 0xFF; grey += 0x11)
        plain.push_back(grey * 0x010101);
    for (int page = 0; page < 300; ++page) {
        std::array<TColor, SlotCount> colors;
        for (TColor& c : colors)
            c = plain[rng() % plain.size()];
        fixPage(colors, swatches);
    }
    std::vector<double> moved = random.Moved, every = random.Unfixable;
    moved.insert(moved.end(), swatches.Moved.begin(), swatches.Moved.end());
    every.insert(every.end(), swatches.Unfixable.begin(), swatches.Unfixable.end());
    every.insert(every.end(), moved.begin(), moved.end());
    report("moved", moved);
    report("every", every);
    report("random_moved", random.Moved);
    report("random_unfixable", random.Unfixable);
    report("swatch_moved", swatches.Moved);
    report("swatch_unfixable", swatches.Unfixable);
    std::vector<double> pages = random.Pages, apart = random.PagesApart;
    pages.insert(pages.end(), swatches.Pages.begin(), swatches.Pages.end());
    apart.insert(apart.end(), swatches.PagesApart.begin(), swatches.PagesApart.end());
    report("page", pages);
    report("page_apart", apart);
    std::printf("\n");
}
