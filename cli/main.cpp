// SPDX-License-Identifier: GPL-3.0-or-later
// tintaro-tag: the BODY tag, the same colours in other forms, or their contrast report, from the command line.
#include "arguments.h"
#include "colornames.h"
#include "output.h"
#include "sheetfiles.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into a request, runs it and reports the result through the exit status.
// main gives ParseArguments the sources it may read from, then prints the help, the version or
// what Produce makes of the request. Standard output goes through finish, which replaces the
// status with 2 if the write fails; messages go through fail to standard error. The output is
// written and flushed before the notes, so a failed write is known before any note appears.
constexpr int ExitOk = 0;
// Produce yields only 0, 1 or 3, so a 2 coming back from finish means that the write failed.
constexpr int ExitBadInput = 2;

// Also used for --help and --version, so a full disk or a closed pipe is reported there too.
bool write(const std::string& text)
{
    // Cleared so that finish reports an error of this write and not one left over from an earlier
    // call.
    errno = 0;
    // A short write sets the stream's error indicator, so ferror below stands in for the returned
    // count.
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush pushes buffered bytes out now; without it a full disk would show only at exit,
    // after the status was chosen.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// Hands the status back so that a caller can report and return in one statement; main ignores the
// result where it prints notes.
int fail(const std::string& message, int status)
{
    std::fputs(("tintaro-tag: " + message + "\n").c_str(), stderr);
    return status;
}

int finish(const std::string& output, int status)
{
    // errno can still be 0 when only the stream's error indicator is set; EIO then gives the
    // message a meaningful text.
    if (!write(output))
        return fail(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO), ExitBadInput);
    return status;
}

// An option as the help lists it: "  --fix[=LEVEL]", padded to the column of the descriptions, or on a line of
// its own where it reaches that column.
std::string optionLines(const TOption& o)
{
    constexpr std::size_t column = 20;
    std::string head = "  ";
    // A zero Short means that the option has no one-letter form.
    if (o.Short)
        head += "-" + std::string(1, o.Short) + ", ";
    head += "--" + std::string(o.Name);
    if (o.Kind != TValueKind::None)
        head += (o.ValueOptional ? "[=" : "=") + std::string(o.Value) + (o.ValueOptional ? "]" : "");
    // At least two spaces must separate head and description. "  --fix[=LEVEL]" has 15 characters
    // and gets 5 spaces; 18 is the longest head that still fits, and one of 19 puts the
    // description on the next line.
    head += head.size() + 2 <= column ? std::string(column - head.size(), ' ') : "\n" + std::string(column, ' ');
    std::string help(o.Help);
    // An option tied to a colour slot shows its default from DefaultSlotColors, so the help
    // follows that table.
    if (o.Slot)
        help += " (default " + ColorToHtml(DefaultSlotColors[*o.Slot]) + ")";
    std::string text = head;
    // The first line of the description continues the head, and later ones are indented to the
    // column. Where no newline is left, end is clamped to the size and from passes it, which ends
    // the loop.
    for (std::size_t from = 0; from < help.size();) {
        const std::size_t end = std::min(help.find('\n', from), help.size());
        text += (from ? std::string(column, ' ') : "") + help.substr(from, end - from) + "\n";
        from = end + 1;
    }
    return text;
}

