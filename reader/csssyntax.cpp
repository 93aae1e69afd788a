// SPDX-License-Identifier: GPL-3.0-or-later
// CSS Syntax's tokenizer and its rule and declaration consumers, over a flat array of tokens in which each
// block knows where it closes, so that nothing here recurses however deep a sheet nests.
#include "csssyntax.h"

#include "asciitext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Every byte from 0x80 up counts as a name character, so UTF-8 names pass through byte by byte
// without being decoded. The parameter is unsigned because a plain char may be negative for those
// bytes, and the comparison would then fail.
bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool isName(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Carriage returns and form feeds need no test here, since preprocessed() has already turned them
// into line feeds.
bool isCssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Line breaks become line feeds and NUL becomes U+FFFD, as CSS's preprocessing has it.
// Copied a run at a time, up to the next character that changes; each kind of those is looked for with memchr.
std::string preprocessed(std::string_view css)
{
    // Finds the next c at or after from, with css.size() standing for "none left". That value lets
    // the minimum of the three positions also serve as the end test below.
    const auto next = [&](char c, std::size_t from) {
        const void* p = from < css.size() ? std::memchr(css.data() + from, c, css.size() - from) : nullptr;
        return p ? std::size_t(static_cast<const char*>(p) - css.data()) : css.size();
    };
    std::size_t cr = next('\r', 0), ff = next('\f', 0), nul = next('\0', 0);
    std::string out;
    out.reserve(css.size());
    for (std::size_t i = 0;;) {
        // For "a\r\nb" the first run is "a". One line feed is then written for the pair, i moves
        // to the 'b', and the last run gives "a\nb".
        const std::size_t run = std::min({cr, ff, nul});
        out.append(css.substr(i, run - i));
        if (run == css.size())
            return out;
        i = run + 1;
        if (run == cr) {
            out += '\n';
            if (i < css.size() && css[i] == '\n')
                ++i;
            // Only the kind just consumed is searched for again. The other two positions still lie
            // ahead, so the text is scanned at most once per kind.
            cr = next('\r', i);
        } else if (run == ff) {
            out += '\n';
            ff = next('\f', i);
        } else {
            out += "\xEF\xBF\xBD";
            nul = next('\0', i);
        }
    }
}

// Cuts preprocessed text into tokens, one per call of Next(). All progress is in i_, which the
// helpers move forward as they consume. Tokens hold views into s_ or decoded_, so both must
// outlive them.
class TTokenizer {
public:
    TTokenizer(const std::string& s, std::deque<std::string>& decoded) : s_(s), decoded_(decoded) {}

    bool AtEnd() const { return i_ >= s_.size(); }
    TCssToken Next();

private:
    // Looks ahead without moving, and gives NUL past the end. The preprocessed text holds no NUL
    // of its own, so that value can't be mistaken for input.
    char at(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
    // A backslash before a line feed, or as the very last character, is not an escape. Callers
    // test this before they step over the backslash and call escape().
    bool validEscape(std::size_t k) const { return at(k) == '\\' && i_ + k + 1 < s_.size() && at(k + 1) != '\n'; }
    // Decides from up to three characters whether a name begins at offset k, without consuming it.
    // A hyphen needs a name start, another hyphen or an escape after it, so "-a" and "--x" qualify
    // while "-" alone or "-1" does not.
    bool startsIdent(std::size_t k) const
    {
        const char c = at(k);
        if (c == '-')
            return (i_ + k + 1 < s_.size() && (isNameStart(static_cast<unsigned char>(at(k + 1))) || at(k + 1) == '-')) ||
                   validEscape(k + 1);
        if (i_ + k < s_.size() && isNameStart(static_cast<unsigned char>(c)))
            return true;
        return validEscape(k);
    }
    // Needs up to three characters of lookahead: "+.5" is a number, but "+." and "." are not and
    // end up as delimiters.
    bool startsNumber(std::size_t k) const
    {
        const char c = at(k);
        if (c == '+' || c == '-')
            return isDigit(at(k + 1)) || (at(k + 1) == '.' && isDigit(at(k + 2)));
        if (c == '.')
            return isDigit(at(k + 1));
        return isDigit(c);
    }
    std::uint32_t escape(); // after the backslash
    // The name at i_, escapes resolved; points into the text when it holds none.
    std::string_view name();
    // Stores a decoded string and returns a view of it. The container is a deque because push_back
    // leaves its existing elements in place; in a vector, growth would move short strings and
    // leave earlier views dangling.
    std::string_view keep(std::string&& s)
    {
        decoded_.push_back(std::move(s));
        return decoded_.back();
    }
    void comments();
    TCssToken numeric(std::size_t start);
    TCssToken identLike(std::size_t start);
    TCssToken url(std::size_t start);
    TCssToken string(std::size_t start, char quote);
    // Written runs from start to the current i_, so the whole token must be consumed before this
    // is called. Where name() or keep() is passed as an argument, it has run by the time the body
    // reads i_.
    TCssToken make(TCssTokenKind kind, std::size_t start, std::string_view value = {})
    {
        TCssToken t{};
        t.Kind = kind;
        t.Value = value;
        t.Written = std::string_view(s_).substr(start, i_ - start);
        return t;
    }

    const std::string& s_;
    std::deque<std::string>& decoded_;
    std::size_t i_ = 0;
};

// Returns the code point and leaves i_ after the escape. Up to six hex digits are read, so in "\31
// 00" the escape is "\31 " and gives '1', and the name continues with "00".
std::uint32_t TTokenizer::escape()
{
    if (AtEnd())
        return 0xFFFD;
    if (HexDigitValue(at(0)) >= 0) {
        std::uint32_t v = 0;
        for (int n = 0; n < 6 && HexDigitValue(at(0)) >= 0; ++n, ++i_)
            v = v * 16 + std::uint32_t(HexDigitValue(at(0)));
        // One whitespace character after the hex digits belongs to the escape as its terminator.
        // Without this step it would end the name instead.
        if (isCssSpace(at(0)) && !AtEnd())
            ++i_;
        // Zero, surrogates and values above U+10FFFF can't be encoded as valid text, so they
        // become the replacement character.
        if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
            return 0xFFFD;
        return v;
    }
    // Any other character stands for itself, a multi-byte one whole.
    const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(s_, i_));
    std::uint32_t cp = static_cast<unsigned char>(s_[i_]);
    if (length > 1) {
        // Removes the length bits from the lead byte: for a two-byte sequence the mask is 0xFF >>
        // 3, or 0x1F. The bytes C3 A9 thus give 3 << 6 | 0x29, which is 0xE9.
        cp &= 0xFFu >> (length + 1);
        for (std::size_t k = 1; k < length; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s_[i_ + k]) & 0x3F);
    }
    i_ += length;
    return cp;
}

