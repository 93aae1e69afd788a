// SPDX-License-Identifier: GPL-3.0-or-later
// The cascade for the page's five colours, as a browser computes them for the page's body element and a link at
// its end: the user agent's link colours, the BODY tag's attributes as presentational hints, author style sheets
// and style attributes, with !important, @layer, @media, @supports, nesting, specificity and order.
#include "asciitext.h"
#include "colorfunctions.h"
#include "cssconditions.h"
#include "cssselectors.h"
#include "customproperties.h"
#include "readerinternal.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

// The colours the cascade is asked for.
enum TTarget : int {
    // The values index TImpl::Candidates, one list of offers for each target. The colours and
    // backgrounds are worked out by resolve(); the two scheme targets hold a choice of dark or
    // light and are read by darkScheme() instead.
    HtmlColor,
    HtmlBackground,
    BodyColor,
    BodyBackground,
    // The three link targets must stay next to each other in this order: Resolve() reaches them as
    // LinkColor + s for s from 0 to 2, and LinkDefaults and DarkLinkDefaults use the same s.
    LinkColor,
    VisitedColor,
    ActiveColor,
    HtmlScheme, // color-scheme
    BodyScheme,
    // Sizes the array of candidate lists, so a new target belongs above it.
    TargetCount
};

// What one declaration says, before the cascade has chosen. A colour known at once is kept as
// Color; what depends on the parent, on custom properties or on the colour scheme is kept as a
// kind and settled in resolve(). Refused is a value a browser would take but this reader can't
// turn into one fixed colour: it takes part in the cascade like a colour, and makes the reading
// fail only if it wins for one of the page's slots.
struct TValue {
    enum class TKind : std::uint8_t {
        Color,
        Transparent,
        CurrentColor,
        Inherit,
        Initial,
        Unset,
        Revert,
        RevertLayer,
        Refused,
        Substituted,       // a value with var() in it, read once the element's custom properties are known
        NeedsCurrentColor, // currentcolor inside a colour function, light-dark() or a system colour: read where the
                           // current colour and the colour scheme are known
        Scheme,            // color-scheme: Color is 1 for a dark scheme used, 0 for a light one
    };
    // A TValue made with no arguments is an opaque black. colorValue() relies on this default
    // kind; code that builds another kind must set Kind itself.
    TKind Kind = TKind::Color;
    TColor Color = 0;
    TReadError Error = TReadError::None;
    std::string Message; // Refused; Substituted: where the value stands, for messages
    // Substituted: the value as written, and whether it is the background shorthand's or the all shorthand's.
    std::string Text;
    // They choose how substituted() reads Text once var() is replaced: with parseBackground(), as
    // a lone keyword for the all shorthand, or with parseColor() when both are false.
    bool Background = false, All = false;
};

// One declaration offered to one target or to one custom property. The fields before Value are
// what key() compares, so two candidates can be ranked without looking at what they say. A rule
// that reaches several targets gives each a candidate of its own, since the specificity can differ
// from one subject to the next.
struct TCandidate {
    bool Important = false;
    bool Inline = false;
    int Layer = 0; // a node of the layer tree; -1 for the BODY tag's attributes, below every layer
    std::uint32_t Specificity = 0;
    // Counts up with each offer made, so of two candidates equal in the rest the one read later
    // wins. The BODY tag's attributes use 0, below the counter's first value of 1.
    std::uint64_t Order = 0;
    TValue Value;
};

// A target's value after the cascade, passed down from the root to the body to the links as the
// parent's value. If Refused is set, Error and Message say why and Color means nothing. Otherwise
// HasColor false with Set true is a transparency the text asks for, and both false means that
// nothing was said.
struct TComputed {
    bool Refused = false;
    TReadError Error = TReadError::None;
    std::string Message;
    bool HasColor = false; // false: transparent
    TColor Color = 0;
    // Resolve() reports a slot only when this is set along with HasColor. So the black text and
    // the blue links of a plain browser page don't count as colours found in the text.
    bool Set = false; // the text decides it
};

// Wider than SchemeColors and including its names. parseColor() looks in SchemeColors first, so
// for a name standing alone this list catches the rest and refuses them; inside a computed colour
// function a name from either list is refused. The names are in lower case because among()
// compares exactly.
constexpr std::string_view SystemColors[] = {"accentcolor",
                                             "accentcolortext",
                                             "activetext",
                                             "buttonborder",
                                             "buttonface",
                                             "buttontext",
                                             "canvas",
                                             "canvastext",
                                             "field",
                                             "fieldtext",
                                             "graytext",
                                             "highlight",
                                             "highlighttext",
                                             "linktext",
                                             "mark",
                                             "marktext",
                                             "selecteditem",
                                             "selecteditemtext",
                                             "visitedtext",
                                             "activeborder",
                                             "activecaption",
                                             "appworkspace",
                                             "background",
                                             "buttonhighlight",
                                             "buttonshadow",
                                             "captiontext",
                                             "inactiveborder",
                                             "inactivecaption",
                                             "inactivecaptiontext",
                                             "infobackground",
                                             "infotext",
                                             "menu",
                                             "menutext",
                                             "scrollbar",
                                             "threeddarkshadow",
                                             "threedface",
                                             "threedhighlight",
                                             "threedlightshadow",
                                             "threedshadow",
                                             "window",
                                             "windowframe",
                                             "windowtext",
                                             "-webkit-link",
                                             "-webkit-activelink",
                                             "-webkit-focus-ring-color",
                                             "-webkit-text"};

// The system colours whose values Chromium gives in its light and its dark scheme (0x00BBGGRR), and the link
// colours of its own style sheet in each.
struct TSystemColor {
    // In lower case: schemeColor() compares exactly and expects its caller to have lowered the
    // name.
    std::string_view Name;
    TColor Light, Dark;
};
// Colours have blue in the high byte and red in the low one. For instance linktext in the light
// scheme, 0xEE0000, has blue EE and red 00, which CSS writes as #0000EE.
constexpr TSystemColor SchemeColors[] = {
    {"canvas", 0xFFFFFF, 0x121212},      {"canvastext", 0x000000, 0xFFFFFF},   {"linktext", 0xEE0000, 0xFF9E9E},
    {"visitedtext", 0x8B1A55, 0xF0ADD0}, {"activetext", 0x0000FF, 0x0000FF},   {"buttonface", 0xEFEFEF, 0x6B6B6B},
    {"buttontext", 0x000000, 0xFFFFFF},  {"buttonborder", 0x000000, 0xFFFFFF}, {"field", 0xFFFFFF, 0x3B3B3B},
    {"fieldtext", 0x000000, 0xFFFFFF},   {"graytext", 0x808080, 0x808080},     {"mark", 0x00FFFF, 0x00FFFF},
    {"marktext", 0x000000, 0x000000},    {"-webkit-link", 0xEE0000, 0xFF9E9E}, {"-webkit-activelink", 0x0000FF, 0x9E9EFF}};
// In the order link, visited, active. Resolve() puts them in when the body's scheme is dark, and
// only where the BODY tag's own attribute has not set the colour.
constexpr TColor DarkLinkDefaults[3] = {0xFF9E9E, 0xF0ADD0, 0x9E9EFF}; // #9E9EFF, #D0ADF0, #FF9E9E

// Null means that the name has no fixed pair of values here. parseColor() then goes on to the
// wider list of system colours and to the named colours.
const TSystemColor* schemeColor(std::string_view lowered)
{
    for (const TSystemColor& c : SchemeColors)
        if (c.Name == lowered)
            return &c;
    return nullptr;
}

