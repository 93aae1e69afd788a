/*
 * Looks up the sixteen swatch colours by name or by value and writes a colour as #RRGGBB. Both
 * lookups walk the same table from the start and return nothing when no entry fits.
 */
#include "colornames.h"

namespace {

// Not std::tolower: its answer depends on the locale, and names are ASCII.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<TColor> ColorByName(std::string_view name)
{
    for (const TNamedColor& c : NamedColors)
        if (equalIgnoringCase(c.Name, name))
            return c.Value;
    return std::nullopt;
}

std::optional<std::string_view> NameOfColor(TColor value)
{
    for (const TNamedColor& c : NamedColors)
        if (c.Value == value)
            return c.Name;
    return std::nullopt;
}

// The high four bits of a byte pick the first digit and the low four the second: 192 is 12 and 0,
// written C0.
std::string ColorToHtml(TColor value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int byte : {RedOf(value), GreenOf(value), BlueOf(value)}) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}
