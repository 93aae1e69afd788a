// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of the five slot colours: each step is the colours before and after one change.
// Plain C++, no Qt; the window records a step after every change and walks back and forth through them.
#pragma once

#include "colorstate.h"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

using TSlotColors = std::array<TColor, SlotCount>;

class TColorHistory {
public:
    // Enough for a long session; the oldest step goes when a new one would exceed it.
    static constexpr std::size_t DefaultDepth = 1000;
    // A change recorded with NoRun is a step of its own; one recorded with another key joins the step
    // of the run with that key while that run is open (a drag, a held key, repeated presses on one bar).
    static constexpr int NoRun = 0;

    explicit TColorHistory(std::size_t depth = DefaultDepth);

    std::size_t Depth() const { return depth_; }
    void Clear();

    // Records the change from before to after as one step, or, with the open run's key, as part of that run's
    // step. A change that leaves the colours as they were records nothing; a run that returns to where it
    // began leaves no step. Any recorded step drops the steps that could be redone.
    void Record(const TSlotColors& before, const TSlotColors& after, int run = NoRun);
    // Closes the open run: the next change is a step of its own.
    void EndRun();
    int OpenRun() const { return openRun_; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    // The colours an undo would give back, and a redo; only while CanUndo or CanRedo.
    const TSlotColors& UndoTarget() const { return undo_.back().before; }
    const TSlotColors& RedoTarget() const { return redo_.back().after; }

    // One step back or forward: the colours to show then, or nothing when there is no step to take.
    std::optional<TSlotColors> Undo();
    std::optional<TSlotColors> Redo();

private:
    struct TStep {
        TSlotColors before;
        TSlotColors after;
    };
    std::size_t depth_;
    std::deque<TStep> undo_;
    std::deque<TStep> redo_;
    int openRun_ = NoRun;
    TSlotColors runBefore_{};
    bool runHasStep_ = false;
};
