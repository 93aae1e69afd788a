// SPDX-License-Identifier: GPL-3.0-or-later
// Custom properties as CSS Variables and @property have them, for the few elements the cascade computes (the
// root, the body, the link): their values once inherited and substituted, and what a var() in another value
// becomes. Not for use outside reader/.
#pragma once

#include "colorreader.h"
#include "csssyntax.h"
#include "workbudget.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A custom property's computed value, or what a value is once its var() are substituted.
struct TCustomValue {
    enum class TState : std::uint8_t {
        Value,   // Text
        Invalid, // the guaranteed-invalid value: no value, as an undefined property has
        Refused, // it depends on what is not read here: Error and Message say what
    };
    TState State = TState::Invalid;
    std::shared_ptr<const std::string> Text;
    TReadError Error = TReadError::None;
    std::string Message;

    static TCustomValue Of(std::string text);
    static TCustomValue Refusal(TReadError error, std::string message);
};

// An @property rule that holds: its syntax, whether it inherits, its initial value.
struct TPropertyRegistration {
    enum class TSyntax : std::uint8_t { Universal, Color, Number, Integer, Percentage, Length, Angle, Unsupported };
    TSyntax Syntax = TSyntax::Universal;
    std::string SyntaxText; // as written, for messages
    bool Inherits = true;
    TCustomValue Initial; // Invalid for '*' without one
};

// What wins the cascade for one custom property of one element.
struct TCustomDeclared {
    enum class TKind : std::uint8_t { Value, Inherit, Initial, Unset };
    TKind Kind = TKind::Value;
    std::string Text; // Value: as written, var() and all
};

using TCustomSet = std::map<std::string, TCustomValue, std::less<>>;

class TCustomProperties {
public:
    // check tells whether a substituted value fits a registered syntax, and how it computes: a Value, Invalid
    // (invalid at computed-value time) or a refusal. The cascade gives the colour parser's.
    using TSyntaxCheck = std::function<TCustomValue(const TPropertyRegistration&, const std::string&)>;
    TCustomProperties(TWorkBudget& budget, TSyntaxCheck check) : budget_(budget), check_(std::move(check)) {}

    // An @property rule's prelude and block; nothing is registered when the rule is invalid. The last valid
    // rule for a name wins.
    void Register(TCssRange prelude, TCssRange block);
    const TPropertyRegistration* Registration(std::string_view name) const;

    // The custom properties of an element: its own that won the cascade, over what it inherits from its parent
    // (nothing for the root). Cycles, and references past their budget or depth, throw or make invalid as CSS
    // Variables says.
    TCustomSet Compute(const std::map<std::string, TCustomDeclared>& declared, const TCustomSet* parent);

    // A value with each var() in it replaced by the element's custom property or by its fallback; Invalid when a
    // var() has neither (the value is then invalid at computed-value time).
    TCustomValue Substitute(std::string_view text, const TCustomSet& element);

private:
    using TLookup = std::function<TCustomValue(const std::string&)>;
    TCustomValue substitute(std::string_view text, const TLookup& lookup);
    TCustomValue substituteRange(TCssRange range, const TLookup& lookup, std::string& out);
    TCustomValue valueOf(const std::string& name, const TCustomSet& set) const;
    // Whether a value without var() fits a registration's syntax, and what it computes to.
    TCustomValue checkSyntax(const TPropertyRegistration& r, const std::string& text);

    TWorkBudget& budget_;
    TSyntaxCheck check_;
    std::map<std::string, TPropertyRegistration, std::less<>> registrations_;
    int depth_ = 0;
};

// Whether every var() in a value is written as CSS Variables wants it: var(--name) or var(--name, fallback).
// A value where one is not is invalid as it is parsed.
bool VarReferencesAreValid(TCssRange value);
// Whether a value holds a var() anywhere.
bool MentionsVar(TCssRange value);
