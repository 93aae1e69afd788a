// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: a window built with plain Qt 6 Widgets and nothing of Tintaro's, with the
// same client size, the same number and kinds of widgets in the same places, the same
// captions, fonts, colours and style. Its red bar updates one value label, one preview
// label's colour and one tag label, as Tintaro's does.
#pragma once

class QScrollBar;
class QWidget;

struct BareWindow {
    QWidget* window = nullptr;
    QScrollBar* redBar = nullptr;
};

// Sets the Windows style, as Tintaro does unless the user chose one.
void SetBareStyle();
BareWindow BuildBareWindow();
