// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP (a terminal closed, a session ending) end a program as closing its main
// window does: its windows go together, the clipboard is handed over, and then the process ends by that
// signal, so that its parent sees it killed by the signal. A second one while ending ends at once.
#pragma once

#include <functional>

// Catches the three signals from now on. The handler only notes the signal and wakes the event loop.
void CatchEndingSignals();

// Once the QApplication exists: onSignal runs on the main thread, from the event loop, for the first signal.
void WatchEndingSignals(const std::function<void()>& onSignal);

// The first ending signal that arrived, or 0.
int EndingSignal();

// From here on the three signals have their default actions again; a pending one ends the process by it.
void StopCatchingEndingSignals();
