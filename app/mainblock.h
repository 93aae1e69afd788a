// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main block: its title, its two windows in their order, then the event loop.
#pragma once

// What the class library learns from the program before it starts: the name desktops know it by,
// where its clipboard keeper lives, and whether to draw with the system's font configuration. The program and the tests that run its
// windows call it first.
void PrepareProgram();

// The title, then the main window and the About window, built and still hidden: the program as it
// stands just before its loop runs. Tests and tools that drive the windows start here.
void CreateProgramForms();

// CreateProgramForms, then the event loop until the main window closes.
void ProgramMainBlock();
