// SPDX-License-Identifier: GPL-3.0-or-later
// Reads colours from whatever text comes in: one colour as a person writes it, an HTML BODY tag alone or in a
// page, or CSS rules. Every reader of a text shares it: a paste, a drop, a command line; plain C++, no Qt.
//
//   ReadColors("rgb(0 128 255)", ...)            -> OneColor #0080FF, for the slot being edited
//   ReadColors("<body text=navy link=#c00>", ...) -> Slots: text and link, the others empty
//   ReadColors("a:link { color: teal }", ...)     -> Slots: link
//   ReadColors("hello", ...)                      -> Failed, NothingFound
//
// Every result that is not Failed holds colours in 0..0xFFFFFF (0x00BBGGRR, as TColor always is).
#pragma once

#include "bodyroles.h"
#include "colorparse.h"
#include "readerlimits.h"
#include "tcolor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The colours a text names, in the order of TBodyRole; a role it does not name stays empty.
using TSlotChoices = std::array<std::optional<TColor>, BodyRoleCount>;

// Why a text gave no colours. The window words each in its own languages; Message says it in English.
enum class TReadError : std::uint8_t {
    None,
    NothingFound,       // no colour, no BODY tag and no CSS rule for body or links (also an empty text)
    UnknownColor,       // a value in no colour form read here: #RGB, #RRGGBB, RRGGBB, a CSS name, rgb(), hsl()
    MalformedColor,     // rgb(), rgba(), hsl() or hsla() with the wrong number or kind of values
    TransparentColor,   // an alpha other than 1, or "transparent": a BODY tag's colours are opaque
    DuplicateAttribute, // the BODY tag names one attribute twice (TDuplicateAttributes::Refuse only)
    TooLarge,           // more than MaxReadBytes (a file: more than its limits' MaxBytes)
    NotText,            // a page or style sheet that declares a character set not read here
    TooComplex,         // past one of the limits of work, memory or nesting in readerlimits.h (real pages are far within)
};

// What a BODY tag that names one attribute twice means.
enum class TDuplicateAttributes : std::uint8_t {
    Refuse,    // an error (a strict reading; kept for a reader that asks for it)
    TakeFirst, // the first one counts, as browsers do (a paste, a drop, a command line)
};

enum class TReadKind : std::uint8_t {
    Failed,   // Error and Message say why
    OneColor, // the text is one bare colour: Color
    Slots,    // a tag, a page or CSS: Slots; all of them may be empty, as for "<body>"
};

// A style sheet the text names whose colours are not in the answer: where it could set one of the five colours,
// it is named, never passed over as if it were not there.
enum class TLeftOutReason : std::uint8_t {
    Web,       // http:, https:, //host/...: no network is read
    NoFolder,  // a local sheet named by a text without a folder (a paste, a dropped text, standard input)
    PastLimit, // past MaxSheets, MaxSheetBytes or MaxImportDepth
};
struct TLeftOutSheet {
    std::string Url; // as the text writes it
    TLeftOutReason Reason = TLeftOutReason::Web;
};

struct TReadResult {
    TReadKind Kind = TReadKind::Failed;
    TReadError Error = TReadError::NothingFound; // None exactly when Kind is not Failed
    std::string Message;                         // Failed: one English line without control characters
    TColor Color = 0;                            // OneColor
    TSlotChoices Slots{};                        // Slots
    std::vector<TLeftOutSheet> LeftOut;          // any kind: the sheets the text names that were not read
};

// What a sheet source answers for one file.
enum class TSheetFileStatus : std::uint8_t {
    Read,
    Missing,    // missing or unreadable: left out, as the browser leaves it out
    NotRegular, // a folder, a FIFO, a device or a socket: refused before any read
    TooLarge,   // more than the limit asked for
};
struct TSheetFile {
    TSheetFileStatus Status = TSheetFileStatus::Missing;
    std::string Bytes; // Read: the whole file
};

// Where the local style sheets a page names are read from: the reader opens nothing itself. Read is given an
// absolute path made from a file: URL and reads it as a regular file only, without blocking, and at most
// limit + 1 bytes of it.
class TSheetSource {
public:
    virtual ~TSheetSource() = default;
    virtual TSheetFile Read(const std::string& path, std::size_t limit) = 0;
};

// Where a text comes from. A page or a style sheet read from a file gives its absolute path and the source of
// its sheets: <link rel=stylesheet> and @import are read as a browser reads them for a file: page. A text
// without a folder (a paste, a dropped text, standard input) reads data: sheets alone; the others are named in
// LeftOut.
struct TTextOrigin {
    std::string Path;               // absolute; empty for a text without a folder
    TSheetSource* Sheets = nullptr; // with a path
};

// The one entry point. Text that begins with '<' (after spaces), or holds a '<' and no '{', is HTML and goes to
// ReadBodyTag; other text with a '{' is CSS and goes to ReadCssRules, as is a text that begins with "<!--" and
// holds a '{' and no tag (CSS skips those markers); anything else is one colour (ParseColor). A leading UTF-8
// byte order mark is skipped. Too large a text is refused before any of that; a NUL byte is read on.
TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy);
// The same for a text from origin, with the limits of where it comes from (readerlimits.h: a file may be larger
// than a paste): a page's <link> and @import sheets are read through origin.Sheets.
TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy, const TTextOrigin& origin,
                       const TReadingLimits& limits = PasteLimits);
// The same for a text without a folder, with the limits of where it comes from.
TReadResult ReadColors(std::string_view text, TDuplicateAttributes policy, const TReadingLimits& limits);

// A BODY tag alone or in a page, as a browser reads it: a <body in a comment, a script, a style or an attribute
// value does not count, entities are decoded, attribute names go in any case and values quoted or not. The
// attributes BGCOLOR, TEXT, LINK, VLINK and ALINK take ParseColor's forms. CSS in <style> elements and in the
// body's style attribute reads as ReadCssRules does and wins over the attributes. Text without a written BODY
// tag and without such CSS gives NothingFound.
TReadResult ReadBodyTag(std::string_view text, TDuplicateAttributes policy, const TReadingLimits& limits = PasteLimits);

// CSS rules for body (background-color, background when it is one colour, color), a and a:link (the unvisited
// link; a:link wins over a), a:visited and a:active (color). Comments, !important, selector lists and any
// whitespace are read; as in a browser the last declaration of equal weight wins; other rules are ignored.
// A winning value that is not a colour read here is an error; text with no rule for these gives NothingFound.
TReadResult ReadCssRules(std::string_view text, const TReadingLimits& limits = PasteLimits);
