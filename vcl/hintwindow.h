// SPDX-License-Identifier: GPL-3.0-or-later
// A small window in the tooltips' colours that shows a text for a while and then goes by itself: a brief
// note, or a control's tooltip, that asks for no answer and takes neither the focus nor the mouse. A text
// wider than MaxWidth wraps between words.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

// The colours of Qt's tooltips and of the hint windows: the tooltips' palette, with their text in a colour
// that reads as well as in the design palette (ReadableTextColor). Called at start and whenever the
// application palette changes; it changes nothing where the text reads well.
void ApplyTooltipColors();

class THintWindow : public QLabel {
public:
    // The widest a hint is, in device-independent pixels: a long line runs past a small window's edge.
    static constexpr int MaxWidth = 480;

    // A window of its own, kept above owner's window.
    explicit THintWindow(QWidget* owner);

    // Shows text with its top-left corner at a point on the screen, for msec milliseconds; a new hint
    // replaces the one on show and starts the time again.
    void ActivateHint(QPoint screen, const QString& text, int msec);
    // Shows text as a control's tooltip, a little below and right of a point on the screen, as tooltips
    // stand. It goes after msec, or at once when the pointer leaves the control, at a mouse button or the
    // wheel, and when the focus or the active window changes.
    void ActivateHintFor(QWidget* control, QPoint screen, const QString& text, int msec);
    // Rewords the hint on show where it stands, and leaves its time running.
    void SetHintText(const QString& text);
    void ReleaseHint();
    // The control whose tooltip is on show; none for a note.
    QWidget* HintControl() const { return control_; }

    bool eventFilter(QObject* watched, QEvent* e) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void fitText(const QString& text);
    void showAt(QPoint screen, int msec);

    QTimer expiry_;
    bool tooltip_ = false;
    QPointer<QWidget> control_;
};
