// SPDX-License-Identifier: GPL-3.0-or-later
// Selectors, parsed as Selectors Level 4 has them (and as far as a browser takes them), and matched against the
// elements of a page: its own, with the added link last in the body.
#include "cssselectors.h"

#include "asciitext.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

using TKind = TSimpleSelector::TKind;

// Pseudo-classes a browser knows. Those a page's html, body or link can hold are worked out below; the others
// never hold for them, as none is hovered, focused, a form control or full screen.
constexpr std::string_view KnownPseudoClasses[] = {"link",
                                                   "visited",
                                                   "any-link",
                                                   "-webkit-any-link",
                                                   "active",
                                                   "hover",
                                                   "focus",
                                                   "focus-visible",
                                                   "focus-within",
                                                   "target",
                                                   "target-within",
                                                   "root",
                                                   "scope",
                                                   "empty",
                                                   "first-child",
                                                   "last-child",
                                                   "only-child",
                                                   "first-of-type",
                                                   "last-of-type",
                                                   "only-of-type",
                                                   "enabled",
                                                   "disabled",
                                                   "checked",
                                                   "indeterminate",
                                                   "default",
                                                   "required",
                                                   "optional",
                                                   "valid",
                                                   "invalid",
                                                   "in-range",
                                                   "out-of-range",
                                                   "read-only",
                                                   "read-write",
                                                   "placeholder-shown",
                                                   "autofill",
                                                   "-webkit-autofill",
                                                   "defined",
                                                   "fullscreen",
                                                   "-webkit-full-screen",
                                                   "modal",
                                                   "popover-open",
                                                   "picture-in-picture",
                                                   "playing",
                                                   "paused",
                                                   "user-valid",
                                                   "user-invalid",
                                                   "open",
                                                   "closed",
                                                   "seeking",
                                                   "stalled",
                                                   "buffering",
                                                   "muted",
                                                   "volume-locked",
                                                   "xr-overlay",
                                                   "future",
                                                   "past",
                                                   "current",
                                                   "host",
                                                   "-webkit-drag",
                                                   "window-inactive",
                                                   "horizontal",
                                                   "vertical",
                                                   "decrement",
                                                   "increment",
                                                   "start",
                                                   "end",
                                                   "double-button",
                                                   "single-button",
                                                   "no-button",
                                                   "corner-present",
                                                   "local-link",
                                                   "blank",
                                                   "target-current",
                                                   "state"};

// These four names may also be written with a single colon; pseudo() takes ":before" as a
// pseudo-element because it is in this list, while ":marker" is refused as an unknown
// pseudo-class.
constexpr std::string_view LegacyPseudoElements[] = {"before", "after", "first-line", "first-letter"};
// Names valid after two colons. The ones that take arguments, such as part and slotted, are listed
// too, but pseudo() refuses them when they come without parentheses.
constexpr std::string_view KnownPseudoElements[] = {"before",
                                                    "after",
                                                    "first-line",
                                                    "first-letter",
                                                    "marker",
                                                    "placeholder",
                                                    "selection",
                                                    "backdrop",
                                                    "file-selector-button",
                                                    "cue",
                                                    "cue-region",
                                                    "grammar-error",
                                                    "spelling-error",
                                                    "target-text",
                                                    "search-text",
                                                    "details-content",
                                                    "scroll-marker",
                                                    "scroll-marker-group",
                                                    "column",
                                                    "checkmark",
                                                    "picker-icon",
                                                    "view-transition",
                                                    "view-transition-group",
                                                    "view-transition-image-pair",
                                                    "view-transition-old",
                                                    "view-transition-new",
                                                    "highlight",
                                                    "part",
                                                    "slotted",
                                                    "picker",
                                                    "scroll-button"};

// An exact comparison, case included, so the parser lowers a name before it asks. The search is
// linear, which suits the short constant lists it is given.
bool knownIn(std::string_view name, const auto& list)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Packs the three counts into one number, ten bits each, so that comparing two numbers compares
// ids first, then classes, then types. (1, 2, 3) becomes 1 << 20 | 2 << 10 | 3 = 1050627. Each
// count stops at 1023, so 1024 classes cannot spill over and count as an id.
std::uint32_t specificity(int a, int b, int c)
{
    return std::uint32_t(std::min(a, 1023)) << 20 | std::uint32_t(std::min(b, 1023)) << 10 | std::uint32_t(std::min(c, 1023));
}

// The specificity a list of arguments lends to :is(), :not(), :has() and the "of" part of
// :nth-child(): that of its most specific member, whichever one matches. An empty list gives 0.
std::uint32_t maxSpecificity(const TSelectorList& list)
{
    std::uint32_t m = 0;
    for (const auto& s : list)
        m = std::max(m, s.Specificity);
    return m;
}

// A recursive descent parser over a range of tokens. List() splits at commas and gives each member
// a parser of its own; complex() reads compounds and combinators, compound() reads simple
// selectors, and pseudo() comes back to List() through argumentList() for arguments. A false or an
// empty optional means an invalid selector, and the position is then of no further use, as nothing
// backs up to try another reading.
class TSelectorParser {
public:
    // The context and the budget are held by reference and must outlive the parser. The budget is
    // shared by all the nested parsers, so the work of the whole selector is counted in one place.
    TSelectorParser(TCssRange range, const TSelectorContext& context, TWorkBudget& budget, int depth)
        : r_(range), context_(context), budget_(budget), depth_(depth), i_(range.Begin)
    {}

    // A comma-separated list; forgiving drops the invalid members instead of failing.
    std::optional<TSelectorList> List(bool relative, bool forgiving);

private:
    bool atEnd() const { return i_ >= r_.End; }
    // Valid only while atEnd() is false; callers check that first, and isDelim() checks it itself.
    const TCssToken& tok() const { return r_[i_]; }
    bool isDelim(std::string_view d) const { return !atEnd() && tok().Kind == TCssTokenKind::Delim && tok().Value == d; }
    void skipSpace() { i_ = r_.SkipSpace(i_); }

    std::optional<TComplexSelector> complex(bool relative);
    bool compound(TCompoundSelector& out, bool& hasPseudoElement);
    bool simple(TCompoundSelector& out, bool& hasPseudoElement);
    bool attribute(TCssRange inside, TSimpleSelector& out);
    bool pseudo(TCompoundSelector& out, bool& hasPseudoElement);
    std::optional<TSelectorList> argumentList(TCssRange inside, bool relative, bool forgiving);
    bool nth(TCssRange inside, TSimpleSelector& out);
    std::uint32_t specificityOf(const TComplexSelector& s) const;
    void nestingSelector(TCompoundSelector& out);
    // A namespace prefix before '|': true with the namespace set, false for an undeclared one.
    bool namespacePrefix(std::string_view prefix, int& match) const;

