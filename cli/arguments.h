// SPDX-License-Identifier: GPL-3.0-or-later
// tintaro-tag's arguments: what they ask for, or the one line that says what is wrong with them. A library of
// its own so that tests and the fuzz drivers run the same loop in-process.
#pragma once

#include "colorformats.h"
#include "colorreader.h"
#include "fixcolors.h"
#include "vision.h"

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TRequest {
    TSlotChoices Options;  // given as --bgcolor and the rest; these win over the text
    TSlotChoices FromText; // what --from or --from-file read
    // The style sheets the text names that were not read, each a line for standard error.
    std::vector<std::string> LeftOutSheets;
    TColorFormat Format = TColorFormat::Tag;
    std::string FormatOption; // "--css" or "--format" when one was given, the last of them
    bool Check = false;
    std::optional<TContrastLevel> Fix;
    bool LinksApart = false;
    std::optional<TVision> Simulate;
    bool Help = false;
    bool Version = false;
};

// Where --from - and --from-file find their text: the program reads standard input and files; a test
// gives its own. Each returns false and says why in error when it cannot read; a text longer than a file's
// limit (CommandLineFileLimits.MaxBytes) need not be read past one byte more, since the reader refuses it whole.
// A page read from a file reads the style sheets it names through Sheets; without it, or from standard input
// or --from, data: sheets alone.
struct TTextSources {
    std::function<bool(std::string& text, std::string& error)> StandardInput;
    std::function<bool(const std::string& path, std::string& text, std::string& error)> File;
    TSheetSource* Sheets = nullptr;
};

struct TArguments {
    TRequest Request;
    std::string Error;                   // empty when every argument is good; otherwise the line after "tintaro-tag: "
    std::vector<std::string> ErrorNotes; // with it, the lines that name the style sheets not read
};

// What an option's value is, for the help and for the shells' completions.
enum class TValueKind : std::uint8_t {
    None,  // a flag
    Color, // C: a colour
    Text,  // a BODY tag, a page or CSS, or '-' for standard input
    File,  // a file name, or '-' for standard input
    Word   // one of Words
};

struct TParse;

// One option of tintaro-tag: the argument loop, the help and the completions all read the table of them.
struct TOption {
    std::string_view Name; // after "--"
    char Short = 0;        // the one-letter form after "-", if any
    TValueKind Kind = TValueKind::None;
    bool ValueOptional = false; // --fix alone is AA
    std::string_view Value;     // the help's name for the value: C, TEXT, FILE, FORM, LEVEL, VISION
    std::string_view Needs;     // "option '--NAME' needs ..." when the value is missing
    std::span<const std::string_view> Words;
    // What the option sets in the request, from its value (empty for a flag, or an optional value left out).
    void (*Set)(TParse& parse, std::string_view shown, std::string_view value) = nullptr;
    // The help's lines for it, the first beside the option, each after the help's indent; a colour option's
    // first line ends with its default.
    std::string_view Help;
    std::optional<TColorSlot> Slot; // the colour options' slot
};

// Every option, in the order the help lists them.
std::span<const TOption> Options();

// Reads every argument, whatever the order: one bad argument anywhere makes the whole an error, even
// with --help or --version among them.
TArguments ParseArguments(const std::vector<std::string_view>& args, const TTextSources& sources);

// The five colours the request asks for, by the same operations the window performs when the colours are
// picked one by one: the defaults, then the text's colours, then the options'.
std::array<TColor, SlotCount> ComposeColors(const TRequest& request);

// The text a file or standard input holds, read up to CommandLineFileLimits.MaxBytes + 1 bytes; false and a
// reason when it fails.
bool ReadStream(std::FILE* stream, std::string& text, std::string& error);
