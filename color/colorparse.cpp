// SPDX-License-Identifier: GPL-3.0-or-later
// One colour as a person or a style sheet writes it.
#include "colorparse.h"
#include "asciitext.h"
#include "colornames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Reads one colour, as typed, as CSS writes it or as an old HTML attribute holds it, into a TColor
// with red in the lowest byte. ParseColor tries a bare RRGGBB and then hands over to
// ParseCssColor, which tells hexadecimal forms, functions and names apart. A function's text goes
// through splitArguments, its parts through componentValue, and the resulting channels through
// channel, which clamps and rounds. Failures travel as a TColorError that ColorErrorMessage puts
// into words. ParseLegacyColor stands apart: it makes a colour of nearly any text.
TColor fromRgb(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}

TParsedColor color(TColor c)
{
    return {TColorError::None, c};
}
TParsedColor failure(TColorError error)
{
    return {error, 0};
}

// Not opaque, and so far from it that nothing of it is drawn: CSS's transparent.
TParsedColor clear()
{
    // The error is the same as for a half-transparent colour, so a caller that looks only at the
    // error refuses both; Clear tells them apart.
    TParsedColor c{TColorError::TransparentColor, 0};
    c.Clear = true;
    return c;
}
TParsedColor seeThrough(bool clearAlpha)
{
    return clearAlpha ? clear() : failure(TColorError::TransparentColor);
}

std::optional<TParsedColor> hexColor(std::string_view digits)
{
    // Checked up front, because the -1 of a wrong digit would otherwise be mixed into a channel.
    // An empty result lets the caller decide: ParseColor goes on to the CSS forms, ParseCssColor
    // reports an unknown colour.
    for (char c : digits)
        if (HexDigitValue(c) < 0)
            return std::nullopt;
    const auto nibble = [&](std::size_t i) { return HexDigitValue(digits[i]); };
    const auto byte = [&](std::size_t i) { return nibble(i) * 16 + nibble(i + 1); };
    switch (digits.size()) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
    case 3: return color(fromRgb(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17));
    // The fourth digit is the alpha: F is opaque and dropped, 0 is clear, anything between is
    // see-through. The eight-digit form does the same with its last two digits.
    case 4: return nibble(3) == 15 ? color(fromRgb(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17)) : seeThrough(nibble(3) == 0);
    case 6: return color(fromRgb(byte(0), byte(2), byte(4)));
    case 8: return byte(6) == 255 ? color(fromRgb(byte(0), byte(2), byte(4))) : seeThrough(byte(6) == 0);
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
    // Returns how many characters belong to the number, 0 if the token does not start with one.
    // What follows is left to componentValue as the unit.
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
    // The point counts only with a digit after it, so "1." has length 1 and its "." is later
    // refused as a unit.
    if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
        ++i;
        fraction = digits();
    }
    if (!whole && !fraction)
        return 0;
    // An 'e' belongs to the number only if digits follow, after an optional sign: "1e3" has length
    // 3, while "2em" has length 1 and the unit "em".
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
        // Capped at a million, so that a long row of exponent digits cannot overflow the long.
        for (char c : digits.substr(digits.starts_with('-') || digits.starts_with('+') ? 1 : 0))
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000L);
        exponent = negative ? -exponent : exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // With no digit but zeros the value is 0 whatever the exponent.
    if (first == std::string_view::npos)
        return false;
    // The power of ten of the first significant digit. In "1000" the point counts as at 4 and the
    // digit is at 0, giving 3; in "0.001" they are at 1 and 4, giving -3.
    const long place = first < point ? long(point - first) - 1 : -long(first - point);
    return place + exponent > 0;
}

