#include "x11clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>

#include <xcb/xcb.h>
// Last: its macros (None, Bool, Status, ...) would clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace {

QNativeInterface::QX11Application* x11()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

xcb_connection_t* qtConnection()
{
    QNativeInterface::QX11Application* x = x11();
    return x ? x->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// Runs Qt's event processing until done() holds or the time is up; whether it holds.
bool serveUntil(std::chrono::milliseconds wait, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    // Wakes the waiting below at the deadline when nothing else does; precise, as a coarse timer may
    // fire a little early and leave the wait to the next timer of the program's, seconds away.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The clipboard manager's answer to our SAVE_TARGETS request, seen before Qt handles it.
class SaveTargetsAnswer : public QAbstractNativeEventFilter {
public:
    SaveTargetsAnswer(xcb_window_t requestor, xcb_atom_t manager) : requestor_(requestor), manager_(manager) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        if (n->requestor != requestor_ || n->selection != manager_)
            return false;
        // A refusal names no property.
        answer = n->property == XCB_ATOM_NONE ? TManagerAnswer::Refused : TManagerAnswer::Saved;
        return true;
    }

    TManagerAnswer answer = TManagerAnswer::NoAnswer;

private:
    xcb_window_t requestor_;
    xcb_atom_t manager_;
};

} // namespace

QByteArray X11DisplayName()
{
    QNativeInterface::QX11Application* x = x11();
    if (!x)
        return {};
    if (Display* display = x->display())
        if (const char* name = XDisplayString(display))
            return name;
    // Without Xlib under it, Qt connects to the display the environment names, as it is given no -display.
    return qgetenv("DISPLAY");
}

bool X11ClipboardManagerRuns()
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    const xcb_atom_t manager = intern(c, "CLIPBOARD_MANAGER");
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    const bool runs = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
    return runs;
}

TManagerAnswer HandClipboardToManager(QClipboard* clipboard, std::chrono::milliseconds wait)
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return TManagerAnswer::NoAnswer;
    const xcb_atom_t manager = intern(c, "CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = intern(c, "SAVE_TARGETS");
    // A window of our own to receive the answer on; the manager asks the clipboard's owner, Qt, for the text.
    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    SaveTargetsAnswer answer(requestor, manager);
    QCoreApplication::instance()->installNativeEventFilter(&answer);
    // The property holds no list of targets: the manager saves every target the owner offers.
    xcb_convert_selection(c, requestor, manager, saveTargets, saveTargets, XCB_CURRENT_TIME);
    xcb_flush(c);
    serveUntil(wait, [&] { return answer.answer != TManagerAnswer::NoAnswer; });
    QCoreApplication::instance()->removeNativeEventFilter(&answer);
    if (answer.answer == TManagerAnswer::Saved) {
        // Qt would ask the manager again as it shuts down, and wait for it. Given up here, the clipboard
        // has no owner until the manager claims it; one that took it already has told Qt so.
        QCoreApplication::processEvents();
        if (clipboard->ownsClipboard())
            clipboard->clear();
    }
    // Some managers claim the clipboard when the requestor window goes.
    xcb_destroy_window(c, requestor);
    xcb_flush(c);
    return answer.answer;
}

bool WaitForQtToLetGoOfClipboard(QClipboard* clipboard, std::chrono::milliseconds wait)
{
    return serveUntil(wait, [clipboard] { return !clipboard->ownsClipboard(); });
}
