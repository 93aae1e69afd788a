// One colour as a person or a style sheet writes it.
#include "asciitext.h"
#include "colornames.h"
#include "colorreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Red goes in the lowest byte, so pure red is 0x0000FF. The parts must already be within 0 to 255,
// or one would spill into the next.
TColor fromRgb(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}

// The wrappers below build the result in one place. A failure carries the value 0, which is also
// black, so the error has to be looked at before the colour.
TParsedColor color(TColor c)
{
    return {TReadError::None, c};
}
TParsedColor failure(TReadError error)
{
    return {error, 0};
}

std::optional<TParsedColor> hexColor(std::string_view digits)
{
    for (char c : digits)
        if (HexDigitValue(c) < 0)
            return std::nullopt;
    const auto nibble = [&](std::size_t i) { return HexDigitValue(digits[i]); };
    const auto byte = [&](std::size_t i) { return nibble(i) * 16 + nibble(i + 1); };
    switch (digits.size()) {
    case 3: return color(fromRgb(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17));
    case 4: return nibble(3) == 15 ? color(fromRgb(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17)) : failure(TReadError::TransparentColor);
    case 6: return color(fromRgb(byte(0), byte(2), byte(4)));
    case 8: return byte(6) == 255 ? color(fromRgb(byte(0), byte(2), byte(4))) : failure(TReadError::TransparentColor);
    default: return std::nullopt;
    }
}

// A component of rgb() or hsl(): a number, a percentage, a number with a unit, or the keyword none.
struct TComponentValue {
    enum Kind { Number, Percentage, Angle, None } kind;
    double value; // an angle in degrees
};

// CSS's <number>: optional sign, digits with an optional fraction (or a fraction alone), optional exponent.
std::size_t numberLength(std::string_view s)
{
    // Returns how many characters from the start make up the number, 0 for none; the rest is the
    // unit. The helper moves i and tells whether it passed at least one digit.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const bool whole = digits();
    bool fraction = false;
    // The point counts only with a digit behind it. "5." is therefore the number 5 with "." left
    // over, which componentValue then refuses as a unit.
    if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
        ++i;
        fraction = digits();
    }
    if (!whole && !fraction)
        return 0;
    // An "e" is an exponent only if digits follow, with or without a sign. Otherwise i stays
    // before it and the letter becomes part of the unit, so "2em" gives length 1.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            i = j;
            digits();
        }
    }
    return i;
}

// Whether a number too large or too small for a double is large: the place of its first significant digit
// plus its exponent, so 1e400 and 1000e-10 are large but 1e-400 is not.
bool beyondDoubleIsLarge(std::string_view number)
{
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        const std::string_view digits = number.substr(e + 1);
        const bool negative = digits.starts_with('-');
        // The cap keeps a long row of exponent digits from overflowing while still being far
        // beyond the range of a double.
        for (char c : digits.substr(digits.starts_with('-') || digits.starts_with('+') ? 1 : 0))
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000L);
        exponent = negative ? -exponent : exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // The mantissa is zero, and no exponent makes that large.
    if (first == std::string_view::npos)
        return false;
    // The power of ten of the first digit that is not zero: 3 for "1000", since the point is taken
    // to stand at its end, and -3 for "0.001".
    const long place = first < point ? long(point - first) - 1 : -long(first - point);
    return place + exponent > 0;
}

