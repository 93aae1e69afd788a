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

// How deep CSS blocks and selector functions (:is(), :not(), ...) may nest.
inline constexpr std::size_t MaxCssNesting = 256;
inline constexpr int MaxSelectorNesting = 32;

// The style sheets a page names (<link rel=stylesheet>, @import, data: URLs): how many one reading loads, their
// bytes in all and how deep imports nest. A sheet past them is named as left out, never read in part.
inline constexpr std::size_t MaxSheets = 64;
inline constexpr std::size_t MaxSheetBytes = 1024 * 1024;
inline constexpr int MaxImportDepth = 16;