std::string_view TTokenizer::name()
{
    const std::size_t start = i_;
    while (!AtEnd() && isName(static_cast<unsigned char>(at(0))))
        ++i_;
    if (!validEscape(0))
        return std::string_view(s_).substr(start, i_ - start);
    // Only a name with an escape is copied. The part already scanned is the start of the copy, and
    // the loop then takes plain characters and escapes in whatever order they come.
    std::string out(s_, start, i_ - start);
    for (;;) {
        if (!AtEnd() && isName(static_cast<unsigned char>(at(0)))) {
            out += at(0);
            ++i_;
        } else if (validEscape(0)) {
            ++i_;
            AppendUtf8(out, escape());
        } else {
            break;
        }
    }
    return keep(std::move(out));
}

// Skips any number of comments in a row. One left unclosed takes the rest of the text.
void TTokenizer::comments()
{
    while (at(0) == '/' && at(1) == '*') {
        const std::size_t end = s_.find("*/", i_ + 2);
        i_ = end == std::string::npos ? s_.size() : end + 2;
    }
}

// Reads the number, then looks at what follows to tell a dimension or percentage from a plain
// number. "12.5px" gives Digits "12.5", Unit "px" and Integer false. The caller has checked
// startsNumber(0).
TCssToken TTokenizer::numeric(std::size_t start)
{
    bool integer = true;
    const bool sign = at(0) == '+' || at(0) == '-';
    if (sign)
        ++i_;
    while (isDigit(at(0)))
        ++i_;
    // The point belongs to the number only when a digit follows, so "1." is the number 1 and then
    // a '.' delimiter.
    if (at(0) == '.' && isDigit(at(1))) {
        integer = false;
        i_ += 1;
        while (isDigit(at(0)))
            ++i_;
    }
    // An 'e' is an exponent only when digits follow, with or without a sign. So "1e3" is a number
    // while in "1em" the 'e' is left to begin the unit.
    if ((at(0) == 'e' || at(0) == 'E') && (isDigit(at(1)) || ((at(1) == '+' || at(1) == '-') && isDigit(at(2))))) {
        integer = false;
        i_ += isDigit(at(1)) ? 1 : 2;
        while (isDigit(at(0)))
            ++i_;
    }
    std::string_view digits = std::string_view(s_).substr(start, i_ - start);
    // std::from_chars accepts a leading minus but not a plus, so the plus is taken off for the
    // conversion only. Digits below still includes it.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    if (status == std::errc::result_out_of_range) {
        // Past a double: huge or tiny, kept as infinity or zero with its sign.
        const std::size_t e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && digits.substr(e + 1).starts_with('-');
        value = (tiny ? 0.0 : HUGE_VAL) * (digits.starts_with('-') ? -1 : 1);
    }
    TCssToken t{};
    t.Kind = TCssTokenKind::Number;
    t.Digits = std::string_view(s_).substr(start, i_ - start);
    if (startsIdent(0)) {
        t.Kind = TCssTokenKind::Dimension;
        t.Unit = name();
    } else if (at(0) == '%') {
        t.Kind = TCssTokenKind::Percentage;
        ++i_;
    }
    t.Number = value;
    t.Integer = integer;
    t.Signed = sign;
    t.Written = std::string_view(s_).substr(start, i_ - start);
    return t;
}

