// A small window in the tooltips' colours that shows a line of text for a while and then goes by itself:
// a brief note that asks for no answer and takes neither the focus nor the mouse.
#pragma once

#include <QLabel>
#include <QTimer>

// The colours of Qt's tooltips and of the hint windows: the tooltips' palette, with their text in a colour
// that reads as well as in the design palette (ReadableTextColor). Called at start and whenever the
// application palette changes; it changes nothing where the text reads well.
void ApplyTooltipColors();

class THintWindow : public QLabel {
public:
    // A window of its own, kept above owner's window.
    explicit THintWindow(QWidget* owner);

    // Shows text with its top-left corner at a point on the screen, for msec milliseconds; a new hint
    // replaces the one on show and starts the time again.
    void ActivateHint(QPoint screen, const QString& text, int msec);
    void ReleaseHint();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer expiry_;
};
