// SPDX-License-Identifier: GPL-3.0-or-later
#include "asciitext.h"

#include <algorithm>

// Lowers ASCII text, measures and writes UTF-8 sequences, and quotes text for messages. Quoted
// steps through its input by Utf8SequenceLength, so it cuts and escapes at character boundaries
// and takes an ill-formed byte on its own.
std::string AsciiLowered(std::string_view s)
{
    std::string lowered(s);
    for (char& c : lowered)
        c = AsciiLower(c);
    return lowered;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    // Reads 0 past the end. As 0 is no continuation byte, a sequence cut short fails the range
    // checks below without a test of its own.
    const auto byte = [&](std::size_t i) { return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u; };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    // The allowed range of the second byte narrows for the leads where an overlong form, a surrogate or a
    // code point above U+10FFFF would begin.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

std::string Quoted(std::string_view text, std::size_t limit)
{
    std::string q = "'";
    const auto escape = [&](std::string_view bytes) {
        for (char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            q += "\\x";
            q += HexDigits[u >> 4];
            q += HexDigits[u & 0xF];
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // The limit counts bytes of the input, not of the escaped result. A character that would
        // cross it is left out whole.
        if (i + std::max<std::size_t>(length, 1) > limit)
            return q + "'...";
        const std::string_view sequence = text.substr(i, length ? length : 1);
        const auto lead = static_cast<unsigned char>(sequence[0]);
        const auto second = sequence.size() > 1 ? static_cast<unsigned char>(sequence[1]) : 0u;
        const bool c0OrDel = length == 1 && (lead < 0x20 || lead == 0x7F);
        // U+0080 to U+009F are written C2 80 to C2 9F; U+0085 comes out as \xC2\x85.
        const bool c1 = length == 2 && lead == 0xC2 && second < 0xA0;
        const bool lineSeparator = length == 3 && sequence == "\xE2\x80\xA8";
        const bool paragraphSeparator = length == 3 && sequence == "\xE2\x80\xA9";
        if (length == 0 || c0OrDel || c1 || lineSeparator || paragraphSeparator)
            escape(sequence);
        else
            q += sequence;
        i += sequence.size();
    }
    return q + "'";
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    // Each byte after the lead carries six bits: U+20AC splits into 2, 02 and 2C and becomes E2 82
    // AC.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