// Reads an unquoted address, with "url(" already consumed. Whitespace is allowed only at the two
// ends: "url( a )" has the value "a", while "url(a b)" becomes a BadUrl. Text that ends before the
// ')' still gives a Url.
TCssToken TTokenizer::url(std::size_t start)
{
    while (isCssSpace(at(0)) && !AtEnd())
        ++i_;
    std::string value;
    // Consumes the rest of a malformed address up to and including its ')', so that tokenizing
    // resumes after it. Escapes are taken whole, since the parenthesis in "\)" must not end it.
    const auto badRemnants = [&] {
        while (!AtEnd() && at(0) != ')') {
            if (validEscape(0)) {
                ++i_;
                escape();
            } else {
                ++i_;
            }
        }
        if (!AtEnd())
            ++i_;
        return make(TCssTokenKind::BadUrl, start);
    };
    for (;;) {
        if (AtEnd())
            return make(TCssTokenKind::Url, start, keep(std::move(value)));
        const char c = at(0);
        if (c == ')') {
            ++i_;
            return make(TCssTokenKind::Url, start, keep(std::move(value)));
        }
        if (isCssSpace(c)) {
            while (isCssSpace(at(0)) && !AtEnd())
                ++i_;
            if (AtEnd() || at(0) == ')') {
                if (!AtEnd())
                    ++i_;
                return make(TCssTokenKind::Url, start, keep(std::move(value)));
            }
            return badRemnants();
        }
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == '(' || u < 0x09 || u == 0x0B || (u >= 0x0E && u < 0x20) || u == 0x7F)
            return badRemnants();
        if (c == '\\') {
            if (!validEscape(0))
                return badRemnants();
            ++i_;
            AppendUtf8(value, escape());
            continue;
        }
        value += c;
        ++i_;
    }
}