std::optional<TComponentValue> componentValue(std::string_view token)
{
    // Comes before the number test, which would refuse a word.
    if (EqualIgnoringAsciiCase(token, "none"))
        return TComponentValue{TComponentValue::None, 0};
    const std::size_t length = numberLength(token);
    if (length == 0)
        return std::nullopt;
    // from_chars takes no leading '+'; a number too large for a double is infinite, and clamped later.
    const std::string_view digits = token.substr(token[0] == '+' ? 1 : 0, token[0] == '+' ? length - 1 : length);
    double value = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars leaves value untouched when out of range, so it is chosen here: 1e400 becomes
    // infinity, -1e400 minus infinity and 1e-400 zero.
    if (status == std::errc::result_out_of_range)
        value = (beyondDoubleIsLarge(digits) ? HUGE_VAL : 0.0) * (digits[0] == '-' ? -1 : 1);
    else if (status != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const std::string_view unit = token.substr(length);
    if (unit.empty())
        return TComponentValue{TComponentValue::Number, value};
    if (unit == "%")
        return TComponentValue{TComponentValue::Percentage, value};
    static constexpr struct {
        std::string_view name;
        double degrees;
    } angles[] = {{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / std::numbers::pi}, {"turn", 360.0}};
    // Angles are turned into degrees at once, so 0.5turn and 200grad both arrive as 180. Any other
    // unit, such as px, is refused below.
    for (const auto& a : angles)
        if (EqualIgnoringAsciiCase(unit, a.name))
            return TComponentValue{TComponentValue::Angle, value * a.degrees};
    return std::nullopt;
}

double clamped(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

// A channel from 0 to 255, rounded half up as CSS rounds it. The allowance of a billionth keeps a value that
// is exactly one half on paper, such as 30% of 255, from falling just short of it in binary.
int channel(double v)
{
    // Clamped before the half is added, so 255 gives floor(255.5), which is 255 and not 256. 30%
    // of 255 is 76.5 and becomes 77.
    return static_cast<int>(std::floor(clamped(v, 0, 255) + 0.5 + 1e-9));
}

// The result of splitArguments. The values are views into the text given to it and are valid only
// as long as that text.
struct TArguments {
    std::vector<std::string_view> values; // the three components, then the alpha if there is one
    bool legacy = false;                  // separated by commas
};

// Splits what stands between the parentheses into components: "0, 128, 255" or "0 128 255 / 1".
std::optional<TArguments> splitArguments(std::string_view inner, std::size_t components = 3)
{
    TArguments a;
    std::vector<char> separators; // ',' or '/' or ' ' before each value after the first
    std::size_t i = 0;
    // The comma or slash seen since the last value, 0 if there was none.
    char pending = 0;
    while (i < inner.size()) {
        const char c = inner[i];
        if (IsAsciiSpace(c)) {
            ++i;
            continue;
        }
        if (c == ',' || c == '/') {
            // Refuses a separator before the first value and two in a row, as in "1,,2".
            if (pending || a.values.empty())
                return std::nullopt;
            pending = c;
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < inner.size() && !IsAsciiSpace(inner[i]) && inner[i] != ',' && inner[i] != '/')
            ++i;
        // Spaces around a comma or slash leave no trace; a gap of spaces alone is recorded as ' '.
        if (!a.values.empty())
            separators.push_back(pending ? pending : ' ');
        pending = 0;
        a.values.push_back(inner.substr(start, i - start));
    }
    // A separator at the end has no value after it.
    if (pending)
        return std::nullopt;
    // Also guarantees that there is a first separator to look at below.
    if (a.values.size() != components && a.values.size() != components + 1)
        return std::nullopt;
    // The first separator settles the form, and each later one must agree with it.
    a.legacy = separators[0] == ',';
    for (std::size_t s = 0; s < separators.size(); ++s) {
        // separators[s] stands before value s + 1. In "0 128 255 / 1" the one at index 2 precedes
        // the alpha and must be '/', whereas the comma form has a comma there too.
        const bool beforeAlpha = s == components - 1;
        const char expected = a.legacy ? ',' : beforeAlpha ? '/' : ' ';
        if (separators[s] != expected)
            return std::nullopt;
    }
    return a;
}

// The alpha, which must come out 1 (or more, clamped to 1): a BODY tag's colours are opaque.
std::optional<TParsedColor> alphaProblem(const TArguments& a, std::size_t at = 3)
{
    // An empty result means that the colour may be used: there is no alpha, or it is opaque. The
    // index is 3, or 4 for color(), where the name of the space comes first.
    if (a.values.size() <= at)
        return std::nullopt;
    const auto alpha = componentValue(a.values[at]);
    if (!alpha || alpha->kind == TComponentValue::Angle || (a.legacy && alpha->kind == TComponentValue::None))
        return failure(TColorError::MalformedColor);
    const double opacity = alpha->kind == TComponentValue::Percentage ? alpha->value / 100 : alpha->value;
    // 1.5 passes as 1 does, 0.5 is see-through, and none, 0 or less is clear.
    if (alpha->kind == TComponentValue::None || !(opacity >= 1))
        return seeThrough(alpha->kind == TComponentValue::None || opacity <= 0);
    return std::nullopt;
}

TParsedColor rgbFunction(const TArguments& a)
{
    int rgb[3];
    // The kind of the first component in the comma form, which the other two must match.
    std::optional<TComponentValue::Kind> legacyKind;
    for (int i = 0; i < 3; ++i) {
        const auto v = componentValue(a.values[std::size_t(i)]);
        if (!v || v->kind == TComponentValue::Angle)
            return failure(TColorError::MalformedColor);
        if (a.legacy) {
            // The comma form takes three numbers or three percentages, never a mixture, and no none.
            if (v->kind == TComponentValue::None || (legacyKind && *legacyKind != v->kind))
                return failure(TColorError::MalformedColor);
            legacyKind = v->kind;
        }
        // 50% is 127.5, which rounds to 128: multiplied first, so that the halves stay exact.
        rgb[i] = channel(v->kind == TComponentValue::Percentage ? v->value * 255 / 100 : v->value);
    }
    // Looked at after the components, so a malformed colour is reported as malformed even if its
    // alpha is transparent too.
    if (const auto problem = alphaProblem(a))
        return *problem;
    return color(fromRgb(rgb[0], rgb[1], rgb[2]));
}

TParsedColor hslFunction(const TArguments& a)
{
    const auto hue = componentValue(a.values[0]);
    // A hue is a plain number, taken as degrees, or an angle; none is left to the space form.
    if (!hue || hue->kind == TComponentValue::Percentage || (a.legacy && hue->kind == TComponentValue::None))
        return failure(TColorError::MalformedColor);
    double percent[2];
    for (int i = 0; i < 2; ++i) {
        const auto v = componentValue(a.values[std::size_t(i) + 1]);
        // The comma form takes percentages only; the space form also numbers, which mean the same.
        if (!v || v->kind == TComponentValue::Angle || (a.legacy && v->kind != TComponentValue::Percentage))
            return failure(TColorError::MalformedColor);
        // none carries the value 0, so it needs no case of its own.
        percent[i] = clamped(v->value, 0, 100);
    }
    if (const auto problem = alphaProblem(a))
        return *problem;

    // fmod of an infinite value is not a number, so an infinite hue counts as 0.
    double h = std::isfinite(hue->value) ? std::fmod(hue->value, 360.0) : 0.0;
    // fmod keeps the sign of its first operand: -90 stays -90 and becomes 270 here.
    if (h < 0)
        h += 360;
    const double s = percent[0], l = percent[1];
    // CSS's hsl-to-rgb, in percent so that the halves of the usual values stay exact.
    const double chroma = s * std::min(l, 100 - l) / 100;
    // Offsets 0, 8 and 4 give red, green and blue. For hsl(120, 100%, 50%) chroma is 50; k is 4, 0
    // and 8, the clamped terms are 1, -1 and 1, and the channels come out 0%, 100% and 0%.
    const auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12.0);
        return l - chroma * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return color(fromRgb(channel(f(0) * 255 / 100), channel(f(8) * 255 / 100), channel(f(4) * 255 / 100)));
}

// A component of the CSS Color 4 functions: a number, or a percentage of what 100% stands for; none is 0.
std::optional<double> scaled(std::string_view token, double hundredPercent)
{
    const auto v = componentValue(token);
    if (!v || v->kind == TComponentValue::Angle)
        return std::nullopt;
    if (v->kind == TComponentValue::None)
        return 0.0;
    // With 125 for 100%, "50%" gives 62.5, while a plain 50 stays 50.
    return v->kind == TComponentValue::Percentage ? v->value * hundredPercent / 100 : v->value;
}

std::optional<double> hueOf(std::string_view token)
{
    const auto v = componentValue(token);
    if (!v || v->kind == TComponentValue::Percentage)
        return std::nullopt;
    // The angle is not brought into 0..360 here: hwbFunction does that itself, and labFunction
    // needs only its sine and cosine.
    if (v->kind == TComponentValue::None || !std::isfinite(v->value))
        return 0.0;
    return v->value;
}

using TVector = std::array<double, 3>;
using TMatrix = std::array<TVector, 3>;

// In nested calls the innermost matrix is applied first, so a chain of conversions reads from
// right to left.
TVector times(const TMatrix& m, const TVector& v)
{
    TVector out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

// The conversions of CSS Color 4, into linear-light sRGB through XYZ with the D65 white.
constexpr TMatrix XyzD65ToLinearSrgb = {{{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                                         {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                                         {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}}};
// lab(), lch(), xyz-d50 and prophoto-rgb are relative to a D50 white and must pass through this
// before XyzD65ToLinearSrgb; without it their white would come out tinted.
constexpr TMatrix D50ToD65 = {{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                               {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                               {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};

TVector labToXyzD50(double l, double a, double b)
{
    // The curve turns from cubic to linear at a lightness of kappa * epsilon, which is 8.
    constexpr double kappa = 24389.0 / 27.0, epsilon = 216.0 / 24389.0;
    // f1 follows from the lightness alone; a shifts f0 and b shifts f2. At lightness 100 with a
    // and b at 0 all three are 1, and the result is the white point itself.
    const double f1 = (l + 16) / 116, f0 = a / 500 + f1, f2 = f1 - b / 200;
    const double x = f0 * f0 * f0 > epsilon ? f0 * f0 * f0 : (116 * f0 - 16) / kappa;
    const double y = l > kappa * epsilon ? f1 * f1 * f1 : l / kappa;
    const double z = f2 * f2 * f2 > epsilon ? f2 * f2 * f2 : (116 * f2 - 16) / kappa;
    // The D50 white, from its chromaticity and scaled so that its Y is 1.
    constexpr double whiteX = 0.3457 / 0.3585, whiteZ = (1.0 - 0.3457 - 0.3585) / 0.3585;
    return {x * whiteX, y, z * whiteZ};
}

TVector oklabToLinearSrgb(double l, double a, double b)
{
    constexpr TMatrix toLms = {{{1, 0.3963377773761749, 0.2158037573099136},
                                {1, -0.1055613458156586, -0.0638541728258133},
                                {1, -0.0894841775298119, -1.2914855480194092}}};
    constexpr TMatrix lmsToXyz = {{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                                   {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
                                   {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};
    // With a and b at 0 each of the three equals the lightness, which is what makes a grey. Cubing
    // keeps the sign, so colours outside the gamut pass through intact.
    TVector lms = times(toLms, {l, a, b});
    for (double& c : lms)
        c = c * c * c;
    // The XYZ here is already relative to D65, so D50ToD65 has no place in this chain.
    return times(XyzD65ToLinearSrgb, times(lmsToXyz, lms));
}

double srgbEncoded(double linear)
{
    // Colours outside the sRGB gamut have negative components, and pow of a negative base with
    // such an exponent is not a number. The curve is applied to the magnitude and the sign put
    // back; channel clips it in the end.
    const double magnitude = std::fabs(linear);
    const double encoded = magnitude > 0.0031308 ? 1.055 * std::pow(magnitude, 1 / 2.4) - 0.055 : 12.92 * magnitude;
    return std::copysign(encoded, linear);
}
// The inverse of srgbEncoded. display-p3 uses it too, as it shares the sRGB curve.
double srgbLinear(double encoded)
{
    const double magnitude = std::fabs(encoded);
    return std::copysign(magnitude <= 0.04045 ? magnitude / 12.92 : std::pow((magnitude + 0.055) / 1.055, 2.4), encoded);
}

// sRGB components in 0..1, clipped to the gamut as the browser draws them, then rounded as CSS rounds.
TParsedColor fromSrgb(const TVector& rgb)
{
    // Each channel is clipped by itself, so a colour outside the gamut may shift in hue.
    return color(fromRgb(channel(rgb[0] * 255), channel(rgb[1] * 255), channel(rgb[2] * 255)));
}
TParsedColor fromLinearSrgb(const TVector& linear)
{
    return fromSrgb({srgbEncoded(linear[0]), srgbEncoded(linear[1]), srgbEncoded(linear[2])});
}

// The space-separated forms, "L a b" and "L a b / alpha": three components and an optional alpha.
bool modernArguments(const TArguments& a, std::size_t components)
{
    return !a.legacy && (a.values.size() == components || a.values.size() == components + 1);
}

TParsedColor hwbFunction(const TArguments& a)
{
    const auto hue = hueOf(a.values[0]);
    // With 100 as the scale, a number and a percentage mean the same: 20 and 20% both give 20.
    const auto white = scaled(a.values[1], 100), black = scaled(a.values[2], 100);
    if (a.legacy || !hue || !white || !black)
        return failure(TColorError::MalformedColor);
    if (const auto problem = alphaProblem(a))
        return *problem;
    const double w = clamped(*white, 0, 100) / 100, b = clamped(*black, 0, 100) / 100;
    // White and black that fill the whole leave no room for the hue, and their proportion gives a
    // grey: 60% and 60% make 0.6 / 1.2, which is 0.5 and channel 128. The sum is above 0 here, so
    // the division holds.
    if (w + b >= 1) {
        const double grey = w / (w + b);
        return fromSrgb({grey, grey, grey});
    }
    double h = std::fmod(*hue, 360.0);
    if (h < 0)
        h += 360;
    TVector rgb;
    for (std::size_t i = 0; i < 3; ++i) {
        const double n = i == 0 ? 0 : i == 1 ? 8 : 4;
        const double k = std::fmod(n + h / 30, 12.0);
        // The pure hue, as hsl() gives it at full saturation and half lightness, in 0..1.
        const double pure = 0.5 - 0.5 * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
        // Squeezes the pure hue between w and 1 - b. For hwb(120 20% 40%) the green of 1 becomes
        // 0.6 and the red and blue of 0 become 0.2, channels 153 and 51.
        rgb[i] = pure * (1 - w - b) + w;
    }
    return fromSrgb(rgb);
}

// lab(), lch(), oklab() and oklch(): L, then a and b or chroma and hue.
TParsedColor labFunction(const TArguments& a, bool ok, bool polar)
{
    if (a.legacy)
        return failure(TColorError::MalformedColor);
    const double lightScale = ok ? 1 : 100;
    // What 100% stands for: 0.4 in both OK forms, 150 for the chroma of lch(), 125 for a and b of
    // lab().
    const double chromaScale = ok ? 0.4 : polar ? 150 : 125;
    const auto l = scaled(a.values[0], lightScale);
    const auto second = scaled(a.values[1], chromaScale);
    // In the polar forms the third value is a hue, which takes angles and no percentage.
    const auto third = polar ? hueOf(a.values[2]) : scaled(a.values[2], chromaScale);
    if (!l || !second || !third)
        return failure(TColorError::MalformedColor);
    if (const auto problem = alphaProblem(a))
        return *problem;
    const double lightness = clamped(*l, 0, lightScale);
    double x = *second, y = *third;
    if (polar) {
        // A negative chroma would point to the opposite hue, so it is raised to 0.
        const double chroma = std::max(0.0, *second), radians = *third * std::numbers::pi / 180;
        x = chroma * std::cos(radians);
        y = chroma * std::sin(radians);
    }
    if (ok)
        return fromLinearSrgb(oklabToLinearSrgb(lightness, x, y));
    return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(D50ToD65, labToXyzD50(lightness, x, y))));
}

// color(space c1 c2 c3 / alpha) for the predefined spaces.
TParsedColor colorFunction(const TArguments& a)
{
    if (a.legacy || a.values.size() < 4)
        return failure(TColorError::MalformedColor);
    // The name of the space counts as the first of four components, so the channels start at index
    // 1 and the alpha is at 4.
    const std::string space = AsciiLowered(a.values[0]);
    TVector c;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto v = scaled(a.values[i + 1], 1);
        // An infinite component is refused before it reaches the matrices, where infinities of
        // opposite signs would add up to no number.
        if (!v || !std::isfinite(*v))
            return failure(TColorError::MalformedColor);
        c[i] = *v;
    }
    if (a.values.size() > 5)
        return failure(TColorError::MalformedColor);
    if (const auto problem = alphaProblem(a, 4))
        return *problem;
    // Applies one transfer function to the three components; lambdas without captures convert to
    // the plain pointer it takes.
    const auto each = [&](double (*f)(double)) { return TVector{f(c[0]), f(c[1]), f(c[2])}; };
    // Already encoded as sRGB, so there is nothing to convert; srgb-linear lacks only the
    // encoding.
    if (space == "srgb")
        return fromSrgb(c);
    if (space == "srgb-linear")
        return fromLinearSrgb(c);
    if (space == "xyz" || space == "xyz-d65")
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, c));
    if (space == "xyz-d50")
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(D50ToD65, c)));
    // The RGB spaces from here on follow one path: undo the space's own curve, go to XYZ with its
    // matrix, then to linear sRGB, which is encoded and clipped.
    if (space == "display-p3") {
        constexpr TMatrix p3 = {{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                                 {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                                 {0, 0.04511338185890264, 1.043944368900976}}};
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(p3, each(srgbLinear))));
    }
    if (space == "a98-rgb") {
        constexpr TMatrix a98 = {{{0.5766690429101305, 0.1855582379065463, 0.1882286462349947},
                                  {0.29734497525053605, 0.6273635662554661, 0.07529145849399788},
                                  {0.02703136138641234, 0.07068885253582723, 0.9913375368376388}}};
        const auto linear = [](double v) { return std::copysign(std::pow(std::fabs(v), 563.0 / 256.0), v); };
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(a98, each(linear))));
    }
    // The one RGB space here with a D50 white, hence the additional D50ToD65 step.
    if (space == "prophoto-rgb") {
        constexpr TMatrix prophoto = {{{0.7977604896723027, 0.13518583717574031, 0.0313493495815248},
                                       {0.2880711282292934, 0.7118432178101014, 0.00008565396060525902},
                                       {0, 0, 0.8251046025104601}}};
        // The two parts of the curve meet at 16/512: a sixteenth of it and its power of 1.8 are
        // both 1/512.
        const auto linear = [](double v) { return std::fabs(v) <= 16.0 / 512.0 ? v / 16 : std::copysign(std::pow(std::fabs(v), 1.8), v); };
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(D50ToD65, times(prophoto, each(linear)))));
    }
    if (space == "rec2020") {
        constexpr TMatrix rec2020 = {{{0.6369580483012914, 0.14461690358620832, 0.1688809751641721},
                                      {0.2627002120112671, 0.6779980715188708, 0.05930171646986196},
                                      {0, 0.028072693049087428, 1.060985057710791}}};
        const auto linear = [](double v) {
            constexpr double alpha = 1.09929682680944, beta = 0.018053968510807;
            // beta is the limit on the linear side, so it is multiplied by 4.5 to compare with an
            // encoded value.
            return std::fabs(v) < beta * 4.5 ? v / 4.5 : std::copysign(std::pow((std::fabs(v) + alpha - 1) / alpha, 1 / 0.45), v);
        };
        return fromLinearSrgb(times(XyzD65ToLinearSrgb, times(rec2020, each(linear))));
    }
    // An unknown space counts as a malformed colour, not an unknown one, since the function itself
    // was recognised.
    return failure(TColorError::MalformedColor);
}

} // namespace

