// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry for the readers: any input is a text to read; a broken rule aborts with the text kept.
#include "readers.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The megabyte-sized checks cost a millisecond or two; one input in 256 is enough to keep them honest.
    static unsigned long runs = 0;
    if (const std::string problem = RunReaders(data, size, ++runs % 256 == 0); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