    TCssRange r_;
    const TSelectorContext& context_;
    TWorkBudget& budget_;
    // How many argument lists enclose this parser: 0 for a rule's own selector, one more for each
    // :is(), :not(), :has() or "of" list. It limits the recursion and tells a nested rule's
    // selector from a relative one inside :has().
    int depth_;
    // Index of the next token to read. It counts in the same numbering as the range's Begin and
    // End, not from 0 at the start of the range.
    std::size_t i_;
    // Set by nestingSelector(). While it is false, complex() puts the parent in front of a nested
    // rule's selector.
    bool usedNesting_ = false;
};

std::optional<TSelectorList> TSelectorParser::List(bool relative, bool forgiving)
{
    TSelectorList list;
    while (true) {
        skipSpace();
        const std::size_t start = i_;
        std::size_t end = start;
        // Next() steps over a bracketed block as a whole, so the comma in ":is(a, b) c, d" that
        // stands between the parentheses does not split the list; the members are ":is(a, b) c"
        // and "d".
        while (end < r_.End && r_[end].Kind != TCssTokenKind::Comma)
            end = r_.Next(end);
        // Keeps the member's range within this one, whatever the last step over a block gives.
        end = std::min(end, r_.End);
        // Each member gets its own parser, so that atEnd() means the end of the member and a
        // failure in one leaves the position of the list untouched. The depth stays the same, as a
        // comma opens no new level.
        TSelectorParser one(r_.Sub(start, end), context_, budget_, depth_);
        auto selector = one.complex(relative);
        if (selector)
            list.push_back(std::move(*selector));
        else if (!forgiving)
            return std::nullopt;
        i_ = end;
        // After a comma the loop goes round again even if nothing follows. For "a," the second
        // member is empty, complex() refuses it, and the whole list is invalid unless it is
        // forgiving.
        if (atEnd())
            break;
        ++i_; // the comma
    }
    if (list.empty() && !forgiving)
        return std::nullopt;
    // A forgiving list may come back empty, which is not a failure: ":is()" stays a valid selector
    // and matches nothing, as the matcher finds no argument to try.
    return list;
}

// Turns a prefix into the number simple() compares with an element's namespace: -1 stands for any
// namespace, -2 for none, and other values come from the sheet's declarations.
bool TSelectorParser::namespacePrefix(std::string_view prefix, int& match) const
{
    if (prefix == "*") {
        match = -1;
        return true;
    }
    if (prefix.empty()) {
        // The matcher answers false for -2 at once, so such a type selector is valid but matches
        // no element of the page.
        match = -2;
        return true;
    }
    // With no declarations a named prefix cannot be resolved, and that makes the selector invalid
    // rather than one that matches nothing.
    if (!context_.Namespaces)
        return false;
    const auto found = context_.Namespaces->find(std::string(prefix));
    if (found == context_.Namespaces->end() || prefix.empty())
        return false;
    match = found->second;
    return true;
}

// Writes '&' as an ordinary pseudo-class, so the matcher needs no case for it: ":is(parent's
// selectors)" inside a nested rule, ":scope" outside one.
void TSelectorParser::nestingSelector(TCompoundSelector& out)
{
    usedNesting_ = true;
    TSimpleSelector s;
    if (context_.Parent) {
        s.Kind = TKind::PseudoClass;
        s.Name = "is";
        // The parent's list is copied in full for each '&', and copies of copies grow quickly with
        // deeply nested rules, so the cost is charged by the length of that list.
        budget_.Spend(4 * context_.Parent->size());
        s.Arguments = *context_.Parent;
    } else {
        // At the top level '&' is the scope of the sheet: the root element.
        s.Kind = TKind::PseudoClass;
        s.Name = "scope";
    }
    // For type and universal selectors this field holds a namespace; in a pseudo-class it is free
    // to carry the mark. specificityOf() reads it to tell '&' from an :is() or :scope written out
    // in the sheet.
    s.NamespaceMatch = 1; // marks the '&' for specificity
    out.Simples.push_back(std::move(s));
}

// Reads one selector without commas. On success Combinators has one entry fewer than Compounds,
// entry k standing between compounds k and k + 1; both directions of matching index by that rule.
std::optional<TComplexSelector> TSelectorParser::complex(bool relative)
{
    budget_.Spend(1);
    TComplexSelector selector;
    skipSpace();
    if (atEnd())
        return std::nullopt;
    // Tells which written combinator stands here, or 0, without stepping over it. A descendant
    // combinator is mere white space and is recognised further down.
    const auto combinatorHere = [&]() -> char {
        if (isDelim(">") || isDelim("+") || isDelim("~"))
            return tok().Value[0];
        return 0;
    };
    // A combinator before the first compound, as in "> a", has meaning only relative to something:
    // the parent rule or the element :has() is asked about. Elsewhere it makes the selector
    // invalid.
    if (const char c = combinatorHere()) {
        if (!relative)
            return std::nullopt;
        selector.Leading = c;
        ++i_;
        skipSpace();
    }
    bool pseudoElementSeen = false;
    while (true) {
        TCompoundSelector compound;
        bool hasPseudoElement = false;
        if (pseudoElementSeen)
            return std::nullopt; // nothing may follow a pseudo-element's compound
        // Written with this-> because the local variable of the same name hides the method.
        if (!this->compound(compound, hasPseudoElement))
            return std::nullopt;
        pseudoElementSeen = hasPseudoElement;
        selector.Compounds.push_back(std::move(compound));
        // Remembered so that white space can be told apart after it is skipped. In "a b" the
        // position moves and no combinator follows, which gives ' '; in "a > b" it moves too, but
        // the '>' found after the space wins.
        const std::size_t before = i_;
        skipSpace();
        // White space at the end of a member, as in "a , b", ends the selector here and is not
        // taken for a descendant combinator.
        if (atEnd())
            break;
        char c = combinatorHere();
        if (c) {
            ++i_;
            skipSpace();
        } else if (i_ > before) {
            c = ' ';
        } else {
            return std::nullopt;
        }
        // A combinator needs a right side: "a >" fails here.
        if (atEnd())
            return std::nullopt;
        selector.Combinators.push_back(c);
    }
    // A nested rule's selector without '&' is relative to its parent: "a" means "& a", "> a" means "& > a".
    if (relative && context_.Parent && !usedNesting_ && depth_ == 0) {
        // With the parent ".p", the nested selector "a" becomes the compounds ":is(.p)" and "a"
        // joined by ' ', and "> a" the same two joined by '>'. The depth test keeps this away from
        // :has(> a), whose selectors are relative to the anchor instead.
        TCompoundSelector parent;
        nestingSelector(parent);
        selector.Compounds.insert(selector.Compounds.begin(), std::move(parent));
        selector.Combinators.insert(selector.Combinators.begin(), selector.Leading ? selector.Leading : ' ');
        // The leading combinator now stands in Combinators, so it is cleared; what is left is a
        // selector the matcher can take from its last compound to its first.
        selector.Leading = 0;
    }
    // Computed last, so that the parent put in front counts as well.
    selector.Specificity = specificityOf(selector);
    return selector;
}

