// SPDX-License-Identifier: GPL-3.0-or-later
// Texts the random-use test pastes, as people write them, each with what it should do to the colours.
#pragma once

#include "colorstate.h"

#include <QString>

#include <algorithm>
#include <array>
#include <optional>

class Rng;

// A text to paste and what it should do: the colours it names, or nothing.
struct PasteText {
    QString text;
    bool oneColor = false;
    TColor color = 0;
    std::array<std::optional<TColor>, SlotCount> named{};
    bool changes() const
    {
        return oneColor || std::any_of(named.begin(), named.end(), [](const auto& c) { return c.has_value(); });
    }
};

PasteText randomPasteText(Rng& rng);
