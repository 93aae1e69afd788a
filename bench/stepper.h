// SPDX-License-Identifier: GPL-3.0-or-later
// Measures one slider step inside a running program: the instructions it costs under
// callgrind, its wall time with the repaint flushed to the X server, and which widgets
// it repaints. Shared by the Tintaro harness and the bare window, so both are measured
// by the same code.
#pragma once

#include <functional>

class QWidget;

struct StepTarget {
    // The window that must be on screen and drawn before the first step.
    QWidget* window = nullptr;
    // The widget that has the keyboard focus during key steps.
    QWidget* bar = nullptr;
    // The key that moves the bar one step forward while it has the focus.
    int stepKey = 0;
    // One step forward through the scroll bar's own action, as an arrow click gives.
    std::function<void()> step;
    // Back to the start position, outside any measurement.
    std::function<void()> reset;
};

// Parses the harness's own options (removing them from argv) before Qt sees the rest:
//   --mode wall|callgrind   what to measure (wall also prints the repaint list)
//   --input action|key      a scroll-bar action, or a key press and release on the focused bar
//   --steps N               steps per measured block (default 200)
//   --blocks N              measured blocks in wall mode (default 7)
void ParseStepOptions(int& argc, char** argv);

// Waits (inside the event loop) until the window is exposed and drawn, runs the measurement,
// prints key=value lines on standard output, then calls done with the exit status.
void StartStepBench(const StepTarget& target, std::function<void(int)> done);