// color-mix is left out on purpose: parseColor() tests for it beside this list. Its other gate,
// IsComputedColorFunction(), decides whether a function goes to EvaluateColorFunction() or is read
// from its text.
constexpr std::string_view ColorFunctions[] = {"rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "color"};

// Properties a browser knows, for @supports; the colour properties are checked by their values.
constexpr std::string_view KnownProperties[] = {"accent-color",
                                                "align-content",
                                                "align-items",
                                                "align-self",
                                                "all",
                                                "animation",
                                                "animation-delay",
                                                "animation-direction",
                                                "animation-duration",
                                                "animation-fill-mode",
                                                "animation-iteration-count",
                                                "animation-name",
                                                "animation-play-state",
                                                "animation-timing-function",
                                                "appearance",
                                                "aspect-ratio",
                                                "backdrop-filter",
                                                "backface-visibility",
                                                "background",
                                                "background-attachment",
                                                "background-blend-mode",
                                                "background-clip",
                                                "background-color",
                                                "background-image",
                                                "background-origin",
                                                "background-position",
                                                "background-repeat",
                                                "background-size",
                                                "block-size",
                                                "border",
                                                "border-block",
                                                "border-bottom",
                                                "border-bottom-color",
                                                "border-bottom-left-radius",
                                                "border-bottom-right-radius",
                                                "border-bottom-style",
                                                "border-bottom-width",
                                                "border-collapse",
                                                "border-color",
                                                "border-image",
                                                "border-inline",
                                                "border-left",
                                                "border-left-color",
                                                "border-left-style",
                                                "border-left-width",
                                                "border-radius",
                                                "border-right",
                                                "border-right-color",
                                                "border-right-style",
                                                "border-right-width",
                                                "border-spacing",
                                                "border-style",
                                                "border-top",
                                                "border-top-color",
                                                "border-top-left-radius",
                                                "border-top-right-radius",
                                                "border-top-style",
                                                "border-top-width",
                                                "border-width",
                                                "bottom",
                                                "box-decoration-break",
                                                "box-shadow",
                                                "box-sizing",
                                                "break-after",
                                                "break-before",
                                                "break-inside",
                                                "caption-side",
                                                "caret-color",
                                                "clear",
                                                "clip",
                                                "clip-path",
                                                "color",
                                                "color-scheme",
                                                "column-count",
                                                "column-gap",
                                                "column-rule",
                                                "column-span",
                                                "column-width",
                                                "columns",
                                                "contain",
                                                "container",
                                                "container-type",
                                                "content",
                                                "content-visibility",
                                                "counter-increment",
                                                "counter-reset",
                                                "counter-set",
                                                "cursor",
                                                "direction",
                                                "display",
                                                "empty-cells",
                                                "filter",
                                                "flex",
                                                "flex-basis",
                                                "flex-direction",
                                                "flex-flow",
                                                "flex-grow",
                                                "flex-shrink",
                                                "flex-wrap",
                                                "float",
                                                "font",
                                                "font-family",
                                                "font-feature-settings",
                                                "font-kerning",
                                                "font-size",
                                                "font-size-adjust",
                                                "font-stretch",
                                                "font-style",
                                                "font-variant",
                                                "font-variant-numeric",
                                                "font-weight",
                                                "gap",
                                                "grid",
                                                "grid-area",
                                                "grid-auto-columns",
                                                "grid-auto-flow",
                                                "grid-auto-rows",
                                                "grid-column",
                                                "grid-row",
                                                "grid-template",
                                                "grid-template-areas",
                                                "grid-template-columns",
                                                "grid-template-rows",
                                                "height",
                                                "hyphens",
                                                "image-rendering",
                                                "inline-size",
                                                "inset",
                                                "isolation",
                                                "justify-content",
                                                "justify-items",
                                                "justify-self",
                                                "left",
                                                "letter-spacing",
                                                "line-break",
                                                "line-height",
                                                "list-style",
                                                "list-style-image",
                                                "list-style-position",
                                                "list-style-type",
                                                "margin",
                                                "margin-block",
                                                "margin-bottom",
                                                "margin-inline",
                                                "margin-left",
                                                "margin-right",
                                                "margin-top",
                                                "mask",
                                                "mask-image",
                                                "max-block-size",
                                                "max-height",
                                                "max-inline-size",
                                                "max-width",
                                                "min-block-size",
                                                "min-height",
                                                "min-inline-size",
                                                "min-width",
                                                "mix-blend-mode",
                                                "object-fit",
                                                "object-position",
                                                "opacity",
                                                "order",
                                                "orphans",
                                                "outline",
                                                "outline-color",
                                                "outline-offset",
                                                "outline-style",
                                                "outline-width",
                                                "overflow",
                                                "overflow-anchor",
                                                "overflow-wrap",
                                                "overflow-x",
                                                "overflow-y",
                                                "overscroll-behavior",
                                                "padding",
                                                "padding-block",
                                                "padding-bottom",
                                                "padding-inline",
                                                "padding-left",
                                                "padding-right",
                                                "padding-top",
                                                "page-break-after",
                                                "page-break-before",
                                                "page-break-inside",
                                                "perspective",
                                                "place-content",
                                                "place-items",
                                                "place-self",
                                                "pointer-events",
                                                "position",
                                                "quotes",
                                                "resize",
                                                "right",
                                                "rotate",
                                                "row-gap",
                                                "scale",
                                                "scroll-behavior",
                                                "scroll-margin",
                                                "scroll-padding",
                                                "scroll-snap-align",
                                                "scroll-snap-type",
                                                "scrollbar-color",
                                                "scrollbar-gutter",
                                                "scrollbar-width",
                                                "shape-outside",
                                                "tab-size",
                                                "table-layout",
                                                "text-align",
                                                "text-align-last",
                                                "text-decoration",
                                                "text-decoration-color",
                                                "text-decoration-line",
                                                "text-decoration-style",
                                                "text-decoration-thickness",
                                                "text-emphasis",
                                                "text-indent",
                                                "text-overflow",
                                                "text-rendering",
                                                "text-shadow",
                                                "text-transform",
                                                "text-underline-offset",
                                                "text-underline-position",
                                                "text-wrap",
                                                "top",
                                                "touch-action",
                                                "transform",
                                                "transform-origin",
                                                "transform-style",
                                                "transition",
                                                "transition-delay",
                                                "transition-duration",
                                                "transition-property",
                                                "transition-timing-function",
                                                "translate",
                                                "unicode-bidi",
                                                "user-select",
                                                "vertical-align",
                                                "visibility",
                                                "white-space",
                                                "widows",
                                                "width",
                                                "will-change",
                                                "word-break",
                                                "word-spacing",
                                                "word-wrap",
                                                "writing-mode",
                                                "z-index",
                                                "zoom",
                                                "-webkit-appearance",
                                                "-webkit-box-orient",
                                                "-webkit-line-clamp",
                                                "-webkit-text-fill-color",
                                                "-webkit-text-stroke",
                                                "-webkit-user-select",
                                                "-webkit-mask",
                                                "-webkit-mask-image",
                                                "-webkit-tap-highlight-color",
                                                "-webkit-box-shadow",
                                                "-webkit-transform",
                                                "-webkit-transition",
                                                "-webkit-animation",
                                                "-webkit-font-smoothing",
                                                "-webkit-text-size-adjust",
                                                "-webkit-backdrop-filter",
                                                "-webkit-box-reflect",
                                                "-webkit-text-stroke-width",
                                                "-webkit-text-stroke-color"};

// Words the background shorthand may hold besides a colour. parseBackground() passes over them
// without checking their order or number; an identifier that isn't here must read as a colour, or
// the declaration is dropped.
constexpr std::string_view BackgroundKeywords[] = {
    "none",        "repeat",      "repeat-x", "repeat-y", "no-repeat", "space", "round",  "scroll", "fixed", "local", "border-box",
    "padding-box", "content-box", "text",     "left",     "right",     "top",   "bottom", "center", "auto",  "cover", "contain"};
// Functions that make a background image. They are skipped whole, arguments included, so the
// colours of a gradient are not taken for the background colour.
constexpr std::string_view ImageFunctions[] = {"url",
                                               "linear-gradient",
                                               "radial-gradient",
                                               "conic-gradient",
                                               "repeating-linear-gradient",
                                               "repeating-radial-gradient",
                                               "repeating-conic-gradient",
                                               "image-set",
                                               "-webkit-image-set",
                                               "cross-fade",
                                               "-webkit-cross-fade",
                                               "paint",
                                               "-webkit-gradient",
                                               "-webkit-linear-gradient",
                                               "-webkit-radial-gradient",
                                               "-webkit-repeating-linear-gradient",
                                               "-webkit-repeating-radial-gradient",
                                               "image"};
// Units for the positions and sizes in a background. A dimension with another unit, such as 10deg,
// makes parseBackground() drop the value.
constexpr std::string_view LengthUnits[] = {"px",  "em",  "rem",   "ex",    "rex",   "ch",    "rch",   "cap",   "rcap",  "ic",  "ric",
                                            "lh",  "rlh", "vw",    "vh",    "vi",    "vb",    "vmin",  "vmax",  "svw",   "svh", "lvw",
                                            "lvh", "dvw", "dvh",   "svmin", "svmax", "lvmin", "lvmax", "dvmin", "dvmax", "cqw", "cqh",
                                            "cqi", "cqb", "cqmin", "cqmax", "cm",    "mm",    "q",     "in",    "pt",    "pc"};

// Compares letter for letter, so callers lower the name first where CSS ignores case. The lists
// are short enough to be searched from the start.
template <class List> bool among(std::string_view name, const List& list)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Builds the value for what a browser accepts but this reader can't use. It differs from returning
// nothing: nothing drops the declaration and lets a lower one win, while a refusal stays in the
// cascade and can stop the whole reading with this message.
TValue refused(TReadError error, std::string message)
{
    TValue v;
    v.Kind = TValue::TKind::Refused;
    v.Error = error;
    v.Message = std::move(message);
    return v;
}

// Kind is left at its default, Color.
TValue colorValue(TColor c)
{
    TValue v;
    v.Color = c;
    return v;
}

TValue keywordValue(TValue::TKind kind)
{
    TValue v;
    v.Kind = kind;
    return v;
}

// Gives the kind for a keyword that CSS allows on every property. Callers test for it before
// parsing a colour, because parseColor() and parseBackground() don't know these words and would
// drop the value.
std::optional<TValue::TKind> wideKeyword(std::string_view ident)
{
    const std::string k = AsciiLowered(ident);
    if (k == "inherit")
        return TValue::TKind::Inherit;
    if (k == "initial")
        return TValue::TKind::Initial;
    if (k == "unset")
        return TValue::TKind::Unset;
    if (k == "revert")
        return TValue::TKind::Revert;
    if (k == "revert-layer")
        return TValue::TKind::RevertLayer;
    return std::nullopt;
}

// How a value is named in a message: as written, cut short.
std::string shown(TCssRange value)
{
    return CssText(value);
}

// The quirk of old pages: in quirks mode color and background-color take hexadecimal digits without '#',
// written as an identifier, an integer or an integer with a unit ("ff0000", "123", "00ff00").
std::optional<TColor> quirkyColor(const TCssToken& t)
{
    // Rebuilds the digits as they were typed, since the tokenizer has already split them into a
    // number and a unit. The result is handed on with '#' in front, so the ordinary parser does
    // the reading.
    std::string digits;
    if (t.Kind == TCssTokenKind::Ident) {
        digits = std::string(t.Value);
    } else if ((t.Kind == TCssTokenKind::Number || t.Kind == TCssTokenKind::Dimension) && t.Integer && t.Number >= 0) {
        // Keeps the conversion to long long below in range. Written as a negated comparison, it
        // also turns away a NaN. Numbers of seven digits get through here and fail the length test
        // further down.
        if (!(t.Number < 1e7))
            return std::nullopt;
        digits = std::to_string(static_cast<long long>(t.Number));
        // "00ff00" arrives as the number 0 with the unit "ff00". Joined they give "0ff00", and the
        // padding below restores the lost zero to make "00ff00".
        if (t.Kind == TCssTokenKind::Dimension)
            digits += t.Unit;
        // Leading zeros are lost when the text becomes a number, so a number is filled up to six
        // digits: 123 becomes "000123", and is read as #000123, not as the short form #123. An
        // identifier isn't padded, so "abc" is read as the short form #abc.
        while (digits.size() < 6)
            digits.insert(digits.begin(), '0');
    } else {
        return std::nullopt;
    }
    // Three or six digits are the two lengths the quirk knows. Identifiers of another length are
    // ordinary words, and longer numbers are no colour.
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    for (char c : digits)
        if (HexDigitValue(c) < 0)
            return std::nullopt;
    digits.insert(digits.begin(), '#');
    const TParsedColor parsed = ParseCssColor(digits);
    if (parsed.Error != TColorError::None)
        return std::nullopt;
    return parsed.Color;
}

// Walks token by token instead of with Next(), so that a function nested in another is found too,
// as env() is in rgb(env(x), 0, 0).
bool mentionsFunction(TCssRange r, std::initializer_list<std::string_view> names)
{
    for (std::size_t i = r.Begin; i < r.End; ++i)
        if (r[i].Kind == TCssTokenKind::Function)
            for (std::string_view n : names)
                if (EqualsAsciiNoCase(r[i].Value, n))
                    return true;
    return false;
}

// One colour of a declaration's value, as the browser would take it; nothing when the browser drops the value.
// dark: whether the element's used colour scheme is dark, where it is known; a value that depends on it waits.
std::optional<TValue> parseColor(TCssRange value, bool quirky, const std::string& where, TWorkBudget& budget,
                                 const std::optional<TColor>& current = std::nullopt, std::optional<bool> dark = std::nullopt)
{
    // Charged on each call, so the recursion through light-dark() pays for every level and for
    // both of its arms.
    budget.Spend(1);
    value = value.Trimmed();
    if (value.Empty())
        return std::nullopt;
    const TCssToken& first = value[value.Begin];
    // Next() steps over a function together with its arguments, so rgb(1, 2, 3) counts as one
    // value while "red blue" counts as two. More than one value is no colour and is dropped below.
    const bool single = value.Next(value.Begin) >= value.End;
    if (first.Kind == TCssTokenKind::Ident && single) {
        // "\#00ff00" is an identifier, and no colour, however its value reads.
        if (!IsPlainCssName(first.Value))
            return std::nullopt;
        const std::string name = AsciiLowered(first.Value);
        if (name == "currentcolor")
            return keywordValue(TValue::TKind::CurrentColor);
        // Comes before the wider list, because these names have known values. Without a known
        // scheme the value waits as NeedsCurrentColor; declaration() then keeps its text, and
        // substituted() calls here again with the scheme. For instance canvas becomes 0xFFFFFF in
        // a light scheme and 0x121212 in a dark one.
        if (const TSystemColor* system = schemeColor(name)) {
            if (!dark)
                return keywordValue(TValue::TKind::NeedsCurrentColor);
            return colorValue(*dark ? system->Dark : system->Light);
        }
        // A browser would take the name, so the declaration must not be dropped, which would let a
        // weaker rule win. It is refused instead.
        if (among(name, SystemColors))
            return refused(TReadError::UnknownColor, "colour " + Quoted(first.Value, 80) + " for " + where +
                                                         " is a system colour, which each browser sets its own way");
        const TParsedColor parsed = ParseCssColor(first.Value);
        if (parsed.Error == TColorError::None)
            return colorValue(parsed.Color);
        // A clear colour gets a kind of its own, since resolve() accepts it for a background and
        // refuses it for text.
        if (parsed.Clear)
            return keywordValue(TValue::TKind::Transparent);
        // The quirk is tried after the proper names, so it can't change the meaning of a word that
        // CSS already reads as a colour.
        if (quirky)
            if (const auto q = quirkyColor(first))
                return colorValue(*q);
        return std::nullopt;
    }
    if (!single)
        return std::nullopt;
    // This branch is for digits the tokenizer took for a number, as in color=123 or 00ff00 without
    // its '#'. Outside quirks mode they go on to the test for a function and are dropped there.
    if ((first.Kind == TCssTokenKind::Number || first.Kind == TCssTokenKind::Dimension) && quirky)
        if (const auto q = quirkyColor(first))
            return colorValue(*q);
    if (first.Kind == TCssTokenKind::Hash) {
        std::string hex = "#";
        hex += first.Value;
        const TParsedColor parsed = ParseCssColor(hex);
        if (parsed.Error == TColorError::None)
            return colorValue(parsed.Color);
        // Full transparency is a value a background can have, so it is kept. A colour that lets
        // only part of what lies behind it through can't be written in a BODY tag and is refused
        // with a message.
        if (parsed.Error == TColorError::TransparentColor)
            return parsed.Clear
                       ? keywordValue(TValue::TKind::Transparent)
                       : refused(TReadError::TransparentColor, ColorErrorMessage(TColorError::TransparentColor, shown(value), where));
        if (quirky)
            return std::nullopt;
        return std::nullopt;
    }
    if (first.Kind != TCssTokenKind::Function)
        return std::nullopt;
    const std::string function = AsciiLowered(first.Value);
    // Holds the arguments without the brackets, as a range over the same tokens as value.
    const TCssRange inside = value.Inside(value.Begin);
    if (function == "light-dark") {
        // A light colour scheme takes the first of the two.
        std::size_t comma = inside.Begin;
        // Steps with Next(), so a comma inside a nested function is passed over. In
        // light-dark(rgb(1, 2, 3), red) the comma found is the one before red.
        while (comma < inside.End && inside[comma].Kind != TCssTokenKind::Comma)
            comma = inside.Next(comma);
        if (comma >= inside.End)
            return std::nullopt;
        std::size_t second = comma + 1;
        while (second < inside.End && inside[second].Kind != TCssTokenKind::Comma)
            second = inside.Next(second);
        // A second comma at this level means three arguments, which makes the whole value invalid.
        if (second < inside.End)
            return std::nullopt;
        // Both arms are read, though one will be used, because an invalid arm drops the whole
        // declaration even when the other is good. The quirk is off inside a function.
        const auto light = parseColor(inside.Sub(inside.Begin, comma), false, where, budget, current, dark);
        const auto darkValue = parseColor(inside.Sub(comma + 1, inside.End), false, where, budget, current, dark);
        if (!light || !darkValue)
            return std::nullopt;
        // Which one is known where the element's colour scheme is.
        if (!dark)
            return keywordValue(TValue::TKind::NeedsCurrentColor);
        // The arm that isn't used may be a refused colour without any effect: only the chosen one
        // is handed on.
        return *dark ? darkValue : light;
    }
    if (function == "contrast-color")
        return refused(TReadError::UnknownColor,
                       "colour " + Quoted(shown(value), 80) + " for " + where + " is a colour form not read here");
    // Other functions are dropped as no colour at all. calc() alone, or a gradient given to
    // background-color, ends here.
    if (function != "color-mix" && !among(function, ColorFunctions))
        return std::nullopt;
    // color-mix(), relative colours and arithmetic inside a colour function are worked out from the tokens.
    if (IsComputedColorFunction(value)) {
        // A system colour or a form not read here inside one: refused, as where it stands alone.
        for (std::size_t i = inside.Begin; i < inside.End; ++i)
            if ((inside[i].Kind == TCssTokenKind::Ident && among(AsciiLowered(inside[i].Value), SystemColors)) ||
                (inside[i].Kind == TCssTokenKind::Function && EqualsAsciiNoCase(inside[i].Value, "contrast-color")))
                return refused(TReadError::UnknownColor,
                               "colour " + Quoted(shown(value), 80) + " for " + where + " holds a colour not read here");
        // When current is empty and the function needs it, the result is NeedsCurrentColor. While
        // the sheet is being read that puts the value off; in substituted(), where nothing further
        // will become known, it turns into a refusal.
        const TColorFunctionResult r = EvaluateColorFunction(value, current, dark, budget);
        switch (r.Kind) {
        case TColorFunctionResult::TKind::Color: return colorValue(r.Color);
        case TColorFunctionResult::TKind::Clear: return keywordValue(TValue::TKind::Transparent);
        case TColorFunctionResult::TKind::SeeThrough:
            return refused(TReadError::TransparentColor, ColorErrorMessage(TColorError::TransparentColor, shown(value), where));
        case TColorFunctionResult::TKind::NeedsCurrentColor: return keywordValue(TValue::TKind::NeedsCurrentColor);
        case TColorFunctionResult::TKind::Invalid: break;
        }
        return std::nullopt;
    }
    // Rewrites the tokens as plain text first, because ParseCssColor() takes a string and not a
    // range of tokens.
    const std::string text = CanonicalCssText(value);
    const TParsedColor parsed = ParseCssColor(text);
    if (parsed.Error == TColorError::None)
        return colorValue(parsed.Color);
    if (parsed.Error == TColorError::TransparentColor)
        return parsed.Clear ? keywordValue(TValue::TKind::Transparent)
                            : refused(TReadError::TransparentColor, ColorErrorMessage(TColorError::TransparentColor, shown(value), where));
    return std::nullopt;
}

// The background shorthand's colour: the one its last layer names, or transparent for none.
std::optional<TValue> parseBackground(TCssRange value, bool quirks, const std::string& where, TWorkBudget& budget,
                                      const std::optional<TColor>& current = std::nullopt, std::optional<bool> dark = std::nullopt)
{
    value = value.Trimmed();
    if (value.Empty())
        return std::nullopt;
    std::optional<TValue> color;
    // True while the last written layer is being read, which is the first one visited below, as
    // the layers are taken from the end.
    bool lastLayer = true;
    // The layers from the last: a colour may stand only in it.
    std::vector<std::pair<std::size_t, std::size_t>> layers;
    std::size_t start = value.Begin;
    // Splits the value at its outer commas. The loop runs on to i == End so that the last layer,
    // which no comma closes, is stored as well. Next() keeps the commas inside a gradient from
    // splitting it.
    for (std::size_t i = value.Begin; i <= value.End;) {
        if (i == value.End || value[i].Kind == TCssTokenKind::Comma) {
            layers.push_back({start, i});
            start = i + 1;
            if (i == value.End)
                break;
            ++i;
            continue;
        }
        i = value.Next(i);
    }
    // For "url(a), red" the first layer visited is red, which gives the colour, and then url(a) is
    // passed over. For "red, url(a)" the colour turns up after lastLayer has become false, and the
    // whole value is dropped.
    for (std::size_t l = layers.size(); l-- > 0;) {
        const TCssRange layer = value.Sub(layers[l].first, layers[l].second).Trimmed();
        // An empty layer, as a doubled or trailing comma leaves, makes the whole shorthand
        // invalid.
        if (layer.Empty())
            return std::nullopt;
        for (std::size_t i = layer.Begin; i < layer.End; i = layer.Next(i)) {
            budget.Spend(1);
            const TCssToken& t = layer[i];
            // One component, with its arguments if it is a function, so that parseColor() sees it
            // as a single value.
            const TCssRange one = layer.Sub(i, layer.Next(i));
            switch (t.Kind) {
            case TCssTokenKind::Whitespace: continue;
            case TCssTokenKind::Delim:
                if (t.Value == "/")
                    continue;
                return std::nullopt;
            case TCssTokenKind::Url: continue;
            case TCssTokenKind::Percentage: continue;
            case TCssTokenKind::Number:
                // A length needs its unit except when it is zero; in quirks mode any plain number
                // is let through. It is passed over as a position or size, not read as a colour.
                if (t.Number == 0 || quirks)
                    continue;
                return std::nullopt;
            case TCssTokenKind::Dimension:
                if (among(AsciiLowered(t.Unit), LengthUnits))
                    continue;
                return std::nullopt;
            case TCssTokenKind::Ident:
                if (among(AsciiLowered(t.Value), BackgroundKeywords))
                    continue;
                break;
            case TCssTokenKind::Function:
                if (among(AsciiLowered(t.Value), ImageFunctions))
                    continue;
                break;
            case TCssTokenKind::Hash: break;
            default: return std::nullopt;
            }
            // What reaches here is neither an image, a length nor a known word, so it has to be
            // the colour. The quirk for digits without '#' is switched off, since it covers color
            // and background-color but not the shorthand. A second colour, or one outside the last
            // layer, drops the declaration.
            auto c = parseColor(one, false, where, budget, current, dark);
            if (!c || !lastLayer || color)
                return std::nullopt;
            color = std::move(c);
        }
        lastLayer = false;
    }
    // The shorthand resets what it doesn't name, so a background with an image alone still beats
    // an earlier background-color and makes the colour transparent.
    return color ? *color : keywordValue(TValue::TKind::Transparent);
}

} // namespace

