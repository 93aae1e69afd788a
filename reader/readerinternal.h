// SPDX-License-Identifier: GPL-3.0-or-later
// What the colour reader's parts (colorreader.cpp, cssreader.cpp, htmlreader.cpp, charset.cpp) share; not for
// use outside reader/.
#pragma once

#include "colorreader.h"
#include "csssyntax.h"
#include "workbudget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

TReadResult ReadFailure(TReadError error, std::string message);
// The reader's word for why a value is no colour.
TReadError ReadErrorOf(TColorError error);

// TooLarge or NotText for text the reader must not look into; nothing when it may.
std::optional<TReadResult> RefusedText(std::string_view text, const TReadingLimits& limits = PasteLimits);

// A page or a style sheet already decoded to UTF-8; ReadBodyTag and ReadCssRules decode and come here.
TReadResult ReadPageText(std::string utf8, TDuplicateAttributes policy, const TReadingLimits& limits = PasteLimits);
TReadResult ReadStyleSheetText(std::string_view utf8, const TReadingLimits& limits = PasteLimits);

// The text of a page as UTF-8, decoded as a browser decodes a file that declares no charset in its headers: by
// its byte order mark, else by the charset its first 1024 bytes declare, else as UTF-8 where it is that, else as
// windows-1252. Nothing when a declared charset cannot be decoded here.
std::optional<std::string> DecodePage(std::string_view bytes);
// A style sheet's text as UTF-8: by its byte order mark, else by @charset, else UTF-8 where it is that, else
// windows-1252.
std::optional<std::string> DecodeStyleSheet(std::string_view bytes);
// Other text (one colour, a sentence): UTF-8 where it is that, else windows-1252.
std::string DecodeText(std::string_view bytes);
// windows-1252, as the Encoding Standard maps it, to UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);

// A document as the cascade sees it: its elements in tree order, and the link the reader adds at the end of the
// body, whose colours are the three link colours.
struct TDomAttribute {
    std::string_view Name; // lower case for HTML elements
    std::string_view Value;
};
struct TDomElement {
    std::string_view Name;      // local name, lower case for HTML elements
    std::uint8_t Namespace = 0; // 0 HTML, 1 SVG, 2 MathML
    bool HasText = false;       // a text child, for :empty
    int Parent = -1, PreviousSibling = -1, NextSibling = -1, FirstChild = -1, LastChild = -1;
    std::uint32_t FirstAttribute = 0, AttributeCount = 0;
};
struct TDocument {
    std::vector<TDomElement> Elements;
    std::vector<TDomAttribute> Attributes;
    int Root = -1; // the html element
    int Body = -1; // document.body: the html element's first body or frameset child
    int Link = -1; // the link added at the end of the body
    bool Quirks = false;

    const std::string_view* Attribute(int element, std::string_view name) const;
    int AddElement(int parent, std::string_view name, std::uint8_t ns);
    void AddAttribute(int element, std::string_view name, std::string_view value);
};

// The state of the added link whose colour is asked for.
enum class TLinkState : std::uint8_t { Unvisited, Visited, Active };

// The author style of a document for the five colours: style sheets, style attributes and the BODY tag's colour
// attributes, resolved with the user agent's own link colours as a browser resolves them.
class TStyleCascade {
public:
    TStyleCascade(const TDocument& document, TWorkBudget& budget);
    ~TStyleCascade();
    TStyleCascade(const TStyleCascade&) = delete;
    TStyleCascade& operator=(const TStyleCascade&) = delete;

    // A style sheet of the page, in tree order.
    void AddStyleSheet(std::string_view css);
    // An element's style attribute.
    void AddStyleAttribute(int element, std::string_view declarations);
    // The BODY tag's BGCOLOR and TEXT, below all author CSS; its LINK, VLINK and ALINK, the browser's own link colours.
    void SetBodyAttributes(const std::array<std::optional<TColor>, BodyRoleCount>& attributes,
                           const std::array<std::string, BodyRoleCount>& names);

    // Whether a rule or declaration for the page's colours was seen, whatever its outcome.
    bool FoundRule() const;
    // The five colours: those the text sets, a refusal for the first that is no colour read here, or
    // NothingFound when it sets none.
    TReadResult Resolve() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Whether a media query list holds for the screen the colours are read for: a desktop screen of 1280 x 800
// CSS pixels at 96 dpi, light, with scripting. An empty list holds.
bool MediaListMatches(std::string_view mediaList, TWorkBudget& budget);
