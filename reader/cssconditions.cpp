// SPDX-License-Identifier: GPL-3.0-or-later
// Media Queries Level 4 and CSS Conditional Rules, evaluated for one screen, with their three-valued logic: a
// feature this screen does not know is unknown, and a query left unknown does not hold.
#include "cssconditions.h"

#include "asciitext.h"
#include "readerinternal.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

// Three values instead of bool, so that something this screen cannot judge stays apart from a
// plain no: "not" turns False into True, but leaves Unknown alone.
enum class TTruth : std::uint8_t { False, True, Unknown };

TTruth negate(TTruth t)
{
    return t == TTruth::True ? TTruth::False : t == TTruth::False ? TTruth::True : TTruth::Unknown;
}
// False decides the answer even beside Unknown, since no value of the other side could make the
// conjunction hold; otherwise one Unknown leaves the whole Unknown.
TTruth both(TTruth a, TTruth b)
{
    if (a == TTruth::False || b == TTruth::False)
        return TTruth::False;
    return a == TTruth::True && b == TTruth::True ? TTruth::True : TTruth::Unknown;
}
// The mirror of both(): one True is enough whatever the other side is, so "(unknown-thing) or
// (color)" holds.
TTruth either(TTruth a, TTruth b)
{
    if (a == TTruth::True || b == TTruth::True)
        return TTruth::True;
    return a == TTruth::False && b == TTruth::False ? TTruth::False : TTruth::Unknown;
}
TTruth truth(bool b)
{
    return b ? TTruth::True : TTruth::False;
}

// Matches bare identifiers alone, in any ASCII case. A name followed directly by a parenthesis is
// a Function token and gives false here.
bool isIdent(const TCssToken& t, std::string_view name)
{
    return t.Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(t.Value, name);
}

// The screen: 1280 x 800 CSS pixels, 1 device pixel each.
constexpr double ScreenWidth = 1280, ScreenHeight = 800, FontSize = 16;

// A value of a media feature: a length in px, a resolution in dppx, a ratio, a plain number, or a keyword.
struct TFeatureValue {
    // Kind has no default, so whoever builds a value must pick one; Number is meaningful for the
    // first four kinds and Keyword for the last.
    enum class TKind : std::uint8_t { Number, Length, Resolution, Ratio, Keyword } Kind;
    double Number = 0;
    std::string Keyword;
};