// ---------------------------------------------------------------- the document

const std::string_view* TDocument::Attribute(int element, std::string_view name) const
{
    // The element must be a valid index. The name is compared exactly, and if it stands twice the
    // first one counts. The pointer returned leads into Attributes, so adding another attribute
    // may leave it dangling.
    const TDomElement& e = Elements[std::size_t(element)];
    for (std::uint32_t i = 0; i < e.AttributeCount; ++i) {
        const TDomAttribute& a = Attributes[e.FirstAttribute + i];
        if (a.Name == name)
            return &a.Value;
    }
    return nullptr;
}

int TDocument::AddElement(int parent, std::string_view name, std::uint8_t ns)
{
    // The new element's index, taken before it is stored. The links of its neighbours are set to
    // this number, so nothing may be added to Elements before the push_back below.
    const int index = int(Elements.size());
    TDomElement e;
    e.Name = name;
    e.Namespace = ns;
    e.Parent = parent;
    // The attributes of all elements share one array, and an element keeps where its run begins
    // and how long it is. The run starts at the present end of that array.
    e.FirstAttribute = std::uint32_t(Attributes.size());
    // A negative parent makes an element without one. Otherwise the new element becomes the
    // parent's last child: the former last child points forward to it, or, if there was none, it
    // becomes the first child too.
    if (parent >= 0) {
        TDomElement& p = Elements[std::size_t(parent)];
        e.PreviousSibling = p.LastChild;
        if (p.LastChild >= 0)
            Elements[std::size_t(p.LastChild)].NextSibling = index;
        else
            p.FirstChild = index;
        p.LastChild = index;
    }
    // Stored last, because growing Elements would leave the reference p above dangling.
    Elements.push_back(e);
    return index;
}