// Adds up all simple selectors of all compounds. For "#a .b p:hover" that is (1,0,0) + (0,1,0) +
// (0,0,1) + (0,1,0) = (1,2,1). Universal selectors fall to the default case and add nothing, and
// neither do combinators.
std::uint32_t TSelectorParser::specificityOf(const TComplexSelector& s) const
{
    std::uint32_t total = 0;
    for (const auto& compound : s.Compounds)
        for (const auto& simple : compound.Simples) {
            switch (simple.Kind) {
            case TKind::Id: total = AddSpecificity(total, specificity(1, 0, 0)); break;
            case TKind::Class:
            case TKind::Attribute: total = AddSpecificity(total, specificity(0, 1, 0)); break;
            case TKind::Type:
            case TKind::PseudoElement: total = AddSpecificity(total, specificity(0, 0, 1)); break;
            case TKind::PseudoClass:
                // :where() counts for nothing, whatever its arguments are.
                if (simple.Name == "where")
                    break;
                if (simple.Name == "is" && simple.NamespaceMatch == 1) {
                    // The '&' of a nested rule takes the specificity the context gives for the
                    // parent, rather than one worked out from the copied arguments.
                    total = AddSpecificity(total, context_.Parent ? context_.ParentSpecificity : 0);
                    break;
                }
                // A '&' at the top level counts for nothing, whereas a written :scope counts as a
                // pseudo-class.
                if (simple.Name == "scope" && simple.NamespaceMatch == 1)
                    break;
                if (simple.Name == "is" || simple.Name == "not" || simple.Name == "has" || simple.Name == "-webkit-any") {
                    // These add nothing of their own, just their strongest argument: ":not(.a,
                    // #b)" counts as (1,0,0), even for an element that was let through with no
                    // thought of #b.
                    total = AddSpecificity(total, maxSpecificity(simple.Arguments));
                    break;
                }
                total = AddSpecificity(total, specificity(0, 1, 0));
                // A list after "of" counts on top of the pseudo-class itself: ":nth-child(2 of #a,
                // .b)" is (0,1,0) + (1,0,0) = (1,1,0).
                if (simple.Name.starts_with("nth-") && !simple.Arguments.empty())
                    total = AddSpecificity(total, maxSpecificity(simple.Arguments));
                break;
            default: break;
            }
        }
    return total;
}

// Reads one compound up to white space, a combinator or the end. hasPseudoElement is set, not
// cleared, on the way, so the caller starts it at false.
bool TSelectorParser::compound(TCompoundSelector& out, bool& hasPseudoElement)
{
    const std::size_t start = i_;
    // A type or universal selector first, with an optional namespace prefix.
    std::string_view prefixName;
    bool hasPrefix = false;
    // A look one token ahead: an identifier or '*' is a prefix only if '|' follows directly.
    // Otherwise it is the type selector itself and is left for the code below.
    if (!atEnd() && (tok().Kind == TCssTokenKind::Ident || isDelim("*")) && i_ + 1 < r_.End && r_[i_ + 1].Kind == TCssTokenKind::Delim &&
        r_[i_ + 1].Value == "|") {
        prefixName = tok().Kind == TCssTokenKind::Ident ? tok().Value : std::string_view("*");
        hasPrefix = true;
        i_ += 2;
    } else if (isDelim("|")) {
        hasPrefix = true;
        prefixName = "";
        ++i_;
    }
    int ns = -1;
    if (hasPrefix) {
        if (!namespacePrefix(prefixName, ns))
            return false;
        // A prefix must be followed by a name or '*'; "svg|.x" is invalid.
        if (atEnd() || !(tok().Kind == TCssTokenKind::Ident || isDelim("*")))
            return false;
    } else if (context_.Namespaces) {
        // The default namespace is stored under the empty key. Without one, ns stays -1 and an
        // unprefixed name fits elements of any namespace.
        const auto d = context_.Namespaces->find(std::string());
        if (d != context_.Namespaces->end())
            ns = d->second;
    }
    if (!atEnd() && tok().Kind == TCssTokenKind::Ident) {
        TSimpleSelector s;
        s.Kind = TKind::Type;
        s.Name = AsciiLowered(tok().Value);
        s.Value = std::string(tok().Value);
        s.NamespaceMatch = ns;
        out.Simples.push_back(std::move(s));
        ++i_;
    } else if (isDelim("*")) {
        TSimpleSelector s;
        s.Kind = TKind::Universal;
        s.NamespaceMatch = ns;
        out.Simples.push_back(std::move(s));
        ++i_;
    } else if (ns != -1) {
        // A default namespace still applies to a compound without a type selector.
        TSimpleSelector s;
        s.Kind = TKind::Universal;
        s.NamespaceMatch = ns;
        out.Simples.push_back(std::move(s));
    }
    while (!atEnd()) {
        const TCssTokenKind k = tok().Kind;
        // The combinator or white space is left unread, since complex() has to see it to know how
        // the next compound is joined.
        if (k == TCssTokenKind::Whitespace ||
            (k == TCssTokenKind::Delim && (tok().Value == ">" || tok().Value == "+" || tok().Value == "~")))
            break;
        if (!simple(out, hasPseudoElement))
            return false;
    }
    // False if no token was used, as for the second '>' in "a > > b". The test is on the position
    // and not on out, which may already hold the universal selector of a default namespace.
    return i_ > start;
}

// Reads one id, class, '&', attribute or pseudo selector and steps past it. A type selector is not
// accepted here, so one in the middle of a compound, as in ".x*", is invalid.
bool TSelectorParser::simple(TCompoundSelector& out, bool& hasPseudoElement)
{
    budget_.Spend(1);
    const TCssToken& t = tok();
    // After a pseudo-element only something with a colon may follow: "::before:hover" goes on,
    // "::before.x" is refused.
    if (hasPseudoElement && t.Kind != TCssTokenKind::Colon)
        return false;
    if (t.Kind == TCssTokenKind::Hash) {
        // The tokenizer marks a hash as an id if what follows '#' is an identifier. "#1a" is a
        // hash token as well, valid as a colour, but no id selector.
        if (!t.IdHash)
            return false;
        TSimpleSelector s;
        s.Kind = TKind::Id;
        s.Name = std::string(t.Value);
        out.Simples.push_back(std::move(s));
        ++i_;
        return true;
    }
    if (t.Kind == TCssTokenKind::Delim && t.Value == ".") {
        // The name must follow the dot directly; in ". x" the next token is white space and the
        // selector fails.
        if (i_ + 1 >= r_.End || r_[i_ + 1].Kind != TCssTokenKind::Ident)
            return false;
        TSimpleSelector s;
        s.Kind = TKind::Class;
        s.Name = std::string(r_[i_ + 1].Value);
        out.Simples.push_back(std::move(s));
        i_ += 2;
        return true;
    }
    if (t.Kind == TCssTokenKind::Delim && t.Value == "&") {
        nestingSelector(out);
        ++i_;
        return true;
    }
    if (t.Kind == TCssTokenKind::OpenSquare) {
        TSimpleSelector s;
        if (!attribute(r_.Inside(i_), s))
            return false;
        out.Simples.push_back(std::move(s));
        // Steps past the closing bracket, as Next() takes the block as one unit.
        i_ = r_.Next(i_);
        return true;
    }
    if (t.Kind == TCssTokenKind::Colon)
        return pseudo(out, hasPseudoElement);
    return false;
}

