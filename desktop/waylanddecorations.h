// SPDX-License-Identifier: GPL-3.0-or-later
// EGL only where a window needs it. Qt 6.4's Wayland plugin asks its EGL client buffer integration whether
// it can draw window decorations before it draws a title bar of its own, and so loads EGL and Mesa for
// windows that paint in shared memory. Where the compositor draws
// the title bar itself (xdg-decoration in server-side mode, as KDE's and wlroots compositors do), Qt draws
// none, and QT_WAYLAND_DISABLE_WINDOWDECORATION, Qt's own switch for buffer-integration-less systems, leaves
// EGL out. Whether the compositor will draw it is asked of the compositor before the application object
// exists: a toplevel that is never mapped, its decoration mode left to the compositor as Qt leaves it.
#pragma once

// What start-up found.
enum class TWaylandDecorations {
    NotAsked,   // not on Wayland, or the user set Qt's Wayland variables: Qt's own way
    ClientSide, // the compositor offers no server-side decorations: Qt draws the title bar, EGL kept
    ServerSide, // the compositor draws the title bar: QT_WAYLAND_DISABLE_WINDOWDECORATION set for this process
};

// Called before the application object exists, on the environment the program starts with.
TWaylandDecorations LeaveOutEglWhereTheCompositorDecorates();