void TDocument::AddAttribute(int element, std::string_view name, std::string_view value)
{
    // Attributes come right after their element is added, before any other element's.
    Attributes.push_back({name, value});
    // Lengthens the run that began at FirstAttribute. Were another element's attribute stored in
    // between, the run would take that one in and lose its own.
    ++Elements[std::size_t(element)].AttributeCount;
}

// ---------------------------------------------------------------- the cascade

struct TStyleCascade::TImpl {
    // Doc and Budget are held by reference, so the document and the budget must outlive the
    // cascade. Selectors are matched while sheets are being read, so the elements have to be in
    // the document before the first sheet is added.
    const TDocument& Doc;
    TWorkBudget& Budget;
    // One list for each TTarget, in the order the declarations were read. Nothing is decided while
    // reading; resolve() and darkScheme() look for the winner when the layers are complete,
    // because a later sheet can still add layers and so change the ranks.
    std::array<std::vector<TCandidate>, TargetCount> Candidates;
    std::uint64_t Order = 1;
    // Set when a declaration that bears on the colours has reached a subject, or when the BODY tag
    // has a colour. For the colour properties it is set before the value is read, so a declaration
    // dropped as invalid still counts.
    bool FoundRule = false;

    // The custom properties declared for the root, the body, the link and the active link (a visited link has the
    // unvisited one's: :visited sets colours only), by name; and their registrations.
    std::array<std::map<std::string, std::vector<TCandidate>>, 4> CustomCandidates;
    // Mutable because the const methods used for resolving call it. Its callback holds this
    // object's address, so a TImpl must not be copied or moved; TStyleCascade keeps it in a
    // unique_ptr, which leaves it in place.
    mutable TCustomProperties Custom;

    // The layer tree: node 0 holds what no layer holds.
    struct TLayer {
        // An index into Layers. Indices are used in place of pointers because the vector grows
        // while layers are being found.
        int Parent = -1;
        std::string Name;
        std::vector<int> Children;
    };
    // Starts with the root node, so index 0 exists from the beginning. A TScope that names no
    // layer is in it.
    std::vector<TLayer> Layers{TLayer{}};
    // Each layer by its parent and name, so that a sheet of many layers finds each at once.
    std::unordered_map<std::string, int> LayerIndex;
    // Numbers the unnamed layers over all the sheets together, which gives each a separate entry
    // in LayerIndex.
    int anonymous = 0;

    // The link colours of the user agent, from the BODY tag's LINK, VLINK and ALINK where it has them.
    std::array<TComputed, 3> LinkDefaults;

    TImpl(const TDocument& d, TWorkBudget& b)
        : Doc(d), Budget(b), Custom(b, [this](const TPropertyRegistration&, const std::string& text) {
              // A registered <color>: any colour the browser parses, kept as written; it is read where it is used.
              const TCssTokens tokens(text, Budget);
              // An empty result tells the registry that the text is not a colour. A refused colour
              // still counts as one, because parseColor() returns a value for it. The quirk is off
              // here.
              return parseColor(TCssRange{&tokens, 0, tokens.Size()}, false, "", Budget) ? TCustomValue::Of(text) : TCustomValue{};
          })
    {
        // Link, visited and active, in the light scheme. Set stays false for them, so a link left
        // at these colours isn't reported as found.
        constexpr TColor defaults[3] = {0xEE0000, 0x8B1A55, 0x0000FF}; // #0000EE, #551A8B, #FF0000 as 0x00BBGGRR
        for (int s = 0; s < 3; ++s) {
            LinkDefaults[std::size_t(s)].HasColor = true;
            LinkDefaults[std::size_t(s)].Color = defaults[s];
        }
    }

    int layer(int parent, const std::string& name)
    {
        Budget.Spend(1 + name.size() / 16);
        // The key is the parent's number, a dot and the name, for instance "0.base". The number
        // ends at the first dot, so two different pairs can't share a key. The index stored is the
        // size of Layers before the push_back, which is where the new node will lie.
        const auto [at, added] = LayerIndex.try_emplace(std::to_string(parent) + '.' + name, int(Layers.size()));
        // A layer named again is the one made before and keeps its first place in the order. So
        // after "@layer a, b" a later block for a still ranks below b.
        if (!added)
            return at->second;
        Layers.push_back({parent, name, {}});
        // The order of the children is the order of their first appearance, and layerRanks() turns
        // it into the rank.
        Layers[std::size_t(parent)].Children.push_back(at->second);
        return at->second;
    }

    // "a.b.c" under parent; nothing for an invalid name.
    std::optional<int> layerPath(int parent, TCssRange name)
    {
        name = name.Trimmed();
        // Walks down the tree from the parent, with names and dots taking turns, and makes what is
        // missing on the way. A space inside the name is neither and ends it as invalid. For "a.b"
        // under 0, a is found or made under 0, and then b under a.
        int at = parent;
        bool wantName = true;
        for (std::size_t i = name.Begin; i < name.End; ++i) {
            const TCssToken& t = name[i];
            if (wantName && t.Kind == TCssTokenKind::Ident) {
                at = layer(at, std::string(t.Value));
                wantName = false;
            } else if (!wantName && t.Kind == TCssTokenKind::Delim && t.Value == ".") {
                wantName = true;
            } else {
                return std::nullopt;
            }
        }
        // Catches both an empty name and one that ends in a dot.
        if (wantName)
            return std::nullopt;
        return at;
    }

    // Where a rule stands: its layer, its enclosing style rule and its sheet. groupRule() takes it
    // by value, so a layer entered there ends with the block and doesn't reach the rules after it.
    // The pointers are borrowed and stay good because the calls that own their targets are still
    // running.
    struct TScope {
        int Layer = 0;
        // The selector list that & stands for, or null outside a style rule. It points to a local
        // variable of styleRule().
        const TSelectorList* Parent = nullptr;
        std::uint32_t ParentSpecificity = 0;
        // For each subject of the parent rule: the specificity its selector matches it with.
        std::array<std::optional<std::uint32_t>, 5> Matched{};
        std::map<std::string, int>* Namespaces = nullptr;
        TImportedSheets* Imports = nullptr; // a sheet's top level: where its @import rules are read from
    };

    // What the selector parser needs of the scope: the prefixes declared so far, the quirks mode
    // and the enclosing rule's selectors.
    TSelectorContext context(const TScope& scope) const
    {
        TSelectorContext c;
        c.Quirks = Doc.Quirks;
        c.Parent = scope.Parent;
        c.ParentSpecificity = scope.ParentSpecificity;
        c.Namespaces = scope.Namespaces;
        return c;
    }

    // The functions returned hold this object's address and, through the scope, borrowed pointers.
    // They are meant to be used at once and not stored.
    TSupportsQuestions questions(const TScope& scope)
    {
        TSupportsQuestions q;
        q.Declaration = [this](std::string_view property, TCssRange value) {
            if (value.Trimmed().Empty())
                return false;
            // A custom property takes any value, so the only thing to check is that its var()
            // references are well formed.
            if (property.starts_with("--"))
                return VarReferencesAreValid(value);
            const std::string p(property);
            // With var() in it the value can't be judged before substitution, and CSS then counts
            // the declaration as valid if the references are written correctly.
            if ((p == "color" || p == "background-color" || p == "background" || p == "all") && MentionsVar(value))
                return VarReferencesAreValid(value);
            if (p == "color" || p == "background-color") {
                // A refused colour is a value too and answers yes: the browser supports it, and
                // the rules inside the @supports block do apply. The quirk is off, as @supports
                // doesn't know it.
                const auto v = parseColor(value, false, p, Budget);
                return v.has_value() || wideKeywordOnly(value);
            }
            if (p == "background")
                return parseBackground(value, false, p, Budget).has_value() || wideKeywordOnly(value);
            // Any other property is judged by its name alone, whatever its value.
            return among(p, KnownProperties);
        };
        // The scope is copied into the function. The selector is parsed under the namespaces and
        // the parent in force, and the answer depends only on whether it parses, not on whether it
        // matches something.
        q.Selector = [this, scope](TCssRange selector) {
            TSelectorContext c = context(scope);
            return ParseSelectorList(selector, c, false, Budget).has_value();
        };
        return q;
    }

    static bool wideKeywordOnly(TCssRange value)
    {
        value = value.Trimmed();
        // One token exactly: "inherit" passes, "inherit red" does not.
        return value.End == value.Begin + 1 && value[value.Begin].Kind == TCssTokenKind::Ident && wideKeyword(value[value.Begin].Value);
    }

    // The rules of a sheet or of a conditional group at the top level.
    void rules(TCssRange range, TScope scope)
    {
        // Dereferenced without a test, so whoever calls this must have set Namespaces, as
        // AddStyleSheet() and importSheet() do.
        std::map<std::string, int>& namespaces = *scope.Namespaces;
        const std::vector<TCssRule> list = ConsumeRuleList(range, Budget);
        bool early = true;                       // @namespace only counts before the style rules
        bool imports = scope.Imports != nullptr; // @import only before them and before @namespace
        for (const TCssRule& rule : list) {
            Budget.Spend(1);
            if (!rule.At) {
                // The first style rule closes the head of the sheet: an @import or @namespace
                // after it is ignored.
                early = imports = false;
                styleRule(rule, scope);
                continue;
            }
            const std::string name = AsciiLowered(rule.Name);
            // An @import is followed at this point, before the rules after it are read, so its
            // declarations get lower order numbers and lose to the importing sheet's where the
            // rest is equal.
            if (name == "import" && imports && !rule.HasBlock) {
                importRule(rule.Prelude, scope);
                continue;
            }
            // @charset, @import and an @layer statement without a block may stand among the
            // imports; whatever else comes ends them. So "@layer a; @import ..." works, and an
            // @import after an @media block doesn't.
            if (name != "charset" && name != "import" && !(name == "layer" && !rule.HasBlock))
                imports = false;
            if (name == "namespace" && early && !rule.HasBlock) {
                namespaceRule(rule.Prelude, namespaces);
                continue;
            }
            if (name == "property") {
                early = false;
                // A registration takes effect for the whole document and not only for the rules
                // after it, as Custom is asked for values only in the resolving.
                if (rule.HasBlock)
                    Custom.Register(rule.Prelude, rule.Block);
                continue;
            }
            if (name == "charset" || name == "import" || (name == "layer" && !rule.HasBlock)) {
                // The statement's sole effect is to fix the order of the layers it names. An
                // @import that reaches this line came too late or has a block, and is passed over.
                if (name == "layer")
                    layerStatement(rule.Prelude, scope.Layer);
                continue;
            }
            early = false;
            groupRule(rule, name, scope, false);
        }
    }

