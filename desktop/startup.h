// SPDX-License-Identifier: GPL-3.0-or-later
// A program's start and end around the display: the display checks, the desktop's theme, the Qt application object, the
// ending signals, and an end by the signal that asked for it.
#pragma once

#include <functional>

// Runs a program on a display: checks that there is one, leaves the desktop's theme out where it would change
// nothing (desktoptheme.h), makes the Qt application object, runs life
// and returns the status life gives. The command line is the program's own: Qt is given only its name.
// The first SIGTERM, SIGINT or SIGHUP calls endRequested from the event loop, for the program to end
// as a close of its main window does; one that arrives while Qt starts ends the start there, before
// life runs. Once life has returned, the process ends by that signal.
int RunOnDisplay(int& argc, char** argv, const std::function<int()>& life, const std::function<void()>& endRequested);