// Reads what stands between the square brackets: a name, then an optional operator with its value,
// then an optional case flag. White space is allowed between these parts.
bool TSelectorParser::attribute(TCssRange inside, TSimpleSelector& out)
{
    out.Kind = TKind::Attribute;
    std::size_t i = inside.SkipSpace(inside.Begin);
    // An optional namespace prefix: "ns|name", "*|name", "|name".
    int ns = -1;
    // The identifier required after '|' tells a namespace prefix from the operator "|=". In
    // "[lang|=en]" the token after '|' is '=', so lang is read as the attribute's name.
    if (i + 1 < inside.End &&
        (inside[i].Kind == TCssTokenKind::Ident || (inside[i].Kind == TCssTokenKind::Delim && inside[i].Value == "*")) &&
        inside[i + 1].Kind == TCssTokenKind::Delim && inside[i + 1].Value == "|" && i + 2 < inside.End &&
        inside[i + 2].Kind == TCssTokenKind::Ident) {
        if (!namespacePrefix(inside[i].Kind == TCssTokenKind::Ident ? inside[i].Value : std::string_view("*"), ns))
            return false;
        i += 2;
    } else if (i < inside.End && inside[i].Kind == TCssTokenKind::Delim && inside[i].Value == "|") {
        ns = -2;
        ++i;
    }
    if (i >= inside.End || inside[i].Kind != TCssTokenKind::Ident)
        return false;
    (void)ns; // attributes of a page's elements have no namespace but xlink's, which is read by its written name
    out.Name = AsciiLowered(inside[i].Value);
    i = inside.SkipSpace(i + 1);
    if (i >= inside.End) {
        // Operator 0 asks just that the attribute is present, whatever its value: "[href]".
        out.Operator = 0;
        return true;
    }
    const TCssToken& op = inside[i];
    if (op.Kind != TCssTokenKind::Delim)
        return false;
    if (op.Value == "=") {
        out.Operator = '=';
        // Two-character operators come as two separate tokens, so the second has to be checked to
        // be '='. Only the first is kept: "^=" is stored as '^'.
        ++i;
    } else if ((op.Value == "~" || op.Value == "|" || op.Value == "^" || op.Value == "$" || op.Value == "*") && i + 1 < inside.End &&
               inside[i + 1].Kind == TCssTokenKind::Delim && inside[i + 1].Value == "=") {
        out.Operator = op.Value[0];
        i += 2;
    } else {
        return false;
    }
    i = inside.SkipSpace(i);
    // The value must be an identifier or a string. "[width=1]" is invalid, because 1 is a number
    // token; it has to be written "[width='1']".
    if (i >= inside.End || (inside[i].Kind != TCssTokenKind::Ident && inside[i].Kind != TCssTokenKind::String))
        return false;
    out.Value = std::string(inside[i].Value);
    i = inside.SkipSpace(i + 1);
    // A flag after the value: "i" ignores case for any attribute, "s" compares exactly even for
    // the attributes HTML compares without case. Any other word makes the selector invalid.
    if (i < inside.End && inside[i].Kind == TCssTokenKind::Ident) {
        if (EqualsAsciiNoCase(inside[i].Value, "i"))
            out.IgnoreCase = true;
        else if (EqualsAsciiNoCase(inside[i].Value, "s"))
            out.CaseSensitive = true;
        else
            return false;
        i = inside.SkipSpace(i + 1);
    }
    // Nothing may be left over, so a second flag or a stray token fails here.
    return i >= inside.End;
}

// Parses the arguments of a pseudo-class one level deeper, with the same context and budget.
std::optional<TSelectorList> TSelectorParser::argumentList(TCssRange inside, bool relative, bool forgiving)
{
    // Throws instead of returning an empty optional: as a plain failure, an over-deep argument
    // would just be dropped by a forgiving list around it and the rest would pass as a valid
    // selector.
    if (depth_ >= MaxSelectorNesting)
        throw TTooComplex{};
    TSelectorParser parser(inside, context_, budget_, depth_ + 1);
    auto list = parser.List(relative, forgiving);
    usedNesting_ = usedNesting_ || parser.usedNesting_;
    return list;
}

// An+B as CSS Syntax reads it: odd, even, a number, or n-forms spread over idents, dimensions and numbers.
bool TSelectorParser::nth(TCssRange inside, TSimpleSelector& out)
{
    std::size_t i = inside.SkipSpace(inside.Begin);
    std::size_t end = i;
    // Finds the word "of" at the top level of the arguments; end stays at the end of the range if
    // there is none.
    while (end < inside.End && !(inside[end].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(inside[end].Value, "of")))
        end = inside.Next(end);
    const TCssRange anb = inside.Sub(i, end).Trimmed();
    if (end < inside.End) {
        // This list is neither relative nor forgiving: one invalid selector in it makes the whole
        // :nth-child() invalid.
        auto list = argumentList(inside.Sub(end + 1, inside.End), false, false);
        if (!list || inside.SkipSpace(end + 1) >= inside.End)
            return false;
        out.Arguments = std::move(*list);
    }
    // Read the written form back into text without spaces and parse "An+B" from it.
    std::string text;
    for (std::size_t k = anb.Begin; k < anb.End; ++k) {
        const TCssToken& t = anb[k];
        if (t.Kind == TCssTokenKind::Whitespace) {
            // Spaces are kept as blanks, since the checks below depend on them: "2n + 1" is valid
            // and "2 n" is not.
            text += ' ';
            continue;
        }
        if (t.Kind == TCssTokenKind::Ident)
            text += AsciiLowered(t.Value);
        else if (t.Kind == TCssTokenKind::Dimension) {
            // A fraction is refused, so "2.5n" is invalid.
            if (!t.Integer)
                return false;
            // The tokenizer splits "2n-1" into the number 2 with the unit "n-1". Joining digits
            // and unit restores the text, so this form takes the same path as one written with
            // spaces.
            text += std::string(t.Digits) + AsciiLowered(t.Unit);
        } else if (t.Kind == TCssTokenKind::Number) {
            if (!t.Integer)
                return false;
            text += t.Digits;
        } else if (t.Kind == TCssTokenKind::Delim && (t.Value == "+" || t.Value == "-"))
            text += t.Value;
        else
            return false;
    }
    // Must come before the search for 'n', which "even" contains.
    if (text == "odd") {
        out.A = 2;
        out.B = 1;
        return true;
    }
    if (text == "even") {
        out.A = 2;
        out.B = 0;
        return true;
    }
    // Reads an optional sign and digits to the end of the text, and refuses an empty text or a
    // lone sign. v is written only on success.
    const auto integer = [](std::string_view s, int& v) {
        if (s.empty())
            return false;
        std::size_t p = 0;
        bool negative = false;
        if (s[0] == '+' || s[0] == '-') {
            negative = s[0] == '-';
            ++p;
        }
        if (p == s.size())
            return false;
        long long value = 0;
        for (; p < s.size(); ++p) {
            if (s[p] < '0' || s[p] > '9')
                return false;
            // Capped at every digit, so a number of any length cannot overflow: at most (1 << 40)
            // * 10 + 9 is ever held.
            value = std::min<long long>(value * 10 + (s[p] - '0'), 1LL << 40);
        }
        // The limit of 1 << 30 leaves room in an int to negate the value afterwards.
        v = int(std::clamp<long long>(negative ? -value : value, -(1LL << 30), 1LL << 30));
        return true;
    };
    // For "2n - 1" the text before the 'n' gives A = 2. The rest, " - 1", loses its leading blank,
    // gives the sign '-' and the digits "1", and so B = -1.
    const std::size_t n = text.find('n');
    if (n == std::string::npos) {
        out.A = 0;
        // Without an 'n' the argument is a plain position, so A is 0: "3" gives B = 3. An empty
        // argument fails in integer().
        return text.find(' ') == std::string::npos && integer(text, out.B);
    }
    const std::string a = text.substr(0, n);
    if (a.find(' ') != std::string::npos)
        return false;
    // The factor may be left out: "n" and "+n" mean 1n, "-n" means -1n.
    if (a.empty() || a == "+")
        out.A = 1;
    else if (a == "-")
        out.A = -1;
    else if (!integer(a, out.A))
        return false;
    std::string rest = text.substr(n + 1);
    // "+ 3" and "- 3" may have spaces around the sign, "+3" none inside the number.
    const std::size_t first = rest.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.B = 0;
        return true;
    }
    rest = rest.substr(first);
    // A second number needs a sign: "2n 1" is invalid.
    if (rest[0] != '+' && rest[0] != '-')
        return false;
    const char sign = rest[0];
    std::string digits = rest.substr(1);
    const std::size_t d = digits.find_first_not_of(' ');
    if (d == std::string::npos)
        return false;
    digits = digits.substr(d);
    // One sign at most, and no gap within the number: "2n + -1" and "2n + 1 2" both fail.
    if (digits[0] == '+' || digits[0] == '-' || digits.find(' ') != std::string::npos)
        return false;
    if (!integer(digits, out.B))
        return false;
    if (sign == '-')
        out.B = -out.B;
    return true;
}

