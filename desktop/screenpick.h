// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of one pixel of the screen, chosen by the user: on X11 by grabbing the pointer and the keyboard,
// with a magnifier beside the pointer; elsewhere (Wayland) through the desktop portal's colour picker. The
// window that asks knows nothing of either.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

enum class TPickResult {
    Picked,      // the colour is the pixel's
    Cancelled,   // the user changed their mind
    Unavailable, // no way to pick here: no portal, a portal that failed or did not answer
    Held,        // another program holds the pointer or the keyboard
};
using TPickDone = std::function<void(TPickResult result, QColor color)>;
// A colour's name for the magnifier to show under its #RRGGBB; empty for none.
using TColorNamer = std::function<QString(QColor color)>;

class TScreenColorSource {
public:
    virtual ~TScreenColorSource() = default;
    // Starts a pick for a window and returns; done runs once, from the event loop, when it ends. prompt names
    // what is going on, for screen readers. A pick asked for while one runs is ignored.
    virtual void Pick(QWidget* window, const QString& prompt, TPickDone done) = 0;
    virtual bool Busy() const = 0;
};

// X11: a small window outside the screen, bypassing the window manager, grabs the pointer with a crosshair and
// the keyboard, both or neither: while another program holds either, it tries again for half a second and
// then ends the pick as Held. A magnifier beside the pointer shows the pixels around it. A click of the left
// or middle button picks the pixel under it; Escape or the right button cancels; the arrow keys move the
// pointer by one device pixel (ten with Shift) and Enter, keypad Enter or Space pick where it stands. The
// colour is the screen's without the magnifier: from a copy taken as the pick starts, kept current with the
// X server's reports of drawing (DAMAGE), never from where the magnifier stands or has just stood.
class TPointerGrabPicker : public TScreenColorSource {
public:
    explicit TPointerGrabPicker(TColorNamer namer = {});
    ~TPointerGrabPicker() override;
    void Pick(QWidget* window, const QString& prompt, TPickDone done) override;
    bool Busy() const override;

private:
    class GrabWindow;
    TColorNamer namer_;
    std::unique_ptr<GrabWindow> grab_;
};

// The desktop portal's org.freedesktop.portal.Screenshot.PickColor on the session bus. The call must be
// answered within callTimeout and the pick within answerTimeout (milliseconds), or the pick is Unavailable.
class TPortalColorPicker : public QObject, public TScreenColorSource {
    Q_OBJECT
public:
    explicit TPortalColorPicker(int callTimeout = 5000, int answerTimeout = 120000);
    void Pick(QWidget* window, const QString& prompt, TPickDone done) override;
    bool Busy() const override { return bool(done_); }

private Q_SLOTS:
    void response(uint response, const QVariantMap& results);

private:
    void listenOn(const QString& path);
    void finish(TPickResult result, QColor color = {});
    int callTimeout_;
    int answerTimeout_;
    TPickDone done_;
    QString requestPath_;
    QTimer answerTimer_;
    int serial_ = 0;
};

// The picker for the platform the program runs on: the pointer grab on X11, the portal anywhere else.
std::unique_ptr<TScreenColorSource> PlatformScreenColorSource(TColorNamer namer = {});
