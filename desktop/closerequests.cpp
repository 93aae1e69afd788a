// SPDX-License-Identifier: GPL-3.0-or-later
#include "closerequests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <string_view>

#include <xcb/xcb.h>

namespace {

// Waits for the server's answer. The 0 asks it to create the atom if no client has yet. A failed
// request gives XCB_ATOM_NONE; the reply is the caller's to free, and freeing null does nothing.
xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

TBlockedCloseRequests::TBlockedCloseRequests(TCloseRequested closeRequested) : closeRequested_(std::move(closeRequested))
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    protocols_ = intern(x11->connection(), "WM_PROTOCOLS");
    deleteWindow_ = intern(x11->connection(), "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TBlockedCloseRequests::~TBlockedCloseRequests()
{
    // protocols_ is still 0 where the constructor returned early and installed nothing. The
    // application may also be gone before this object.
    if (protocols_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// False at any step leaves the event to Qt; only closeRequested_ can return true, which ends its
// handling here.
bool TBlockedCloseRequests::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t")
        return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so a client message, type 33, can arrive
    // as 161.
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    // WM_PROTOCOLS also carries other requests, such as WM_TAKE_FOCUS, so the first data word
    // decides.
    if (m->format != 32 || m->type != protocols_ || m->data.data32[0] != deleteWindow_)
        return false;
    // Only where Qt would drop it: a window no modal window blocks gets its close event.
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal)
        return false;
    // handle() is tested first because winId() would create a native window where there is none.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w != modal && w->handle() && w->winId() == WId(m->window))
            return closeRequested_(w);
    return false;
}
