// SPDX-License-Identifier: GPL-3.0-or-later
#include "colorhistory.h"

#include <cassert>

// Keeps steps on two stacks: recording pushes onto the undo side and empties the redo side, and
// undo and redo move the newest step across. Records under one key merge into a single step until
// the run is closed, which either walk also does.
TColorHistory::TColorHistory(std::size_t depth) : depth_(depth)
{
    assert(depth > 0);
}

void TColorHistory::Clear()
{
    undo_.clear();
    redo_.clear();
    EndRun();
}

void TColorHistory::EndRun()
{
    openRun_ = NoRun;
    runHasStep_ = false;
}

void TColorHistory::Record(const TSlotColors& before, const TSlotColors& after, int run)
{
    TSlotColors from = before;
    if (run != NoRun && run == openRun_) {
        // The run's step so far is the newest one; it is replaced by one from where the run began.
        if (runHasStep_)
            undo_.pop_back();
        from = runBefore_;
    } else {
        openRun_ = run;
        runBefore_ = before;
    }
    // Reset before the early return: a run back at its starting colours has just lost its step,
    // and a flag left set would make its next record pop an older, unrelated one.
    runHasStep_ = false;
    if (from == after)
        return;
    undo_.push_back({from, after});
    if (undo_.size() > depth_)
        undo_.pop_front();
    redo_.clear();
    runHasStep_ = run != NoRun;
}

std::optional<TSlotColors> TColorHistory::Undo()
{
    EndRun();
    if (undo_.empty())
        return std::nullopt;
    redo_.push_back(undo_.back());
    undo_.pop_back();
    return redo_.back().before;
}

std::optional<TSlotColors> TColorHistory::Redo()
{
    EndRun();
    if (redo_.empty())
        return std::nullopt;
    undo_.push_back(redo_.back());
    redo_.pop_back();
    return undo_.back().after;
}
