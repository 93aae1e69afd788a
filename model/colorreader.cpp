// The reader's entry point: which kind of text came in, and the limits every kind shares.
#include "asciitext.h"
#include "readerparts.h"

#include <algorithm>

TReadResult ReadFailure(TReadError error, std::string message)
{
    TReadResult result;
    result.Kind = TReadKind::Failed;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

// Empty when the text may be read. The size is tested before the scan, so the loop never runs over
// more than MaxReadBytes; a text of exactly that size is accepted.
std::optional<TReadResult> RefusedText(std::string_view text)
{
    if (text.size() > MaxReadBytes)
        return ReadFailure(TReadError::TooLarge,
                           "the text has more than " + std::to_string(MaxReadBytes) + " bytes (1 MB); none of it was read");
    // Steps by whole sequences, so i stands at the start of a character each time. Messages count
    // bytes from 1.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\0')
            return ReadFailure(TReadError::NotText, "the text holds a NUL byte at byte " + std::to_string(i + 1) + ", so it is no text");
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return ReadFailure(TReadError::NotText, "the text is not UTF-8: byte " + std::to_string(i + 1) + " is out of place");
        i += length;
    }
    return std::nullopt;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy)
{
    if (auto refused = RefusedText(text))
        return *refused;
    // Dropped after the check, so the byte numbers in its messages count the mark as part of the
    // text.
    text = WithoutByteOrderMark(text);
    const std::string_view trimmed = TrimAsciiSpace(text);
    if (trimmed.empty())
        return ReadFailure(TReadError::NothingFound, "the text is empty");

    // A leading '<' means a tag even when braces follow. A later '<' means one just when there is
    // no '{', so "body { color: red } <" is read as CSS.
    const bool braces = trimmed.find('{') != std::string_view::npos;
    if (trimmed.starts_with('<') || (!braces && trimmed.find('<') != std::string_view::npos))
        return ReadBodyTag(text, policy);
    if (braces)
        return ReadCssRules(text);

    const TParsedColor parsed = ParseColor(trimmed);
    if (parsed.Error == TReadError::None) {
        TReadResult result;
        result.Kind = TReadKind::OneColor;
        result.Error = TReadError::None;
        result.Color = parsed.Color;
        return result;
    }
    // One word, a '#' form or a colour function was meant as a colour; a sentence was not.
    const bool oneWord = std::find_if(trimmed.begin(), trimmed.end(), IsAsciiSpace) == trimmed.end();
    // "blurple" is reported as an unknown colour and "rgb(1, 2)" as malformed despite its space,
    // but "hello there" falls through to the general message.
    if (parsed.Error != TReadError::UnknownColor || oneWord || trimmed.starts_with('#'))
        return ReadFailure(parsed.Error, ColorErrorMessage(parsed.Error, trimmed, {}));
    return ReadFailure(TReadError::NothingFound, "no colour, BODY tag or CSS rule in the text");
}
