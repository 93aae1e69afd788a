// SPDX-License-Identifier: GPL-3.0-or-later
// The five colours of the BODY tag being composed, the slot being edited, its
// three components and the sixteen swatch colours, with the operations the
// main window's handlers perform on them.
#pragma once

#include "bodyroles.h"
#include "colornames.h"
#include "tcolor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The program indexes its state by these names; they are the BODY tag's roles, so that a page's colours
// as the reader gives them fill the slots in place.
enum TColorSlot : std::uint8_t {
    slBackground = brBackground,
    slText = brText,
    slLink = brLink,
    slVisitedLink = brVisitedLink,
    slActiveLink = brActiveLink
};
inline constexpr int SlotCount = BodyRoleCount;

enum class TComponent : std::uint8_t { Red, Green, Blue };

inline constexpr int PresetCount = int(NamedColorCount);

// Presets are numbered 1..16, as the swatches are.
class TPresetColors {
public:
    TColor& operator[](int n) { return entries_[static_cast<std::size_t>(n - 1)]; }
    TColor operator[](int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }
    bool operator==(const TPresetColors&) const = default;

private:
    std::array<TColor, PresetCount> entries_{};
};

void SplitColor(TColor value, std::int16_t& red, std::int16_t& green, std::int16_t& blue);

struct TColorState {
    // All zero until InitColorState sets the defaults.
    std::array<TColor, SlotCount> SlotColors{};
    TColorSlot EditSlot = slBackground;
    std::int16_t RedValue = 0;
    std::int16_t GreenValue = 0;
    std::int16_t BlueValue = 0;
    TPresetColors PresetColors;

    void InitColorState();
    void FillPresets();
    void StoreEditColor();
    void SelectSlot(TColorSlot slot);
    void ApplyPreset(int n);
    void SetComponent(TComponent component, std::int16_t value);
    // Each of these sets colours, then splits the edited slot's colour into the three components.
    void SetEditColor(TColor color);
    void SetSlotColors(const std::array<TColor, SlotCount>& colors);
    // The slots given take their colour; the others keep theirs.
    void SetNamedSlots(const std::array<std::optional<TColor>, SlotCount>& colors);
};

// The swatch colours in entry order, HTML 4's sixteen in their palette order: entry 8 is silver and 9 gray.
// Taken from the names' table, so that a swatch and its name can never drift apart.
inline constexpr std::array<TColor, PresetCount> PresetTable = [] {
    std::array<TColor, PresetCount> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = NamedColors[i].Value;
    return table;
}();

inline constexpr std::array<TColor, SlotCount> DefaultSlotColors = {clSilver, clBlack, clBlue, clPurple, clRed};