TCssToken TTokenizer::identLike(std::size_t start)
{
    const std::string_view n = name();
    // The name is compared after its escapes are resolved. A quoted argument makes this an
    // ordinary function whose string is a token of its own; anything else is read as one Url
    // token.
    if (EqualsAsciiNoCase(n, "url") && at(0) == '(') {
        ++i_;
        std::size_t k = 0;
        // Stops at the last whitespace character before the argument rather than after it, so a
        // quoted form with space still yields a Whitespace token between the function and its
        // string.
        while (isCssSpace(at(k)) && isCssSpace(at(k + 1)))
            ++k;
        const char after = isCssSpace(at(k)) ? at(k + 1) : at(k);
        if (after == '"' || after == '\'') {
            i_ += k;
            return make(TCssTokenKind::Function, start, n);
        }
        return url(start);
    }
    if (at(0) == '(') {
        ++i_;
        return make(TCssTokenKind::Function, start, n);
    }
    return make(TCssTokenKind::Ident, start, n);
}

// Reads up to the matching quote, with the opening one already consumed. Without a backslash the
// value is a view into the text; the first backslash copies what came before it, and from then on
// characters are added one at a time.
TCssToken TTokenizer::string(std::size_t start, char quote)
{
    std::string value;
    bool escaped = false;
    const std::size_t contentStart = i_;
    for (;;) {
        if (AtEnd())
            break;
        const char c = at(0);
        if (c == quote) {
            ++i_;
            break;
        }
        // The line feed is not consumed, so it becomes the next token's whitespace and the damage
        // stays within this line.
        if (c == '\n')
            return make(TCssTokenKind::BadString, start);
        if (c == '\\') {
            if (!escaped) {
                value.assign(s_, contentStart, i_ - contentStart);
                escaped = true;
            }
            ++i_;
            // A backslash at the very end adds nothing, and the loop then ends as for any unclosed
            // string.
            if (AtEnd())
                continue;
            // An escaped line break continues the string on the next line and leaves no trace in
            // its value.
            if (at(0) == '\n') {
                ++i_;
                continue;
            }
            AppendUtf8(value, escape());
            continue;
        }
        if (escaped)
            value += c;
        ++i_;
    }
    if (!escaped) {
        std::size_t end = i_;
        // The closing quote is taken off only when there was one: a string cut short by the end of
        // the text has none, and all of it is content.
        if (end > contentStart && s_[end - 1] == quote && end - 1 >= contentStart)
            --end;
        return make(TCssTokenKind::String, start, std::string_view(s_).substr(contentStart, end - contentStart));
    }
    return make(TCssTokenKind::String, start, keep(std::move(value)));
}