// The value in the tokens, or nothing when they are none.
std::optional<TFeatureValue> featureValue(TCssRange r)
{
    r = r.Trimmed();
    if (r.Empty())
        return std::nullopt;
    std::size_t i = r.Begin;
    const TCssToken& t = r[i];
    // A ratio: number / number.
    if (t.Kind == TCssTokenKind::Number) {
        std::size_t j = r.SkipSpace(i + 1);
        if (j < r.End && r[j].Kind == TCssTokenKind::Delim && r[j].Value == "/") {
            const std::size_t k = r.SkipSpace(j + 1);
            // The second number must be the last token, which also refuses a missing one, as in
            // "16 /". Negative parts give no value, and "16/9" gives about 1.778.
            if (k + 1 != r.End || r[k].Kind != TCssTokenKind::Number || t.Number < 0 || r[k].Number < 0)
                return std::nullopt;
            return TFeatureValue{TFeatureValue::TKind::Ratio, r[k].Number == 0 ? HUGE_VAL : t.Number / r[k].Number, {}};
        }
        // A number followed by anything but a slash is no value; the trimmed range must hold that
        // single token.
        if (i + 1 != r.End)
            return std::nullopt;
        return TFeatureValue{TFeatureValue::TKind::Number, t.Number, {}};
    }
    if (i + 1 != r.End)
        return std::nullopt;
    // Lower-cased here so that the later comparisons with the keywords in Features can be exact.
    if (t.Kind == TCssTokenKind::Ident)
        return TFeatureValue{TFeatureValue::TKind::Keyword, 0, AsciiLowered(t.Value)};
    if (t.Kind == TCssTokenKind::Dimension) {
        const std::string unit = AsciiLowered(t.Unit);
        // Factors from each unit to CSS pixels on the fixed screen: 80em is 80 * 16 = 1280 and
        // 50vw is 50 * 12.8 = 640. The screen is wider than high, so vmin follows the height and
        // vmax the width. An unlisted unit ends as no value, which feature() turns into Unknown.
        static constexpr struct {
            std::string_view unit;
            double px;
        } lengths[] = {{"px", 1},
                       {"em", FontSize},
                       {"rem", FontSize},
                       {"vw", ScreenWidth / 100},
                       {"vh", ScreenHeight / 100},
                       {"vi", ScreenWidth / 100},
                       {"vb", ScreenHeight / 100},
                       {"vmin", ScreenHeight / 100},
                       {"vmax", ScreenWidth / 100},
                       {"svw", ScreenWidth / 100},
                       {"lvw", ScreenWidth / 100},
                       {"dvw", ScreenWidth / 100},
                       {"svh", ScreenHeight / 100},
                       {"lvh", ScreenHeight / 100},
                       {"dvh", ScreenHeight / 100},
                       {"in", 96},
                       {"cm", 96 / 2.54},
                       {"mm", 96 / 25.4},
                       {"q", 96 / 101.6},
                       {"pt", 96.0 / 72},
                       {"pc", 16}};
        for (const auto& l : lengths)
            if (unit == l.unit)
                return TFeatureValue{TFeatureValue::TKind::Length, t.Number * l.px, {}};
        // Factors to dots per CSS pixel, with 96 pixels to the inch: 96dpi gives 1, and 192dpi
        // gives 2.
        static constexpr struct {
            std::string_view unit;
            double dppx;
        } resolutions[] = {{"dppx", 1}, {"x", 1}, {"dpi", 1.0 / 96}, {"dpcm", 2.54 / 96}};
        for (const auto& res : resolutions)
            if (unit == res.unit)
                return TFeatureValue{TFeatureValue::TKind::Resolution, t.Number * res.dppx, {}};
        return std::nullopt;
    }
    return std::nullopt;
}

// One media feature and what the screen answers for it. Type decides which kinds of value it may
// be compared with (see rangeNumber) and which of the fields below apply.
struct TFeature {
    std::string_view Name;
    enum class TType : std::uint8_t { Length, Ratio, Integer, Resolution, Discrete } Type;
    double Value;              // range features
    std::string_view Keyword;  // discrete features: the screen's value
    // Tells a valid keyword that does not match, which is False, from one the feature does not
    // have, which is Unknown.
    std::string_view Keywords; // discrete features: every valid value, space-separated
    bool BooleanTrue;          // what (feature) alone gives
};