// Reads a pseudo-class or pseudo-element from its first colon, arguments included. An unknown name
// is an error, as it makes the selector invalid rather than one that does not match.
bool TSelectorParser::pseudo(TCompoundSelector& out, bool& hasPseudoElement)
{
    ++i_;
    const bool element = !atEnd() && tok().Kind == TCssTokenKind::Colon;
    if (element)
        ++i_;
    if (atEnd())
        return false;
    const TCssToken& t = tok();
    // The name must follow the colon directly; white space here fails.
    if (t.Kind != TCssTokenKind::Ident && t.Kind != TCssTokenKind::Function)
        return false;
    const std::string name = AsciiLowered(t.Value);
    const bool function = t.Kind == TCssTokenKind::Function;
    // Taken before the position moves on, as Inside() needs the index of the function token.
    // Next() then steps past the name or, for a function, past its closing parenthesis.
    const TCssRange inside = function ? r_.Inside(i_) : TCssRange{};
    i_ = r_.Next(i_);
    TSimpleSelector s;
    if (element || (!function && knownIn(name, LegacyPseudoElements))) {
        // Unknown -webkit- pseudo-elements are kept as valid, as the browser keeps them, and match nothing here.
        static constexpr std::string_view functional[] = {
            "highlight",           "part",   "slotted",      "view-transition-group", "view-transition-image-pair", "view-transition-old",
            "view-transition-new", "picker", "scroll-button"};
        const bool webkit = element && name.starts_with("-webkit-");
        // With parentheses the name must be one that takes arguments; without them it must be
        // known and not be one of those. So "::part(x)" and "::before" pass, while "::part" and
        // "::before()" fail.
        if (!webkit && (function ? !knownIn(name, functional) : !knownIn(name, KnownPseudoElements) || knownIn(name, functional)))
            return false;
        s.Kind = TKind::PseudoElement;
        s.Name = name;
        hasPseudoElement = true;
        out.Simples.push_back(std::move(s));
        return true;
    }
    s.Kind = TKind::PseudoClass;
    s.Name = name;
    if (!function) {
        // The list holds the names that stand without arguments, so ":nth-child" with no
        // parentheses is refused here.
        if (!knownIn(name, KnownPseudoClasses) || name == "state")
            return false;
        out.Simples.push_back(std::move(s));
        return true;
    }
    if (name == "is" || name == "where" || name == "-webkit-any" || name == "matches") {
        if (name == "matches")
            return false;
        // :is() and :where() drop the arguments they cannot read and keep the rest; -webkit-any
        // fails as a whole, and so does :not() below.
        auto list = argumentList(inside, false, name != "-webkit-any");
        if (!list)
            return false;
        s.Arguments = std::move(*list);
        // Stored under the standard name, so the matcher has one case for both.
        if (name == "-webkit-any")
            s.Name = "is";
    } else if (name == "not") {
        auto list = argumentList(inside, false, false);
        if (!list)
            return false;
        s.Arguments = std::move(*list);
    } else if (name == "has") {
        // Relative, so that "> a" may begin with a combinator. The combinator stays in Leading,
        // where the matcher's Relative() looks for it.
        auto list = argumentList(inside, true, false);
        if (!list)
            return false;
        for (const auto& arg : *list)
            for (const auto& c : arg.Compounds)
                for (const auto& simple : c.Simples)
                    if (simple.Kind == TKind::PseudoElement || (simple.Kind == TKind::PseudoClass && simple.Name == "has"))
                        return false;
        s.Arguments = std::move(*list);
    } else if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" || name == "nth-last-of-type") {
        if (!nth(inside, s))
            return false;
        // The "of" list belongs to :nth-child() and :nth-last-child(). nth() reads it for all
        // four, so it is refused here for the other two.
        if (!s.Arguments.empty() && (name == "nth-of-type" || name == "nth-last-of-type"))
            return false;
    } else if (name == "lang") {
        for (std::size_t k = inside.Begin; k < inside.End; k = inside.Next(k)) {
            const TCssToken& a = inside[k];
            if (a.Kind == TCssTokenKind::Whitespace || a.Kind == TCssTokenKind::Comma)
                continue;
            if (a.Kind != TCssTokenKind::Ident && a.Kind != TCssTokenKind::String)
                return false;
            // The languages are lowered and joined with commas: ":lang(en, 'de-AT')" is stored as
            // "en,de-at", which the matcher splits again.
            s.Value += (s.Value.empty() ? "" : ",") + AsciiLowered(a.Value);
        }
        if (s.Value.empty())
            return false;
    } else if (name == "dir") {
        const TCssRange arg = inside.Trimmed();
        // Exactly one token, an identifier, is accepted once the white space around it is gone.
        if (arg.End != arg.Begin + 1 || arg[arg.Begin].Kind != TCssTokenKind::Ident)
            return false;
        s.Value = AsciiLowered(arg[arg.Begin].Value);
        if (s.Value != "ltr" && s.Value != "rtl")
            return false;
    } else if (name == "host" || name == "host-context" || name == "state" || name == "active-view-transition-type") {
        // Valid, and never true of a document's own elements.
    } else {
        return false;
    }
    out.Simples.push_back(std::move(s));
    return true;
}

