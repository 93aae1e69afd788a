// SPDX-License-Identifier: GPL-3.0-or-later
// The font configuration the windows are drawn with.
#pragma once

// Called once, before the first font is looked up. Where the faces the layouts are drawn in are
// installed, fontconfig gets a configuration of the program's own that lists only their folder and
// the font caches, instead of reading the system's: reading that and matching every face against
// its rules was half of the work of starting, and none of its rules change how fixed faces are
// drawn. Otherwise, when the program asked for the system's (UseSystemFontConfiguration), or when a
// FONTCONFIG_FILE, FONTCONFIG_PATH or FONTCONFIG_SYSROOT is set, the system's configuration is used as
// fontconfig finds it. Returns whether the program's own is in use.
bool SetUpFontConfiguration();

// The program's way to have the system's configuration, for diagnosis; before the application object.
void UseSystemFontConfiguration(bool use);

// From now on the system's configuration, for a face the desktop names (the application font that menus,
// tooltips and message boxes are drawn in): the program's own knows the layouts' faces alone, and would
// draw that one in whatever face of theirs comes closest. Read once, at the first call; Qt's font
// database then finds and draws every face as it would have with the system's configuration from the
// start, which draws the layouts' faces as the program's own does. Nothing where the system's is in use.
void SwitchToSystemFontConfiguration();

// The same switch in parts, one per call, each short enough to run between two input events while the
// program is idle: reading the system's configuration, making it the one in use, Qt listing its faces.
// Returns whether parts remain. The first menu or tooltip then finds the switch made; what is left when it
// comes, SwitchToSystemFontConfiguration does at once.
bool PrepareSystemFontConfigurationPart();
