// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's entry point: which kind of text came in, and the limits every kind shares.
#include "asciitext.h"
#include "readerinternal.h"

#include <algorithm>

TReadResult ReadFailure(TReadError error, std::string message)
{
    TReadResult result;
    result.Kind = TReadKind::Failed;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

TReadError ReadErrorOf(TColorError error)
{
    switch (error) {
    case TColorError::None: return TReadError::None;
    case TColorError::MalformedColor: return TReadError::MalformedColor;
    case TColorError::TransparentColor: return TReadError::TransparentColor;
    case TColorError::UnknownColor: break;
    }
    return TReadError::UnknownColor;
}

namespace {

bool utf16OrderMark(std::string_view text)
{
    return text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE");
}

enum class TTextKind : std::uint8_t { Html, Css, Other };

// HTML when the text begins with '<', or a tag comes before any '{' (CSS comments aside), or it holds a '<'
// and no '{'; CSS when a '{' comes first; anything else is one colour or a sentence.
// A style sheet may wrap its rules in "<!--" and "-->", which CSS skips at the top level (they once hid a style
// element's text from browsers that did not know it): such a text is CSS when, without them, it holds a '{'
// and no tag.
bool cssInHtmlComment(std::string_view trimmed)
{
    if (!trimmed.starts_with("<!--"))
        return false;
    bool brace = false;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed.substr(i).starts_with("<!--")) {
            i += 3;
            continue;
        }
        const char c = trimmed[i];
        brace = brace || c == '{';
        if (c == '<' && i + 1 < trimmed.size()) {
            const char n = trimmed[i + 1];
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || n == '!' || n == '/' || n == '?')
                return false;
        }
    }
    return brace;
}

TTextKind kindOf(std::string_view trimmed)
{
    if (cssInHtmlComment(trimmed))
        return TTextKind::Css;
    if (trimmed.starts_with('<'))
        return TTextKind::Html;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == '/' && i + 1 < trimmed.size() && trimmed[i + 1] == '*') {
            const std::size_t end = trimmed.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            continue;
        }
        if (c == '{')
            return TTextKind::Css;
        if (c == '<' && i + 1 < trimmed.size()) {
            const char n = trimmed[i + 1];
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || n == '!' || n == '/' || n == '?')
                return TTextKind::Html;
        }
    }
    const bool braces = trimmed.find('{') != std::string_view::npos;
    if (braces)
        return TTextKind::Css;
    return trimmed.find('<') != std::string_view::npos ? TTextKind::Html : TTextKind::Other;
}

} // namespace

std::optional<TReadResult> RefusedText(std::string_view text, const TReadingLimits& limits)
{
    if (text.size() > limits.MaxBytes)
        return ReadFailure(TReadError::TooLarge, "the text has more than " + std::to_string(limits.MaxBytes) + " bytes (" +
                                                     std::to_string(limits.MaxBytes >> 20) + " MB); none of it was read");
    // A NUL byte is read on, as the HTML parser and CSS's preprocessing read it: dropped from the page's text,
    // U+FFFD in a name or a value. It is no reason to refuse the rest.
    return std::nullopt;
}

namespace {

TReadResult readColors(std::string_view text, TDuplicateAttributes policy, const TTextOrigin& origin, const TReadingLimits& limits)
{
    if (auto refused = RefusedText(text, limits))
        return *refused;
    std::string utf16Decoded;
    if (utf16OrderMark(text)) {
        utf16Decoded = DecodePage(text).value_or(std::string());
    }
    const std::string_view source = utf16OrderMark(text) ? std::string_view(utf16Decoded) : text;
    const std::string_view withoutMark = source.starts_with("\xEF\xBB\xBF") ? source.substr(3) : source;
    const std::string_view trimmed = TrimAsciiSpace(withoutMark);
    if (trimmed.empty())
        return ReadFailure(TReadError::NothingFound, "the text is empty");

    switch (kindOf(trimmed)) {
    case TTextKind::Html: {
        if (utf16OrderMark(text))
            return ReadPageText(utf16Decoded, policy, origin, PageEncodingLabel(text), limits);
        auto decoded = DecodePage(text);
        if (!decoded)
            return ReadFailure(TReadError::NotText, "the page declares a character set that cannot be read here");
        return ReadPageText(std::move(*decoded), policy, origin, PageEncodingLabel(text), limits);
    }
    case TTextKind::Css: {
        if (utf16OrderMark(text))
            return ReadStyleSheetText(utf16Decoded, origin, {}, limits);
        const auto decoded = DecodeStyleSheet(text);
        if (!decoded)
            return ReadFailure(TReadError::NotText, "the style sheet declares a character set that cannot be read here");
        return ReadStyleSheetText(*decoded, origin, {}, limits);
    }
    case TTextKind::Other: break;
    }

    const TParsedColor parsed = ParseColor(trimmed);
    if (parsed.Error == TColorError::None) {
        TReadResult result;
        result.Kind = TReadKind::OneColor;
        result.Error = TReadError::None;
        result.Color = parsed.Color;
        return result;
    }
    // One word, a '#' form or a colour function was meant as a colour; a sentence was not.
    const bool oneWord = std::find_if(trimmed.begin(), trimmed.end(), IsAsciiSpace) == trimmed.end();
    if (parsed.Error != TColorError::UnknownColor || oneWord || trimmed.starts_with('#'))
        return ReadFailure(ReadErrorOf(parsed.Error), ColorErrorMessage(parsed.Error, trimmed, {}));
    return ReadFailure(TReadError::NothingFound, "no colour, BODY tag or CSS rule in the text");
}

// How the sheets left out are named in a message: the first few, and how many more.
std::string leftOutList(const std::vector<TLeftOutSheet>& sheets)
{
    std::string out;
    for (std::size_t i = 0; i < sheets.size() && i < 3; ++i)
        out += (i ? ", " : "") + Quoted(sheets[i].Url, 80);
    if (sheets.size() > 3)
        out += " and " + std::to_string(sheets.size() - 3) + " more";
    return out;
}

} // namespace

TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy, const TTextOrigin& origin, const TReadingLimits& limits)
{
    TReadResult result = readColors(text, policy, origin, limits);
    // What a sheet not read might set is not known: the text is not said to set nothing.
    if (result.Kind == TReadKind::Failed && result.Error == TReadError::NothingFound && !result.LeftOut.empty()) {
        const std::size_t n = result.LeftOut.size();
        result.Message = "no colour read from the text, but " + std::to_string(n) +
                         (n == 1 ? " style sheet it names was" : " style sheets it names were") +
                         " not read: " + leftOutList(result.LeftOut);
    }
    return result;
}

TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy)
{
    return ReadColors(text, policy, TTextOrigin{});
}

TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy, const TReadingLimits& limits)
{
    return ReadColors(text, policy, TTextOrigin{}, limits);
}
