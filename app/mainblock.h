// The program's main block: its title, its two windows in their order, then the event loop.
#pragma once

// The title, then the main window and the About window, built and still hidden: the program as it
// stands just before its loop runs. Tests and tools that drive the windows start here.
void CreateProgramForms();

// CreateProgramForms, then the event loop until the main window closes.
void ProgramMainBlock();
