// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes decoded into the operations the main window's handlers perform on the colour state,
// run on a fresh state and checked against a plain model after every operation. The same decoder
// serves the libFuzzer target (clang) and the seeded random driver that runs in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Two bytes an operation: the first chooses it, the second is its argument, always within what the
// handlers pass (slot 0..4, preset 1..16, component value 0..255). A trailing odd byte is ignored.
//   first % 4 == 0        SelectSlot(second % 5)
//   first % 4 == 1        ApplyPreset(second % 16 + 1)
//   first % 4 == 2 or 3   SetComponent((first / 4) % 3, second)
// Each is followed by StoreEditColor and BuildBodyTag, as in the handlers.

// Runs the operations; returns what went wrong first, or an empty string.
std::string RunModelOps(const std::uint8_t* data, std::size_t size);

// The operations the bytes encode, one a line, for a failure report.
std::string DescribeModelOps(const std::uint8_t* data, std::size_t size);
