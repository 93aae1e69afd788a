// SPDX-License-Identifier: GPL-3.0-or-later
// What tintaro-tag prints for a good request: the colours in the form asked for, or the contrast report,
// after any fix and simulation. Apart from main so that tests and the fuzz drivers run it in-process.
#pragma once

#include "arguments.h"

#include <string>
#include <vector>

struct TOutcome {
    std::string Output;             // standard output
    std::vector<std::string> Notes; // lines for standard error, each after "tintaro-tag: "
    int Status = 0;                 // 0, or 1 when --check finds a fail or --fix leaves a role failing, else 3
                                    // when the text's colours were read without some of its style sheets
};

// The colours are composed, fixed (--fix), then seen as a vision sees them (--simulate), then printed in the
// request's format or, with --check, reported on.
TOutcome Produce(const TRequest& request);

// One of the seven pairs --check reports: "link/text", its ratio, and the verdict word it prints.
struct TPairVerdict {
    std::string Pair;
    double Ratio = 1;
    std::string Verdict; // AAA, AA or fail against the background; pass, fail or advice against the text
    bool Passed = true;  // false for a fail, which --check's status counts
};

// The seven pairs in the order --check prints them. A link below 3:1 against the text fails only when links are
// set apart by colour alone; otherwise its verdict is advice, and it passes.
std::vector<TPairVerdict> ContrastVerdicts(const std::array<TColor, SlotCount>& colors, bool linksApart);

// What --check prints, as seven lines PAIR RATIO:1 VERDICT or, for the JSON format, one JSON object of the
// pairs in the same order, and whether every pair passed.
std::pair<std::string, bool> ContrastReport(const std::array<TColor, SlotCount>& colors, bool linksApart,
                                            TColorFormat format = TColorFormat::Tag);
