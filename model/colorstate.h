// SPDX-License-Identifier: GPL-3.0-or-later
// The five colours of the BODY tag being composed, the slot being edited, its
// three components and the sixteen swatch colours, with the operations the
// main window's handlers perform on them.
#pragma once

#include "tcolor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum TColorSlot : std::uint8_t { slBackground = 0, slText = 1, slLink = 2, slVisitedLink = 3, slActiveLink = 4 };
inline constexpr int SlotCount = 5;

enum class TComponent : std::uint8_t { Red, Green, Blue };

inline constexpr int PresetCount = 16;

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

// The swatch colours in entry order; entry 8 is silver and 9 gray.
inline constexpr std::array<TColor, PresetCount> PresetTable = {
    clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
    clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

inline constexpr std::array<TColor, SlotCount> DefaultSlotColors = {clSilver, clBlack, clBlue, clPurple, clRed};
