// CSS rules for the page and its links, read as far as their colours go.
#include "asciitext.h"
#include "readerparts.h"

#include <algorithm>
#include <iterator>

namespace {

// Comments become one space, as CSS reads them; strings are kept whole, so a "/*" inside one is no comment.
std::string withoutComments(std::string_view css)
{
    std::string out;
    out.reserve(css.size());
    for (std::size_t i = 0; i < css.size();) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const std::size_t end = css.find("*/", i + 2);
            // A comment that is never closed swallows the rest of the sheet.
            i = end == std::string_view::npos ? css.size() : end + 2;
            out += ' ';
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            // A string ends at its own quote or at a line break. A backslash takes the next
            // character with it, so an escaped quote does not end the string.
            while (j < css.size() && css[j] != c && css[j] != '\n')
                j += css[j] == '\\' ? 2 : 1;
            // A backslash at the very end can carry j past the text, so it is brought back before
            // the copy.
            j = std::min(j + 1, css.size());
            out.append(css.substr(i, j - i));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The position of the first of stops outside strings, escapes and brackets, or s.size(). With a '}' among the
// stops, braces nest too, so the '}' found closes the block begun before from.
std::size_t findOutside(std::string_view s, std::size_t from, std::string_view stops)
{
    int depth = 0;
    const bool braces = stops.find('}') != std::string_view::npos;
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n')
                j += s[j] == '\\' ? 2 : 1;
            // Leaves i on the closing quote, which the loop's own step then passes.
            i = j;
            continue;
        }
        // Tested before the depth changes, so a '{' or '}' that is itself a stop is returned at
        // depth 0, not counted. From inside a block, "a{b}c}" goes to depth 1 at '{', back to 0 at
        // the first '}', and the second '}' is the one found.
        if (depth == 0 && stops.find(c) != std::string_view::npos)
            return i;
        // A closing bracket with no opener leaves the depth at 0, so it cannot hide the stops
        // after it.
        if (c == '(' || c == '[' || (braces && c == '{'))
            ++depth;
        else if ((c == ')' || c == ']' || (braces && c == '}')) && depth > 0)
            --depth;
    }
    return s.size();
}

// "A:Link" and "a:link" are the same selector; runs of spaces are one.
std::string normalisedSelector(std::string_view s)
{
    std::string out;
    for (char c : TrimAsciiSpace(s)) {
        if (IsAsciiSpace(c)) {
            if (!out.ends_with(' '))
                out += ' ';
        } else {
            out += AsciiLower(c);
        }
    }
    return out;
}

struct TKnownSelector {
    std::string_view name;
    int specificity; // (0,1,1) as 11 against (0,0,1) as 1
};

// Written in lower case, as normalisedSelector makes them, because they are compared by plain
// equality. A longer selector such as "body p" matches none of them.
constexpr TKnownSelector KnownSelectors[] = {{"body", 1}, {"a", 1}, {"a:link", 11}, {"a:visited", 11}, {"a:active", 11}};

} // namespace

// Walks the sheet rule by rule and hands the blocks of known selectors to addDeclarations. It may
// be called for several sheets: order_ keeps counting, so declarations of a later sheet rank as
// later.
void TStyleCascade::AddStyleSheet(std::string_view css)
{
    const std::string text = withoutComments(css);
    const std::string_view s = text;
    std::size_t i = 0;
    while (i < s.size()) {
        if (IsAsciiSpace(s[i]) || s[i] == '}') {
            ++i;
            continue;
        }
        // The HTML comment markers a style element may hide its sheet in mean nothing to CSS.
        if (s.substr(i).starts_with("<!--") || s.substr(i).starts_with("-->")) {
            i += s[i] == '<' ? 4 : 3;
            continue;
        }
        // An at-rule may end at a ';' without a block, as "@import x;" does; close then equals
        // open and just that statement is passed over. Any other rule runs up to its '{'.
        const std::size_t open = findOutside(s, i, s[i] == '@' ? "{;" : "{");
        if (open == s.size())
            break;
        // An unclosed block reaches to the end of the sheet, and its declarations still count.
        const std::size_t close = s[open] == '{' ? findOutside(s, open + 1, "}") : open;
        // At-rules (@media, @import, @font-face, ...) are skipped whole.
        if (s[i] != '@') {
            const std::string_view prelude = s.substr(i, open - i);
            const std::string_view block = s.substr(open + 1, close - open - 1);
            // Each selector once, however often the list names it, so the block is read at most five times.
            bool named[std::size(KnownSelectors)] = {};
            // The <= lets an empty last piece be looked at; from then becomes size + 1, which ends
            // the loop without a substr past the end.
            for (std::size_t from = 0; from <= prelude.size();) {
                const std::size_t comma = findOutside(prelude, from, ",");
                const std::string selector = normalisedSelector(prelude.substr(from, comma - from));
                for (std::size_t k = 0; k < std::size(KnownSelectors); ++k)
                    named[k] = named[k] || selector == KnownSelectors[k].name;
                from = comma + 1;
            }
            for (std::size_t k = 0; k < std::size(KnownSelectors); ++k)
                if (named[k]) {
                    // Set even when the block gives no colour, so that a sheet with a known rule
                    // is not reported as having none.
                    foundRule_ = true;
                    addDeclarations(block, KnownSelectors[k].name, KnownSelectors[k].specificity, false);
                }
        }
        i = close + 1;
    }
}

