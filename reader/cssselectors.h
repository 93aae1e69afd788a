// SPDX-License-Identifier: GPL-3.0-or-later
// Selectors as a browser parses and matches them, for the elements of a TDocument. Not for use outside reader/.
#pragma once

#include "csssyntax.h"
#include "readerinternal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TComplexSelector;

struct TSimpleSelector {
    enum class TKind : std::uint8_t { Type, Universal, Id, Class, Attribute, PseudoClass, PseudoElement, Nesting };
    TKind Kind = TKind::Universal;
    std::string Name;                        // the type, id, class or attribute name, or the pseudo-class's name, lower case where it is
    std::string Value;                       // an attribute selector's value
    char Operator = 0;                       // an attribute selector's: 0 for presence, '=', '~', '|', '^', '$', '*'
    bool IgnoreCase = false;                 // an attribute selector's i flag
    bool CaseSensitive = false;              // its s flag
    int NamespaceMatch = -1;                 // -1 any namespace, -2 none, else the namespace number
    int A = 0, B = 0;                        // :nth-*(An+B)
    std::vector<TComplexSelector> Arguments; // :is(), :where(), :not(), :has(), :nth-*(... of S)
};

struct TCompoundSelector {
    std::vector<TSimpleSelector> Simples;
};

struct TComplexSelector {
    std::vector<TCompoundSelector> Compounds; // left to right
    std::vector<char> Combinators;            // Combinators[i] joins Compounds[i] and Compounds[i + 1]: ' ' '>' '+' '~'
    char Leading = 0;                         // a relative selector's combinator before its first compound
    std::uint32_t Specificity = 0;            // (a, b, c) as a << 20 | b << 10 | c
};

using TSelectorList = std::vector<TComplexSelector>;

struct TSelectorContext {
    bool Quirks = false;
    // The selector list a nested rule's '&' stands for, and its specificity; none at the top level.
    const TSelectorList* Parent = nullptr;
    std::uint32_t ParentSpecificity = 0;
    // @namespace prefixes; an empty prefix is the default namespace.
    const std::map<std::string, int>* Namespaces = nullptr;
};

// The selector list of a rule's prelude, or nothing when it is invalid (then a browser drops the whole rule). A
// nested rule's selectors are relative, and begin with '&' or take one in front of them.
std::optional<TSelectorList> ParseSelectorList(TCssRange prelude, const TSelectorContext& context, bool nested, TWorkBudget& budget);

// Whether element matches selector, with the added link in the given state.
bool SelectorMatches(const TComplexSelector& selector, const TDocument& document, int element, TLinkState state, TWorkBudget& budget);

std::uint32_t AddSpecificity(std::uint32_t a, std::uint32_t b);
