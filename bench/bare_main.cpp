// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window as a program of its own, for start-up and memory measured from outside.
#include "bare_window.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetBareStyle();
    BareWindow w = BuildBareWindow();
    w.window->show();
    // Active, as Tintaro makes its main window: without a window manager nobody else would, and an
    // active window repaints what differs between the active and inactive palettes.
    w.window->raise();
    w.window->activateWindow();
    return QApplication::exec();
}
