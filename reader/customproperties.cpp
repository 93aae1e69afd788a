// SPDX-License-Identifier: GPL-3.0-or-later
// Custom properties: registration by @property, inheritance, var() with fallbacks, cycles, and the values
// invalid at computed-value time, as CSS Variables and CSS Properties and Values have them.
//
// A value may grow as it is substituted (--b: var(--a) var(--a), --c: var(--b) var(--b), ...), so every byte a
// substitution writes is paid for from the reading's budget before it is written, and the references may nest
// only so deep: a text that asks for more is refused as too complex, the same way on every run.
#include "customproperties.h"

#include "asciitext.h"
#include "readerlimits.h"

#include <algorithm>
#include <set>
#include <vector>

// The text sits behind a shared pointer, so the copies made when a value is inherited or looked up
// share one string instead of duplicating its bytes.
TCustomValue TCustomValue::Of(std::string text)
{
    TCustomValue v;
    v.State = TState::Value;
    v.Text = std::make_shared<const std::string>(std::move(text));
    return v;
}

// Text stays null here, so a caller has to look at State before it dereferences Text.
TCustomValue TCustomValue::Refusal(TReadError error, std::string message)
{
    TCustomValue v;
    v.State = TState::Refused;
    v.Error = error;
    v.Message = std::move(message);
    return v;
}

namespace {

bool isVar(const TCssToken& t)
{
    return t.Kind == TCssTokenKind::Function && EqualsAsciiNoCase(t.Value, "var");
}

// The custom property a var() at i names, and where its fallback begins (or nothing); false when it is
// written wrong.
bool varParts(TCssRange range, std::size_t i, std::string_view& name, std::optional<TCssRange>& fallback)
{
    // The name is a view into the token's text, so it holds only while the tokens of the range do.
    const TCssRange inside = range.Inside(i);
    const std::size_t n = inside.SkipSpace(inside.Begin);
    if (n >= inside.End || inside[n].Kind != TCssTokenKind::Ident || !inside[n].Value.starts_with("--"))
        return false;
    name = inside[n].Value;
    const std::size_t after = inside.SkipSpace(n + 1);
    fallback.reset();
    if (after < inside.End) {
        // After the name only a comma may follow: var(--a b) is refused here.
        if (inside[after].Kind != TCssTokenKind::Comma)
            return false;
        // An empty fallback is still a fallback: var(--a,) gives an empty range and substitutes
        // nothing, while var(--a) leaves fallback unset and makes the value invalid when --a has
        // none.
        fallback = inside.Sub(after + 1, inside.End).Trimmed();
    }
    return true;
}

// Characters that can run into the next token: where a substituted value meets what stands beside it, an empty
// comment keeps them apart, as the tokens were.
bool joins(char c)
{
    // Where char is signed, the bytes of a non-ASCII character are negative and would fail the
    // test against 0x80, so they are compared as unsigned.
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '%' || c == '#' ||
           c == '@' || c == '.' || c == '+' || c == '\\' || c == '/' || c == '*' || u >= 0x80;
}

std::string_view trimmedText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool VarReferencesAreValid(TCssRange value)
{
    // Steps token by token, not var() by var(), so that one nested in a fallback or in another
    // function is checked too: var(--a, var(b)) fails on the inner name.
    for (std::size_t i = value.Begin; i < value.End; ++i)
        if (isVar(value[i])) {
            std::string_view name;
            std::optional<TCssRange> fallback;
            if (!varParts(value, i, name, fallback))
                return false;
        }
    return true;
}

bool MentionsVar(TCssRange value)
{
    for (std::size_t i = value.Begin; i < value.End; ++i)
        if (isVar(value[i]))
            return true;
    return false;
}

// Each early return leaves the registrations as they were, so an invalid rule does not remove an
// earlier valid one of the same name. The map is written only at the very end.
void TCustomProperties::Register(TCssRange prelude, TCssRange block)
{
    prelude = prelude.Trimmed();
    if (prelude.End != prelude.Begin + 1 || prelude[prelude.Begin].Kind != TCssTokenKind::Ident ||
        !prelude[prelude.Begin].Value.starts_with("--"))
        return;
    const std::string name(prelude[prelude.Begin].Value);
    // Optionals, so that a descriptor left out can be told from one given: syntax and inherits are
    // required, and initial-value is required for some syntaxes only.
    std::optional<std::string> syntax;
    std::optional<bool> inherits;
    std::optional<TCssRange> initial;
    for (const TCssBlockItem& item : ConsumeBlockContents(block, budget_)) {
        if (item.IsRule)
            continue;
        const TCssDeclaration& d = item.Declaration;
        const TCssRange v = d.Value.Trimmed();
        if (d.Name == "syntax") {
            if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::String)
                syntax = std::string(v[v.Begin].Value);
            else
                return;
        } else if (d.Name == "inherits") {
            if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(v[v.Begin].Value, "true"))
                inherits = true;
            else if (v.End == v.Begin + 1 && v[v.Begin].Kind == TCssTokenKind::Ident && EqualsAsciiNoCase(v[v.Begin].Value, "false"))
                inherits = false;
            else
                return;
        } else if (d.Name == "initial-value") {
            initial = v;
        }
    }
    if (!syntax || !inherits)
        return;
    TPropertyRegistration r;
    r.SyntaxText = *syntax;
    r.Inherits = *inherits;
    // Only the comparison uses the trimmed, lowered form; messages quote the syntax as written.
    const std::string s = AsciiLowered(trimmedText(*syntax));
    using S = TPropertyRegistration::TSyntax;
    // The whole string has to match, so a list or a choice such as "<length>+" or "<length> |
    // auto" ends as Unsupported. It is registered all the same, with a refusal for its initial
    // value, so that a value depending on it is refused with a reason instead of being taken as
    // unregistered.
    r.Syntax = s == "*"              ? S::Universal
               : s == "<color>"      ? S::Color
               : s == "<number>"     ? S::Number
               : s == "<integer>"    ? S::Integer
               : s == "<percentage>" ? S::Percentage
               : s == "<length>"     ? S::Length
               : s == "<angle>"      ? S::Angle
                                     : S::Unsupported;
    if (s.empty())
        return;
    if (!initial) {
        // Only the universal syntax may go without an initial value: the guaranteed-invalid one.
        if (r.Syntax != S::Universal && r.Syntax != S::Unsupported)
            return;
    } else {
        // An initial value depends on nothing: no var().
        if (MentionsVar(*initial))
            return;
        const std::string text = CssText(*initial);
        if (r.Syntax == S::Unsupported) {
            r.Initial = TCustomValue::Refusal(TReadError::UnknownColor, "the syntax " + Quoted(*syntax, 80) +
                                                                            " of the registered property " + name + " is not read here");
        } else if (r.Syntax == S::Universal) {
            r.Initial = TCustomValue::Of(text);
        } else {
            // The initial value passes the same check as a declared one, so what is stored is
            // already in computed form. Invalid drops the rule, as "red" does for "<length>"; a
            // refusal is kept and reaches whatever uses the initial value.
            r.Initial = checkSyntax(r, text);
            if (r.Initial.State == TCustomValue::TState::Invalid)
                return;
        }
    }
    if (r.Syntax == S::Unsupported && !initial)
        r.Initial = TCustomValue::Refusal(TReadError::UnknownColor, "the syntax " + Quoted(*syntax, 80) + " of the registered property " +
                                                                        name + " is not read here");
    budget_.Spend(1);
    registrations_[name] = std::move(r);
}