// The order of the tests matters, as several tokens share a first character: numbers are tried
// before names and delimiters, and "-->" before names because "--" also starts one. Comments are
// skipped before start is taken, so they never appear in Written.
TCssToken TTokenizer::Next()
{
    comments();
    const std::size_t start = i_;
    const char c = at(0);
    if (isCssSpace(c)) {
        while (isCssSpace(at(0)) && !AtEnd())
            ++i_;
        return make(TCssTokenKind::Whitespace, start);
    }
    if (c == '"' || c == '\'') {
        ++i_;
        return string(start, c);
    }
    if (c == '#') {
        ++i_;
        if ((!AtEnd() && isName(static_cast<unsigned char>(at(0)))) || validEscape(0)) {
            // Must be asked before name() moves i_. "#fff" could be an identifier and sets IdHash,
            // while "#123" is still a Hash but does not.
            const bool id = startsIdent(0);
            TCssToken t = make(TCssTokenKind::Hash, start, name());
            t.IdHash = id;
            t.Written = std::string_view(s_).substr(start, i_ - start);
            return t;
        }
        return make(TCssTokenKind::Delim, start, "#");
    }
    const auto single = [&](TCssTokenKind kind) {
        ++i_;
        return make(kind, start);
    };
    switch (c) {
    case '(': return single(TCssTokenKind::OpenParen);
    case ')': return single(TCssTokenKind::CloseParen);
    case '[': return single(TCssTokenKind::OpenSquare);
    case ']': return single(TCssTokenKind::CloseSquare);
    case '{': return single(TCssTokenKind::OpenCurly);
    case '}': return single(TCssTokenKind::CloseCurly);
    case ',': return single(TCssTokenKind::Comma);
    case ':': return single(TCssTokenKind::Colon);
    case ';': return single(TCssTokenKind::Semicolon);
    default: break;
    }
    if (startsNumber(0))
        return numeric(start);
    if (c == '-' && at(1) == '-' && at(2) == '>') {
        i_ += 3;
        return make(TCssTokenKind::Cdc, start);
    }
    if (c == '<' && at(1) == '!' && at(2) == '-' && at(3) == '-') {
        i_ += 4;
        return make(TCssTokenKind::Cdo, start);
    }
    if (c == '@') {
        ++i_;
        if (startsIdent(0))
            return make(TCssTokenKind::AtKeyword, start, name());
        return make(TCssTokenKind::Delim, start, "@");
    }
    if (startsIdent(0))
        return identLike(start);
    // A delimiter: one character, a multi-byte one whole.
    i_ += std::max<std::size_t>(1, Utf8SequenceLength(s_, i_));
    return make(TCssTokenKind::Delim, start, std::string_view(s_).substr(start, i_ - start));
}

} // namespace

// For example "red" and "--x" pass, while "31" and "-1a" fail because they would be read back
// starting with a number. An empty name, or one with a character such as '#', fails too.
bool IsPlainCssName(std::string_view name)
{
    if (name.empty() || isDigit(name[0]) || (name[0] == '-' && name.size() > 1 && isDigit(name[1])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isName(static_cast<unsigned char>(c)); });
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    return EqualIgnoringAsciiCase(a, b);
}

// A Url token is not among these: it has already consumed its own ')', so it has no closing token
// to look for.
bool OpensBlock(TCssTokenKind kind)
{
    return kind == TCssTokenKind::Function || kind == TCssTokenKind::OpenParen || kind == TCssTokenKind::OpenSquare ||
           kind == TCssTokenKind::OpenCurly;
}

// Tokenizes everything in one pass and pairs the blocks with a stack of the indices still open.
// Tokens keep views into text_ and decoded_, which is why both are members.
TCssTokens::TCssTokens(std::string_view css, TWorkBudget& budget) : text_(preprocessed(css))
{
    budget.Spend(text_.size() / 16 + 1);
    TTokenizer tokenizer(text_, decoded_);
    std::vector<std::uint32_t> open;
    const auto closes = [](TCssTokenKind opener, TCssTokenKind closer) {
        switch (opener) {
        case TCssTokenKind::OpenCurly: return closer == TCssTokenKind::CloseCurly;
        case TCssTokenKind::OpenSquare: return closer == TCssTokenKind::CloseSquare;
        // Function and OpenParen share this case, as both end at ')'.
        default: return closer == TCssTokenKind::CloseParen;
        }
    };
    while (true) {
        TCssToken t = tokenizer.Next();
        // A comment at the very end leaves an empty token behind.
        if (t.Written.empty() && tokenizer.AtEnd())
            break;
        budget.Spend(1);
        if (tokens_.size() >= budget.MaxCssTokens())
            throw TTooComplex{};
        const auto index = static_cast<std::uint32_t>(tokens_.size());
        // Only the innermost open block can be closed. A closer of another kind stays an ordinary
        // token: in "( ] )" the ']' closes nothing and the ')' still matches the '('.
        if (!open.empty() && closes(tokens_[open.back()].Kind, t.Kind)) {
            tokens_[open.back()].Close = index;
            open.pop_back();
        }
        tokens_.push_back(t);
        if (OpensBlock(t.Kind)) {
            // Checked before the push, so at most MaxCssNesting blocks are open at once. The stack
            // then never grows past that.
            if (open.size() >= MaxCssNesting)
                throw TTooComplex{};
            open.push_back(index);
        }
        if (tokenizer.AtEnd())
            break;
    }
    // Blocks never closed point one past the last token. In "a{b" the '{' is token 1 and its Close
    // is 3, so code that uses Close as an index must first compare it with the end.
    for (std::uint32_t i : open)
        tokens_[i].Close = static_cast<std::uint32_t>(tokens_.size());
}

