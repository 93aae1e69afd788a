// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the first and the second opening of a pop-up inside a running program (the right-click menu,
// a tooltip, a dialog): the instructions each costs under callgrind and its wall time, from the request
// until the pop-up is drawn and the X server has the frame. Shared by the Tintaro harness and the bare
// window, so both are measured by the same code.
#pragma once

#include <functional>

class QWidget;

struct PopupTarget {
    // The window that must be on screen and drawn first.
    QWidget* window = nullptr;
    // Opens the pop-up as a user does and returns it (shown or about to be).
    std::function<QWidget*()> menu;
    std::function<QWidget*()> tip;
    std::function<QWidget*()> dialog;
    // Puts it away again.
    std::function<void(QWidget*)> close;
};

// Parses the harness's own options (removing them from argv) before Qt sees the rest:
//   --popup menu|tip|dialog   which one; or keys: says "exposed" once the window is, logs the monotonic
//                             time of each key press the focused widget is given, and prints the log after
//                             the wait (a sender outside logs when it sent each)
//   --mode wall|callgrind     what to measure
//   --wait-ms N               how long the program runs idle after its window is drawn (default 1000)
void ParsePopupOptions(int& argc, char** argv);

// Waits until the window is drawn and the program has been idle for the wait, opens the pop-up twice
// (closing it between), prints key=value lines on standard output, then calls done with the exit status.
void StartPopupBench(const PopupTarget& target, std::function<void(int)> done);