TCustomValue TCustomProperties::checkSyntax(const TPropertyRegistration& r, const std::string& text)
{
    using S = TPropertyRegistration::TSyntax;
    // Colours go to the function given at construction; the syntaxes below are judged here from a
    // single token.
    if (r.Syntax == S::Color)
        return check_(r, text);
    // The numeric syntaxes: one token of their kind. Arithmetic (calc() and the like) is not worked out here.
    const TCssTokens tokens(text, budget_);
    const TCssRange v = TCssRange{&tokens, 0, tokens.Size()}.Trimmed();
    if (v.End != v.Begin + 1)
        return {};
    const TCssToken& t = v[v.Begin];
    if (t.Kind == TCssTokenKind::Function)
        return TCustomValue::Refusal(TReadError::UnknownColor, "the value " + Quoted(text, 80) + " of a registered " + r.SyntaxText +
                                                                   " property is arithmetic, which is not worked out here");
    static constexpr std::string_view lengths[] = {"px",   "em", "rem", "ex", "ch", "vw", "vh", "vmin",
                                                   "vmax", "cm", "mm",  "q",  "in", "pt", "pc"};
    static constexpr std::string_view angles[] = {"deg", "grad", "rad", "turn"};
    // Units match in any case, so 10PX is looked up as "px" in the lower-case lists.
    const std::string unit = AsciiLowered(t.Unit);
    bool fits = false;
    switch (r.Syntax) {
    case S::Number: fits = t.Kind == TCssTokenKind::Number; break;
    case S::Integer: fits = t.Kind == TCssTokenKind::Number && t.Integer; break;
    case S::Percentage: fits = t.Kind == TCssTokenKind::Percentage; break;
    // A zero may go without a unit as a length, so "0" fits while "5" does not. An angle below
    // gets no such exception.
    case S::Length:
        fits = (t.Kind == TCssTokenKind::Dimension && std::find(std::begin(lengths), std::end(lengths), unit) != std::end(lengths)) ||
               (t.Kind == TCssTokenKind::Number && t.Number == 0);
        break;
    case S::Angle:
        fits = t.Kind == TCssTokenKind::Dimension && std::find(std::begin(angles), std::end(angles), unit) != std::end(angles);
        break;
    default: break;
    }
    // Returns the token's own text, so spaces around it are gone from the computed value.
    return fits ? TCustomValue::Of(std::string(t.Written)) : TCustomValue{};
}