// Names and keywords must be lower-case, because lookups compare exactly against lower-cased text.
// The min- and max- forms have no rows of their own: feature() strips the prefix before it looks a
// name up.
constexpr TFeature Features[] = {
    {"width", TFeature::TType::Length, ScreenWidth, {}, {}, true},
    {"height", TFeature::TType::Length, ScreenHeight, {}, {}, true},
    {"device-width", TFeature::TType::Length, ScreenWidth, {}, {}, true},
    {"device-height", TFeature::TType::Length, ScreenHeight, {}, {}, true},
    {"aspect-ratio", TFeature::TType::Ratio, ScreenWidth / ScreenHeight, {}, {}, true},
    {"device-aspect-ratio", TFeature::TType::Ratio, ScreenWidth / ScreenHeight, {}, {}, true},
    {"resolution", TFeature::TType::Resolution, 1, {}, {}, true},
    {"-webkit-device-pixel-ratio", TFeature::TType::Integer, 1, {}, {}, true},
    {"color", TFeature::TType::Integer, 8, {}, {}, true},
    {"color-index", TFeature::TType::Integer, 0, {}, {}, false},
    {"monochrome", TFeature::TType::Integer, 0, {}, {}, false},
    {"grid", TFeature::TType::Integer, 0, {}, {}, false},
    {"-webkit-transform-3d", TFeature::TType::Integer, 1, {}, {}, true},
    {"orientation", TFeature::TType::Discrete, 0, "landscape", "portrait landscape", true},
    {"hover", TFeature::TType::Discrete, 0, "none", "none hover", false},
    {"any-hover", TFeature::TType::Discrete, 0, "none", "none hover", false},
    {"pointer", TFeature::TType::Discrete, 0, "none", "none coarse fine", false},
    {"any-pointer", TFeature::TType::Discrete, 0, "none", "none coarse fine", false},
    {"prefers-color-scheme", TFeature::TType::Discrete, 0, "light", "light dark", true},
    {"prefers-reduced-motion", TFeature::TType::Discrete, 0, "no-preference", "no-preference reduce", false},
    {"prefers-reduced-transparency", TFeature::TType::Discrete, 0, "no-preference", "no-preference reduce", false},
    {"prefers-contrast", TFeature::TType::Discrete, 0, "no-preference", "no-preference more less custom", false},
    {"forced-colors", TFeature::TType::Discrete, 0, "none", "none active", false},
    {"scripting", TFeature::TType::Discrete, 0, "enabled", "none initial-only enabled", true},
    {"update", TFeature::TType::Discrete, 0, "fast", "none slow fast", true},
    {"overflow-block", TFeature::TType::Discrete, 0, "scroll", "none scroll paged", true},
    {"overflow-inline", TFeature::TType::Discrete, 0, "scroll", "none scroll", true},
    {"display-mode", TFeature::TType::Discrete, 0, "browser",
     "fullscreen standalone minimal-ui browser window-controls-overlay picture-in-picture", true},
    {"color-gamut", TFeature::TType::Discrete, 0, "srgb", "srgb p3 rec2020", true},
    {"dynamic-range", TFeature::TType::Discrete, 0, "standard", "standard high", true},
    {"video-dynamic-range", TFeature::TType::Discrete, 0, "standard", "standard high", true},
};

// Expects a lower-cased name. Null means the feature is not known to this screen, which the
// callers answer with Unknown, not with False.
const TFeature* findFeature(std::string_view name)
{
    for (const auto& f : Features)
        if (f.Name == name)
            return &f;
    return nullptr;
}

// Compares whole words, so "no" is not found in "no-preference reduce".
bool hasKeyword(std::string_view list, std::string_view word)
{
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        if (list.substr(0, space) == word)
            return true;
        // The last word needs its own case: npos + 1 wraps to 0, and substr(0) would return the
        // same list again and never end the loop.
        list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
    }
    return false;
}

// How a range feature compares with a value: '<', '=', '>' for feature < value and so on.
std::optional<double> rangeNumber(const TFeature& f, const TFeatureValue& v)
{
    // Gives the value as a number in the unit of f.Value, or nothing when its kind does not suit
    // the feature. Nothing becomes Unknown in feature(), so a mistyped value does not turn true
    // under "not".
    switch (f.Type) {
    case TFeature::TType::Length:
        // Zero is the one length that needs no unit: "(min-width: 0)" is read, while "(min-width:
        // 600)" gives nothing.
        if (v.Kind == TFeatureValue::TKind::Length || (v.Kind == TFeatureValue::TKind::Number && v.Number == 0))
            return v.Number;
        return std::nullopt;
    case TFeature::TType::Ratio:
        // A plain number stands for that number to one, so "(min-aspect-ratio: 1)" compares 1.6
        // with 1.
        if (v.Kind == TFeatureValue::TKind::Ratio || (v.Kind == TFeatureValue::TKind::Number && v.Number >= 0))
            return v.Number;
        return std::nullopt;
    case TFeature::TType::Resolution:
        if (v.Kind == TFeatureValue::TKind::Resolution)
            return v.Number;
        return std::nullopt;
    case TFeature::TType::Integer:
        // These features take whole numbers, except the pixel ratio, for which a value such as 1.5
        // is ordinary.
        if (v.Kind == TFeatureValue::TKind::Number && (f.Name == "-webkit-device-pixel-ratio" || v.Number == std::floor(v.Number)))
            return v.Number;
        return std::nullopt;
    case TFeature::TType::Discrete: return std::nullopt;
    }
    return std::nullopt;
}