    // @import URL [layer | layer(NAME)] [supports(CONDITION)] [MEDIA]: the sheet's rules in its place, when the
    // conditions hold; an @import written otherwise is ignored whole.
    void importRule(TCssRange prelude, const TScope& outer)
    {
        prelude = prelude.Trimmed();
        std::size_t i = prelude.Begin;
        if (i >= prelude.End)
            return;
        std::string url;
        const TCssToken& first = prelude[i];
        // The address is taken from a string, from url(...) without quotes, which is a token of
        // its own, or from url("..."), which the tokenizer gives as a function holding a string.
        if (first.Kind == TCssTokenKind::String || first.Kind == TCssTokenKind::Url) {
            url = std::string(first.Value);
        } else if (first.Kind == TCssTokenKind::Function && EqualsAsciiNoCase(first.Value, "url")) {
            const TCssRange inside = prelude.Inside(i).Trimmed();
            if (inside.End != inside.Begin + 1 || inside[inside.Begin].Kind != TCssTokenKind::String)
                return;
            url = std::string(inside[inside.Begin].Value);
        } else {
            return;
        }
        // Next() passes the whole url() function, so that i stands on the first word after the
        // address.
        i = prelude.SkipSpace(prelude.Next(i));
        bool anonymousLayer = false;
        if (i < prelude.End && prelude[i].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(prelude[i].Value, "layer")) {
            anonymousLayer = true;
            i = prelude.SkipSpace(i + 1);
        } else if (i < prelude.End && prelude[i].Kind == TCssTokenKind::Function && EqualsAsciiNoCase(prelude[i].Value, "layer")) {
            TCssRange name = prelude.Inside(i).Trimmed();
            if (name.Empty())
                return;
            // Checked before it is made: an invalid name makes the whole rule invalid.
            for (std::size_t k = name.Begin; k < name.End; ++k)
                if (!(name[k].Kind == TCssTokenKind::Ident || (name[k].Kind == TCssTokenKind::Delim && name[k].Value == ".")))
                    return;
            // Keeps the place of layer(...), because i moves on past supports() before the layer
            // is made.
            const std::size_t at = i;
            i = prelude.SkipSpace(prelude.Next(i));
            // The index goes in twice, by value as the place to read and by reference as the place
            // to move on. importSupports() works on its own copy, so setting one doesn't disturb
            // the other.
            if (i < prelude.End && prelude[i].Kind == TCssTokenKind::Function && EqualsAsciiNoCase(prelude[i].Value, "supports") &&
                !importSupports(prelude, i, outer, i))
                return;
            // What is left of the prelude is the media query list, and an empty one holds. The
            // conditions are tested before layerPath(), so an import that doesn't apply leaves no
            // layer in the tree.
            if (!MediaQueryListMatches(prelude.Sub(i, prelude.End), Budget))
                return;
            const auto l = layerPath(outer.Layer, prelude.Inside(at));
            if (!l)
                return;
            return importSheet(url, *l, outer.Imports);
        }
        if (i < prelude.End && prelude[i].Kind == TCssTokenKind::Function && EqualsAsciiNoCase(prelude[i].Value, "supports") &&
            !importSupports(prelude, i, outer, i))
            return;
        if (!MediaQueryListMatches(prelude.Sub(i, prelude.End), Budget))
            return;
        int layerIndex = outer.Layer;
        if (anonymousLayer) {
            // The number sets this layer apart from other unnamed ones, so two imports with a bare
            // "layer" don't share one.
            std::string name = std::to_string(anonymous++);
            name.insert(name.begin(), '\x01');
            layerIndex = layer(outer.Layer, name);
        }
        importSheet(url, layerIndex, outer.Imports);
    }

    // Whether the supports() at i holds; next is set past it.
    bool importSupports(TCssRange prelude, std::size_t i, const TScope& scope, std::size_t& next)
    {
        const TCssRange inside = prelude.Inside(i);
        // Set before the answer is known, so the caller can read on behind the function.
        next = prelude.SkipSpace(prelude.Next(i));
        // A declaration alone, as in supports(color: red), or a condition.
        const TCssRange trimmed = inside.Trimmed();
        // An identifier followed by a colon is a declaration without brackets, for instance
        // supports(color: red). The condition parser gets everything else, such as "not (color:
        // red)".
        if (!trimmed.Empty() && trimmed[trimmed.Begin].Kind == TCssTokenKind::Ident) {
            const std::size_t after = trimmed.SkipSpace(trimmed.Begin + 1);
            if (after < trimmed.End && trimmed[after].Kind == TCssTokenKind::Colon) {
                const std::string property = AsciiLowered(trimmed[trimmed.Begin].Value);
                return questions(scope).Declaration(property, trimmed.Sub(after + 1, trimmed.End));
            }
        }
        return SupportsConditionHolds(inside, questions(scope), Budget);
    }

    void importSheet(const std::string& url, int layerIndex, TImportedSheets* imports)
    {
        // Callers reach this through rules(), which follows an @import only where scope.Imports is
        // not null. An empty result means there is no sheet to read, and the @import adds nothing.
        auto sheet = imports->Import(url);
        if (!sheet)
            return;
        const TCssTokens tokens(sheet->Text, Budget);
        // Prefixes belong to the sheet that declares them, so an imported sheet starts with none
        // and leaves none behind.
        std::map<std::string, int> namespaces;
        TScope scope;
        scope.Layer = layerIndex;
        scope.Namespaces = &namespaces;
        // Lets the imported sheet have imports of its own. The object belongs to sheet, which must
        // stay alive until rules() has returned.
        scope.Imports = sheet->Imports.get();
        rules(TCssRange{&tokens, 0, tokens.Size()}, scope);
    }

    void namespaceRule(TCssRange prelude, std::map<std::string, int>& namespaces)
    {
        prelude = prelude.Trimmed();
        std::string prefix;
        std::size_t i = prelude.Begin;
        // The prefix is optional. Without it the entry has an empty name and stands for the
        // default namespace.
        if (i < prelude.End && prelude[i].Kind == TCssTokenKind::Ident) {
            prefix = std::string(prelude[i].Value);
            i = prelude.SkipSpace(i + 1);
        }
        if (i >= prelude.End)
            return;
        std::string uri;
        if (prelude[i].Kind == TCssTokenKind::String || prelude[i].Kind == TCssTokenKind::Url)
            uri = std::string(prelude[i].Value);
        else if (prelude[i].Kind == TCssTokenKind::Function && EqualsAsciiNoCase(prelude[i].Value, "url")) {
            const TCssRange inside = prelude.Inside(i).Trimmed();
            if (inside.Empty() || inside[inside.Begin].Kind != TCssTokenKind::String)
                return;
            uri = std::string(inside[inside.Begin].Value);
        } else {
            return;
        }
        // Reduces the namespace to a small number: 0 for HTML, 1 for SVG, 2 for MathML and 3 for
        // whatever else is named. The text must match exactly, with letter case counted.
        const int ns = uri == "http://www.w3.org/1999/xhtml"         ? 0
                       : uri == "http://www.w3.org/2000/svg"         ? 1
                       : uri == "http://www.w3.org/1998/Math/MathML" ? 2
                                                                     : 3;
        // A prefix declared twice takes the later namespace, but selectors parsed before keep the
        // earlier one.
        namespaces[prefix] = ns;
    }

    void layerStatement(TCssRange prelude, int parent)
    {
        std::size_t start = prelude.Begin;
        for (std::size_t i = prelude.Begin; i <= prelude.End; ++i)
            if (i == prelude.End || prelude[i].Kind == TCssTokenKind::Comma) {
                // The index returned isn't needed: the call is made to create the layers in the
                // order written. After "@layer a, b;" a is an earlier child than b, so for normal
                // declarations b wins over a.
                layerPath(parent, prelude.Sub(start, i));
                start = i + 1;
            }
    }

    // @media, @supports and @layer blocks; inside a style rule their declarations belong to that rule.
    void groupRule(const TCssRule& rule, const std::string& name, TScope scope, bool nested)
    {
        if (!rule.HasBlock)
            return;
        if (name == "media") {
            // The conditions are settled while reading, so the rules in a block that doesn't hold
            // leave no candidates and no layers.
            if (!MediaQueryListMatches(rule.Prelude, Budget))
                return;
        } else if (name == "supports") {
            if (!SupportsConditionHolds(rule.Prelude, questions(scope), Budget))
                return;
        } else if (name == "layer") {
            if (rule.Prelude.Trimmed().Empty()) {
                // A name no written one can be: each anonymous layer is a layer of its own.
                std::string name = std::to_string(anonymous++);
                name.insert(name.begin(), '\x01');
                // Changes this call's copy of the scope. The layer is made inside the present one,
                // so nested @layer blocks build the tree.
                scope.Layer = layer(scope.Layer, name);
            } else {
                const auto l = layerPath(scope.Layer, rule.Prelude);
                if (!l)
                    return;
                scope.Layer = *l;
            }
        } else {
            // @font-face, @keyframes, @page, @container, @scope, @starting-style and the unknown: no colours here.
            return;
        }
        scope.Imports = nullptr; // no @import inside a block
        if (nested)
            block(rule.Block, scope);
        else
            rules(rule.Block, scope);
    }

    // The subjects a selector list reaches, and with what specificity.
    std::array<std::optional<std::uint32_t>, 5> match(const TSelectorList& list)
    {
        // The places are root, body, link, visited link and active link. declaration() and
        // customDeclaration() rely on this order when they turn a place into a target.
        std::array<std::optional<std::uint32_t>, 5> matched{};
        // The link appears three times as the same element and differs only by its state, which is
        // how a:visited can reach one place and a:active another. A negative index means that the
        // page has no such element, and its place stays empty.
        const int elements[5] = {Doc.Root, Doc.Body, Doc.Link, Doc.Link, Doc.Link};
        const TLinkState states[5] = {TLinkState::Unvisited, TLinkState::Unvisited, TLinkState::Unvisited, TLinkState::Visited,
                                      TLinkState::Active};
        for (const TComplexSelector& s : list)
            for (int k = 0; k < 5; ++k) {
                // A selector that couldn't raise the specificity already found is not tried. So a
                // list counts with its strongest matching selector: for "body, html body" on the
                // body it is the second.
                if (elements[k] < 0 || (matched[std::size_t(k)] && *matched[std::size_t(k)] >= s.Specificity))
                    continue;
                if (SelectorMatches(s, Doc, elements[k], states[k], Budget))
                    matched[std::size_t(k)] = s.Specificity;
            }
        return matched;
    }