std::string usage()
{
    std::string options;
    for (const TOption& o : Options())
        options += optionLines(o);
    // A line of the help a line of the source, as it prints; the options' lines come from their table.
    // clang-format off
    return "Usage: tintaro-tag [OPTION]...\n"
           "Print the HTML BODY tag that sets five colours, the same colours in another\n"
           "form, or their contrast ratios.\n"
           "\n" + options +
           "\n"
           "An option's value may follow it as the next argument or after '='.\n"
           "C is #RRGGBB, RRGGBB, #RGB (each digit doubled), one of the 148 CSS colour\n"
           "names (navy, rebeccapurple, ...) in any case, rgb(R, G, B) or hsl(H, S%, L%),\n"
           "also as rgb(R G B) and with numbers or percentages, or hwb(), lab(), lch(),\n"
           "oklab(), oklch() or color(); an alpha must be 1.\n"
           "A page's colours are those a browser computes for its body and a link in it:\n"
           "its BODY tag's attributes, read as HTML reads them, and the CSS of its style\n"
           "elements and style attributes, which win over the tag. A text has at most\n"
           "1 MB; one from which no colour is read is an error.\n"
           "A page read with --from-file also brings the style sheets it names, as a\n"
           "browser reads them for a file: page: <link rel=stylesheet> and @import,\n"
           "regular files only (at most 64 sheets, 1 MB in all, imports 16 deep), and\n"
           "data: URLs. Sheets on the web (http:, https:, //host) are never fetched;\n"
           "a text from --from or standard input has no folder and reads data: sheets\n"
           "alone. Each sheet not read is named on standard error, one line each.\n"
           "\n"
           "--check prints seven lines of the form PAIR RATIO:1 VERDICT, for the pairs\n"
           "text/background, link/background, visited/background, active/background,\n"
           "link/text, visited/text and active/text. RATIO has two decimals. Against\n"
           "the background VERDICT is AAA (7:1 or more), AA (4.5:1 or more) or fail;\n"
           "against the text it is pass (3:1 or more), or below that fail with\n"
           "--links-apart and advice without it: an underlined link needs no 3:1, and\n"
           "advice is no fail. The verdict is taken on the exact ratio, so 4.50 shown\n"
           "may still be a fail. With --format=json the same pairs, each with its ratio\n"
           "and verdict, come as one JSON object. Under --simulate=achromatopsia the\n"
           "ratios are those of each colour's own luminance, which a reader without\n"
           "colour vision sees, not of the printed greys.\n"
           "\n"
           "A colour --fix cannot fix keeps its value and is named on standard error,\n"
           "one line each.\n"
           "\n"
           "Exit status: 0 when all is well, 1 when --check finds a fail or --fix\n"
           "leaves a colour failing, 2 for bad input or when the output cannot be\n"
           "written, 3 when the colours were read without some of the page's style\n"
           "sheets (when neither 1 nor 2 applies).\n";
    // clang-format on
}

std::string version()
{
    // The macros must expand to string literals, since they are joined to their neighbours by
    // adjacency.
    return "tintaro-tag (" TINTARO_PROJECT ") " TINTARO_VERSION "\n" TINTARO_DESCRIPTION ".\n";
}

bool readFile(const std::string& path, std::string& text, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    // The result is kept so that the file is closed on success and failure alike.
    const bool ok = ReadStream(file, text, error);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe is an output that cannot be written: status 2 and a line, not death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    // The views point into argv, which lives as long as the program, so nothing is copied.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Declared before sources, which holds a pointer to it.
    TSheetFiles sheets;
    const TTextSources sources{[](std::string& text, std::string& error) { return ReadStream(stdin, text, error); }, readFile, &sheets};
    const TArguments parsed = ParseArguments(args, sources);
    // Checked before the request is looked at: a refused command line prints its error first, then
    // the notes that go with it.
    if (!parsed.Error.empty()) {
        fail(parsed.Error, ExitBadInput);
        for (const std::string& note : parsed.ErrorNotes)
            fail(note, ExitBadInput);
        return ExitBadInput;
    }

    const TRequest& r = parsed.Request;
    if (r.Help)
        return finish(usage(), ExitOk);
    if (r.Version)
        return finish(version(), ExitOk);
    const TOutcome outcome = Produce(r);
    const int status = finish(outcome.Output, outcome.Status);
    // After a failed write the notes are dropped: an outcome of 3 on a full disk ends as 2 with
    // just the write error.
    if (status == ExitBadInput)
        return status;
    // The notes leave the status as it is, even when there are some and it is 0.
    for (const std::string& note : outcome.Notes)
        fail(note, status);
    return status;
}