// ---------------------------------------------------------------- matching

// Attributes whose values HTML compares without regard to ASCII case.
constexpr std::string_view CaseInsensitiveAttributes[] = {
    "accept",   "accept-charset", "align",    "alink",    "axis",      "bgcolor",   "charset",  "checked",   "clear",    "codetype",
    "color",    "compact",        "declare",  "defer",    "dir",       "direction", "disabled", "enctype",   "face",     "frame",
    "hreflang", "http-equiv",     "lang",     "language", "link",      "media",     "method",   "multiple",  "nohref",   "noresize",
    "noshade",  "nowrap",         "readonly", "rel",      "rev",       "rules",     "scope",    "scrolling", "selected", "shape",
    "target",   "text",           "type",     "valign",   "valuetype", "vlink"};

bool equalText(std::string_view a, std::string_view b, bool ignoreCase)
{
    return ignoreCase ? EqualIgnoringAsciiCase(a, b) : a == b;
}

// Tells whether a list separated by white space holds the word as a whole: "b" is in "a b" but not
// in "ab". Runs of spaces, also at either end, count as one separator.
bool hasWord(std::string_view list, std::string_view word, bool ignoreCase)
{
    if (word.empty())
        return false;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsAsciiSpace(list[i]))
            ++i;
        std::size_t j = i;
        while (j < list.size() && !IsAsciiSpace(list[j]))
            ++j;
        if (j > i && equalText(list.substr(i, j - i), word, ignoreCase))
            return true;
        i = j;
    }
    return false;
}

// Tests selectors against the elements of one document. Elements are indices into it, and a
// negative index means there is no such element. Ordinary selectors are followed from the last
// compound back through parents and earlier siblings, those of :has() from the first compound on
// through children and later siblings.
class TMatcher {
public:
    TMatcher(const TDocument& d, TLinkState state, TWorkBudget& budget) : d_(d), state_(state), budget_(budget) {}

    // Starts at the last compound, the one the element itself has to fit. The selector must have
    // at least one compound, which complex() of the parser ensures.
    bool Complex(const TComplexSelector& s, int element) { return complexFrom(s, int(s.Compounds.size()) - 1, element); }
    // A relative selector of :has(), from the anchor element.
    bool Relative(const TComplexSelector& s, int anchor);

private:
    bool complexFrom(const TComplexSelector& s, int compound, int element);
    bool compound(const TCompoundSelector& c, int element);
    bool simple(const TSimpleSelector& s, int element);
    bool pseudoClass(const TSimpleSelector& s, int element);
    bool isLink(int element) const;
    bool nth(const TSimpleSelector& s, int element, bool fromEnd, bool ofType);
    bool relativeFrom(const TComplexSelector& s, std::size_t compound, char combinator, int from);
    const TDomElement& el(int e) const { return d_.Elements[std::size_t(e)]; }
    int previousElement(int e) const { return el(e).PreviousSibling; }
    // An attribute's value, its search charged: one step for each eight attributes the element has.
    const std::string_view* attribute(int element, std::string_view name) const
    {
        budget_.Spend(1 + el(element).AttributeCount / 8);
        return d_.Attribute(element, name);
    }

    const TDocument& d_;
    // The state applies to the document's one added link; any other link in the page counts as
    // unvisited and inactive.
    TLinkState state_;
    TWorkBudget& budget_;
    // How many :has() the test is inside of. A count, not a flag, so that the end of an inner one
    // leaves the outer one in force.
    int insideHas_ = 0;
};

// Tests the compounds from index down to 0, with element as the one that has to fit compound
// index. Most elements fail at the last compound, before any ancestor is looked at.
bool TMatcher::complexFrom(const TComplexSelector& s, int index, int element)
{
    budget_.Spend(1);
    if (!compound(s.Compounds[std::size_t(index)], element))
        return false;
    if (index == 0)
        return true;
    const char combinator = s.Combinators[std::size_t(index) - 1];
    switch (combinator) {
    case '>': return el(element).Parent >= 0 && complexFrom(s, index - 1, el(element).Parent);
    case ' ':
        // Stopping at the nearest fitting ancestor would miss matches. For "div > p span", the
        // nearest p may not be a child of a div while one further up is, so each ancestor is tried
        // with the whole rest of the selector.
        for (int p = el(element).Parent; p >= 0; p = el(p).Parent)
            if (complexFrom(s, index - 1, p))
                return true;
        return false;
    case '+': return previousElement(element) >= 0 && complexFrom(s, index - 1, previousElement(element));
    case '~':
        // As with ancestors, each earlier sibling is tried in turn, since the nearest one that
        // fits may fail the rest of the selector.
        for (int p = previousElement(element); p >= 0; p = previousElement(p))
            if (complexFrom(s, index - 1, p))
                return true;
        return false;
    default: return false;
    }
}

// The mirror of complexFrom(): compound index has to be found from the element "from" by way of
// the combinator, and the following compounds from there on.
bool TMatcher::relativeFrom(const TComplexSelector& s, std::size_t index, char combinator, int from)
{
    budget_.Spend(1);
    const auto tryElement = [&](int e) {
        if (!compound(s.Compounds[index], e))
            return false;
        if (index + 1 == s.Compounds.size())
            return true;
        // Combinators[index] stands between this compound and the next. If the rest fails from
        // this element, the loops below go on to the next candidate.
        return relativeFrom(s, index + 1, s.Combinators[index], e);
    };
    switch (combinator) {
    case '>':
        for (int c = el(from).FirstChild; c >= 0; c = el(c).NextSibling)
            if (tryElement(c))
                return true;
        return false;
    case '+': return el(from).NextSibling >= 0 && tryElement(el(from).NextSibling);
    case '~':
        for (int c = el(from).NextSibling; c >= 0; c = el(c).NextSibling)
            if (tryElement(c))
                return true;
        return false;
    default: {
        // Every descendant, in tree order, without recursion.
        int c = el(from).FirstChild;
        while (c >= 0) {
            if (tryElement(c))
                return true;
            if (el(c).FirstChild >= 0) {
                c = el(c).FirstChild;
                continue;
            }
            // Climbs until there is a next sibling to go to. For an anchor with the children p and
            // i, where p holds a b, the order is p, b, and then up to p and over to i. Stopping at
            // the anchor keeps the search from running on into its own siblings.
            while (c >= 0 && c != from && el(c).NextSibling < 0)
                c = el(c).Parent;
            if (c < 0 || c == from)
                break;
            c = el(c).NextSibling;
        }
        return false;
    }
    }
}