// Null when the name has no registration. The pointer leads into the map: registering other names
// leaves it valid, but registering the same name again overwrites what it points to.
const TPropertyRegistration* TCustomProperties::Registration(std::string_view name) const
{
    const auto it = registrations_.find(name);
    return it == registrations_.end() ? nullptr : &it->second;
}

// An entry in the set wins even when it is Invalid; the registered initial value stands in only
// for a name the set lacks, such as a non-inheriting property that was not copied from the parent.
TCustomValue TCustomProperties::valueOf(const std::string& name, const TCustomSet& set) const
{
    if (const auto it = set.find(name); it != set.end())
        return it->second;
    if (const TPropertyRegistration* r = Registration(name))
        return r->Initial;
    return {};
}

TCustomSet TCustomProperties::Compute(const std::map<std::string, TCustomDeclared>& declared, const TCustomSet* parent)
{
    TCustomSet out;
    if (parent) {
        // The copying is paid for before it is done, in proportion to the parent's set.
        budget_.Spend(parent->size() + 1);
        for (const auto& [name, value] : *parent) {
            const TPropertyRegistration* r = Registration(name);
            if (!r || r->Inherits)
                out.emplace(name, value);
        }
    }
    // With no parent the lookup runs on an empty set, so inherit on the root gives the registered
    // initial value, or Invalid for an unregistered name.
    const auto inherited = [&](const std::string& name) { return parent ? valueOf(name, *parent) : valueOf(name, {}); };
    const auto initialOf = [&](const TPropertyRegistration* r) { return r ? r->Initial : TCustomValue{}; };

    std::map<std::string, int, std::less<>> state; // 1 being computed, 2 computed
    std::vector<std::string> stack;
    std::set<std::string> cyclic;
    // Declared ahead of lookup because the two call each other: compute substitutes a text through
    // lookup, and lookup computes a declared property that has not been reached yet. The order of
    // the declarations therefore does not matter.
    std::function<void(const std::string&)> compute;
    const TLookup lookup = [&](const std::string& name) -> TCustomValue {
        if (declared.count(name)) {
            const int s = state[name];
            if (s == 1) {
                // A cycle: every property on it is invalid at computed-value time.
                const auto at = std::find(stack.begin(), stack.end(), name);
                // Only the part of the stack from the repeated name on is the cycle. With --c:
                // var(--a), --a: var(--b) and --b: var(--a), the stack is c, a, b when a comes up
                // again, so a and b are marked and c is not; c could still use a fallback.
                cyclic.insert(at, stack.end());
                return {};
            }
            if (s == 0)
                compute(name);
        }
        return valueOf(name, out);
    };
    compute = [&](const std::string& name) {
        // depth_ is shared with the nested fallbacks in substituteRange, so chains of properties
        // and of fallbacks count against one limit, which also bounds the recursion.
        if (++depth_ > MaxSubstitutionDepth)
            throw TTooComplex{};
        state[name] = 1;
        stack.push_back(name);
        const TCustomDeclared& d = declared.at(name);
        const TPropertyRegistration* r = Registration(name);
        TCustomValue v;
        switch (d.Kind) {
        case TCustomDeclared::TKind::Inherit: v = inherited(name); break;
        case TCustomDeclared::TKind::Initial: v = initialOf(r); break;
        case TCustomDeclared::TKind::Unset: v = !r || r->Inherits ? inherited(name) : initialOf(r); break;
        case TCustomDeclared::TKind::Value:
            v = substitute(d.Text, lookup);
            // Invalid and refused results skip the syntax check, since they hold no text to check.
            if (r && v.State == TCustomValue::TState::Value) {
                if (r->Syntax == TPropertyRegistration::TSyntax::Unsupported)
                    v = r->Initial.State == TCustomValue::TState::Refused
                            ? r->Initial
                            : TCustomValue::Refusal(TReadError::UnknownColor, "the syntax " + Quoted(r->SyntaxText, 80) +
                                                                                  " of the registered property " + name +
                                                                                  " is not read here");
                else if (r->Syntax != TPropertyRegistration::TSyntax::Universal)
                    v = checkSyntax(*r, *v.Text);
            }
            break;
        }
        stack.pop_back();
        state[name] = 2;
        --depth_;
        // Needed even though lookup already answered Invalid: with --a: var(--a, 5) the fallback
        // would otherwise make 5 the value of a property that is on a cycle. It comes before the
        // step below, so that a registered property on a cycle is treated as unset.
        if (cyclic.count(name))
            v = {};
        // Invalid at computed-value time: a registered property is then unset; any other has no value.
        if (r && v.State == TCustomValue::TState::Invalid && d.Kind == TCustomDeclared::TKind::Value)
            v = r->Inherits ? inherited(name) : initialOf(r);
        // Overwrites the value copied from the parent, even with Invalid, so that a failed
        // declaration does not let the inherited value of an unregistered property show through.
        out[name] = std::move(v);
    };
    for (const auto& [name, d] : declared) {
        budget_.Spend(1);
        if (state[name] == 0)
            compute(name);
    }
    return out;
}

