// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodytag.h"

#include "asciitext.h"
#include "colornames.h"

#include <cstdint>

// Turns the five slot colours into page markup, as one BODY tag or as CSS rules. The tag renders
// each colour in hexadecimal and then swaps its digit pairs, while the rules take the finished
// form from ColorToHtml. Nothing is kept between calls; the caller holds the tag.
std::string ColorToHex6(TColor value)
{
    // Unsigned, so the shift brings in zeros and the loop ends even when the top bit is set.
    auto v = static_cast<std::uint32_t>(value);
    std::string text;
    // The body runs once even for zero, giving a single 0 that is then padded to 000000.
    do {
        text.insert(text.begin(), HexDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (text.size() < 6)
        text.insert(0, 6 - text.size(), '0');
    return text;
}

namespace {

// Characters 5 and 6, then 3 and 4, then 1 and 2 of a rendering: BBGGRR becomes RRGGBB.
void appendSwapped(std::string& s, const std::string& rendering)
{
    // Needs at least six characters, which ColorToHex6 guarantees. Pure red, 0000FF here, becomes
    // FF0000.
    const char rrggbb[] = {rendering[4], rendering[5], rendering[2], rendering[3], rendering[0], rendering[1]};
    s.append(rrggbb, sizeof rrggbb);
}

} // namespace

const std::string& BuildBodyTag(const std::array<TColor, SlotCount>& slotColors, std::string& BodyTag)
{
    // All five renderings are made before the tag is assembled.
    std::array<std::string, SlotCount> rendering;
    for (int slot = slBackground; slot <= slActiveLink; ++slot)
        rendering[static_cast<std::size_t>(slot)] = ColorToHex6(slotColors[static_cast<std::size_t>(slot)]);

    std::string tag;
    // 46 fixed characters and five times six digits make the 76.
    tag.reserve(BodyTagLength);
    tag += "<BODY BGCOLOR=#";
    appendSwapped(tag, rendering[slBackground]);
    tag += " TEXT=#";
    appendSwapped(tag, rendering[slText]);
    tag += " LINK=#";
    appendSwapped(tag, rendering[slLink]);
    tag += " VLINK=#";
    appendSwapped(tag, rendering[slVisitedLink]);
    tag += " ALINK=#";
    appendSwapped(tag, rendering[slActiveLink]);
    tag += ">";
    if (BodyTag != tag)
        BodyTag = std::move(tag);
    return BodyTag;
}

std::string CssRules(const std::array<TColor, SlotCount>& slotColors)
{
    const auto rule = [&](const char* selector, TColorSlot slot) {
        return std::string(selector) + " { color: " + ColorToHtml(slotColors[slot]) + "; }\n";
    };
    return "body { background-color: " + ColorToHtml(slotColors[slBackground]) + "; color: " + ColorToHtml(slotColors[slText]) + "; }\n" +
           rule("a:link", slLink) + rule("a:visited", slVisitedLink) + rule("a:active", slActiveLink);
}
