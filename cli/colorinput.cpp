/*
 * Reads a single colour value, or the five colour attributes of a whole BODY tag. ParseColor
 * decodes hex digits itself and leaves names to ColorByName. ReadBodyTag moves one position
 * through the tag from left to right, hands the colour attributes' values to ParseColor, and
 * returns a message at the first thing it cannot accept. Quoted makes pieces of input fit for such
 * messages.
 */
#include "colorinput.h"

#include "colornames.h"

#include <algorithm>
#include <vector>

namespace {

// Gives -1 for anything that is no hex digit; ParseColor calculates with the result only after
// allHex has passed the digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// True for an empty string too, so callers check the length as well.
bool allHex(std::string_view s)
{
    for (char c : s)
        if (hexValue(c) < 0)
            return false;
    return true;
}

// Red is the lowest byte: 0x12, 0x34, 0x56 give 0x563412. Each part must be 0 to 255, or it would
// run into its neighbour.
TColor fromRgb(int red, int green, int blue) { return red | green << 8 | blue << 16; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = asciiUpper(c);
    return u;
}

// The whitespace HTML allows between attributes.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Defined by exclusion, so digits, hyphens and non-ASCII bytes belong to a name.
bool isNameChar(char c)
{
    return !isSpace(c) && c != '=' && c != '>' && c != '<' && c != '/' && c != '"' && c != '\'';
}

constexpr std::string_view AttributeNames[SlotCount] = {"BGCOLOR", "TEXT", "LINK", "VLINK", "ALINK"};

std::optional<int> slotOfAttribute(std::string_view name)
{
    const std::string u = upper(name);
    for (int slot = 0; slot < SlotCount; ++slot)
        if (u == AttributeNames[slot])
            return slot;
    return std::nullopt;
}

// Positions count from 0 in the code and from 1 in messages.
std::string at(std::size_t pos) { return " at character " + std::to_string(pos + 1); }

std::string malformed(const std::string& why) { return "malformed BODY tag: " + why; }

} // namespace

std::optional<TColor> ParseColor(std::string_view text)
{
    const bool hash = text.starts_with('#');
    const std::string_view digits = hash ? text.substr(1) : text;
    if (digits.size() == 6 && allHex(digits)) {
        auto byte = [&](std::size_t i) { return hexValue(digits[i]) * 16 + hexValue(digits[i + 1]); };
        return fromRgb(byte(0), byte(2), byte(4));
    }
    // Multiplying by 17 doubles a hex digit: A is 10, and 170 is AA. Three digits need the '#',
    // while six are accepted without it.
    if (hash && digits.size() == 3 && allHex(digits))
        return fromRgb(hexValue(digits[0]) * 17, hexValue(digits[1]) * 17, hexValue(digits[2]) * 17);
    if (hash)
        return std::nullopt;
    return ColorByName(text);
}

// Clears colors first. After an error it may hold the attributes read before the fault, so it is
// meaningful only when the returned string is empty.
std::string ReadBodyTag(std::string_view tag, TSlotChoices& colors)
{
    colors = {};
    std::size_t pos = 0;
    auto skipSpace = [&] {
        const std::size_t start = pos;
        while (pos < tag.size() && isSpace(tag[pos]))
            ++pos;
        return pos > start;
    };

    skipSpace();
    // The character after "<BODY" must not continue the name, so "<BODYX" is refused. A bare
    // "<BODY" passes here and fails below for want of '>'.
    if (upper(tag.substr(pos, 5)) != "<BODY" || (pos + 5 < tag.size() && isNameChar(tag[pos + 5])))
        return "not a BODY tag: it must begin with '<BODY'";
    pos += 5;

    std::vector<std::string> seen;
    bool spaced = false;
    for (;;) {
        // skipSpace comes first in the || so that it runs even when spaced is already true from a
        // bare attribute.
        spaced = skipSpace() || spaced;
        if (pos == tag.size())
            return malformed("no '>' at the end");
        if (tag[pos] == '>') {
            ++pos;
            break;
        }
        const std::size_t nameStart = pos;
        while (pos < tag.size() && isNameChar(tag[pos]))
            ++pos;
        if (pos == nameStart)
            return malformed("unexpected " + Quoted(tag.substr(pos, 1)) + at(pos));
        const std::string_view name = tag.substr(nameStart, pos - nameStart);
        // Refuses TEXT="red"LINK="blue" at LINK, since nothing separates it from the closing
        // quote.
        if (!spaced)
            return malformed("no space before " + std::string(name) + at(nameStart));
        spaced = false;

        std::optional<std::string_view> value;
        const std::size_t afterName = pos;
        skipSpace();
        if (pos < tag.size() && tag[pos] == '=') {
            ++pos;
            skipSpace();
            if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
                // Looks for the same kind of quote that opened the value, so the other kind may
                // stand inside it.
                const std::size_t close = tag.find(tag[pos], pos + 1);
                if (close == std::string_view::npos)
                    return malformed("unterminated quoted value of " + std::string(name));
                value = tag.substr(pos + 1, close - pos - 1);
                pos = close + 1;
            } else {
                const std::size_t valueStart = pos;
                // An unquoted value runs to whitespace or '>', so a '/' belongs to it.
                while (pos < tag.size() && !isSpace(tag[pos]) && tag[pos] != '>')
                    ++pos;
                if (pos == valueStart)
                    return malformed("no value after " + std::string(name) + "=");
                value = tag.substr(valueStart, pos - valueStart);
            }
        } else {
            // A bare attribute such as HIDDEN; the space skipped after it still separates.
            spaced = pos > afterName;
        }

        const std::string key = upper(name);
        // Covers every attribute, not only the colours, and compares in upper case, so "text" and
        // "TEXT" are the same one.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return std::string(name) + " is given twice";
        seen.push_back(key);

        if (const auto slot = slotOfAttribute(name)) {
            // Only the colour attributes must have a value; others may stand bare.
            if (!value)
                return malformed("no value for " + std::string(name));
            const auto color = ParseColor(*value);
            if (!color)
                return "unknown colour " + Quoted(*value) + " for " + std::string(name);
            colors[static_cast<std::size_t>(*slot)] = color;
        }
    }
    skipSpace();
    if (pos != tag.size())
        return malformed("text after '>'" + at(pos));
    return {};
}

std::string Quoted(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string q = "'";
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. As unsigned they pass unchanged, which keeps UTF-8 text whole; a tab becomes
        // \x09.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            q += "\\x";
            q += digits[u >> 4];
            q += digits[u & 0xF];
        } else {
            q += c;
        }
    }
    return q + "'";
}
