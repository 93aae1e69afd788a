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

// A page or a style sheet already decoded to UTF-8; ReadBodyTag and ReadCssRules decode and come here. The
// sheets the text names are read from origin; encoding is the label of the encoding the text was decoded in;
// limits are those of where the text comes from.
TReadResult ReadPageText(std::string utf8, TDuplicateAttributes policy, const TTextOrigin& origin = {}, std::string encoding = {},
                         const TReadingLimits& limits = PasteLimits);
TReadResult ReadStyleSheetText(std::string_view utf8, const TTextOrigin& origin = {}, std::string encoding = {},
                               const TReadingLimits& limits = PasteLimits);

// An upper bound of the attribute names the HTML parser compares in reading a page: each name of a start tag with
// the tag's earlier names, each attribute of a repeated <html> or <body> tag with the element's. Counted on the
// bytes, before the parse; past MaxAttributeComparisons the page is too complex.
std::uint64_t AttributeComparisons(std::string_view html);

// The text of a page as UTF-8, decoded as a browser decodes a file that declares no charset in its headers: by
// its byte order mark, else by the charset its first 1024 bytes declare, else as UTF-8 where it is that, else as
// windows-1252. Nothing when a declared charset cannot be decoded here.
std::optional<std::string> DecodePage(std::string_view bytes);
// A style sheet's text as UTF-8: by its byte order mark, else by @charset, else UTF-8 where it is that, else
// windows-1252.
std::optional<std::string> DecodeStyleSheet(std::string_view bytes);
// The label of the encoding DecodePage decodes bytes in ("utf-8", "windows-1252", ...).
std::string PageEncodingLabel(std::string_view bytes);
// Whether label names an encoding decoded here.
bool KnownEncodingLabel(std::string_view label);
// A linked or imported style sheet's text as UTF-8, as CSS Syntax decodes it: by its byte order mark, else by
// the encoding its URL gives (protocol, a data: URL's charset), else by @charset, else by fallback (the link's
// charset, else the page's or the importing sheet's encoding), else as UTF-8. The label used goes to
// encoding, the fallback of the sheets it imports.
std::string DecodeLinkedStyleSheet(std::string_view bytes, std::string_view protocol, std::string_view fallback, std::string& encoding);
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

// The sheets a style sheet's @import rules name, read by the page's sheet loader (stylesheets.h).
class TImportedSheets {
public:
    virtual ~TImportedSheets() = default;
    struct TSheet {
        std::string Text; // UTF-8
        std::unique_ptr<TImportedSheets> Imports;
    };
    // The sheet url (as written) names, once the @import's conditions hold; nothing when it is left out.
    virtual std::optional<TSheet> Import(std::string_view url) = 0;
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

    // A style sheet of the page, in tree order; its @import rules are read from imports, or skipped without.
    void AddStyleSheet(std::string_view css, TImportedSheets* imports = nullptr);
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
