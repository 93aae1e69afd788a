// SPDX-License-Identifier: GPL-3.0-or-later
#include "modelops.h"

#include "bodytag.h"
#include "colorstate.h"

#include <array>
#include <cstdio>

namespace {

// The reference model's own values, written out here rather than taken from the program's tables:
// the sixteen swatches in order (0x00BBGGRR), and the five colours at start.
constexpr TColor ExpectedPresets[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Indexed by slot number. Red is the low byte, so 0xFF0000 is pure blue and 0x0000FF pure red.
constexpr std::array<TColor, SlotCount> ExpectedStart = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};

enum class Op { SelectSlot, ApplyPreset, SetComponent };

// Only SetComponent reads the component; the other two operations leave it at its default.
struct Decoded {
    Op op;
    int arg; // slot, preset number or component value
    TComponent component = TComponent::Red;
};

// Total over both bytes, so no input is rejected. Dividing by 4 drops the part that chose the
// operation: first = 6, second = 200 gives 6 % 4 = 2, SetComponent, on component (6 / 4) % 3 = 1
// with value 200.
Decoded decode(std::uint8_t first, std::uint8_t second)
{
    switch (first % 4) {
    case 0: return {Op::SelectSlot, second % SlotCount};
    // Presets count from 1: second = 15 gives preset 16, and 16 wraps round to preset 1.
    case 1: return {Op::ApplyPreset, second % PresetCount + 1};
    default: return {Op::SetComponent, second, TComponent((first / 4) % 3)};
    }
}

const char* componentName(TComponent c)
{
    return c == TComponent::Red ? "Red" : c == TComponent::Green ? "Green" : "Blue";
}

std::string describe(const Decoded& d)
{
    char text[64];
    switch (d.op) {
    case Op::SelectSlot: std::snprintf(text, sizeof text, "SelectSlot(%d)", d.arg); break;
    case Op::ApplyPreset: std::snprintf(text, sizeof text, "ApplyPreset(%d)", d.arg); break;
    case Op::SetComponent: std::snprintf(text, sizeof text, "SetComponent(%s, %d)", componentName(d.component), d.arg); break;
    }
    return text;
}

// What the state should hold, kept as the user sees it: five colours, the slot, three components.
struct Expected {
    std::array<TColor, SlotCount> slots = ExpectedStart;
    int slot = slText;
    // Must stay the split of slots[slot]; each branch of apply restores that before it returns.
    std::array<int, 3> rgb{0, 0, 0};

