// SPDX-License-Identifier: GPL-3.0-or-later
// The undo rule as the tests tell it, apart from the model's history: the list of colour sets the window has
// passed through, the place it stands in that list, and the open run of one control's steps.
//   - A change with the open run's key joins that run's step, so a run is one step; a run that comes back
//     where it began leaves none.
//   - Any other change is a step of its own: it drops what could be redone, and past the depth the oldest
//     step goes. A change that changes nothing is no step, and ends the open run.
//   - Undo and redo walk the list, and end the open run.
#pragma once

#include "colorstate.h"

#include <array>
#include <cstddef>
#include <vector>

class UndoOracle {
public:
    using Colors = std::array<TColor, SlotCount>;
    static constexpr std::size_t DefaultDepth = 1000;
    static constexpr int NoRun = 0;

    explicit UndoOracle(const Colors& start, std::size_t depth = DefaultDepth) : depth_(depth), states_{start} {}

    void record(const Colors& before, const Colors& after, int run = NoRun)
    {
        const bool joins = run != NoRun && run == run_ && joined_;
        run_ = run;
        if (joins) {
            // The run's step is the newest: it now ends at after, or vanishes where after is where it began.
            if (states_[index_ - 1] == after) {
                states_.pop_back();
                --index_;
                joined_ = false;
            } else {
                states_[index_] = after;
            }
            return;
        }
        joined_ = false;
        if (before == after)
            return;
        states_.resize(index_ + 1);
        states_.push_back(after);
        ++index_;
        if (states_.size() > depth_ + 1) {
            states_.erase(states_.begin());
            --index_;
        }
        joined_ = run != NoRun;
    }
    void endRun() { run_ = NoRun; }
    // The colours a step back or forward gives, into out; false where there is no step to take.
    bool undo(Colors& out)
    {
        run_ = NoRun;
        if (index_ == 0)
            return false;
        out = states_[--index_];
        return true;
    }
    bool redo(Colors& out)
    {
        run_ = NoRun;
        if (index_ + 1 >= states_.size())
            return false;
        out = states_[++index_];
        return true;
    }

    std::size_t undoCount() const { return index_; }
    std::size_t redoCount() const { return states_.size() - 1 - index_; }
    // The colours the last change left, and those an undo or a redo would give (only where there is one).
    const Colors& current() const { return states_[index_]; }
    const Colors& previous() const { return states_[index_ - 1]; }
    const Colors& next() const { return states_[index_ + 1]; }
    // The newest colours of the list: where redoing every step ends.
    const Colors& last() const { return states_.back(); }

private:
    std::size_t depth_;
    std::vector<Colors> states_;
    std::size_t index_ = 0;
    int run_ = NoRun;
    bool joined_ = false;
};