std::size_t TCssRange::Next(std::size_t i) const
{
    const TCssToken& t = (*Tokens)[i];
    // A block left open runs to the end of the sheet, which a trimmed range may stop short of: no further than End.
    if (OpensBlock(t.Kind))
        return std::min<std::size_t>(std::size_t(t.Close) + 1, End);
    return i + 1;
}

std::size_t TCssRange::SkipSpace(std::size_t i) const
{
    while (i < End && (*Tokens)[i].Kind == TCssTokenKind::Whitespace)
        ++i;
    return i;
}

TCssRange TCssRange::Inside(std::size_t i) const
{
    // Close may lie beyond this range, or beyond the last token for an open block, so it is cut to
    // End. The closing token itself is left out.
    return {Tokens, i + 1, std::min<std::size_t>((*Tokens)[i].Close, End)};
}

TCssRange TCssRange::Trimmed() const
{
    TCssRange r = *this;
    // A range of nothing but whitespace is used up by this loop, and ends empty with Begin equal
    // to End.
    while (r.Begin < r.End && (*Tokens)[r.Begin].Kind == TCssTokenKind::Whitespace)
        ++r.Begin;
    while (r.End > r.Begin && (*Tokens)[r.End - 1].Kind == TCssTokenKind::Whitespace)
        --r.End;
    return r;
}

namespace {

// An at-rule from i, its at-keyword; i ends past it.
TCssRule atRule(TCssRange range, std::size_t& i, bool nested)
{
    TCssRule rule;
    rule.At = true;
    rule.Name = range[i].Value;
    ++i;
    const std::size_t preludeStart = i;
    // Ends at a ';', at a '{' block or at the end of the range, whichever comes first. Next()
    // steps over parentheses and square brackets whole, so a ';' inside them does not end the
    // rule.
    while (i < range.End) {
        const TCssToken& t = range[i];
        if (t.Kind == TCssTokenKind::Semicolon) {
            rule.Prelude = range.Sub(preludeStart, i);
            ++i;
            return rule;
        }
        // In a block's contents a stray '}' ends the at-rule but is not consumed; i stays on it
        // for the caller.
        if (t.Kind == TCssTokenKind::CloseCurly && nested)
            break;
        if (t.Kind == TCssTokenKind::OpenCurly) {
            rule.Prelude = range.Sub(preludeStart, i);
            rule.HasBlock = true;
            rule.Block = range.Inside(i);
            i = range.Next(i);
            return rule;
        }
        i = range.Next(i);
    }
    rule.Prelude = range.Sub(preludeStart, std::min(i, range.End));
    return rule;
}

// A qualified rule from i, or false with i past what it took.
bool qualifiedRule(TCssRange range, std::size_t& i, bool nested, TCssRule& rule)
{
    const std::size_t preludeStart = i;
    while (i < range.End) {
        const TCssToken& t = range[i];
        // Inside a block a ';' ends the attempt and i stays on it, so the next declaration can
        // still be read. At the top level it is just part of the prelude: "a; b{}" is one rule
        // with the prelude "a; b".
        if (nested && t.Kind == TCssTokenKind::Semicolon)
            return false;
        if (t.Kind == TCssTokenKind::OpenCurly) {
            rule = TCssRule{};
            rule.Prelude = range.Sub(preludeStart, i);
            rule.HasBlock = true;
            rule.Block = range.Inside(i);
            // Moves past the block before the check below, so a rejected one is skipped whole and
            // its contents are not read as rules.
            i = range.Next(i);
            // "--x: {...}" is a custom property gone wrong, not a rule.
            const std::size_t first = rule.Prelude.SkipSpace(rule.Prelude.Begin);
            if (first < rule.Prelude.End && range[first].Kind == TCssTokenKind::Ident && range[first].Value.starts_with("--")) {
                const std::size_t second = rule.Prelude.SkipSpace(first + 1);
                if (second < rule.Prelude.End && range[second].Kind == TCssTokenKind::Colon)
                    return false;
            }
            return true;
        }
        i = range.Next(i);
    }
    return false;
}

} // namespace

