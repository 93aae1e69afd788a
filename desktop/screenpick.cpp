#include "screenpick.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

QColor pixelAt(QPoint global)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Window 0 is the whole screen; the place is the screen's own.
    const QRect g = screen->geometry();
    const QImage image = screen->grabWindow(0, global.x() - g.x(), global.y() - g.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

} // namespace

// ---------------------------------------------------------------- the pointer grab (X11)

class TPointerGrabPicker::GrabWindow : public QWidget {
public:
    GrabWindow() : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setCursor(Qt::CrossCursor);
        // Outside the screen: it is there only to hold the grab, and must not stand over the pixel picked.
        setGeometry(-100, -100, 1, 1);
        retry_.setInterval(20);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { tryGrab(); });
    }

    void start(const QString& prompt, TPickDone done)
    {
        done_ = std::move(done);
        prompt_ = prompt;
        attempts_ = 0;
        picked_ = QColor();
        setWindowTitle(QString());
        show();
        retry_.start();
    }

    bool busy() const { return bool(done_); }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!grabbed_)
            return;
        if (e->button() == Qt::RightButton)
            return finish(TPickResult::Cancelled);
        // Read at the press; the release ends the grab, so that it reaches no other window.
        picked_ = pixelAt(e->globalPosition().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (grabbed_ && picked_.isValid() && e->buttons() == Qt::NoButton)
            finish(TPickResult::Picked, picked_);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!grabbed_)
            return;
        const int step = e->modifiers() & Qt::ShiftModifier ? 10 : 1;
        switch (e->key()) {
        case Qt::Key_Escape: return finish(TPickResult::Cancelled);
        case Qt::Key_Left: QCursor::setPos(QCursor::pos() - QPoint(step, 0)); break;
        case Qt::Key_Right: QCursor::setPos(QCursor::pos() + QPoint(step, 0)); break;
        case Qt::Key_Up: QCursor::setPos(QCursor::pos() - QPoint(0, step)); break;
        case Qt::Key_Down: QCursor::setPos(QCursor::pos() + QPoint(0, step)); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: return finish(TPickResult::Picked, pixelAt(QCursor::pos()));
        default: break;
        }
    }

private:
    void tryGrab()
    {
        // The grab needs the window mapped, and the pointer and keyboard held by no other program.
        QWindow* w = windowHandle();
        if (w && isVisible() && w->setMouseGrabEnabled(true)) {
            if (w->setKeyboardGrabEnabled(true)) {
                retry_.stop();
                grabbed_ = true;
                // Named once the grab holds: a screen reader, and a test, can tell the pick has begun.
                setWindowTitle(prompt_);
                return;
            }
            w->setMouseGrabEnabled(false);
        }
        if (++attempts_ >= 50)
            finish(TPickResult::Unavailable);
    }

    void finish(TPickResult result, QColor color = {})
    {
        retry_.stop();
        if (grabbed_) {
            windowHandle()->setKeyboardGrabEnabled(false);
            windowHandle()->setMouseGrabEnabled(false);
            grabbed_ = false;
        }
        hide();
        if (result == TPickResult::Picked && !color.isValid())
            result = TPickResult::Unavailable;
        // Taken out first: the caller may start another pick from inside its answer.
        TPickDone done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(result, color);
    }

    TPickDone done_;
    QString prompt_;
    QTimer retry_;
    int attempts_ = 0;
    bool grabbed_ = false;
    QColor picked_;
};

TPointerGrabPicker::TPointerGrabPicker() = default;
TPointerGrabPicker::~TPointerGrabPicker() = default;

void TPointerGrabPicker::Pick(QWidget*, const QString& prompt, TPickDone done)
{
    if (Busy())
        return;
    if (!grab_)
        grab_ = std::make_unique<GrabWindow>();
    grab_->start(prompt, std::move(done));
}

bool TPointerGrabPicker::Busy() const
{
    return grab_ && grab_->busy();
}

// ---------------------------------------------------------------- the desktop portal

namespace {

const QString PortalService = u"org.freedesktop.portal.Desktop"_s;
const QString PortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString ScreenshotInterface = u"org.freedesktop.portal.Screenshot"_s;
const QString RequestInterface = u"org.freedesktop.portal.Request"_s;

// The portal's colour is three doubles from 0 to 1.
bool readColor(const QVariant& value, QColor& color)
{
    if (!value.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != u"(ddd)")
        return false;
    double rgb[3] = {};
    arg.beginStructure();
    arg >> rgb[0] >> rgb[1] >> rgb[2];
    arg.endStructure();
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        if (!(rgb[i] >= 0.0 && rgb[i] <= 1.0))
            return false;
        bytes[i] = qRound(rgb[i] * 255.0);
    }
    color = QColor(bytes[0], bytes[1], bytes[2]);
    return true;
}

} // namespace

TPortalColorPicker::TPortalColorPicker(int callTimeout, int answerTimeout) : callTimeout_(callTimeout), answerTimeout_(answerTimeout)
{
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, [this] { finish(TPickResult::Unavailable); });
}

void TPortalColorPicker::Pick(QWidget* window, const QString&, TPickDone done)
{
    if (Busy())
        return;
    done_ = std::move(done);
    const int serial = ++serial_;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, this, [this, serial] {
            if (serial == serial_)
                finish(TPickResult::Unavailable);
        });
        return;
    }
    // The request's path follows from our name on the bus and a token of ours; listening before the call
    // catches an answer that comes at once.
    const QString token = u"screenpick%1"_s.arg(serial);
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    listenOn(PortalPath + u"/request/"_s + sender + u'/' + token);
    QString parent;
    if (window && QGuiApplication::platformName() == u"xcb")
        parent = u"x11:"_s + QString::number(window->window()->winId(), 16);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface, u"PickColor"_s);
    call << parent << QVariantMap{{u"handle_token"_s, token}};
    answerTimer_.start(answerTimeout_);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        if (serial != serial_ || !done_)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError())
            return finish(TPickResult::Unavailable);
        // Older portals choose the path themselves.
        if (reply.value().path() != requestPath_)
            listenOn(reply.value().path());
    });
}

void TPortalColorPicker::listenOn(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!requestPath_.isEmpty())
        bus.disconnect(PortalService, requestPath_, RequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
    requestPath_ = path;
    if (!path.isEmpty())
        bus.connect(PortalService, path, RequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
}

void TPortalColorPicker::response(uint response, const QVariantMap& results)
{
    if (!done_)
        return;
    QColor color;
    if (response == 0 && readColor(results.value(u"color"_s), color))
        finish(TPickResult::Picked, color);
    else
        finish(response == 1 ? TPickResult::Cancelled : TPickResult::Unavailable);
}

void TPortalColorPicker::finish(TPickResult result, QColor color)
{
    answerTimer_.stop();
    listenOn(QString());
    TPickDone done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(result, color);
}

// ----------------------------------------------------------------

std::unique_ptr<TScreenColorSource> PlatformScreenColorSource()
{
    if (QGuiApplication::platformName() == u"xcb")
        return std::make_unique<TPointerGrabPicker>();
    return std::make_unique<TPortalColorPicker>();
}
