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

// The seven lines --check prints, and whether every pair passed.
std::pair<std::string, bool> ContrastReport(const std::array<TColor, SlotCount>& colors);
