// SPDX-License-Identifier: GPL-3.0-or-later
// The seeded randomness every randomized test shares, so that a seed means the same inputs in each.
#pragma once

#include <cstdint>
#include <cstdlib>

// splitmix64: the next number of the sequence that state is at.
inline std::uint64_t NextRandom(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number from the environment (decimal, 0x hexadecimal or 0 octal), or fallback when it is unset or not a number.
inline std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    return *end == '\0' ? v : fallback;
}
