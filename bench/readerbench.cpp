// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one file as the window and tintaro-tag read a text, and says what came of it and how long it took:
//   tintaro_bench_reader read FILE    ReadColors, as the program calls it for a paste
//   tintaro_bench_reader window FILE  with the limits of a file dropped on the window
//   tintaro_bench_reader file FILE    with the limits of a file named to tintaro-tag --from-file
//   tintaro_bench_reader gumbo FILE   the HTML parser alone on the same bytes, for comparison
// The bench measures peak memory around it with /usr/bin/time and instructions with callgrind.
#include "colornames.h"
#include "colorreader.h"

#include <gumbo.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: tintaro_bench_reader read|window|file|gumbo FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mode = argv[1];
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    if (mode == "gumbo") {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
        outcome = "parsed";
        // Freeing a deep tree is gumbo's own recursive walk: left to the process's end.
        (void)output;
    } else {
        const TReadingLimits& limits = mode == "window" ? WindowFileLimits : mode == "file" ? CommandLineFileLimits : PasteLimits;
        const TReadResult r = ReadColors(text, TDuplicateAttributes::TakeFirst, limits);
        if (r.Kind == TReadKind::Failed) {
            outcome = "refused(" + std::to_string(int(r.Error)) + "): " + r.Message;
        } else if (r.Kind == TReadKind::OneColor) {
            outcome = "one colour";
        } else {
            outcome = "read";
            for (const auto& slot : r.Slots)
                outcome += slot ? " " + ColorToHtml(*slot) : std::string(" -");
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("ms=%.1f bytes=%zu outcome=%s\n", ms, text.size(), outcome.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}
