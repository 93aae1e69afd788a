// SPDX-License-Identifier: GPL-3.0-or-later
// Every limit of the reader in one table: what a text may be, and the work and memory one reading may take.
// Counted, never timed, so that the same text gets the same answer on every run and every machine. The
// reasons and the figures they were measured at are in docs/; a new limit comes here.
#pragma once

#include <cstddef>
#include <cstdint>

// A longer text is refused whole, never read in part: a paste, a drop, a file named on a command line.
inline constexpr std::size_t MaxReadBytes = 1024 * 1024;

// The steps one reading may take (tokens, selector matches, declarations, conditions); past them the text is
// refused as too complex. The window and the command line read with the same.
inline constexpr std::uint64_t ReadingBudget = 20'000'000;

// The HTML parser has no limits of its own; each parse is measured as it goes against these.
inline constexpr std::size_t ParseMemoryLimit = std::size_t(64) << 20; // live at once
inline constexpr int MaxDepth = 512;                                   // as deep as a browser's parser nests elements
// The depth allowed falls as the text holds more tags and characters: (20 x tags + bytes) x depth stays below this.
inline constexpr std::uint64_t DepthWork = 250'000'000;

// How deep CSS blocks and selector functions (:is(), :not(), ...) may nest.
inline constexpr std::size_t MaxCssNesting = 256;
inline constexpr int MaxSelectorNesting = 32;

// How deep custom properties may refer to one another (var() in a value, in a fallback, in a property it names).
inline constexpr int MaxSubstitutionDepth = 512;