// The inline flag in the rank, not the specificity of 0, marks these declarations as the tag's own
// style.
void TStyleCascade::AddBodyStyle(std::string_view declarations)
{
    addDeclarations(withoutComments(declarations), "body", 0, true);
}

// Splits a block at its semicolons, ranks each declaration and offers those that set a known slot.
// Values are offered unparsed apart from the background shorthand, so a bad colour matters only if
// it wins.
void TStyleCascade::addDeclarations(std::string_view block, std::string_view selector, int specificity, bool inlineStyle)
{
    const bool body = selector == "body";
    for (std::size_t from = 0; from <= block.size();) {
        const std::size_t end = findOutside(block, from, ";");
        const std::string_view declaration = block.substr(from, end - from);
        from = end + 1;
        // A piece without a colon, such as the empty one after the last ';', is no declaration.
        const std::size_t colon = findOutside(declaration, 0, ":");
        if (colon == declaration.size())
            continue;
        const std::string property = AsciiLowered(TrimAsciiSpace(declaration.substr(0, colon)));
        std::string_view value = TrimAsciiSpace(declaration.substr(colon + 1));
        TRank rank{false, inlineStyle, specificity, ++order_};
        // The mark is cut off before the value is stored, since ParseColor would not know "red
        // !important". Spaces around the '!' are allowed.
        const std::size_t bang = value.rfind('!');
        if (bang != std::string_view::npos && EqualIgnoringAsciiCase(TrimAsciiSpace(value.substr(bang + 1)), "important")) {
            rank.important = true;
            value = TrimAsciiSpace(value.substr(0, bang));
        }
        const std::string where = property + " in " + (inlineStyle ? std::string("the BODY tag's style") : std::string(selector));
        int slot = -1;
        if (body && (property == "background-color" || property == "color")) {
            slot = property == "color" ? slText : slBackground;
        } else if (body && property == "background") {
            // The shorthand counts only when it is one colour; an image or a position is no colour to read.
            const TReadError e = ParseColor(value).Error;
            // "transparent" is let through so that ResolveSlots can report it as not opaque, while
            // "url(x.png)" is ignored. A background-color with the same unknown value is offered
            // and would be reported.
            if (e == TReadError::None || e == TReadError::TransparentColor)
                slot = slBackground;
        } else if (!body && property == "color") {
            // Both "a" and "a:link" compete for the link slot, with specificity 1 against 11 in
            // their ranks. A plain "a" does not fill the visited or active slot.
            slot = selector == "a:visited" ? slVisitedLink : selector == "a:active" ? slActiveLink : slLink;
        }
        if (slot >= 0)
            offer(slot, {std::string(value), where}, rank);
    }
}

// Keeps one winner for each slot together with its rank; the two must change together, or later
// offers would be measured against the wrong declaration. On equal ranks the earlier one stays.
void TStyleCascade::offer(int slot, TDeclaration declaration, const TRank& rank)
{
    const auto i = static_cast<std::size_t>(slot);
    if (!winners_[i] || ranks_[i] < rank) {
        winners_[i] = std::move(declaration);
        ranks_[i] = rank;
    }
}

// A declaration from the cascade takes precedence over the attribute for the same slot, which is
// then not even parsed. The first winner that is no opaque colour fails the whole result, and
// slots nobody set stay empty.
TReadResult ResolveSlots(const TStyleCascade& cascade, const std::array<std::optional<TStyleCascade::TDeclaration>, SlotCount>& attributes)
{
    TReadResult result;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const auto& winner = cascade.Winner(slot) ? cascade.Winner(slot) : attributes[static_cast<std::size_t>(slot)];
        if (!winner)
            continue;
        const TParsedColor parsed = ParseColor(winner->Value);
        if (parsed.Error != TReadError::None)
            return ReadFailure(parsed.Error, ColorErrorMessage(parsed.Error, winner->Value, winner->Where));
        result.Slots[static_cast<std::size_t>(slot)] = parsed.Color;
    }
    result.Kind = TReadKind::Slots;
    result.Error = TReadError::None;
    return result;
}

TReadResult ReadCssRules(std::string_view text)
{
    // Checked here as well as in ReadColors, so that this function can be called directly with
    // unchecked text.
    if (auto refused = RefusedText(text))
        return *refused;
    text = WithoutByteOrderMark(text);
    TStyleCascade cascade;
    cascade.AddStyleSheet(text);
    if (!cascade.FoundRule())
        return ReadFailure(TReadError::NothingFound, "no CSS rule for body, a, a:link, a:visited or a:active");
    return ResolveSlots(cascade, {});
}
