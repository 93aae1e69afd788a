// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one file as the window and tintaro-tag read a text, and says what came of it, how long it took and how many
// of the reading's steps it spent:
//   tintaro_bench_reader read FILE    ReadColors, as the program calls it for a paste
//   tintaro_bench_reader page FILE    ReadColors for a page read from FILE, with the sheets beside it
//   tintaro_bench_reader window FILE  with the limits of a file dropped on the window, and its sheets
//   tintaro_bench_reader file FILE    with the limits of a file named to tintaro-tag --from-file, and its sheets
//   tintaro_bench_reader gumbo FILE   the HTML parser alone on the same bytes, for comparison
// The bench measures peak memory around it with /usr/bin/time and instructions with callgrind.
#include "colornames.h"
#include "colorreader.h"
#include "workbudget.h"

#include <gumbo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

// The sheets beside the page: regular files only, as the window reads them.
class TBenchSheets final : public TSheetSource {
public:
    TSheetFile Read(const std::string& path, std::size_t limit) override
    {
        TSheetFile f;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return f;
        if (!S_ISREG(st.st_mode) || std::size_t(st.st_size) > limit) {
            f.Status = S_ISREG(st.st_mode) ? TSheetFileStatus::TooLarge : TSheetFileStatus::NotRegular;
            return f;
        }
        std::ifstream in(path, std::ios::binary);
        f.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.Status = TSheetFileStatus::Read;
        return f;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: tintaro_bench_reader read|page|window|file|gumbo FILE\n", stderr);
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
        TBenchSheets sheets;
        char* absolute = realpath(argv[2], nullptr);
        const bool fromFile = mode == "page" || mode == "window" || mode == "file";
        const TTextOrigin origin = fromFile && absolute ? TTextOrigin{absolute, &sheets} : TTextOrigin{};
        std::free(absolute);
        const TReadingLimits& limits = mode == "window" ? WindowFileLimits : mode == "file" ? CommandLineFileLimits : PasteLimits;
        const TReadResult r = ReadColors(text, TDuplicateAttributes::TakeFirst, origin, limits);
        if (r.Kind == TReadKind::Failed) {
            outcome = "refused(" + std::to_string(int(r.Error)) + "): " + r.Message;
        } else if (r.Kind == TReadKind::OneColor) {
            outcome = "one colour";
        } else {
            outcome = "read";
            for (const auto& slot : r.Slots)
                outcome += slot ? " " + ColorToHtml(*slot) : std::string(" -");
            if (!r.LeftOut.empty())
                outcome += ", " + std::to_string(r.LeftOut.size()) + " sheets left out";
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("ms=%.1f bytes=%zu steps=%llu outcome=%s\n", ms, text.size(), static_cast<unsigned long long>(TWorkBudget::LastSpent),
                outcome.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}
