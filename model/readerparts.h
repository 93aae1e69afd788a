// What the colour reader's parts (colorreader.cpp, cssreader.cpp, htmlreader.cpp) share; not for use outside model/.
#pragma once

#include "colorreader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

TReadResult ReadFailure(TReadError error, std::string message);

// TooLarge or NotText for text the reader must not look into; nothing when it may.
std::optional<TReadResult> RefusedText(std::string_view text);

// A text editors saved with a UTF-8 byte order mark reads as one without it.
std::string_view WithoutByteOrderMark(std::string_view text);

// The declarations found for the five slots in style sheets and style attributes, each slot keeping the one
// the cascade puts first: !important, then a style attribute, then specificity (a:link over a), then the later.
class TStyleCascade {
public:
    struct TDeclaration {
        std::string Value; // as written, comments and !important taken out
        std::string Where; // "color in a:link", for a message
    };

    // A style sheet; declarations of a later one come after those of an earlier one.
    void AddStyleSheet(std::string_view css);
    // A body's style attribute.
    void AddBodyStyle(std::string_view declarations);

    // Whether some rule for body or a link was seen, colour or not.
    bool FoundRule() const { return foundRule_; }
    const std::optional<TDeclaration>& Winner(int slot) const { return winners_[static_cast<std::size_t>(slot)]; }

private:
    struct TRank {
        bool important = false;
        bool inlineStyle = false;
        int specificity = 0;
        unsigned long order = 0;
        auto operator<=>(const TRank&) const = default;
    };
    void addDeclarations(std::string_view block, std::string_view selector, int specificity, bool inlineStyle);
    void offer(int slot, TDeclaration declaration, const TRank& rank);

    std::array<std::optional<TDeclaration>, SlotCount> winners_;
    std::array<TRank, SlotCount> ranks_{};
    unsigned long order_ = 0;
    bool foundRule_ = false;
};

// The slots the cascade and the attributes give, the cascade winning; the first value that is not a colour,
// in slot order, makes the result a failure.
TReadResult ResolveSlots(const TStyleCascade& cascade, const std::array<std::optional<TStyleCascade::TDeclaration>, SlotCount>& attributes);