// Each pass takes at least one token, which guarantees the loop ends. A qualified rule that fails
// is dropped without a trace, and reading goes on from where it left i.
std::vector<TCssRule> ConsumeRuleList(TCssRange range, TWorkBudget& budget)
{
    std::vector<TCssRule> rules;
    for (std::size_t i = range.Begin; i < range.End;) {
        budget.Spend(1);
        const TCssTokenKind kind = range[i].Kind;
        if (kind == TCssTokenKind::Whitespace || kind == TCssTokenKind::Cdo || kind == TCssTokenKind::Cdc) {
            ++i;
            continue;
        }
        if (kind == TCssTokenKind::AtKeyword) {
            rules.push_back(atRule(range, i, false));
            continue;
        }
        TCssRule rule;
        if (qualifiedRule(range, i, false, rule))
            rules.push_back(rule);
    }
    return rules;
}

// Tries each item as a declaration first and falls back to a nested rule. What is neither is
// dropped up to its ';' or past its block, so in "foo bar; color: red" the declaration after the
// ';' survives.
std::vector<TCssBlockItem> ConsumeBlockContents(TCssRange range, TWorkBudget& budget)
{
    std::vector<TCssBlockItem> items;
    for (std::size_t i = range.Begin; i < range.End;) {
        budget.Spend(1);
        const TCssToken& t = range[i];
        if (t.Kind == TCssTokenKind::Whitespace || t.Kind == TCssTokenKind::Semicolon) {
            ++i;
            continue;
        }
        if (t.Kind == TCssTokenKind::AtKeyword) {
            TCssBlockItem item;
            item.IsRule = true;
            item.Rule = atRule(range, i, true);
            items.push_back(std::move(item));
            continue;
        }
        // A declaration: a name, a colon, and a value up to the next ';' of this block.
        if (t.Kind == TCssTokenKind::Ident) {
            // Reads ahead with j and end and leaves i alone, because the fallback must start again
            // from the name.
            std::size_t j = range.SkipSpace(i + 1);
            if (j < range.End && range[j].Kind == TCssTokenKind::Colon) {
                const std::size_t valueStart = j + 1;
                std::size_t end = valueStart;
                bool block = false, other = false;
                while (end < range.End && range[end].Kind != TCssTokenKind::Semicolon) {
                    if (range[end].Kind == TCssTokenKind::OpenCurly)
                        block = true;
                    else if (range[end].Kind != TCssTokenKind::Whitespace)
                        other = true;
                    end = range.Next(end);
                }
                end = std::min(end, range.End);
                const bool custom = t.Value.starts_with("--");
                // A '{' block mixed with other tokens means a nested rule: in "a:hover { }" the
                // value would be "hover" plus a block. A block alone is accepted as a value, and
                // custom properties may hold anything.
                if (custom || !(block && other)) {
                    TCssBlockItem item;
                    item.Declaration.Name = custom ? std::string(t.Value) : AsciiLowered(t.Value);
                    TCssRange value = range.Sub(valueStart, end).Trimmed();
                    // "! important" at the end, in any case and with any space between.
                    if (value.End > value.Begin && value[value.End - 1].Kind == TCssTokenKind::Ident &&
                        EqualsAsciiNoCase(value[value.End - 1].Value, "important")) {
                        std::size_t bang = value.End - 1;
                        // For "red ! important" this walks back over the space until bang is just
                        // after the '!'. The value is then cut before the '!' and trimmed to
                        // "red". Without the '!', the word stays in the value as an ordinary
                        // identifier.
                        while (bang > value.Begin && value[bang - 1].Kind == TCssTokenKind::Whitespace)
                            --bang;
                        if (bang > value.Begin && value[bang - 1].Kind == TCssTokenKind::Delim && value[bang - 1].Value == "!") {
                            item.Declaration.Important = true;
                            value = value.Sub(value.Begin, bang - 1).Trimmed();
                        }
                    }
                    item.Declaration.Value = value;
                    items.push_back(std::move(item));
                    // Leaves i on the ';', which the next pass skips, or at the end of the range.
                    i = end;
                    continue;
                }
            }
        }
        TCssBlockItem item;
        item.IsRule = true;
        if (qualifiedRule(range, i, true, item.Rule))
            items.push_back(std::move(item));
    }
    return items;
}

