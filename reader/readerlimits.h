// SPDX-License-Identifier: GPL-3.0-or-later
// Every limit of the reader in one table: what a text may be, and the work and memory one reading may take.
// Counted, never timed, so that the same text gets the same answer on every run and every machine. The
// reasons and the figures they were measured at are in docs/; a new limit comes here.
#pragma once

#include <cstddef>
#include <cstdint>

// A longer text is refused whole, never read in part: a paste, a drop, a file named on a command line.
inline constexpr std::size_t MaxReadBytes = 1024 * 1024;

// The steps one reading may take (tokens, selector matches, declarations, conditions, the bytes and attributes
// searched); past them the text is refused as too complex. A few times what the costliest real texts of
// tests/reader/real spend, so that they read and a text built to make the reader work stops soon; tst_readerwork
// holds it there. The window and the command line read with the same.
inline constexpr std::uint64_t ReadingBudget = 4'000'000;

// The HTML parser has no limits of its own; each parse is measured as it goes against these.
inline constexpr std::size_t ParseMemoryLimit = std::size_t(64) << 20; // live at once
inline constexpr int MaxDepth = 512;                                   // as deep as a browser's parser nests elements
// A page is parsed again while noscript elements hide markup (a browser runs scripts, so their contents are text).
inline constexpr int MaxParses = 3;
// The depth allowed falls as the text holds more tags and characters: (20 x tags + bytes) x depth stays below this.
inline constexpr std::uint64_t DepthWork = 250'000'000;

// The attribute names the HTML parser may compare, counted before it runs: it checks each new name of a tag against
// all the tag's earlier ones, and each attribute of a repeated <html> or <body> tag against the element's.
inline constexpr std::uint64_t MaxAttributeComparisons = 16'000'000;

// The tokens one style sheet, style attribute or value may have: a text of a megabyte has at most one a byte, so
// this bounds only a file's, whose tokens would otherwise take far more memory than its text (and, in the
// window, more time than its half a second).
inline constexpr std::size_t MaxCssTokens = 2'000'000;
inline constexpr std::size_t MaxWindowCssTokens = 1'000'000;

// How deep CSS blocks and selector functions (:is(), :not(), ...) may nest.
inline constexpr std::size_t MaxCssNesting = 256;
inline constexpr int MaxSelectorNesting = 32;

// The style sheets a page names (<link rel=stylesheet>, @import, data: URLs): how many one reading loads, their
// bytes in all and how deep imports nest. A sheet past them is named as left out, never read in part.
inline constexpr std::size_t MaxSheets = 64;
inline constexpr std::size_t MaxSheetBytes = 1024 * 1024;
inline constexpr int MaxImportDepth = 16;

// What a reading may take, by where its text comes from. A paste keeps MaxReadBytes; a file may be larger, and
// its budget, the depth work and the HTML parser's memory grow with its size, each megabyte begun a step, up
// to MaxScale steps (and the memory to MaxParseMemory): so a real page of any size gets the room a megabyte of
// it would, and the worst text of the largest size is still answered within the bounds bench/README.md gives.
struct TReadingLimits {
    std::size_t MaxBytes;         // a longer text is refused whole
    std::uint64_t MaxScale;       // ReadingBudget, DepthWork and ParseMemoryLimit times this at most
    std::size_t MaxParseMemory;   // the HTML parser's live memory, at most
    std::uint64_t ParseStepsPer8; // the steps each parse of the page costs for each eight of its bytes
    std::size_t MaxSheetTokens;   // the tokens of one style sheet, at most
    std::uint64_t StepsPerScale;  // the budget for each megabyte begun
};
// The steps a file's reading may take for each megabyte it has begun: more than a paste's, whose budget is held
// tight to the real texts the tests read, because a file's worst shapes are refused by its limits' own parse
// costs and its time is measured against the file's bound (bench/README.md).
inline constexpr std::uint64_t FileStepsPerMegabyte = 20'000'000;
// A paste, and any text ReadColors reads without limits of its own.
inline constexpr TReadingLimits PasteLimits = {MaxReadBytes, 1, ParseMemoryLimit, 1, MaxCssTokens, ReadingBudget};
// A file dropped on the window or opened in it, read on the window's one thread: the worst shapes of this
// size are refused within the window's half a second, so each parse costs more of a budget that grows less.
inline constexpr TReadingLimits WindowFileLimits = {std::size_t(4) << 20, 2, std::size_t(96) << 20, 32, MaxWindowCssTokens,
                                                    FileStepsPerMegabyte};
// A file named on a command line: a single-page manual of several megabytes, and larger.
inline constexpr TReadingLimits CommandLineFileLimits = {std::size_t(16) << 20, 12, std::size_t(192) << 20, 1, MaxCssTokens,
                                                         FileStepsPerMegabyte};

// What the per-megabyte limits are multiplied by for a text of this size: its megabytes begun, at least one,
// at most the limits' MaxScale.
inline constexpr std::uint64_t LimitScale(const TReadingLimits& limits, std::size_t bytes)
{
    const std::uint64_t begun = bytes <= MaxReadBytes ? 1 : (bytes + MaxReadBytes - 1) / MaxReadBytes;
    return begun < limits.MaxScale ? begun : limits.MaxScale;
}
inline constexpr std::uint64_t StepsFor(const TReadingLimits& limits, std::size_t bytes)
{
    return limits.StepsPerScale * LimitScale(limits, bytes);
}
inline constexpr std::size_t ParseMemoryFor(const TReadingLimits& limits, std::size_t bytes)
{
    const std::uint64_t memory = ParseMemoryLimit * LimitScale(limits, bytes);
    return memory < limits.MaxParseMemory ? std::size_t(memory) : limits.MaxParseMemory;
}

// How deep custom properties may refer to one another (var() in a value, in a fallback, in a property it names).
inline constexpr int MaxSubstitutionDepth = 512;