    void styleRule(const TCssRule& rule, const TScope& outer)
    {
        const TSelectorContext c = context(outer);
        // One invalid selector makes the parser give nothing for the whole list, and the rule is
        // left out with its nested rules.
        const auto list = ParseSelectorList(rule.Prelude, c, outer.Parent != nullptr, Budget);
        if (!list)
            return;
        TScope scope = outer;
        // list is a local variable, and nested rules read it through this pointer. That holds
        // because block() finishes before this method returns.
        scope.Parent = &*list;
        // The highest specificity of the list, whether or not that selector matched, because & in
        // a nested rule counts as :is() does.
        std::uint32_t specificity = 0;
        for (const auto& s : *list)
            specificity = std::max(specificity, s.Specificity);
        scope.ParentSpecificity = specificity;
        scope.Matched = match(*list);
        // Sets the outer rule's selector aside while this block is read. It has to be put back
        // afterwards, since declarations of the outer rule may follow a nested rule and name the
        // selector in their messages.
        const std::string outerSelector = std::move(currentSelector);
        currentSelector = selectorText(rule.Prelude);
        block(rule.Block, scope);
        currentSelector = outerSelector;
    }

    std::string selectorText(TCssRange prelude) const
    {
        std::string out;
        // Makes one line of the selector for messages: runs of white space, line breaks included,
        // become one space, and letters are lowered.
        for (char ch : CssText(prelude.Trimmed())) {
            if (IsAsciiSpace(ch)) {
                if (!out.ends_with(' '))
                    out += ' ';
            } else {
                out += AsciiLower(ch);
            }
        }
        return out;
    }

    // A style rule's block: its declarations for the subjects it reaches, and its nested rules.
    void block(TCssRange range, const TScope& scope)
    {
        const std::vector<TCssBlockItem> items = ConsumeBlockContents(range, Budget);
        // False when the rule's selectors match none of the five subjects. Its declarations are
        // then skipped, but nested rules are still visited, because ".x { & a { color: red } }"
        // may reach the link though .x reaches nothing.
        const bool reaches = std::any_of(scope.Matched.begin(), scope.Matched.end(), [](const auto& m) { return m.has_value(); });
        for (const TCssBlockItem& item : items) {
            Budget.Spend(1);
            if (item.IsRule) {
                // Nested conditional blocks pass on Matched with the scope, so declarations
                // directly inside "@media" in a style rule apply to that rule's subjects.
                if (item.Rule.At)
                    groupRule(item.Rule, AsciiLowered(item.Rule.Name), scope, true);
                else
                    styleRule(item.Rule, scope);
                continue;
            }
            if (!reaches)
                continue;
            declaration(item.Declaration, scope, false, "");
        }
    }