// Reads one whole token. Nothing comes back if it does not begin with a number or if its unit is
// unknown; which kinds are allowed in which place is left to the callers. Angles are turned into
// degrees here, so "0.5turn" gives 180.
std::optional<TComponentValue> componentValue(std::string_view token)
{
    if (EqualIgnoringAsciiCase(token, "none"))
        return TComponentValue{TComponentValue::None, 0};
    const std::size_t length = numberLength(token);
    if (length == 0)
        return std::nullopt;
    // from_chars takes no leading '+'; a number too large for a double is infinite, and clamped later.
    const std::string_view digits = token.substr(token[0] == '+' ? 1 : 0, token[0] == '+' ? length - 1 : length);
    double value = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports too large and too small alike and sets no value, so the text itself
    // decides between infinity and zero. The sign is kept: -1e400 becomes minus infinity, which a
    // channel clamps to 0.
    if (status == std::errc::result_out_of_range)
        value = (beyondDoubleIsLarge(digits) ? HUGE_VAL : 0.0) * (digits[0] == '-' ? -1 : 1);
    else if (status != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // The unit is whatever follows the number directly, as spaces have already split the tokens.
    const std::string_view unit = token.substr(length);
    if (unit.empty())
        return TComponentValue{TComponentValue::Number, value};
    if (unit == "%")
        return TComponentValue{TComponentValue::Percentage, value};
    static constexpr struct {
        std::string_view name;
        double degrees;
    } angles[] = {{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / std::numbers::pi}, {"turn", 360.0}};
    for (const auto& a : angles)
        if (EqualIgnoringAsciiCase(unit, a.name))
            return TComponentValue{TComponentValue::Angle, value * a.degrees};
    return std::nullopt;
}

// Infinities end at the nearer bound, which is what lets componentValue return them.
double clamped(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// A channel from 0 to 255, rounded half up as CSS rounds it. The allowance of a billionth keeps a value that
// is exactly one half on paper, such as 30% of 255, from falling just short of it in binary.
int channel(double v)
{
    return static_cast<int>(std::floor(clamped(v, 0, 255) + 0.5 + 1e-9));
}

// The values are views into the text being parsed and must not outlive it.
struct TArguments {
    std::vector<std::string_view> values; // the three components, then the alpha if there is one
    bool legacy = false;                  // separated by commas
};

// Splits what stands between the parentheses into components: "0, 128, 255" or "0 128 255 / 1".
std::optional<TArguments> splitArguments(std::string_view inner)
{
    TArguments a;
    std::vector<char> separators; // ',' or '/' or ' ' before each value after the first
    std::size_t i = 0;
    char pending = 0;
    while (i < inner.size()) {
        const char c = inner[i];
        if (IsAsciiSpace(c)) {
            ++i;
            continue;
        }
        if (c == ',' || c == '/') {
            if (pending || a.values.empty())
                return std::nullopt;
            pending = c;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < inner.size() && !IsAsciiSpace(inner[i]) && inner[i] != ',' && inner[i] != '/')
            ++i;
        if (!a.values.empty())
            separators.push_back(pending ? pending : ' ');
        pending = 0;
        a.values.push_back(inner.substr(start, i - start));
    }
    if (pending)
        return std::nullopt;
    if (a.values.size() != 3 && a.values.size() != 4)
        return std::nullopt;
    a.legacy = separators[0] == ',';
    for (std::size_t s = 0; s < separators.size(); ++s) {
        const bool beforeAlpha = s == 2;
        const char expected = a.legacy ? ',' : beforeAlpha ? '/' : ' ';
        if (separators[s] != expected)
            return std::nullopt;
    }
    return a;
}

// The alpha, which must come out 1 (or more, clamped to 1): a BODY tag's colours are opaque.
std::optional<TReadError> alphaProblem(const TArguments& a)
{
    if (a.values.size() < 4)
        return std::nullopt;
    const auto alpha = componentValue(a.values[3]);
    if (!alpha || alpha->kind == TComponentValue::Angle || (a.legacy && alpha->kind == TComponentValue::None))
        return TReadError::MalformedColor;
    const double opacity = alpha->kind == TComponentValue::Percentage ? alpha->value / 100 : alpha->value;
    if (alpha->kind == TComponentValue::None || !(opacity >= 1))
        return TReadError::TransparentColor;
    return std::nullopt;
}

TParsedColor rgbFunction(const TArguments& a)
{
    int rgb[3];
    std::optional<TComponentValue::Kind> legacyKind;
    for (int i = 0; i < 3; ++i) {
        const auto v = componentValue(a.values[std::size_t(i)]);
        if (!v || v->kind == TComponentValue::Angle)
            return failure(TReadError::MalformedColor);
        if (a.legacy) {
            // The comma form takes three numbers or three percentages, never a mixture, and no none.
            if (v->kind == TComponentValue::None || (legacyKind && *legacyKind != v->kind))
                return failure(TReadError::MalformedColor);
            legacyKind = v->kind;
        }
        // 50% is 127.5, which rounds to 128: multiplied first, so that the halves stay exact.
        rgb[i] = channel(v->kind == TComponentValue::Percentage ? v->value * 255 / 100 : v->value);
    }
    if (const auto problem = alphaProblem(a))
        return failure(*problem);
    return color(fromRgb(rgb[0], rgb[1], rgb[2]));
}

TParsedColor hslFunction(const TArguments& a)
{
    const auto hue = componentValue(a.values[0]);
    if (!hue || hue->kind == TComponentValue::Percentage || (a.legacy && hue->kind == TComponentValue::None))
        return failure(TReadError::MalformedColor);
    double percent[2];
    for (int i = 0; i < 2; ++i) {
        const auto v = componentValue(a.values[std::size_t(i) + 1]);
        // The comma form takes percentages only; the space form also numbers, which mean the same.
        if (!v || v->kind == TComponentValue::Angle || (a.legacy && v->kind != TComponentValue::Percentage))
            return failure(TReadError::MalformedColor);
        percent[i] = clamped(v->value, 0, 100);
    }
    if (const auto problem = alphaProblem(a))
        return failure(*problem);

    double h = std::isfinite(hue->value) ? std::fmod(hue->value, 360.0) : 0.0;
    if (h < 0)
        h += 360;
    const double s = percent[0], l = percent[1];
    // CSS's hsl-to-rgb, in percent so that the halves of the usual values stay exact.
    const double chroma = s * std::min(l, 100 - l) / 100;
    const auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12.0);
        return l - chroma * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return color(fromRgb(channel(f(0) * 255 / 100), channel(f(8) * 255 / 100), channel(f(4) * 255 / 100)));
}

} // namespace