bool compare(double a, std::string_view op, double b)
{
    // Lengths in CSS pixels compare exactly; a tiny allowance keeps 80em = 1280px equal.
    const double eps = 1e-9 * std::max(1.0, std::fabs(b));
    // The allowance grows with b and is at least 1e-9; for 1280 it is 0.00000128. The strict
    // operators subtract or add it against themselves, so two values that count as equal do not
    // also count as less or greater.
    if (op == "<")
        return a < b - eps;
    if (op == "<=")
        return a <= b + eps;
    if (op == ">")
        return a > b + eps;
    if (op == ">=")
        return a >= b - eps;
    // What is left is "=", the operator of "(name: value)" too.
    return std::fabs(a - b) <= eps;
}

// Evaluates a single query, already cut out of its comma-separated list. Query() reads the media
// type and hands the rest to condition(), which calls inParens() for each parenthesis; inParens()
// goes back to condition() for nested conditions and to feature() for a single test. An empty
// optional means a syntax error, which is different from Unknown.
class TMediaParser {
public:
    TMediaParser(TCssRange r, TWorkBudget& budget) : r_(r), budget_(budget) {}

    // One media query of a list; nothing when it is invalid (then it is "not all").
    std::optional<TTruth> Query();

private:
    std::optional<TTruth> condition(TCssRange r, bool allowOr);
    std::optional<TTruth> inParens(TCssRange r, std::size_t at);
    std::optional<TTruth> feature(TCssRange inside);

    TCssRange r_;
    // Shared with the caller, so all queries of a list draw on the same allowance.
    TWorkBudget& budget_;
};

std::optional<TTruth> TMediaParser::Query()
{
    const TCssRange r = r_.Trimmed();
    if (r.Empty())
        return std::nullopt;
    std::size_t i = r.Begin;
    // Decides between the two forms of a query. "(width > 1px)" and "not (color)" are conditions
    // without a media type; "not screen" has an identifier after "not" and goes on below, as does
    // a lone "not", which is refused there.
    if (r[i].Kind != TCssTokenKind::Ident ||
        (isIdent(r[i], "not") && r.SkipSpace(i + 1) < r.End && r[r.SkipSpace(i + 1)].Kind != TCssTokenKind::Ident))
        return condition(r, true);
    bool negated = false;
    if (isIdent(r[i], "not") || isIdent(r[i], "only")) {
        negated = isIdent(r[i], "not");
        i = r.SkipSpace(i + 1);
        if (i >= r.End || r[i].Kind != TCssTokenKind::Ident)
            return std::nullopt;
    }
    const std::string type = AsciiLowered(r[i].Value);
    // These words cannot be media types, so a query such as "not and (color)" is a syntax error
    // and not an unknown type.
    if (type == "only" || type == "not" || type == "and" || type == "or" || type == "layer")
        return std::nullopt;
    // Any other type, known or not, is False and not an error; that is why "not print" holds on
    // this screen.
    TTruth result = truth(type == "all" || type == "screen");
    i = r.SkipSpace(i + 1);
    if (i < r.End) {
        if (!isIdent(r[i], "and"))
            return std::nullopt;
        const std::size_t after = i + 1;
        // The space after "and" is required. It is passed on with the rest, and condition() trims
        // it.
        if (after >= r.End || r[after].Kind != TCssTokenKind::Whitespace)
            return std::nullopt;
        // After a media type "or" is not allowed at this level: "screen and (color) or (grid)" is
        // refused, while "screen and ((color) or (grid))" is read.
        const auto rest = condition(r.Sub(after, r.End), false);
        if (!rest)
            return std::nullopt;
        result = both(result, *rest);
    }
    // An unknown query is false, and "not" of it too.
    if (result == TTruth::Unknown)
        return TTruth::False;
    return negated ? negate(result) : result;
}