bool TMatcher::Relative(const TComplexSelector& s, int anchor)
{
    ++insideHas_;
    // Without a written combinator :has(a) looks for an a at any depth below the anchor.
    const bool result = relativeFrom(s, 0, s.Leading ? s.Leading : ' ', anchor);
    --insideHas_;
    return result;
}

// All simple selectors have to fit the same element; the first that does not ends the test. A
// compound without any would fit everything.
bool TMatcher::compound(const TCompoundSelector& c, int element)
{
    for (const auto& s : c.Simples)
        if (!simple(s, element))
            return false;
    return true;
}

// A link needs its href: an a without one is matched neither by :link nor by :any-link.
bool TMatcher::isLink(int element) const
{
    const TDomElement& e = el(element);
    if (e.Namespace == 0 && (e.Name == "a" || e.Name == "area"))
        return attribute(element, "href") != nullptr;
    // An SVG a is a link with an href or an xlink:href.
    if (e.Namespace == 1 && e.Name == "a")
        return attribute(element, "href") != nullptr || attribute(element, "xlink:href") != nullptr;
    return false;
}

// One test of one element. An attribute the element lacks comes back as a null pointer, so it is
// kept apart from one that is present but empty.
bool TMatcher::simple(const TSimpleSelector& s, int element)
{
    budget_.Spend(1);
    const TDomElement& e = el(element);
    const auto namespaceOk = [&] {
        if (s.NamespaceMatch == -1)
            return true;
        if (s.NamespaceMatch == -2)
            return false;
        return s.NamespaceMatch == e.Namespace;
    };
    switch (s.Kind) {
    case TKind::Universal: return namespaceOk();
    case TKind::Type:
        // HTML elements by their name in any case; foreign ones (SVG's foreignObject) as written.
        if (!namespaceOk())
            return false;
        return e.Name == s.Name;
    case TKind::Id: {
        const std::string_view* id = attribute(element, "id");
        // In a quirks mode document ids and classes are compared without regard to ASCII case.
        return id && equalText(*id, s.Name, d_.Quirks);
    }
    case TKind::Class: {
        // The list is searched word by word: a step for each four bytes of it.
        const std::string_view* classes = attribute(element, "class");
        if (classes)
            budget_.Spend(classes->size() / 4);
        return classes && hasWord(*classes, s.Name, d_.Quirks);
    }
    case TKind::Attribute: {
        const std::string_view* value = attribute(element, s.Name);
        if (!value)
            return false;
        // A comparison reads at most the shorter of the two; a search for a word reads the whole value, and one for a
        // part may compare the whole part at each byte of it.
        budget_.Spend(std::min(value->size(), s.Value.size()) / 16);
        if (s.Operator == '~')
            budget_.Spend(value->size() / 4);
        if (s.Operator == '*')
            budget_.Spend(value->size() * (s.Value.size() + 1) / 16);
        if (s.Operator == 0)
            return true;
        // A flag in the selector decides first. Without one, the list applies just to HTML
        // elements, so "[type=TEXT]" finds an input with type="text", while an SVG element's
        // attribute is compared exactly.
        const bool ignoreCase = s.IgnoreCase || (!s.CaseSensitive && e.Namespace == 0 && knownIn(s.Name, CaseInsensitiveAttributes));
        const std::string_view v = *value, want = s.Value;
        switch (s.Operator) {
        case '=': return equalText(v, want, ignoreCase);
        // A wanted value with white space in it cannot be a single word of the list, so it matches
        // nothing.
        case '~': return want.find_first_of(" \t\n\f\r") == std::string_view::npos && hasWord(v, want, ignoreCase);
        case '|':
            // The exact value, or the value followed by a hyphen: "[lang|=en]" fits "en" and
            // "en-GB" but not "eng".
            return equalText(v, want, ignoreCase) ||
                   (v.size() > want.size() && v[want.size()] == '-' && equalText(v.substr(0, want.size()), want, ignoreCase));
        // An empty part would be found in every value, so it is ruled out here and for the next
        // two operators. The size is checked first because substr() would otherwise give a shorter
        // text.
        case '^': return !want.empty() && v.size() >= want.size() && equalText(v.substr(0, want.size()), want, ignoreCase);
        case '$': return !want.empty() && v.size() >= want.size() && equalText(v.substr(v.size() - want.size()), want, ignoreCase);
        case '*':
            if (want.empty())
                return false;
            // Written as a sum, since v.size() - want.size() would wrap round to a huge number
            // when the part is longer than the value.
            for (std::size_t k = 0; k + want.size() <= v.size(); ++k)
                if (equalText(v.substr(k, want.size()), want, ignoreCase))
                    return true;
            return false;
        default: return false;
        }
    }
    case TKind::PseudoElement: return false;
    case TKind::PseudoClass: return pseudoClass(s, element);
    case TKind::Nesting: return false;
    }
    return false;
}

// Finds the element's position, counted from 1, among the siblings that count, and tests it
// against A and B. fromEnd counts back from the last sibling; ofType counts just those with the
// same name and namespace.
bool TMatcher::nth(const TSimpleSelector& s, int element, bool fromEnd, bool ofType)
{
    long long index = 1;
    for (int k = fromEnd ? el(element).NextSibling : el(element).PreviousSibling; k >= 0;
         k = fromEnd ? el(k).NextSibling : el(k).PreviousSibling) {
        // Each call walks over the siblings anew, so a long row of children tested one after
        // another costs the square of its length; the charge per step covers that.
        budget_.Spend(1);
        bool counts = true;
        if (ofType)
            counts = el(k).Name == el(element).Name && el(k).Namespace == el(element).Namespace;
        else if (!s.Arguments.empty()) {
            counts = false;
            for (const auto& a : s.Arguments)
                if (Complex(a, k)) {
                    counts = true;
                    break;
                }
        }
        index += counts ? 1 : 0;
    }
    // The element must fit the "of" list itself. Otherwise an element that does not fit, with no
    // fitting sibling before it, would have position 1 and match ":nth-child(1 of .x)".
    if (!ofType && !s.Arguments.empty()) {
        bool self = false;
        for (const auto& a : s.Arguments)
            if (Complex(a, element))
                self = true;
        if (!self)
            return false;
    }
    // index = A*n + B for some n >= 0.
    const long long a = s.A, b = s.B;
    // Handled apart because the division below cannot take 0; a plain number asks for just that
    // position.
    if (a == 0)
        return index == b;
    const long long diff = index - b;
    // For 2n+1 and position 5, diff is 4: no remainder and n = 2, a match. For -n+3 and position
    // 2, diff is -1 and n = 1, a match; at position 4, diff is 1 and n = -1, which is too far
    // along.
    return diff % a == 0 && diff / a >= 0;
}

