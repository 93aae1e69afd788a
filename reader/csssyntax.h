// SPDX-License-Identifier: GPL-3.0-or-later
// CSS as its syntax reads it: tokens with escapes and comments resolved, and the blocks they nest in. What the
// colour reader's CSS parts share; not for use outside reader/.
#pragma once

#include "readerlimits.h"
#include "workbudget.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

enum class TCssTokenKind : std::uint8_t {
    Ident,
    Function, // "rgb(": Value is the name; Close is the matching ')'
    AtKeyword,
    Hash,
    String,
    BadString,
    Url,
    BadUrl,
    Delim, // Value is the one character, as UTF-8
    Number,
    Percentage,
    Dimension,
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    OpenSquare, // Close is the matching ']'
    CloseSquare,
    OpenParen, // Close is the matching ')'
    CloseParen,
    OpenCurly, // Close is the matching '}'
    CloseCurly,
};

struct TCssToken {
    TCssTokenKind Kind;
    bool IdHash = false;      // a Hash whose value would be an identifier
    bool Integer = false;     // a Number, Percentage or Dimension written without '.' or exponent
    bool Signed = false;      // written with '+' or '-'
    std::uint32_t Close = 0;  // for a token that opens a block: the index of its closing token, or of the end
    double Number = 0;        // Number, Percentage, Dimension
    std::string_view Value;   // the name, string or character, escapes resolved
    std::string_view Unit;    // Dimension, escapes resolved
    std::string_view Digits;  // Number, Percentage, Dimension: the number as written, sign included
    std::string_view Written; // the token as written
};

// The tokens of a style sheet, a style attribute or a value. Blocks left open at the end close there.
class TCssTokens {
public:
    // Throws TTooComplex when the budget runs out or blocks nest past MaxCssNesting.
    TCssTokens(std::string_view css, TWorkBudget& budget);

    const std::vector<TCssToken>& Tokens() const { return tokens_; }
    std::size_t Size() const { return tokens_.size(); }
    const TCssToken& operator[](std::size_t i) const { return tokens_[i]; }

private:
    std::string text_; // the input after CSS's preprocessing (line breaks and NUL)
    std::deque<std::string> decoded_;
    std::vector<TCssToken> tokens_;
};

bool OpensBlock(TCssTokenKind kind);

// A range of tokens [Begin, End) of one TCssTokens.
struct TCssRange {
    const TCssTokens* Tokens = nullptr;
    std::size_t Begin = 0;
    std::size_t End = 0;

    bool Empty() const { return Begin >= End; }
    const TCssToken& operator[](std::size_t i) const { return (*Tokens)[i]; }
    // The index after the component value at i: past a whole block or function.
    std::size_t Next(std::size_t i) const;
    // The first index at or after i that is not whitespace, or End.
    std::size_t SkipSpace(std::size_t i) const;
    TCssRange Sub(std::size_t begin, std::size_t end) const { return {Tokens, begin, end}; }
    // The contents of the block or function at i.
    TCssRange Inside(std::size_t i) const;
    // Without whitespace at either end.
    TCssRange Trimmed() const;
};

// One rule of a list of rules or of a block's contents.
struct TCssRule {
    bool At = false;
    std::string_view Name; // an at-rule's name, lower case kept as written
    TCssRange Prelude;
    bool HasBlock = false;
    TCssRange Block; // inside the braces
};

// The rules of a style sheet's top level (CDO and CDC skipped), as CSS Syntax consumes them.
std::vector<TCssRule> ConsumeRuleList(TCssRange range, TWorkBudget& budget);

// A block's contents: declarations and nested rules, in order.
struct TCssDeclaration {
    std::string Name; // lower case
    TCssRange Value;  // !important taken out, trimmed
    bool Important = false;
};
struct TCssBlockItem {
    bool IsRule = false;
    TCssDeclaration Declaration;
    TCssRule Rule;
};
std::vector<TCssBlockItem> ConsumeBlockContents(TCssRange range, TWorkBudget& budget);

// The tokens of a range written out again, each as written; used in messages and to read values.
std::string CssText(TCssRange range);
// The value in a canonical form for the colour parser: idents and functions by their resolved names,
// whitespace as one space, comments gone.
std::string CanonicalCssText(TCssRange range);

bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
// Whether an identifier's value would be read back as the same identifier without escapes: name characters
// only, and no digit where a number would begin.
bool IsPlainCssName(std::string_view name);
