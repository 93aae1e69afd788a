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
#include <string>
#include <string_view>
#include <vector>

struct TRequest {
    TSlotChoices Options;  // given as --bgcolor and the rest; these win over the text
    TSlotChoices FromText; // what --from or --from-file read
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
struct TTextSources {
    std::function<bool(std::string& text, std::string& error)> StandardInput;
    std::function<bool(const std::string& path, std::string& text, std::string& error)> File;
};

struct TArguments {
    TRequest Request;
    std::string Error; // empty when every argument is good; otherwise the line after "tintaro-tag: "
};

// Reads every argument, whatever the order: one bad argument anywhere makes the whole an error, even
// with --help or --version among them.
TArguments ParseArguments(const std::vector<std::string_view>& args, const TTextSources& sources);

// The five colours the request asks for, by the same operations the window performs when the colours are
// picked one by one: the defaults, then the text's colours, then the options'.
std::array<TColor, SlotCount> ComposeColors(const TRequest& request);

// The text a file or standard input holds, read up to CommandLineFileLimits.MaxBytes + 1 bytes; false and a
// reason when it fails.
bool ReadStream(std::FILE* stream, std::string& text, std::string& error);