// Answers by name. Names the parser accepts but that have no case here fall through to the end and
// match nothing.
bool TMatcher::pseudoClass(const TSimpleSelector& s, int element)
{
    const std::string& n = s.Name;
    const TDomElement& e = el(element);
    const bool subjectLink = element == d_.Link;
    if (n == "is" || n == "where") {
        for (const auto& a : s.Arguments)
            if (Complex(a, element))
                return true;
        return false;
    }
    if (n == "not") {
        for (const auto& a : s.Arguments)
            if (Complex(a, element))
                return false;
        return true;
    }
    if (n == "has") {
        for (const auto& a : s.Arguments)
            if (Relative(a, element))
                return true;
        return false;
    }
    // Inside :has() every link counts as unvisited, so that styles tell nothing of the history.
    if (n == "link")
        return isLink(element) && !(subjectLink && state_ == TLinkState::Visited && insideHas_ == 0);
    if (n == "visited")
        return isLink(element) && subjectLink && state_ == TLinkState::Visited && insideHas_ == 0;
    if (n == "any-link" || n == "-webkit-any-link")
        return isLink(element);
    if (n == "active")
        return subjectLink && state_ == TLinkState::Active;
    if (n == "root" || n == "scope")
        return element == d_.Root;
    // Child elements and text are recorded separately, so both have to be absent.
    if (n == "empty")
        return e.FirstChild < 0 && !e.HasText;
    if (n == "first-child")
        return e.PreviousSibling < 0;
    if (n == "last-child")
        return e.NextSibling < 0;
    if (n == "only-child")
        return e.PreviousSibling < 0 && e.NextSibling < 0;
    if (n == "nth-child")
        return nth(s, element, false, false);
    if (n == "nth-last-child")
        return nth(s, element, true, false);
    if (n == "nth-of-type")
        return nth(s, element, false, true);
    if (n == "nth-last-of-type")
        return nth(s, element, true, true);
    if (n == "first-of-type" || n == "last-of-type" || n == "only-of-type") {
        // Borrows nth() with A = 0 and B = 1, which asks for position 1 among the siblings of the
        // same type, counted from the front and from the back. An element that is first both ways
        // is the only one of its type.
        TSimpleSelector first;
        first.A = 0;
        first.B = 1;
        const bool isFirst = nth(first, element, false, true);
        const bool isLast = nth(first, element, true, true);
        return n == "first-of-type" ? isFirst : n == "last-of-type" ? isLast : isFirst && isLast;
    }
    // A hyphen in an HTML element's name marks a custom element, which counts as undefined here;
    // foreign elements count as defined.
    if (n == "defined")
        return e.Namespace != 0 || e.Name.find('-') == std::string_view::npos;
    if (n == "lang") {
        // The nearest element with a lang attribute decides, starting with the element itself. If
        // its language does not fit, the search ends there and does not go on to ancestors.
        for (int p = element; p >= 0; p = el(p).Parent) {
            const std::string_view* lang = attribute(p, "lang");
            if (!lang)
                continue;
            const std::string value = AsciiLowered(*lang);
            std::string_view wanted = s.Value;
            while (!wanted.empty()) {
                const std::size_t comma = wanted.find(',');
                const std::string_view w = wanted.substr(0, comma);
                // A wanted "en" fits "en" and "en-gb" but not "eng", as a hyphen must follow the
                // shorter text. "*" fits any language except an empty one.
                if (w == "*" ? !value.empty() : value == w || (value.size() > w.size() && value.starts_with(w) && value[w.size()] == '-'))
                    return true;
                wanted = comma == std::string_view::npos ? std::string_view() : wanted.substr(comma + 1);
            }
            return false;
        }
        return false;
    }
    if (n == "dir") {
        for (int p = element; p >= 0; p = el(p).Parent) {
            const std::string_view* dir = attribute(p, "dir");
            // A dir with another value, such as auto, is passed over and the search goes on
            // upwards; if no ancestor gives a direction, the page is taken as ltr.
            if (dir && (EqualIgnoringAsciiCase(*dir, "ltr") || EqualIgnoringAsciiCase(*dir, "rtl")))
                return EqualIgnoringAsciiCase(*dir, s.Value);
        }
        return s.Value == "ltr";
    }
    if (n == "read-write" || n == "read-only") {
        bool editable = false;
        // The nearest contenteditable decides, so a "false" inside an editable part makes its
        // contents read-only again.
        for (int p = element; p >= 0; p = el(p).Parent) {
            const std::string_view* ce = attribute(p, "contenteditable");
            if (ce) {
                editable = !EqualIgnoringAsciiCase(*ce, "false");
                break;
            }
        }
        const bool formText = e.Namespace == 0 && (e.Name == "input" || e.Name == "textarea") && !attribute(element, "readonly") &&
                              !attribute(element, "disabled");
        // Comparing the two truth values answers both names at once: read-write holds when the
        // element can be edited, read-only when it cannot, so every element fits one of them.
        return (n == "read-write") == (editable || formText);
    }
    if (n == "enabled" || n == "disabled") {
        static constexpr std::string_view controls[] = {"button", "input", "select", "textarea", "optgroup", "option", "fieldset"};
        // An element that is no form control is neither enabled nor disabled.
        if (e.Namespace != 0 || !knownIn(e.Name, controls))
            return false;
        return (n == "disabled") == (attribute(element, "disabled") != nullptr);
    }
    // Read from the markup alone: the selected attribute of an option, or the checked attribute of
    // a checkbox or radio button.
    if (n == "checked") {
        if (e.Namespace != 0)
            return false;
        if (e.Name == "option")
            return attribute(element, "selected") != nullptr;
        const std::string_view* type = attribute(element, "type");
        return e.Name == "input" && type && (EqualIgnoringAsciiCase(*type, "checkbox") || EqualIgnoringAsciiCase(*type, "radio")) &&
               attribute(element, "checked") != nullptr;
    }
    // Hovered, focused, targeted, full screen, playing, a form's validity: none of these holds for the page here.
    return false;
}

} // namespace

// Adds the three counts separately, and specificity() limits each to 1023 again. A plain sum of
// the packed numbers would carry: 1000 + 100 classes must give 1023 classes and not one id with
// 76.
std::uint32_t AddSpecificity(std::uint32_t a, std::uint32_t b)
{
    const auto part = [](std::uint32_t v, int shift) { return (v >> shift) & 1023u; };
    return specificity(int(part(a, 20) + part(b, 20)), int(part(a, 10) + part(b, 10)), int(part(a, 0) + part(b, 0)));
}

// Parses a rule's whole selector. A single invalid member makes the result empty, so the rule as a
// whole is to be dropped. With nested set, members may begin with a combinator and are tied to the
// context's parent rule.
std::optional<TSelectorList> ParseSelectorList(TCssRange prelude, const TSelectorContext& context, bool nested, TWorkBudget& budget)
{
    TSelectorParser parser(prelude.Trimmed(), context, budget, 0);
    return parser.List(nested, false);
}

// Tests one selector of a parsed list; a rule applies if any of them matches. The element must be
// a valid index into the document. The matcher is made anew for each call and keeps nothing
// between calls except what the budget has spent.
bool SelectorMatches(const TComplexSelector& selector, const TDocument& document, int element, TLinkState state, TWorkBudget& budget)
{
    TMatcher matcher(document, state, budget);
    return matcher.Complex(selector, element);
}
