// SPDX-License-Identifier: GPL-3.0-or-later
#include "colorstate.h"

#include <cassert>

void SplitColor(TColor value, std::int16_t& red, std::int16_t& green, std::int16_t& blue)
{
    // Compared as a signed number, in three ranges; for 0..0xFFFFFF this is a plain byte split.
    if (value <= 255) {
        red = static_cast<std::int16_t>(value);
        green = 0;
        blue = 0;
    } else if (value <= 65535) {
        red = static_cast<std::int16_t>(value & 0xFF);
        green = static_cast<std::int16_t>((value & 0xFF00) / 256);
        blue = 0;
    } else {
        red = static_cast<std::int16_t>(value & 0xFF);
        green = static_cast<std::int16_t>((value & 0xFF00) / 256);
        blue = static_cast<std::int16_t>((value & 0xFF0000) / 65536);
    }
}

void TColorState::InitColorState()
{
    SlotColors = DefaultSlotColors;
    EditSlot = slText;
    FillPresets();
    // Set directly, not split from the text colour; they agree because it is black.
    RedValue = 0;
    GreenValue = 0;
    BlueValue = 0;
}

void TColorState::FillPresets()
{
    for (int n = 1; n <= PresetCount; ++n)
        PresetColors[n] = PresetTable[static_cast<std::size_t>(n - 1)];
}

void TColorState::StoreEditColor()
{
    // Only the low byte of each component counts; the slot's old bits 24-31 are dropped.
    SlotColors[EditSlot] = (RedValue & 0xFF) + (GreenValue & 0xFF) * 256 + (BlueValue & 0xFF) * 65536;
}

void TColorState::SelectSlot(TColorSlot slot)
{
    EditSlot = slot;
    SplitColor(SlotColors[slot], RedValue, GreenValue, BlueValue);
}

void TColorState::ApplyPreset(int n)
{
    SlotColors[EditSlot] = PresetColors[n];
    SplitColor(SlotColors[EditSlot], RedValue, GreenValue, BlueValue);
}

void TColorState::SetComponent(TComponent component, std::int16_t value)
{
    switch (component) {
    case TComponent::Red: RedValue = value; break;
    case TComponent::Green: GreenValue = value; break;
    case TComponent::Blue: BlueValue = value; break;
    }
}

namespace {

// The model holds no system colour and nothing above 24 bits.
bool isPlainColor(TColor c)
{
    return c >= 0 && c <= 0xFFFFFF;
}

} // namespace

void TColorState::SetEditColor(TColor color)
{
    assert(isPlainColor(color));
    SlotColors[EditSlot] = color;
    SplitColor(SlotColors[EditSlot], RedValue, GreenValue, BlueValue);
}

void TColorState::SetSlotColors(const std::array<TColor, SlotCount>& colors)
{
    for (TColor c : colors)
        assert(isPlainColor(c));
    SlotColors = colors;
    SplitColor(SlotColors[EditSlot], RedValue, GreenValue, BlueValue);
}

void TColorState::SetNamedSlots(const std::array<std::optional<TColor>, SlotCount>& colors)
{
    for (std::size_t slot = 0; slot < colors.size(); ++slot)
        if (colors[slot]) {
            assert(isPlainColor(*colors[slot]));
            SlotColors[slot] = *colors[slot];
        }
    SplitColor(SlotColors[EditSlot], RedValue, GreenValue, BlueValue);
}
