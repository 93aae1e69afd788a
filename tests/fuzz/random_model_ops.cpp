// SPDX-License-Identifier: GPL-3.0-or-later
// The model fuzz target's decoder run over seeded random inputs, so the check runs in every build,
// with g++ as with clang. Given files (inputs libFuzzer saved), it runs those instead.
//   TINTARO_SEED=n     the seed (printed at start and with a failure)
//   TINTARO_INPUTS=n   how many inputs
#include "modelops.h"
#include "seededrandom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t DefaultSeed = 0x7157A20;
constexpr unsigned long DefaultInputs = 200000;
constexpr std::size_t MaxLength = 96;

int fail(const std::vector<std::uint8_t>& input, const std::string& problem, const std::string& origin)
{
    std::fprintf(stderr, "FAIL (%s): %s\ninput (%zu bytes):", origin.c_str(), problem.c_str(), input.size());
    for (std::uint8_t b : input)
        std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\noperations:\n%s", DescribeModelOps(input.data(), input.size()).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream file(argv[i], std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 2;
            }
            const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (const std::string problem = RunModelOps(input.data(), input.size()); !problem.empty())
                return fail(input, problem, argv[i]);
        }
        std::printf("%d inputs passed\n", argc - 1);
        return 0;
    }

    const std::uint64_t seed = EnvNumber("TINTARO_SEED", DefaultSeed);
    const unsigned long inputs = static_cast<unsigned long>(EnvNumber("TINTARO_INPUTS", DefaultInputs));
    std::printf("seed %llu, %lu inputs (TINTARO_SEED, TINTARO_INPUTS)\n", static_cast<unsigned long long>(seed), inputs);
    std::uint64_t state = seed;
    std::vector<std::uint8_t> input;
    // The values at the edges of the argument ranges come up more often than chance would bring them.
    static constexpr std::uint8_t edges[] = {0, 1, 4, 5, 15, 16, 127, 128, 254, 255};
    for (unsigned long n = 0; n < inputs; ++n) {
        input.resize(std::size_t(NextRandom(state) % (MaxLength + 1)));
        for (std::uint8_t& b : input) {
            const std::uint64_t r = NextRandom(state);
            b = r % 4 == 0 ? edges[(r >> 8) % std::size(edges)] : std::uint8_t(r >> 16);
        }
        if (const std::string problem = RunModelOps(input.data(), input.size()); !problem.empty())
            return fail(input, problem, "seed " + std::to_string(seed) + ", input " + std::to_string(n));
    }
    std::printf("%lu inputs passed\n", inputs);
    return 0;
}
