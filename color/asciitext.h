// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII helpers for the text the model reads and writes: the hexadecimal alphabet, case, spaces, UTF-8.
// Not <cctype>: its answers depend on the locale, and every form read here is ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Upper case, as the tag and the #RRGGBB form write them.
inline constexpr char HexDigits[] = "0123456789ABCDEF";

// 0..15 for a hexadecimal digit in either case, -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// The whitespace HTML and CSS share: space, tab, line feed, form feed, carriage return.
constexpr bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

constexpr std::string_view TrimAsciiSpace(std::string_view s)
{
    while (!s.empty() && IsAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string AsciiLowered(std::string_view s);

// The length of the well-formed UTF-8 sequence at text[pos], or 0 where there is none (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a code point above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// cp, a code point up to U+10FFFF, written as UTF-8 at the end of out.
void AppendUtf8(std::string& out, std::uint32_t cp);

// text in single quotes for a one-line message. Control characters (C0, DEL, C1), the Unicode line and
// paragraph separators and bytes that are not UTF-8 become \xHH, byte by byte, so the line stays one line
// whatever was typed. Past limit bytes the text is cut at a character and "..." follows the closing quote.
std::string Quoted(std::string_view text, std::size_t limit = std::string_view::npos);
