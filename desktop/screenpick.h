// The colour of one pixel of the screen, chosen by the user: on X11 by grabbing the pointer and reading the pixel
// under the click; elsewhere (Wayland) through the desktop portal's colour picker. The window that asks knows
// nothing of either.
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
    Unavailable, // no way to pick here: no portal, a portal that failed or did not answer, a pointer held elsewhere
};
using TPickDone = std::function<void(TPickResult result, QColor color)>;

class TScreenColorSource {
public:
    virtual ~TScreenColorSource() = default;
    // Starts a pick for a window and returns; done runs once, from the event loop, when it ends. prompt names
    // what is going on, for screen readers. A pick asked for while one runs is ignored.
    virtual void Pick(QWidget* window, const QString& prompt, TPickDone done) = 0;
    virtual bool Busy() const = 0;
};

// X11: a small window outside the screen, bypassing the window manager, grabs the pointer with a crosshair and
// the keyboard. A click of the left or middle button picks the pixel under it; Escape or the right button
// cancels; the arrow keys move the pointer (by 10 with Shift) and Enter or Space pick where it stands.
class TPointerGrabPicker : public TScreenColorSource {
public:
    TPointerGrabPicker();
    ~TPointerGrabPicker() override;
    void Pick(QWidget* window, const QString& prompt, TPickDone done) override;
    bool Busy() const override;

private:
    class GrabWindow;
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
std::unique_ptr<TScreenColorSource> PlatformScreenColorSource();
