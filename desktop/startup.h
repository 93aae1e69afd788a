// The program's start and end around its main block: the display checks, the Qt and the class
// library's application objects, and the clipboard's hand-over once the windows have gone.
#pragma once

#include <functional>

// Runs a program's main block: checks that there is a display, makes the Qt and the class
// library's application objects, runs the block, shuts down, returns the exit status.
// The command line is the program's own: Qt is given only its name. SIGTERM, SIGINT and SIGHUP
// end the program as a close of its main window does, and the process then ends by that signal.
int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock);