// Reads "not X", or a chain of X joined by one and the same word. Each call costs one unit of
// work, so nested parentheses are paid for level by level.
std::optional<TTruth> TMediaParser::condition(TCssRange r, bool allowOr)
{
    budget_.Spend(1);
    r = r.Trimmed();
    if (r.Empty())
        return std::nullopt;
    std::size_t i = r.Begin;
    if (isIdent(r[i], "not")) {
        const std::size_t j = i + 1;
        if (j >= r.End || r[j].Kind != TCssTokenKind::Whitespace)
            return std::nullopt;
        const std::size_t k = r.SkipSpace(j);
        // "not" takes exactly one operand and nothing may follow it: "not (color) and (grid)" is
        // refused and needs inner parentheses to be read.
        if (k >= r.End || (r.Next(k) != r.End && r.SkipSpace(r.Next(k)) != r.End))
            return std::nullopt;
        const auto inner = inParens(r, k);
        if (!inner)
            return std::nullopt;
        return negate(*inner);
    }
    auto result = inParens(r, i);
    if (!result)
        return std::nullopt;
    i = r.SkipSpace(r.Next(i));
    std::string joiner;
    while (i < r.End) {
        if (r[i].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        const std::string word = AsciiLowered(r[i].Value);
        // The first joiner fixes the word for the whole chain, because "and" and "or" have no
        // precedence over each other: "(a) and (b) or (c)" is an error.
        if ((word != "and" && word != "or") || (word == "or" && !allowOr) || (!joiner.empty() && joiner != word))
            return std::nullopt;
        joiner = word;
        if (i + 1 >= r.End || r[i + 1].Kind != TCssTokenKind::Whitespace)
            return std::nullopt;
        const std::size_t k = r.SkipSpace(i + 1);
        if (k >= r.End)
            return std::nullopt;
        const auto next = inParens(r, k);
        if (!next)
            return std::nullopt;
        result = word == "and" ? both(*result, *next) : either(*result, *next);
        // Next() steps over the whole parenthesis at k, so the loop goes on at the following
        // joiner or at the end.
        i = r.SkipSpace(r.Next(k));
    }
    return result;
}

// Evaluates the one operand that starts at token at. Only a token that cannot start an operand
// gives nothing; whatever is wrong inside a parenthesis becomes Unknown, so it spoils less than a
// syntax error outside would.
std::optional<TTruth> TMediaParser::inParens(TCssRange r, std::size_t at)
{
    if (at >= r.End)
        return std::nullopt;
    const TCssToken& t = r[at];
    if (t.Kind == TCssTokenKind::Function)
        return TTruth::Unknown; // general-enclosed
    if (t.Kind != TCssTokenKind::OpenParen)
        return std::nullopt;
    const TCssRange inside = r.Inside(at).Trimmed();
    // An inner parenthesis, function or "not" marks a nested condition, where "or" is allowed
    // again. Everything else is tried as a feature test.
    if (!inside.Empty() && (inside[inside.Begin].Kind == TCssTokenKind::OpenParen || inside[inside.Begin].Kind == TCssTokenKind::Function ||
                            isIdent(inside[inside.Begin], "not"))) {
        if (const auto c = condition(inside, true))
            return c;
        return TTruth::Unknown;
    }
    if (const auto f = feature(inside))
        return f;
    return TTruth::Unknown;
}

std::optional<TTruth> TMediaParser::feature(TCssRange inside)
{
    if (inside.Empty())
        return std::nullopt;
    // Split at the comparison operators of the range form.
    std::vector<std::pair<std::size_t, std::string_view>> ops;
    // Steps with Next(), so an operator inside a nested block is not taken for one of this test.
    for (std::size_t i = inside.Begin; i < inside.End; i = inside.Next(i)) {
        const TCssToken& t = inside[i];
        if (t.Kind == TCssTokenKind::Delim && (t.Value == "<" || t.Value == ">" || t.Value == "=")) {
            std::string_view op = t.Value;
            // The tokenizer gives "<=" as two tokens. They are joined only when adjacent: "< ="
            // stays two operators. The extra step below skips the "=" so that it is not recorded
            // again.
            if (op != "=" && i + 1 < inside.End && inside[i + 1].Kind == TCssTokenKind::Delim && inside[i + 1].Value == "=") {
                op = op == "<" ? "<=" : ">=";
                ops.push_back({i, op});
                ++i;
                continue;
            }
            ops.push_back({i, op});
        }
    }
    const std::size_t first = inside.Begin;
    if (ops.empty()) {
        // (name) or (name: value)
        if (inside[first].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        std::string name = AsciiLowered(inside[first].Value);
        const std::size_t colon = inside.SkipSpace(first + 1);
        if (colon >= inside.End) {
            // The name is looked up as written, so "(min-width)" without a value finds no feature
            // and is Unknown.
            const TFeature* f = findFeature(name);
            if (!f)
                return TTruth::Unknown;
            if (f->Type == TFeature::TType::Discrete)
                return truth(f->BooleanTrue);
            // A range feature alone holds when the screen's value is not zero: "(color)" has 8 and
            // holds, "(monochrome)" has 0 and does not.
            return truth(f->Value != 0);
        }
        if (inside[colon].Kind != TCssTokenKind::Colon)
            return std::nullopt;
        const auto value = featureValue(inside.Sub(colon + 1, inside.End));
        if (!value)
            return TTruth::Unknown;
        std::string_view op = "=";
        // The prefix becomes the operator, which has to be read before the name is shortened:
        // "(min-width: 80em)" asks whether width >= 1280, and that holds.
        if (name.starts_with("min-") || name.starts_with("max-")) {
            op = name.starts_with("min-") ? ">=" : "<=";
            name = name.substr(4);
        } else if (name.starts_with("-webkit-min-") || name.starts_with("-webkit-max-")) {
            op = name.starts_with("-webkit-min-") ? ">=" : "<=";
            // The 12 characters of "-webkit-min-" go and "-webkit-" comes back, so
            // "-webkit-min-device-pixel-ratio" finds the row "-webkit-device-pixel-ratio".
            name = "-webkit-" + name.substr(12);
        }
        const TFeature* f = findFeature(name);
        if (!f)
            return TTruth::Unknown;
        if (f->Type == TFeature::TType::Discrete) {
            // Keywords have no order, so "(min-orientation: portrait)" is Unknown, as is a word
            // the feature does not list.
            if (op != "=" || value->Kind != TFeatureValue::TKind::Keyword || !hasKeyword(f->Keywords, value->Keyword))
                return TTruth::Unknown;
            return truth(value->Keyword == f->Keyword);
        }
        const auto n = rangeNumber(*f, *value);
        if (!n)
            return TTruth::Unknown;
        return truth(compare(f->Value, op, *n));
    }
    // (name op value), (value op name), (value op name op value)
    const auto flip = [](std::string_view op) -> std::string_view {
        // Turns an operator round for swapped sides: "600px <= width" is evaluated as width >=
        // 600px. "=" stays as it is.
        return op == "<" ? ">" : op == "<=" ? ">=" : op == ">" ? "<" : op == ">=" ? "<=" : op;
    };
    // Each character of an operator is one token, so its length is also the number of tokens to
    // skip to reach the right-hand side.
    const auto width = [](std::string_view op) { return op.size(); };
    if (ops.size() == 1) {
        const TCssRange left = inside.Sub(first, ops[0].first).Trimmed();
        const TCssRange right = inside.Sub(ops[0].first + width(ops[0].second), inside.End).Trimmed();
        // The left side counts as the name only when it is a known feature; otherwise the right
        // side must be a single identifier. That keeps a keyword on the left from being taken for
        // the name.
        const bool nameLeft = left.End == left.Begin + 1 && left[left.Begin].Kind == TCssTokenKind::Ident &&
                              findFeature(AsciiLowered(left[left.Begin].Value));
        const TCssRange nameRange = nameLeft ? left : right;
        if (nameRange.End != nameRange.Begin + 1 || nameRange[nameRange.Begin].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        const TFeature* f = findFeature(AsciiLowered(nameRange[nameRange.Begin].Value));
        const auto value = featureValue(nameLeft ? right : left);
        if (!f || !value || f->Type == TFeature::TType::Discrete)
            return TTruth::Unknown;
        const auto n = rangeNumber(*f, *value);
        if (!n)
            return TTruth::Unknown;
        return truth(compare(f->Value, nameLeft ? ops[0].second : flip(ops[0].second), *n));
    }
    if (ops.size() == 2) {
        const std::string_view a = ops[0].second, b = ops[1].second;
        // Both operators must point the same way, though one may include equality and the other
        // not: "400px <= width < 1000px" is read, "400px < width > 300px" is refused.
        if (a == "=" || b == "=" || (a[0] != b[0]))
            return std::nullopt;
        const TCssRange left = inside.Sub(first, ops[0].first).Trimmed();
        const TCssRange middle = inside.Sub(ops[0].first + width(a), ops[1].first).Trimmed();
        const TCssRange right = inside.Sub(ops[1].first + width(b), inside.End).Trimmed();
        if (middle.End != middle.Begin + 1 || middle[middle.Begin].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        const TFeature* f = findFeature(AsciiLowered(middle[middle.Begin].Value));
        const auto low = featureValue(left), high = featureValue(right);
        if (!f || !low || !high || f->Type == TFeature::TType::Discrete)
            return TTruth::Unknown;
        const auto l = rangeNumber(*f, *low), h = rangeNumber(*f, *high);
        if (!l || !h)
            return TTruth::Unknown;
        // The feature stands right of the first operator, hence the flip. For "400px <= width <
        // 1000px", 1280 >= 400 holds and 1280 < 1000 does not, so the result is False.
        return truth(compare(f->Value, flip(a), *l) && compare(f->Value, b, *h));
    }
    return std::nullopt;
}

// @supports

class TSupportsParser {
public:
    TSupportsParser(const TSupportsQuestions& q, TWorkBudget& budget) : q_(q), budget_(budget) {}
    std::optional<bool> Condition(TCssRange r);

private:
    std::optional<bool> inParens(TCssRange r, std::size_t at);
    const TSupportsQuestions& q_;
    TWorkBudget& budget_;
};

std::optional<bool> TSupportsParser::Condition(TCssRange r)
{
    budget_.Spend(1);
    r = r.Trimmed();
    if (r.Empty())
        return std::nullopt;
    std::size_t i = r.Begin;
    if (isIdent(r[i], "not")) {
        const std::size_t k = r.SkipSpace(i + 1);
        // k == i + 1 means that no space followed "not". The last test refuses anything after the
        // single operand.
        if (k == i + 1 || k >= r.End || r.SkipSpace(r.Next(k)) != r.End)
            return std::nullopt;
        const auto inner = inParens(r, k);
        if (!inner)
            return std::nullopt;
        return !*inner;
    }
    auto result = inParens(r, i);
    if (!result)
        return std::nullopt;
    i = r.SkipSpace(r.Next(i));
    std::string joiner;
    while (i < r.End) {
        if (r[i].Kind != TCssTokenKind::Ident)
            return std::nullopt;
        const std::string word = AsciiLowered(r[i].Value);
        if ((word != "and" && word != "or") || (!joiner.empty() && joiner != word))
            return std::nullopt;
        joiner = word;
        const std::size_t k = r.SkipSpace(i + 1);
        if (k == i + 1 || k >= r.End)
            return std::nullopt;
        const auto next = inParens(r, k);
        if (!next)
            return std::nullopt;
        // Both operands have been parsed by now, so a syntax error on the right refuses the
        // condition even when the left side alone would settle it.
        result = word == "and" ? (*result && *next) : (*result || *next);
        i = r.SkipSpace(r.Next(k));
    }
    return result;
}

// Reads r[at] without a check, so at must lie before r.End; Condition() tests that before each
// call.
std::optional<bool> TSupportsParser::inParens(TCssRange r, std::size_t at)
{
    const TCssToken& t = r[at];
    if (t.Kind == TCssTokenKind::Function) {
        if (EqualsAsciiNoCase(t.Value, "selector"))
            return q_.Selector(r.Inside(at));
        return false; // font-tech(), font-format() and the unknown: not claimed
    }
    if (t.Kind != TCssTokenKind::OpenParen)
        return std::nullopt;
    const TCssRange inside = r.Inside(at).Trimmed();
    if (inside.Empty())
        return false;
    const TCssToken& first = inside[inside.Begin];
    if (first.Kind == TCssTokenKind::OpenParen || first.Kind == TCssTokenKind::Function || isIdent(first, "not")) {
        const auto c = Condition(inside);
        // A syntax error inside parentheses is only "not supported" and goes no further, so a
        // "not" in front of them gives true.
        return c ? *c : false;
    }
    if (first.Kind == TCssTokenKind::Ident) {
        const std::size_t colon = inside.SkipSpace(inside.Begin + 1);
        if (colon < inside.End && inside[colon].Kind == TCssTokenKind::Colon) {
            TCssRange value = inside.Sub(colon + 1, inside.End).Trimmed();
            // "! important" may follow the value.
            if (value.End > value.Begin && isIdent(value[value.End - 1], "important")) {
                std::size_t bang = value.End - 1;
                // Walks back over the spaces between "!" and "important". For "red ! important",
                // bang stops just after the "!", and the cut at bang - 1 leaves "red" once
                // trimmed. Without a "!" the word stays part of the value.
                while (bang > value.Begin && value[bang - 1].Kind == TCssTokenKind::Whitespace)
                    --bang;
                if (bang > value.Begin && value[bang - 1].Kind == TCssTokenKind::Delim && value[bang - 1].Value == "!")
                    value = value.Sub(value.Begin, bang - 1).Trimmed();
            }
            // Custom properties keep their case, since --Main and --main are different names;
            // ordinary property names go in any case and are asked about in lower case.
            const std::string name = first.Value.starts_with("--") ? std::string(first.Value) : AsciiLowered(first.Value);
            return q_.Declaration(name, value);
        }
    }
    return false; // general-enclosed
}

} // namespace

bool MediaQueryListMatches(TCssRange list, TWorkBudget& budget)
{
    list = list.Trimmed();
    // No media list at all means no restriction, so it matches.
    if (list.Empty())
        return true;
    // Runs while i <= End so that the empty piece after a trailing comma is parsed too; it is
    // invalid and simply does not match. After the last piece i becomes End + 1 and the loop
    // stops.
    for (std::size_t i = list.Begin; i <= list.End;) {
        std::size_t end = i;
        // Next() steps over blocks, so a comma inside parentheses does not split a query.
        while (end < list.End && list[end].Kind != TCssTokenKind::Comma)
            end = list.Next(end);
        end = std::min(end, list.End);
        TMediaParser parser(list.Sub(i, end), budget);
        const auto result = parser.Query();
        // One query that holds is enough. An invalid or Unknown one is passed over and does not
        // spoil the others: "foo bar, screen" matches.
        if (result && *result == TTruth::True)
            return true;
        i = end + 1;
    }
    return false;
}

bool MediaListMatches(std::string_view mediaList, TWorkBudget& budget)
{
    // The range below points into these tokens, so they have to live until the call returns.
    // Tokenizing and matching draw on the same budget.
    const TCssTokens tokens(mediaList, budget);
    return MediaQueryListMatches(TCssRange{&tokens, 0, tokens.Size()}, budget);
}

bool SupportsConditionHolds(TCssRange condition, const TSupportsQuestions& questions, TWorkBudget& budget)
{
    TSupportsParser parser(questions, budget);
    const auto result = parser.Condition(condition);
    // A condition with a syntax error does not hold, just like one that is false.
    return result && *result;
}