// Comments are absent because no token's Written includes them, and a block left open is not
// closed here, unlike in CanonicalCssText().
std::string CssText(TCssRange range)
{
    std::string out;
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        out += range[i].Written;
        if (OpensBlock(range[i].Kind) && range[i].Close >= range.End && i + 1 >= range.End)
            break;
    }
    return out;
}

std::string CanonicalCssText(TCssRange range)
{
    std::string out;
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        const TCssToken& t = range[i];
        switch (t.Kind) {
        case TCssTokenKind::Whitespace:
            // Two Whitespace tokens can follow each other when a comment stood between them, so
            // the last character written is checked. Whitespace at the start adds nothing.
            if (!out.empty() && !out.ends_with(' '))
                out += ' ';
            break;
        case TCssTokenKind::Ident:
            // An escape can make an identifier of what would be another token ("\#00ff00", "\31 00"): that one
            // stays as written, so that the colour parser sees no hash or number in it.
            out += IsPlainCssName(t.Value) ? t.Value : t.Written;
            break;
        case TCssTokenKind::Function:
            out += t.Value;
            out += '(';
            break;
        case TCssTokenKind::Hash:
            // The resolved name is used, so "#\66 00" comes out as "#f00".
            out += '#';
            out += t.Value;
            break;
        case TCssTokenKind::Dimension:
            // The number as written, then the unit as resolved; a space keeps "1e" units from reading as exponents.
            out += t.Digits;
            out += t.Unit;
            break;
        default:
            // Tokens next to each other stay apart, as their tokens were.
            if (!out.empty() && i > range.Begin && range[i - 1].Kind != TCssTokenKind::Whitespace &&
                (t.Kind == TCssTokenKind::Number || t.Kind == TCssTokenKind::Percentage) &&
                (range[i - 1].Kind == TCssTokenKind::Number || range[i - 1].Kind == TCssTokenKind::Percentage ||
                 range[i - 1].Kind == TCssTokenKind::Dimension))
                out += ' ';
            out += t.Written;
            break;
        }
    }
    while (out.ends_with(' '))
        out.pop_back();
    // Blocks left open at the end of the text close there, the innermost first.
    std::string closers;
    // Steps into a block that is still open and over one that is closed, so only open ones add a
    // closer. Each goes in front of the earlier ones: "[(" first gives "]" and then ")]".
    for (std::size_t i = range.Begin; i < range.End;) {
        if (OpensBlock(range[i].Kind) && range[i].Close >= range.End) {
            closers.insert(closers.begin(), range[i].Kind == TCssTokenKind::OpenSquare  ? ']'
                                            : range[i].Kind == TCssTokenKind::OpenCurly ? '}'
                                                                                        : ')');
            ++i;
        } else {
            i = range.Next(i);
        }
    }
    out += closers;
    return out;
}
