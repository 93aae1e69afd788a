// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenpick.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- the desktop portal

namespace {

const QString PortalService = u"org.freedesktop.portal.Desktop"_s;
const QString PortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString ScreenshotInterface = u"org.freedesktop.portal.Screenshot"_s;
const QString RequestInterface = u"org.freedesktop.portal.Request"_s;

// The portal's colour is three doubles from 0 to 1.
bool readColor(const QVariant& value, QColor& color)
{
    // Reports failure by its return value alone: color is written only once all three channels
    // have passed.
    if (!value.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    // The signature is checked before anything is extracted, since the reads below fit only a
    // structure of exactly three doubles.
    if (arg.currentSignature() != u"(ddd)")
        return false;
    double rgb[3] = {};
    arg.beginStructure();
    arg >> rgb[0] >> rgb[1] >> rgb[2];
    arg.endStructure();
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused along with values outside 0 to 1.
        if (!(rgb[i] >= 0.0 && rgb[i] <= 1.0))
            return false;
        // Rounds to the nearest step: 0.5 gives 127.5 and so 128, and 1.0 gives 255.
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
    // A refused call drops its done without running it; the pick under way keeps its own.
    if (Busy())
        return;
    done_ = std::move(done);
    // Marks this pick, so that a deferred callback left from an earlier one can tell that it is
    // stale.
    const int serial = ++serial_;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Put off to the event loop because done must not run inside Pick; until then done_ is set
        // and Busy() holds.
        QTimer::singleShot(0, this, [this, serial] {
            if (serial == serial_)
                finish(TPickResult::Unavailable);
        });
        return;
    }
    // The request's path follows from our name on the bus and a token of ours; listening before the call
    // catches an answer that comes at once.
    const QString token = u"screenpick%1"_s.arg(serial);
    // A bus name such as ":1.42" becomes "1_42", so the first pick listens on
    // /org/freedesktop/portal/desktop/request/1_42/screenpick1.
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    listenOn(PortalPath + u"/request/"_s + sender + u'/' + token);
    QString parent;
    // The parent is the top-level window's X11 id in hexadecimal; on other platforms it stays
    // empty.
    if (window && QGuiApplication::platformName() == u"xcb")
        parent = u"x11:"_s + QString::number(window->window()->winId(), 16);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface, u"PickColor"_s);
    call << parent << QVariantMap{{u"handle_token"_s, token}};
    // This timer bounds the whole pick, the user's choosing included; callTimeout_ bounds only the
    // reply that brings the request's path.
    answerTimer_.start(answerTimeout_);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        // The Response signal may have ended this pick before the call's reply is handled, and the
        // callback may even have begun another.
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

// Keeps at most one subscription: the previous path is dropped before the new one is taken, and an
// empty path only unsubscribes.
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
    // A success whose colour is missing or malformed falls to the else branch and, not being 1,
    // ends as Unavailable.
    if (response == 0 && readColor(results.value(u"color"_s), color))
        finish(TPickResult::Picked, color);
    else
        finish(response == 1 ? TPickResult::Cancelled : TPickResult::Unavailable);
}

void TPortalColorPicker::finish(TPickResult result, QColor color)
{
    answerTimer_.stop();
    listenOn(QString());
    // The callback is moved out and done_ cleared before it runs, so Busy() is already false and
    // the callback may start another pick.
    TPickDone done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(result, color);
}

// ----------------------------------------------------------------

std::unique_ptr<TScreenColorSource> PlatformScreenColorSource(TColorNamer namer)
{
    // The namer serves only the pointer grab's magnifier; the portal picker takes none.
    if (QGuiApplication::platformName() == u"xcb")
        return std::make_unique<TPointerGrabPicker>(std::move(namer));
    return std::make_unique<TPortalColorPicker>();
}
