// SPDX-License-Identifier: GPL-3.0-or-later
#include "nearestcolor.h"

#include "contrast.h"
#include "oklab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

// A branch and bound over boxes of the RGB cube. Relative luminance and OKLab's cone responses l, m and s
// grow with each channel, so a box's corners give its range of luminance (and with it whether a colour in
// it can reach the ratios) and of l, m and s, from which a lower bound on the distance of any of its colours
// to the target follows. Boxes are taken nearest bound first and halved until they are small enough to
// look at colour by colour; the search ends when no box left could hold a nearer colour.

namespace {

// Rounding moves a bound by a few units in the last place; these margins keep every prune on the safe side,
// and the colours themselves are always judged exactly.
constexpr double LuminanceMargin = 1e-12;
constexpr double DistanceMargin = 1e-12;
// Widens every range the bound works with, for the rounding in computing it.
constexpr double BoundSlack = 1e-12;
// A box of at most this many colours is looked at colour by colour.
constexpr int LeafColours = 8;

double luminanceOf(double red, double green, double blue)
{
    // The expression RelativeLuminance evaluates, so that the two agree to the last bit.
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

// The distance from x to the interval [lo, hi], squared.
double gapSquared(double x, double lo, double hi)
{
    const double d = x < lo ? lo - x : x > hi ? x - hi : 0.0;
    return d * d;
}

struct TBox {
    std::array<std::uint8_t, 3> Lo, Hi; // red, green, blue
    double Bound;                       // no colour in the box is nearer than this, squared
};

struct TNearerBoundFirst {
    bool operator()(const TBox& x, const TBox& y) const { return x.Bound > y.Bound; }
};

std::uint32_t rrggbb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

class TSearch {
public:
    TSearch(TColor target, std::span<const TContrastCondition> conditions)
    {
        for (int byte = 0; byte < 256; ++byte)
            lin_[static_cast<std::size_t>(byte)] = SrgbToLinear(byte);
        const double r = lin(RedOf(target)), g = lin(GreenOf(target)), b = lin(BlueOf(target));
        target_ = LinearSrgbToOkLab(r, g, b);

        // Each condition forbids the luminances strictly between the darkest and the lightest that still pass.
        std::vector<std::pair<double, double>> forbidden;
        for (const TContrastCondition& c : conditions) {
            const double against = RelativeLuminance(c.Against);
            conditions_.push_back({against, c.MinRatio});
            const double darkest = (against + 0.05) / c.MinRatio - 0.05 + LuminanceMargin;
            const double lightest = c.MinRatio * (against + 0.05) - 0.05 - LuminanceMargin;
            if (darkest < lightest)
                forbidden.emplace_back(darkest, lightest);
        }
        std::sort(forbidden.begin(), forbidden.end());
        for (const auto& f : forbidden) {
            if (!forbidden_.empty() && f.first < forbidden_.back().second)
                forbidden_.back().second = std::max(forbidden_.back().second, f.second);
            else
                forbidden_.push_back(f);
        }
    }

    std::optional<TColor> run()
    {
        std::priority_queue<TBox, std::vector<TBox>, TNearerBoundFirst> boxes;
        boxes.push({{0, 0, 0}, {255, 255, 255}, 0.0});
        while (!boxes.empty()) {
            const TBox box = boxes.top();
            boxes.pop();
            if (found_ && box.Bound > bestDistance_ + DistanceMargin)
                break;
            const int size[3] = {box.Hi[0] - box.Lo[0] + 1, box.Hi[1] - box.Lo[1] + 1, box.Hi[2] - box.Lo[2] + 1};
            if (size[0] * size[1] * size[2] <= LeafColours) {
                scan(box);
                continue;
            }
            const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : size[1] >= size[2] ? 1 : 2;
            const int middle = (box.Lo[static_cast<std::size_t>(axis)] + box.Hi[static_cast<std::size_t>(axis)]) / 2;
            TBox low = box, high = box;
            low.Hi[static_cast<std::size_t>(axis)] = static_cast<std::uint8_t>(middle);
            high.Lo[static_cast<std::size_t>(axis)] = static_cast<std::uint8_t>(middle + 1);
            for (TBox* child : {&low, &high})
                if (narrow(*child)) {
                    child->Bound = lowerBound(*child);
                    if (!found_ || child->Bound <= bestDistance_ + DistanceMargin)
                        boxes.push(*child);
                }
        }
        if (!found_)
            return std::nullopt;
        return static_cast<TColor>((best_ >> 16) | (best_ & 0xFF00) | (best_ & 0xFF) << 16);
    }

private:
    double lin(int byte) const { return lin_[static_cast<std::size_t>(byte)]; }

    // Narrows the box to the colours whose luminance some condition can let pass, as far as the corners
    // tell; false when none is left. Where the box's luminances meet one allowed interval only, each channel
    // is cut to the values that can still reach it with the other two at their most favourable ends.
    bool narrow(TBox& box) const
    {
        for (int round = 0; round < 2; ++round) {
            const double darkest = luminanceOf(lin(box.Lo[0]), lin(box.Lo[1]), lin(box.Lo[2]));
            const double lightest = luminanceOf(lin(box.Hi[0]), lin(box.Hi[1]), lin(box.Hi[2]));
            // The allowed interval [from, to] the box meets, if it meets only one.
            double from = 0, to = 1;
            int met = 0;
            double allowedFrom = -1;
            for (std::size_t i = 0; i <= forbidden_.size(); ++i) {
                const double allowedTo = i < forbidden_.size() ? forbidden_[i].first : 2.0;
                if (allowedFrom <= lightest && darkest <= allowedTo) {
                    ++met;
                    from = allowedFrom;
                    to = allowedTo;
                }
                if (i < forbidden_.size())
                    allowedFrom = forbidden_[i].second;
            }
            if (met == 0)
                return false;
            if (met > 1 || (from <= darkest && lightest <= to))
                return true;
            bool changed = false;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                // The luminance of the colour with this channel at v and the others at their low or high ends.
                const auto with = [&](int v, const std::array<std::uint8_t, 3>& others) {
                    std::array<int, 3> c = {others[0], others[1], others[2]};
                    c[axis] = v;
                    return luminanceOf(lin(c[0]), lin(c[1]), lin(c[2]));
                };
                int lo = box.Lo[axis], hi = box.Hi[axis];
                // The least v that can reach from, with the other channels high.
                if (with(lo, box.Hi) < from) {
                    if (with(hi, box.Hi) < from)
                        return false;
                    int a = lo, b = hi; // with(a) < from <= with(b)
                    while (b - a > 1) {
                        const int mid = (a + b) / 2;
                        (with(mid, box.Hi) < from ? a : b) = mid;
                    }
                    lo = b;
                }
                // The greatest v that can stay at or below to, with the other channels low.
                if (with(hi, box.Lo) > to) {
                    if (with(lo, box.Lo) > to)
                        return false;
                    int a = lo, b = hi; // with(a) <= to < with(b)
                    while (b - a > 1) {
                        const int mid = (a + b) / 2;
                        (with(mid, box.Lo) > to ? b : a) = mid;
                    }
                    hi = a;
                }
                if (lo != box.Lo[axis] || hi != box.Hi[axis]) {
                    box.Lo[axis] = static_cast<std::uint8_t>(lo);
                    box.Hi[axis] = static_cast<std::uint8_t>(hi);
                    changed = true;
                }
            }
            if (!changed)
                return true;
        }
        return true;
    }

    // Each OKLab axis is a sum of cube roots of the cone responses, which are linear in linear RGB. On the
    // box, each cube root lies between its chord and the chord raised by the root's largest gap above it
    // (the root is concave), so each axis is an affine function of linear RGB plus a small known range:
    // its extremes over the box are at corners. The bound is the distance from the target to that range.
    double lowerBound(const TBox& box) const
    {
        const double lo[3] = {lin(box.Lo[0]), lin(box.Lo[1]), lin(box.Lo[2])};
        const double hi[3] = {lin(box.Hi[0]), lin(box.Hi[1]), lin(box.Hi[2])};
        double slope[3][3]; // d(cube root of cone i) / d(linear channel j), of the chord
        double offset[3];   // the chord of cone i at linear RGB 0
        double gap[3];      // how far the cube root of cone i rises above its chord on the box
        for (std::size_t i = 0; i < 3; ++i) {
            const double* w = OkLabConeWeights[i];
            const double u0 = w[0] * lo[0] + w[1] * lo[1] + w[2] * lo[2];
            const double u1 = w[0] * hi[0] + w[1] * hi[1] + w[2] * hi[2];
            const double f0 = std::cbrt(u0), f1 = std::cbrt(u1);
            const double k = (f1 - f0) / (u1 - u0);
            // The root's slope equals the chord's where the root is 1 / sqrt(3k).
            const double root = 1 / std::sqrt(3 * k);
            gap[i] = std::max(0.0, root - f0 - k * (root * root * root - u0)) + BoundSlack;
            offset[i] = f0 - k * u0;
            for (std::size_t j = 0; j < 3; ++j)
                slope[i][j] = k * w[j];
        }
        double d = 0;
        const double t[3] = {target_.L, target_.a, target_.b};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double* c = OkLabWeights[axis];
            double min = 0, max = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                const double base = c[i] * offset[i];
                min += base + std::min(0.0, c[i] * gap[i]);
                max += base + std::max(0.0, c[i] * gap[i]);
            }
            for (std::size_t j = 0; j < 3; ++j) {
                const double v = c[0] * slope[0][j] + c[1] * slope[1][j] + c[2] * slope[2][j];
                min += v * (v > 0 ? lo[j] : hi[j]);
                max += v * (v > 0 ? hi[j] : lo[j]);
            }
            d += gapSquared(t[axis], min - BoundSlack, max + BoundSlack);
        }
        return d;
    }

    void scan(const TBox& box)
    {
        for (int r = box.Lo[0]; r <= box.Hi[0]; ++r)
            for (int g = box.Lo[1]; g <= box.Hi[1]; ++g)
                for (int b = box.Lo[2]; b <= box.Hi[2]; ++b) {
                    const double y = luminanceOf(lin(r), lin(g), lin(b));
                    if (!std::all_of(conditions_.begin(), conditions_.end(),
                                     [y](const auto& c) { return LuminanceContrastRatio(y, c.first) >= c.second; }))
                        continue;
                    const double d = OkLabDistanceSquared(LinearSrgbToOkLab(lin(r), lin(g), lin(b)), target_);
                    const std::uint32_t value = rrggbb(r, g, b);
                    if (!found_ || d < bestDistance_ || (d == bestDistance_ && value < best_)) {
                        found_ = true;
                        bestDistance_ = d;
                        best_ = value;
                    }
                }
    }

    std::array<double, 256> lin_{};
    TOkLab target_;
    std::vector<std::pair<double, double>> conditions_; // the luminance against, the ratio
    std::vector<std::pair<double, double>> forbidden_;  // open intervals of luminance, sorted, apart
    bool found_ = false;
    double bestDistance_ = 0;
    std::uint32_t best_ = 0; // as #RRGGBB
};

} // namespace

bool MeetsConditions(TColor color, std::span<const TContrastCondition> conditions)
{
    return std::all_of(conditions.begin(), conditions.end(),
                       [color](const TContrastCondition& c) { return ContrastRatio(color, c.Against) >= c.MinRatio; });
}

std::optional<TColor> NearestPassingColor(TColor target, std::span<const TContrastCondition> conditions)
{
    target &= 0xFFFFFF;
    if (MeetsConditions(target, conditions))
        return target;
    return TSearch(target, conditions).run();
}
