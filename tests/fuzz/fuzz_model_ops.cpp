// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry: any input is a valid operation sequence; a broken rule aborts with the sequence.
#include "modelops.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const std::string problem = RunModelOps(data, size); !problem.empty()) {
        std::fprintf(stderr, "%s\noperations:\n%s", problem.c_str(), DescribeModelOps(data, size).c_str());
        std::abort();
    }
    return 0;
}