TParsedColor ParseColor(std::string_view text)
{
    text = TrimAsciiSpace(text);
    if (text.starts_with('#'))
        return hexColor(text.substr(1)).value_or(failure(TReadError::UnknownColor));
    // RRGGBB without '#' as HTML attributes have it; three digits alone could be a word, so they need the '#'.
    if (text.size() == 6)
        if (const auto hex = hexColor(text))
            return *hex;

    const std::size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const std::string_view name = text.substr(0, open);
        const bool rgb = EqualIgnoringAsciiCase(name, "rgb") || EqualIgnoringAsciiCase(name, "rgba");
        const bool hsl = EqualIgnoringAsciiCase(name, "hsl") || EqualIgnoringAsciiCase(name, "hsla");
        if (!rgb && !hsl)
            return failure(TReadError::UnknownColor);
        if (!text.ends_with(')'))
            return failure(TReadError::MalformedColor);
        const auto arguments = splitArguments(text.substr(open + 1, text.size() - open - 2));
        if (!arguments)
            return failure(TReadError::MalformedColor);
        return rgb ? rgbFunction(*arguments) : hslFunction(*arguments);
    }

    if (EqualIgnoringAsciiCase(text, "transparent"))
        return failure(TReadError::TransparentColor);
    if (const auto named = CssColorByName(text))
        return color(*named);
    return failure(TReadError::UnknownColor);
}

std::string ColorErrorMessage(TReadError error, std::string_view text, std::string_view where)
{
    // A whole megabyte given as one colour is shown by its beginning.
    const std::string quoted = Quoted(text, 80);
    const std::string forWhere = where.empty() ? std::string() : " for " + std::string(where);
    // Trimmed only to see how the text begins; the quoted text is made from what was given.
    const std::string_view trimmed = TrimAsciiSpace(text);
    switch (error) {
    case TReadError::MalformedColor: {
        const bool hsl = trimmed.size() >= 3 && EqualIgnoringAsciiCase(trimmed.substr(0, 3), "hsl");
        return "malformed colour " + quoted + forWhere + ": " +
               (hsl ? "hsl() takes a hue, a saturation and a lightness, then an optional alpha"
                    : "rgb() takes three numbers or three percentages, then an optional alpha");
    }
    case TReadError::TransparentColor: return "colour " + quoted + forWhere + " is not opaque: a BODY tag has no transparency";
    default: return "unknown colour " + quoted + forWhere;
    }
}