    void split(TColor c) { rgb = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }
    void apply(const Decoded& d)
    {
        switch (d.op) {
        case Op::SelectSlot:
            slot = d.arg;
            // Selecting changes no colour, but the components must now be those of the newly
            // chosen slot.
            split(slots[std::size_t(slot)]);
            break;
        case Op::ApplyPreset:
            slots[std::size_t(slot)] = ExpectedPresets[d.arg - 1];
            split(slots[std::size_t(slot)]);
            break;
        case Op::SetComponent:
            rgb[std::size_t(d.component)] = d.arg;
            // The two components not named keep their values: {192, 192, 192} with green set to 0
            // gives 0xC000C0.
            slots[std::size_t(slot)] = rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
            break;
        }
    }
};

// The tag written out directly from the colours, red first.
std::string expectedTag(const std::array<TColor, SlotCount>& slots)
{
    // Two digits a component make the text 76 characters whatever the colours, so it fits with its
    // terminator.
    char text[128];
    const auto rrggbb = [&](int slot) {
        const TColor c = slots[std::size_t(slot)];
        return std::array<int, 3>{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    };
    const auto bg = rrggbb(slBackground), tx = rrggbb(slText), li = rrggbb(slLink), vl = rrggbb(slVisitedLink), al = rrggbb(slActiveLink);
    std::snprintf(text, sizeof text,
                  "<BODY BGCOLOR=#%02X%02X%02X TEXT=#%02X%02X%02X LINK=#%02X%02X%02X VLINK=#%02X%02X%02X ALINK=#%02X%02X%02X>", bg[0],
                  bg[1], bg[2], tx[0], tx[1], tx[2], li[0], li[1], li[2], vl[0], vl[1], vl[2], al[0], al[1], al[2]);
    return text;
}

// Prints the number as stored, blue first, so a colour here reads in the opposite order to the
// tag. A negative value shows as a large unsigned one.
std::string hex6(TColor c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
    return text;
}

// Returns the first broken rule, or an empty string when all hold. Ranges are tested before
// equality, so an out-of-range value is reported as such.
std::string check(const TColorState& s, const Expected& e, const TPresetColors& presets, const std::string& bodyTag,
                  const std::string& returned)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TColor c = s.SlotColors[std::size_t(slot)];
        if (c < 0 || c > 0xFFFFFF)
            return "slot " + std::to_string(slot) + " holds " + hex6(c);
        if (c != e.slots[std::size_t(slot)])
            return "slot " + std::to_string(slot) + " holds " + hex6(c) + ", expected " + hex6(e.slots[std::size_t(slot)]);
    }
    if (s.EditSlot != e.slot)
        return "the edited slot is " + std::to_string(int(s.EditSlot)) + ", expected " + std::to_string(e.slot);
    const std::array<int, 3> rgb{s.RedValue, s.GreenValue, s.BlueValue};
    for (int i = 0; i < 3; ++i) {
        if (rgb[std::size_t(i)] < 0 || rgb[std::size_t(i)] > 255)
            return "component " + std::to_string(i) + " is " + std::to_string(rgb[std::size_t(i)]);
        if (rgb[std::size_t(i)] != e.rgb[std::size_t(i)])
            return "component " + std::to_string(i) + " is " + std::to_string(rgb[std::size_t(i)]) + ", expected " +
                   std::to_string(e.rgb[std::size_t(i)]);
    }
    // Compares the state with itself, not with the model: slot and components must agree.
    if (s.SlotColors[s.EditSlot] != s.RedValue + 256 * s.GreenValue + 65536 * s.BlueValue)
        return "the edited slot holds " + hex6(s.SlotColors[s.EditSlot]) + ", not its components";
    if (!(s.PresetColors == presets))
        return "the preset colours changed";
    const std::string tag = expectedTag(s.SlotColors);
    if (bodyTag != tag)
        return "the tag is " + bodyTag + ", expected " + tag;
    // Compares addresses, since a returned copy with the same text would pass the comparison
    // above.
    if (&returned != &bodyTag)
        return "BuildBodyTag returned another string than the one it composed into";
    // The text already equals the expected tag here, so this holds the constant BodyTagLength to
    // the real length.
    if (bodyTag.size() != BodyTagLength)
        return "the tag has " + std::to_string(bodyTag.size()) + " characters";
    return {};
}

} // namespace

std::string RunModelOps(const std::uint8_t* data, std::size_t size)
{
    // As at start-up: the state initialised, the tag composed once.
    TColorState state;
    state.InitColorState();
    Expected expected;
    TPresetColors presets;
    for (int n = 1; n <= PresetCount; ++n)
        presets[n] = ExpectedPresets[n - 1];
    // One string serves the whole run, so text left over from an earlier tag would show up as a
    // mismatch.
    std::string bodyTag;
    state.StoreEditColor();
    const std::string& first = BuildBodyTag(state.SlotColors, bodyTag);
    if (std::string problem = check(state, expected, presets, bodyTag, first); !problem.empty())
        return "at start: " + problem;

    // Written as i + 1 < size because size - 1 would wrap round for an empty input. With no bytes
    // or one, only the start is checked.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const Decoded d = decode(data[i], data[i + 1]);
        switch (d.op) {
        case Op::SelectSlot: state.SelectSlot(TColorSlot(d.arg)); break;
        case Op::ApplyPreset: state.ApplyPreset(d.arg); break;
        case Op::SetComponent: state.SetComponent(d.component, std::int16_t(d.arg)); break;
        }
        // The model's apply writes the slot at once, so the two are compared only after this call
        // and the new tag.
        state.StoreEditColor();
        const std::string& returned = BuildBodyTag(state.SlotColors, bodyTag);
        expected.apply(d);
        if (std::string problem = check(state, expected, presets, bodyTag, returned); !problem.empty())
            return "after operation " + std::to_string(i / 2 + 1) + ", " + describe(d) + ": " + problem;
    }
    return {};
}

std::string DescribeModelOps(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += std::to_string(i / 2 + 1) + ". " + describe(decode(data[i], data[i + 1])) + "\n";
    return text;
}