    // One declaration, offered to the subjects its rule reaches.
    void declaration(const TCssDeclaration& d, const TScope& scope, bool inlineStyle, const std::string& whereInline)
    {
        const std::string& p = d.Name;
        if (p.starts_with("--")) {
            customDeclaration(d, scope, inlineStyle);
            return;
        }
        if (p == "color-scheme") {
            schemeDeclaration(d, scope, inlineStyle);
            return;
        }
        // all stands for both a colour and a background here, and is offered to both below.
        const bool color = p == "color", backgroundColor = p == "background-color", background = p == "background", all = p == "all";
        if (!color && !backgroundColor && !background && !all)
            return;
        FoundRule = true;
        std::optional<TValue> value;
        const TCssRange v = d.Value.Trimmed();
        // Tested first, since the parsers below don't know these keywords and since for all they
        // are the only plain values accepted.
        if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && wideKeyword(v[v.Begin].Value))
            value = keywordValue(*wideKeyword(v[v.Begin].Value));
        else if (mentionsFunction(v, {"env", "attr"}))
            value = refused(TReadError::UnknownColor, "the value " + Quoted(shown(v), 80) + " for " + p + " in " +
                                                          messageWhere(scope, inlineStyle, whereInline) +
                                                          " depends on env() or attr(), which is not read");
        else if (MentionsVar(v)) {
            // Read once the custom properties are known; a var() written wrong drops the declaration now.
            if (!VarReferencesAreValid(v))
                return;
            // Keeps the text for substituted(). Whether it is a good colour isn't known yet, so
            // the declaration takes part in the cascade even if it turns out to be none, and then
            // counts as unset instead of giving way to a weaker one.
            TValue pending;
            pending.Kind = TValue::TKind::Substituted;
            pending.Text = CssText(v);
            pending.Background = background;
            pending.All = all;
            pending.Message = p + " in " + messageWhere(scope, inlineStyle, whereInline);
            value = std::move(pending);
        } else if (all)
            value = std::nullopt;
        else if (background)
            value = parseBackground(v, Doc.Quirks, p + " in " + messageWhere(scope, inlineStyle, whereInline), Budget);
        else
            value = parseColor(v, Doc.Quirks, p + " in " + messageWhere(scope, inlineStyle, whereInline), Budget);
        if (!value)
            return;
        if (value->Kind == TValue::TKind::NeedsCurrentColor) {
            // Read again where the colour currentcolor stands for is known, as a value with var() is.
            TValue pending;
            // Reading the same text again with the current colour and the scheme at hand gives the
            // final value. For instance light-dark(white, black) waits here until the element's
            // scheme is known.
            pending.Kind = TValue::TKind::Substituted;
            pending.Text = CssText(v);
            pending.Background = background;
            pending.Message = p + " in " + messageWhere(scope, inlineStyle, whereInline);
            value = std::move(pending);
        }
        const auto offer = [&](TTarget target, std::uint32_t specificity) {
            TCandidate c;
            c.Important = d.Important;
            c.Inline = inlineStyle;
            c.Layer = scope.Layer;
            c.Specificity = specificity;
            // The number is taken for each offer, not for each declaration. Among the candidates
            // of one target the order is still the order of the sheets.
            c.Order = Order++;
            // Copied, since the same value may be offered to several targets.
            c.Value = *value;
            Budget.Spend(1);
            Candidates[target].push_back(std::move(c));
        };
        if (inlineStyle) {
            // Matched[0] or [1] tells which element the attribute belongs to.
            for (int k = 0; k < 2; ++k)
                if (scope.Matched[std::size_t(k)]) {
                    // all passes this test and the next, so it sets the text colour and the
                    // background. The specificity is 0 because Inline already lifts a style
                    // attribute above the rules of equal importance.
                    if (color || all)
                        offer(k == 0 ? HtmlColor : BodyColor, 0);
                    if (!color)
                        offer(k == 0 ? HtmlBackground : BodyBackground, 0);
                }
            return;
        }
        // In the order of the places match() fills.
        const TTarget colorTargets[5] = {HtmlColor, BodyColor, LinkColor, VisitedColor, ActiveColor};
        for (int k = 0; k < 5; ++k) {
            const auto& m = scope.Matched[std::size_t(k)];
            if (!m)
                continue;
            if (color || all)
                offer(colorTargets[k], *m);
            // Backgrounds are followed for the root and the body alone; one set on a link isn't
            // among the five colours.
            if (!color && k < 2)
                offer(k == 0 ? HtmlBackground : BodyBackground, *m);
        }
    }

    // color-scheme for the root and the body: the scheme the browser uses of those the page supports, for a
    // reader who prefers light (normal, light, light dark: light; dark, only dark: dark).
    void schemeDeclaration(const TCssDeclaration& d, const TScope& scope, bool inlineStyle)
    {
        const TCssRange v = d.Value.Trimmed();
        TValue value;
        if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && wideKeyword(v[v.Begin].Value)) {
            value = keywordValue(*wideKeyword(v[v.Begin].Value));
        } else {
            bool light = false, dark = false, only = false, normal = false, any = false;
            for (std::size_t i = v.Begin; i < v.End; ++i) {
                if (v[i].Kind == TCssTokenKind::Whitespace)
                    continue;
                if (v[i].Kind != TCssTokenKind::Ident)
                    return;
                const std::string w = AsciiLowered(v[i].Value);
                if (w == "normal")
                    normal = true;
                else if (w == "only")
                    only = true;
                else if (w == "light")
                    light = true;
                else if (w == "dark")
                    dark = true;
                else if (wideKeyword(w) || w == "default")
                    return;
                any = true;
            }
            // normal must stand alone, and an empty value is invalid; such a declaration is
            // dropped and an earlier one stays in force.
            if (!any || (normal && (light || dark || only)))
                return;
            value.Kind = TValue::TKind::Scheme;
            // "light dark" gives 0, since the page supports what the reader prefers, and so does
            // normal. "dark" and "only dark" give 1.
            value.Color = dark && !light ? 1 : 0;
        }
        FoundRule = true;
        for (int k = 0; k < 2; ++k)
            if (scope.Matched[std::size_t(k)]) {
                TCandidate c;
                c.Important = d.Important;
                c.Inline = inlineStyle;
                c.Layer = scope.Layer;
                c.Specificity = inlineStyle ? 0 : *scope.Matched[std::size_t(k)];
                c.Order = Order++;
                c.Value = value;
                // Only the first two places matter; the link takes its scheme from the body in
                // Resolve().
                Candidates[k == 0 ? HtmlScheme : BodyScheme].push_back(std::move(c));
            }
    }

    // Whether an element's used colour scheme is dark: what wins for it, else its parent's.
    bool darkScheme(TTarget target, bool parentDark, const std::vector<int>& ranks) const
    {
        // The same choice of a winner as in resolve(), by the greatest key. On equal keys the
        // first stays.
        const TCandidate* best = nullptr;
        for (const auto& c : Candidates[target])
            if (!best || key(*best, ranks) < key(c, ranks))
                best = &c;
        // color-scheme is inherited, so an element without a declaration takes its parent's. For
        // the root Resolve() passes false as the parent's, which is light.
        if (!best)
            return parentDark;
        switch (best->Value.Kind) {
        case TValue::TKind::Scheme: return best->Value.Color == 1;
        case TValue::TKind::Inherit:
        case TValue::TKind::Unset: return parentDark;
        default: return false;
        }
    }

    // A custom property's declaration, offered to the elements its rule reaches.
    void customDeclaration(const TCssDeclaration& d, const TScope& scope, bool inlineStyle)
    {
        const TCssRange v = d.Value.Trimmed();
        if (!VarReferencesAreValid(v))
            return;
        TValue value;
        if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && wideKeyword(v[v.Begin].Value)) {
            value = keywordValue(*wideKeyword(v[v.Begin].Value));
        } else {
            // Text is kept even when there is no var() in it: a custom property is a piece of
            // text, given a meaning only where it is used.
            value.Kind = TValue::TKind::Substituted;
            value.Text = CssText(v);
        }
        // Long values are copied for each element they reach, so the cost grows with the length of
        // the text.
        Budget.Spend(1 + value.Text.size() / 64);
        const auto offer = [&](int element, std::uint32_t specificity) {
            TCandidate c;
            c.Important = d.Important;
            c.Inline = inlineStyle;
            c.Layer = scope.Layer;
            c.Specificity = specificity;
            c.Order = Order++;
            c.Value = value;
            CustomCandidates[std::size_t(element)][d.Name].push_back(std::move(c));
        };
        if (inlineStyle) {
            // The places for the root and the body have the same numbers in Matched and in
            // CustomCandidates.
            for (int k = 0; k < 2; ++k)
                if (scope.Matched[std::size_t(k)])
                    offer(k, 0);
            return;
        }
        // The subjects of match(): root, body, link, visited link (no custom properties), active link.
        constexpr int elements[5] = {0, 1, 2, -1, 3};
        // Turns a place in Matched into a list in CustomCandidates. Place 3, the visited link, has
        // none, so the active link at place 4 goes to list 3.
        for (int k = 0; k < 5; ++k)
            if (elements[k] >= 0 && scope.Matched[std::size_t(k)])
                offer(elements[k], *scope.Matched[std::size_t(k)]);
    }

    // What won the cascade for each custom property of an element.
    std::map<std::string, TCustomDeclared> customDeclared(int element, const std::vector<int>& ranks) const
    {
        std::map<std::string, TCustomDeclared> out;
        for (const auto& [name, list] : CustomCandidates[std::size_t(element)]) {
            Budget.Spend(list.size());
            const TCandidate* best = nullptr;
            for (const auto& c : list)
                if (!best || key(*best, ranks) < key(c, ranks))
                    best = &c;
            // Looks for the strongest candidate strictly below the present one in importance,
            // inline standing and layer, leaving specificity and order out, so that the whole
            // layer is passed over. Each round goes down at least one step, which is why the loop
            // ends.
            while (best && best->Value.Kind == TValue::TKind::RevertLayer) {
                const TKey limit = key(*best, ranks);
                const TCandidate* lower = nullptr;
                for (const auto& c : list) {
                    const TKey k = key(c, ranks);
                    if (std::tie(std::get<0>(k), std::get<1>(k), std::get<2>(k)) <
                            std::tie(std::get<0>(limit), std::get<1>(limit), std::get<2>(limit)) &&
                        (!lower || key(*lower, ranks) < k))
                        lower = &c;
                }
                best = lower;
            }
            // revert-layer went down past the last candidate, so the property counts as not
            // declared on this element.
            if (!best)
                continue;
            TCustomDeclared d;
            switch (best->Value.Kind) {
            case TValue::TKind::Inherit: d.Kind = TCustomDeclared::TKind::Inherit; break;
            case TValue::TKind::Initial: d.Kind = TCustomDeclared::TKind::Initial; break;
            // Kind keeps the default that TCustomDeclared gives it, and the text is handed over
            // with its var() references still in place; Compute() gets them together with the
            // parent's set.
            case TValue::TKind::Substituted: d.Text = best->Value.Text; break;
            default: d.Kind = TCustomDeclared::TKind::Unset; break; // unset, and revert: no origin below sets one
            }
            out.emplace(name, std::move(d));
        }
        return out;
    }

    // A value with var() in it, once the element's custom properties are known: a colour, a keyword, a refusal,
    // or unset when it is invalid at computed-value time.
    TValue substituted(const TValue& pending, const TCustomSet& custom, const TComputed* current, bool dark) const
    {
        // The result is text or one of two failures. Refused carries a message for the user;
        // Invalid is CSS's own case of a bad reference, which makes the property unset.
        const TCustomValue r = Custom.Substitute(pending.Text, custom);
        if (r.State == TCustomValue::TState::Refused)
            return refused(r.Error, r.Message);
        if (r.State == TCustomValue::TState::Invalid)
            return keywordValue(TValue::TKind::Unset);
        // The substituted text is split into tokens afresh, since the value may now be something
        // quite different. The range v points into tokens and must not outlive it.
        const TCssTokens tokens(*r.Text, Budget);
        const TCssRange v = TCssRange{&tokens, 0, tokens.Size()}.Trimmed();
        const bool keyword = v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && wideKeyword(v[v.Begin].Value);
        // The shorthand all accepts nothing but a keyword, so a colour put in by var() makes it
        // unset.
        if (pending.All)
            return keyword ? keywordValue(*wideKeyword(v[v.Begin].Value)) : keywordValue(TValue::TKind::Unset);
        // Stays empty when there is no current colour. parseColor() then answers NeedsCurrentColor
        // if the value depends on it.
        std::optional<TColor> currentColor;
        if (current && current->Refused)
            return refused(current->Error, current->Message);
        if (current && current->HasColor)
            currentColor = current->Color;
        const std::optional<TValue> value = pending.Background ? parseBackground(v, Doc.Quirks, pending.Message, Budget, currentColor, dark)
                                                               : parseColor(v, Doc.Quirks, pending.Message, Budget, currentColor, dark);
        // The scheme is known by now, so what is still lacking can only be the current colour. It
        // won't become known later, hence a refusal and not another delay.
        if (value && value->Kind == TValue::TKind::NeedsCurrentColor)
            return refused(TReadError::UnknownColor, "the colour for " + pending.Message + " depends on a current colour that is none");
        // The declaration has won the cascade already, so a value that doesn't parse becomes unset
        // and doesn't bring back a weaker declaration.
        return value ? *value : keywordValue(TValue::TKind::Unset);
    }

    std::string messageWhere(const TScope&, bool inlineStyle, const std::string& whereInline) const
    {
        // Each declaration copies its rule's selector for its messages.
        if (!inlineStyle)
            Budget.Spend(currentSelector.size() / 16);
        return inlineStyle ? whereInline : currentSelector;
    }
    // The selector of the style rule being read, for messages. styleRule() sets it and puts the
    // outer one back; for a style attribute messageWhere() uses the text it is given instead.
    std::string currentSelector;

    // ---------------------------------------------------------------- resolving

    std::vector<int> layerRanks() const
    {
        // Later layers win; a layer's sublayers come before its own rules; what no layer holds comes last.
        std::vector<int> rank(Layers.size(), 0);
        // Ranks are given on leaving a node, after its children. For the layers a, a.b and c that
        // gives a.b 0, a 1, c 2 and the root node 3, so rules outside the layers win.
        int next = 0;
        // The path from the root to the present node, with the next child to visit at each step. A
        // stack kept by hand lets a deeply nested layer name be walked without recursion.
        std::vector<std::pair<int, std::size_t>> stack{{0, 0}};
        while (!stack.empty()) {
            auto& [node, child] = stack.back();
            if (child < Layers[std::size_t(node)].Children.size()) {
                // The child's number is copied and the counter moved on before the push, because
                // push_back may move the stack's memory and leave node and child dangling.
                const int c = Layers[std::size_t(node)].Children[child++];
                stack.push_back({c, 0});
            } else {
                rank[std::size_t(node)] = next++;
                stack.pop_back();
            }
        }
        return rank;
    }

    using TKey = std::tuple<bool, bool, int, std::uint32_t, std::uint64_t>;
    // Compared from left to right, greater wins: importance, style attribute, layer, specificity,
    // order. Ranks are valid for the tree they were made from, so they must be taken after the
    // last sheet.
    TKey key(const TCandidate& c, const std::vector<int>& ranks) const
    {
        // The BODY tag's attributes have no node in the tree. Real ranks start at 0, so -1 puts
        // them below every rule of normal importance.
        const int rank = c.Layer < 0 ? -1 : ranks[std::size_t(c.Layer)];
        // Among important declarations the order of the layers is turned round. With ranks a = 0,
        // b = 1 and none = 2, a normal declaration outside the layers wins with 2; marked
        // important they get 0, -1 and -2, and the one in a wins.
        return {c.Important, c.Inline, c.Important ? -rank : rank, c.Specificity, c.Order};
    }

    // The value of a target: the cascade's winner, worked out against the parent's and the element's own colour.
    TComputed resolve(TTarget target, const TComputed& parent, const TComputed* ownColor, const TComputed* userAgent,
                      const std::vector<int>& ranks, const TCustomSet& custom, bool dark) const
    {
        // Text colours are inherited and backgrounds are not, which decides what unset, an absent
        // value and currentcolor mean below.
        const bool isColor = target != HtmlBackground && target != BodyBackground;
        const auto& candidates = Candidates[target];
        const TCandidate* best = nullptr;
        for (const auto& c : candidates)
            if (!best || key(*best, ranks) < key(c, ranks))
                best = &c;
        // At the first revert-layer, the candidates from the winner down, so that each goes on to the next lower
        // layer without a search; the winner comes first, as the first of equal keys did above.
        std::vector<std::pair<TKey, const TCandidate*>> list;
        // The place of best in list once the list is filled. It only moves forward, so a chain of
        // revert-layer is bounded by the number of candidates.
        std::size_t at = 0;
        // What applies when no declaration is left, or when the winner says revert. The user
        // agent's value goes first, since a link has a colour of its own and doesn't take the
        // body's. An inherited colour keeps the parent's Set, so a colour written for html still
        // counts as found in the body.
        const auto fallback = [&]() -> TComputed {
            if (userAgent)
                return *userAgent;
            if (isColor) {
                TComputed inherited = parent;
                return inherited;
            }
            return TComputed{};
        };
        // Goes round again only for revert-layer; every other kind returns.
        while (best) {
            // currentcolor inside a colour function is the inherited colour for color, the element's own for a background.
            const TComputed* current = isColor ? &parent : ownColor;
            // Only a candidate that has won is substituted, so a bad var() in a losing declaration
            // causes no refusal. The result goes through the same switch, which lets "all:
            // var(--x, revert)" work.
            const TValue v = best->Value.Kind == TValue::TKind::Substituted ? substituted(best->Value, custom, current, dark) : best->Value;
            TComputed out;
            out.Set = true;
            switch (v.Kind) {
            case TValue::TKind::Color:
                out.HasColor = true;
                out.Color = v.Color;
                return out;
            case TValue::TKind::Transparent:
                // For a background the result stays set but without a colour, so Resolve() can
                // look at the root's background behind it.
                if (isColor) {
                    out.Refused = true;
                    out.Error = TReadError::TransparentColor;
                    out.Message = "the colour 'transparent' for color makes the text invisible: a BODY tag has no transparency";
                }
                return out;
            case TValue::TKind::CurrentColor:
                // For color itself currentcolor means the inherited colour, as otherwise it would
                // refer to itself. Set is raised because the text asks for it.
                if (isColor) {
                    TComputed inherited = parent;
                    inherited.Set = true;
                    return inherited;
                }
                // The element's own text colour, worked out before its background. If that colour
                // was refused, the refusal is copied along.
                if (ownColor) {
                    TComputed own = *ownColor;
                    own.Set = true;
                    return own;
                }
                return out;
            case TValue::TKind::Inherit: {
                // Copies the parent's value for backgrounds as well, a refusal included. Unlike
                // plain inheritance it counts as set by the text.
                TComputed inherited = parent;
                inherited.Set = true;
                return inherited;
            }
            case TValue::TKind::Unset:
                // A background's initial value is transparent, so there unset falls to the plain
                // return; a text colour takes its parent's.
                if (isColor) {
                    TComputed inherited = parent;
                    inherited.Set = true;
                    return inherited;
                }
                return out;
            case TValue::TKind::Initial:
                if (isColor) {
                    out.HasColor = true;
                    out.Color = dark ? 0xFFFFFF : 0; // CanvasText in the element's scheme
                }
                return out;
            case TValue::TKind::Revert: return fallback();
            case TValue::TKind::RevertLayer: {
                // Filled once, at the first revert-layer, since most pages have none and don't
                // need the sort. Later rounds go on from at.
                if (list.empty()) {
                    list.reserve(candidates.size());
                    for (const auto& c : candidates)
                        list.push_back({key(c, ranks), &c});
                    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
                }
                // A reference into list, which isn't changed again, so it stays good while at
                // moves on.
                const TKey& limit = list[at].first;
                const auto layerOf = [](const TKey& k) { return std::tie(std::get<0>(k), std::get<1>(k), std::get<2>(k)); };
                // Passes over the rest of the winner's layer, whatever the specificity. Importance
                // and inline standing are compared as well, so a style attribute counts as a layer
                // of its own and its revert-layer leads to the style sheets.
                while (at < list.size() && layerOf(list[at].first) == layerOf(limit)) {
                    Budget.Spend(1);
                    ++at;
                }
                // With nothing further down the loop ends and the fallback applies.
                best = at < list.size() ? list[at].second : nullptr;
                continue;
            }
            case TValue::TKind::Refused:
                out.Refused = true;
                out.Error = v.Error;
                out.Message = v.Message;
                return out;
            case TValue::TKind::Substituted:
            case TValue::TKind::NeedsCurrentColor:
            case TValue::TKind::Scheme: return out; // substituted above; no colour
            }
        }
        return fallback();
    }
};

