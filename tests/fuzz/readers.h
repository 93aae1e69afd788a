// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes taken as the text a user pastes or gives tintaro-tag, run through every reader and through the
// argument loop, and checked against rules that hold for any text. The same checks serve the libFuzzer target
// (clang) and the seeded random driver that runs in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text goes to ParseColor, ReadColors under both duplicate policies, ReadBodyTag, ReadCssRules, and the
// argument loop as --text TEXT, --from TEXT, --from -, --from-file, and as one argument a line. The rules:
//  - a result is either an error with a one-line message, or colours in 0..0xFFFFFF;
//  - a colour ParseColor reads, ReadColors reads as one colour, and its #RRGGBB and rgb() forms read back;
//  - refusing duplicate attributes changes nothing but the DuplicateAttribute error;
//  - the colours read, over the defaults, come back the same from CssRules' CSS and BuildBodyTag's tag;
//  - the argument loop agrees with the readers, and its colours are the ones asked for;
//  - what a good request prints holds together (checkOutcome: --fix, --check, --simulate, --format);
//  - with checkSize, the text padded past MaxReadBytes is refused, and padded up to it reads the same.
// Returns what went wrong first, or an empty string.
std::string RunReaders(const std::uint8_t* data, std::size_t size, bool checkSize);