// The element's set is already computed, so a lookup here only reads it: it starts no further
// computing and meets no cycle.
TCustomValue TCustomProperties::Substitute(std::string_view text, const TCustomSet& element)
{
    return substitute(text, [&](const std::string& name) { return valueOf(name, element); });
}

TCustomValue TCustomProperties::substitute(std::string_view text, const TLookup& lookup)
{
    // The depth is counted where a property refers to another and where a fallback holds a var().
    const TCssTokens tokens(text, budget_);
    std::string out;
    // The text gathers in out, and the result returned carries only the state. The range points at
    // the local tokens, which must outlive the call.
    TCustomValue r = substituteRange(TCssRange{&tokens, 0, tokens.Size()}, lookup, out);
    if (r.State != TCustomValue::TState::Value)
        return r;
    return TCustomValue::Of(std::string(trimmedText(out)));
}

TCustomValue TCustomProperties::substituteRange(TCssRange range, const TLookup& lookup, std::string& out)
{
    const auto append = [&](std::string_view piece) {
        // A piece of 100 bytes costs 51 steps and an empty one still costs 1, so that many
        // references to empty values are not free.
        budget_.Spend(piece.size() / 2 + 1);
        if (!out.empty() && !piece.empty() && joins(out.back()) && joins(piece.front()))
            out += "/**/";
        out += piece;
    };
    for (std::size_t i = range.Begin; i < range.End;) {
        const TCssToken& t = range[i];
        if (!isVar(t)) {
            // Tokens are written one at a time, a function's opening included, so a var() inside
            // another function is reached by this same loop.
            append(t.Written);
            ++i;
            continue;
        }
        std::string_view name;
        std::optional<TCssRange> fallback;
        if (!varParts(range, i, name, fallback))
            return {};
        const TCustomValue v = lookup(std::string(name));
        // A refusal wins over a fallback: the property may well have a value that is just not read
        // here, so using the fallback could give a wrong answer.
        if (v.State == TCustomValue::TState::Refused)
            return v;
        if (v.State == TCustomValue::TState::Value) {
            append(*v.Text);
        } else if (fallback) {
            // With none of the names defined, var(--a, var(--b, var(--c, 1))) goes three levels
            // deep before it yields 1.
            if (++depth_ > MaxSubstitutionDepth)
                throw TTooComplex{};
            // The fallback is built apart and then appended as one piece, so its edges are kept
            // from joining their neighbours, and its bytes are paid for again at each level.
            std::string sub;
            const TCustomValue f = substituteRange(*fallback, lookup, sub);
            --depth_;
            if (f.State != TCustomValue::TState::Value)
                return f;
            append(sub);
        } else {
            return {};
        }
        // Goes past the whole var(), so that its name and fallback are not written out as tokens
        // of their own.
        i = range.Next(i);
    }
    // The empty text only marks success; what was substituted is in out.
    return TCustomValue::Of({});
}