// Keeps references to the document and the budget, so both must outlive this object.
TStyleCascade::TStyleCascade(const TDocument& document, TWorkBudget& budget) : impl_(std::make_unique<TImpl>(document, budget)) {}
// Defined here, where TImpl is complete, as the unique_ptr needs that to delete it.
TStyleCascade::~TStyleCascade() = default;

void TStyleCascade::AddStyleSheet(std::string_view css, TImportedSheets* imports)
{
    TImpl& m = *impl_;
    // The tokens live as long as this call. Candidates therefore keep strings of their own and no
    // ranges.
    const TCssTokens tokens(css, m.Budget);
    std::map<std::string, int> namespaces;
    TImpl::TScope scope;
    // Namespace prefixes hold for one sheet. The layers, the candidates and the order counter are
    // shared by all the sheets, so sheets must be added in the order they stand in the page.
    scope.Namespaces = &namespaces;
    // May be null, and @import rules are then ignored.
    scope.Imports = imports;
    m.rules(TCssRange{&tokens, 0, tokens.Size()}, scope);
}

void TStyleCascade::AddStyleAttribute(int element, std::string_view declarations)
{
    TImpl& m = *impl_;
    const TCssTokens tokens(declarations, m.Budget);
    TImpl::TScope scope;
    // An element that isn't the root is taken to be the body. The specificity 0 has no weight;
    // what matters is that the place is filled, which marks the element as reached.
    scope.Matched[element == m.Doc.Root ? 0 : 1] = 0u;
    const std::string where = element == m.Doc.Root ? "the html element's style" : "the BODY tag's style";
    // Rules nested in a style attribute are passed over; declarations alone are taken, and Inline
    // set to true ranks them above style sheets of equal importance.
    for (const TCssBlockItem& item : ConsumeBlockContents(TCssRange{&tokens, 0, tokens.Size()}, m.Budget))
        if (!item.IsRule)
            m.declaration(item.Declaration, scope, true, where);
}

void TStyleCascade::SetBodyAttributes(const std::array<std::optional<TColor>, BodyRoleCount>& attributes,
                                      const std::array<std::string, BodyRoleCount>& names)
{
    TImpl& m = *impl_;
    (void)names;
    const auto hint = [&](TTarget target, TColor color) {
        TCandidate c;
        // Below the style sheets, as CSS has it for attributes that set a look: "body { color: red
        // }" beats TEXT whatever its specificity, and TEXT applies when no rule remains.
        c.Layer = -1;
        c.Order = 0;
        c.Value = colorValue(color);
        m.Candidates[target].push_back(c);
        m.FoundRule = true;
    };
    if (attributes[brBackground])
        hint(BodyBackground, *attributes[brBackground]);
    if (attributes[brText])
        hint(BodyColor, *attributes[brText]);
    // The link colours are not candidates but take the place of the browser's defaults, so they
    // show when no rule reaches the link, and after revert too. The roles from brLink on must be
    // in the order link, visited, active.
    for (int s = 0; s < 3; ++s)
        if (const auto& a = attributes[std::size_t(brLink + s)]) {
            m.LinkDefaults[std::size_t(s)].Color = *a;
            // Protects the colour from being replaced by the dark defaults in Resolve(), and lets
            // it be reported as found.
            m.LinkDefaults[std::size_t(s)].Set = true;
            m.FoundRule = true;
        }
}

bool TStyleCascade::FoundRule() const
{
    return impl_->FoundRule;
}

TReadResult TStyleCascade::Resolve() const
{
    const TImpl& m = *impl_;
    // Taken once for the whole reading. The layer tree no longer changes here, so the same ranks
    // serve every target.
    const std::vector<int> ranks = m.layerRanks();
    // The used colour schemes: the root's paints the canvas and gives the root its text colour (CanvasText);
    // the body's, which the link inherits, gives the browser's link colours and what initial and the system
    // colours stand for there.
    const bool rootDark = m.darkScheme(HtmlScheme, false, ranks);
    // Needs the root's answer first, since the body inherits it.
    const bool bodyDark = m.darkScheme(BodyScheme, rootDark, ranks);
    TComputed canvasText;
    canvasText.HasColor = true;
    canvasText.Color = rootDark ? 0xFFFFFF : 0;
    // In a light scheme the black text is just the default and isn't reported. A dark root turns
    // the text white by the page's own wish, so there it counts as found.
    canvasText.Set = rootDark;
    // A copy, so this const method leaves the stored defaults as they are and can be called again.
    std::array<TComputed, 3> linkDefaults = m.LinkDefaults;
    if (bodyDark)
        for (int s = 0; s < 3; ++s)
            if (!linkDefaults[std::size_t(s)].Set) {
                linkDefaults[std::size_t(s)].Color = DarkLinkDefaults[s];
                // The page chose the dark scheme, so the link colours that come with it count as
                // decided by the text.
                linkDefaults[std::size_t(s)].Set = true;
            }
    const TComputed none;
    // Custom properties inherit from the root to the body to the link.
    const TCustomSet rootCustom = m.Custom.Compute(m.customDeclared(0, ranks), nullptr);
    const TCustomSet bodyCustom = m.Custom.Compute(m.customDeclared(1, ranks), &rootCustom);
    const TCustomSet linkCustom = m.Custom.Compute(m.customDeclared(2, ranks), &bodyCustom);
    const TCustomSet activeCustom = m.Custom.Compute(m.customDeclared(3, ranks), &bodyCustom);
    // The order from here on is fixed: each element needs its parent's result, and each background
    // the text colour of its own element for currentcolor.
    const TComputed htmlColor = m.resolve(HtmlColor, canvasText, nullptr, nullptr, ranks, rootCustom, rootDark);
    const TComputed htmlBackground = m.resolve(HtmlBackground, none, &htmlColor, nullptr, ranks, rootCustom, rootDark);
    const TComputed bodyColor = m.resolve(BodyColor, htmlColor, nullptr, nullptr, ranks, bodyCustom, bodyDark);
    // The root's background is given as the parent's, but it is used only if the body says
    // inherit.
    const TComputed bodyBackground = m.resolve(BodyBackground, htmlBackground, &bodyColor, nullptr, ranks, bodyCustom, bodyDark);
    std::array<TComputed, 3> links;
    // The visited link shares the unvisited one's custom properties; the active one has a set of
    // its own.
    const TCustomSet* linkSets[3] = {&linkCustom, &linkCustom, &activeCustom};
    for (int s = 0; s < 3; ++s)
        links[std::size_t(s)] =
            m.resolve(TTarget(LinkColor + s), bodyColor, nullptr, &linkDefaults[std::size_t(s)], ranks, *linkSets[s], bodyDark);
    // The page's background: the body's, which its text and links stand on; where the body has none, the
    // root's, which then paints the canvas (the whole window). docs/reading.md says why the body's comes first.
    const bool bodyPaints = bodyBackground.Refused || (bodyBackground.Set && bodyBackground.HasColor);
    const bool rootPaints = htmlBackground.Refused || (htmlBackground.Set && htmlBackground.HasColor);
    // With neither, the canvas is the browser's own, dark in a dark scheme of the root's.
    TComputed darkCanvas;
    // The same value as canvas has in the dark column of SchemeColors.
    darkCanvas.HasColor = darkCanvas.Set = true;
    darkCanvas.Color = 0x121212;
    // The choice runs from the body to the root to the dark canvas. If none of them applies, the
    // body's value is used; it then holds no colour, and the slot stays empty.
    const TComputed& pageBackground = !bodyPaints && rootPaints ? htmlBackground : !bodyPaints && rootDark ? darkCanvas : bodyBackground;
    // In the order of the roles, background, text, link, visited and active, as slot indexes both
    // this array and result.Slots.
    const TComputed* slots[BodyRoleCount] = {&pageBackground, &bodyColor, &links[0], &links[1], &links[2]};
    TReadResult result;
    bool any = false;
    for (int slot = 0; slot < BodyRoleCount; ++slot) {
        const TComputed& c = *slots[slot];
        // The first refusal in slot order ends the reading, even if other slots have good colours.
        // Refusals that didn't win, or that stand on a root background hidden by the body's, are
        // not seen here.
        if (c.Refused)
            return ReadFailure(c.Error, c.Message);
        // Both are needed: a default colour has HasColor alone, and a transparent background has
        // Set alone. Such slots are left empty in the result.
        if (c.Set && c.HasColor) {
            result.Slots[std::size_t(slot)] = c.Color;
            any = true;
        }
    }
    // Colours may have been declared and still change nothing, for instance by a rule that says
    // revert, so this doesn't rest on FoundRule.
    if (!any)
        return ReadFailure(TReadError::NothingFound, "no colour in the text: what it sets leaves the five colours at a browser's defaults");
    result.Kind = TReadKind::Slots;
    result.Error = TReadError::None;
    return result;
}