TParsedColor ParseColor(std::string_view text)
{
    text = TrimAsciiSpace(text);
    // RRGGBB without '#' as HTML attributes have it; three digits alone could be a word, so they need the '#'.
    if (text.size() == 6)
        if (const auto hex = hexColor(text))
            return *hex;
    // Six-letter names such as "maroon" get here because they are not all hexadecimal digits.
    return ParseCssColor(text);
}

TParsedColor ParseCssColor(std::string_view text)
{
    text = TrimAsciiSpace(text);
    // After a '#' nothing but a hexadecimal form is tried: five digits are an unknown colour at
    // once.
    if (text.starts_with('#'))
        return hexColor(text.substr(1)).value_or(failure(TColorError::UnknownColor));

    const std::size_t open = text.find('(');
    if (open != std::string_view::npos) {
        // Everything before the parenthesis is the name, so "rgb (1, 2, 3)" with its space matches
        // no function.
        const std::string_view name = text.substr(0, open);
        const std::string function = AsciiLowered(name);
        static constexpr std::string_view known[] = {"rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "color"};
        if (std::find(std::begin(known), std::end(known), function) == std::end(known))
            return failure(TColorError::UnknownColor);
        // The text is trimmed, so anything after the closing parenthesis makes the colour
        // malformed.
        if (!text.ends_with(')'))
            return failure(TColorError::MalformedColor);
        // Takes what lies between the parentheses: "rgb(1,2,3)" has size 10 and open at 3, which
        // leaves 5 characters. The test for ')' above ensures that the subtraction cannot go below
        // 0.
        const std::string_view inner = text.substr(open + 1, text.size() - open - 2);
        const auto arguments = splitArguments(inner, function == "color" ? 4 : 3);
        if (!arguments)
            return failure(TColorError::MalformedColor);
        if (function == "rgb" || function == "rgba")
            return rgbFunction(*arguments);
        if (function == "hsl" || function == "hsla")
            return hslFunction(*arguments);
        // Of the functions only rgb() and hsl() have a comma form, and both have returned by now.
        if (!modernArguments(*arguments, function == "color" ? 4 : 3))
            return failure(TColorError::MalformedColor);
        if (function == "hwb")
            return hwbFunction(*arguments);
        if (function == "color")
            return colorFunction(*arguments);
        // The spelling selects the variant: "ok" in front means OKLab, "ch" at the end means
        // chroma and hue in place of a and b.
        return labFunction(*arguments, function.starts_with("ok"), function.ends_with("ch"));
    }

    // Needs its own test, as the table of names does not contain it.
    if (EqualIgnoringAsciiCase(text, "transparent"))
        return clear();
    if (const auto named = CssColorByName(text))
        return color(*named);
    return failure(TColorError::UnknownColor);
}

std::string ColorErrorMessage(TColorError error, std::string_view text, std::string_view where)
{
    // A whole megabyte given as one colour is shown by its beginning.
    const std::string quoted = Quoted(text, 80);
    const std::string forWhere = where.empty() ? std::string() : " for " + std::string(where);
    const std::string_view trimmed = TrimAsciiSpace(text);
    switch (error) {
    case TColorError::MalformedColor: {
        // Covers hsla() as well, since only the first three letters are compared.
        const bool hsl = trimmed.size() >= 3 && EqualIgnoringAsciiCase(trimmed.substr(0, 3), "hsl");
        return "malformed colour " + quoted + forWhere + ": " +
               (hsl ? "hsl() takes a hue, a saturation and a lightness, then an optional alpha"
                    : "rgb() takes three numbers or three percentages, then an optional alpha");
    }
    case TColorError::TransparentColor: return "colour " + quoted + forWhere + " is not opaque: a BODY tag has no transparency";
    default: return "unknown colour " + quoted + forWhere;
    }
}

std::optional<TColor> ParseLegacyColor(std::string_view value)
{
    // Tested before trimming, so a value made of spaces alone goes on to the rules below.
    if (value.empty())
        return std::nullopt;
    value = TrimAsciiSpace(value);
    if (EqualIgnoringAsciiCase(value, "transparent"))
        return std::nullopt;
    if (const auto named = CssColorByName(value))
        return *named;
    // Only with the '#' are three digits doubled: "#abc" gives 170, 187, 204, while "abc" takes
    // the long way below and gives 10, 11, 12.
    if (value.size() == 4 && value[0] == '#' && HexDigitValue(value[1]) >= 0 && HexDigitValue(value[2]) >= 0 &&
        HexDigitValue(value[3]) >= 0)
        return fromRgb(HexDigitValue(value[1]) * 17, HexDigitValue(value[2]) * 17, HexDigitValue(value[3]) * 17);
    // Code point by code point: one outside the Basic Multilingual Plane counts as two, as in UTF-16, and at
    // most 128 are looked at; whatever is no hexadecimal digit reads as 0.
    std::string digits;
    for (std::size_t i = 0; i < value.size() && digits.size() < 128;) {
        // At least 1, so that an ill-formed byte is stepped over and the loop always advances.
        const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(value, i));
        if (length == 4)
            digits += "00";
        else
            digits += length == 1 ? value[i] : 'g';
        i += length;
    }
    // The two zeros of a last code point may have brought the length to 129.
    if (digits.size() > 128)
        digits.resize(128);
    // Removed after the cut, so the '#' counts as one of the 128.
    if (digits.starts_with('#'))
        digits.erase(0, 1);
    for (char& c : digits)
        if (HexDigitValue(c) < 0)
            c = '0';
    // Pads to three equal parts, and to at least one digit each: "abcd" becomes "abcd00" and
    // splits into ab, cd and 00.
    while (digits.empty() || digits.size() % 3 != 0)
        digits += '0';
    std::size_t length = digits.size() / 3;
    std::string parts[3] = {digits.substr(0, length), digits.substr(length, length), digits.substr(2 * length, length)};
    // Of long parts only the last eight digits count.
    if (length > 8) {
        for (auto& p : parts)
            p = p.substr(length - 8);
        length = 8;
    }
    // A leading zero goes only if all three parts have one, which keeps their relative size, and
    // two digits are always left.
    while (length > 2 && parts[0][0] == '0' && parts[1][0] == '0' && parts[2][0] == '0') {
        for (auto& p : parts)
            p.erase(0, 1);
        --length;
    }
    int channels[3];
    for (int k = 0; k < 3; ++k) {
        channels[k] = 0;
        // The first two digits of each part count. "chucknorris" becomes "c00c00000000" and splits
        // into c00c, 0000 and 0000; nothing is stripped because of the c, and the channels are
        // 192, 0 and 0.
        for (std::size_t i = 0; i < std::min<std::size_t>(length, 2); ++i)
            channels[k] = channels[k] * 16 + HexDigitValue(parts[k][i]);
    }
    return fromRgb(channels[0], channels[1], channels[2]);
}
