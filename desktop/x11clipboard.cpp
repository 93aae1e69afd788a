// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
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

// ---------------------------------------------------------------- reading the clipboard's text

namespace {

enum AtomName { Clipboard, Targets, Utf8String, TextPlainUtf8, Text, TextPlain, Incr, Property, AtomCount };
constexpr std::array<std::string_view, AtomCount> AtomNames = {"CLIPBOARD", "TARGETS",    "UTF8_STRING", "text/plain;charset=utf-8",
                                                               "TEXT",      "text/plain", "INCR",        "CLIPBOARD_TEXT"};

// XFixes through the copy of its library that Qt's X11 plugin has loaded already: linked to the program, it
// would make each of the loader's symbol lookups at start-up search one library more, for requests made at
// the first paste (bench/README.md has the cost).
struct XFixes {
    xcb_extension_t* id = nullptr;
    decltype(&xcb_xfixes_query_version) queryVersion = nullptr;
    decltype(&xcb_xfixes_query_version_reply) queryVersionReply = nullptr;
    decltype(&xcb_xfixes_select_selection_input) selectSelectionInput = nullptr;
};

std::optional<XFixes> loadXFixes()
{
    void* library = dlopen("libxcb-xfixes.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    XFixes x;
    x.id = static_cast<xcb_extension_t*>(dlsym(library, "xcb_xfixes_id"));
    x.queryVersion = reinterpret_cast<decltype(x.queryVersion)>(dlsym(library, "xcb_xfixes_query_version"));
    x.queryVersionReply = reinterpret_cast<decltype(x.queryVersionReply)>(dlsym(library, "xcb_xfixes_query_version_reply"));
    x.selectSelectionInput = reinterpret_cast<decltype(x.selectSelectionInput)>(dlsym(library, "xcb_xfixes_select_selection_input"));
    if (!x.id || !x.queryVersion || !x.queryVersionReply || !x.selectSelectionInput)
        return std::nullopt;
    return x;
}

struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
    bool more = false; // longer than was asked for
};

} // namespace

// The reader's connection to the display, what it knows of the clipboard's owner, and the read under way.
class TX11ClipboardText::Connection {
public:
    struct End {
        TClipboardTextEnd end;
        QByteArray utf8;
    };

    ~Connection()
    {
        notifier.reset();
        xcb_disconnect(c);
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> atoms{};
    std::unique_ptr<QSocketNotifier> notifier;

    // The server reports every change of the clipboard's owner to this window.
    xcb_window_t watch = XCB_WINDOW_NONE;
    std::uint8_t ownerChanged = 0;
    xcb_window_t owner = XCB_WINDOW_NONE;
    unsigned ownership = 0;
    // What the formats the present owner listed say, once a read has seen them.
    bool formatsKnown = false;
    bool formatsHaveText = false;

    // Done: the text's answer came whole, and the owner sends nothing more.
    enum class Stage { Idle, Formats, Text, Chunks, Done };
    Stage stage = Stage::Idle;
    // A window of each read's own: a late answer to a read given up goes to a window that is gone.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    unsigned ownershipAsked = 0;
    qsizetype limit = 0;
    QByteArray text;
    bool latin1 = false;
    // The piece last read is still on the window: it was longer than was read.
    bool pieceLeft = false;

    // Reads given up while their owner may still be sending: each piece is deleted, unread, up to the empty
    // one that ends the transfer. An owner waits for those deletions, and serves nobody else meanwhile.
    struct Drain {
        xcb_window_t requestor;
        bool chunks; // the transfer has begun; otherwise the owner's answer is still to come
        QDeadlineTimer deadline;
    };
    std::vector<Drain> drains;

    xcb_atom_t atom(AtomName a) const { return atoms[std::size_t(a)]; }

    void startRead(qsizetype maxBytes)
    {
        limit = maxBytes;
        text.clear();
        latin1 = false;
        ownershipAsked = ownership;
        requestor = xcb_generate_id(c);
        // Property changes on it pace a text that comes in chunks.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        ask(atom(Targets), Stage::Formats);
    }

    // Ends the read under way; a transfer it leaves is drained until the deadline.
    void endRead(QDeadlineTimer deadline = QDeadlineTimer())
    {
        if (requestor != XCB_WINDOW_NONE) {
            if ((stage == Stage::Text || stage == Stage::Chunks) && !deadline.hasExpired()) {
                if (pieceLeft)
                    xcb_delete_property(c, requestor, atom(Property));
                drains.push_back({requestor, stage == Stage::Chunks, deadline});
            } else {
                xcb_destroy_window(c, requestor);
            }
        }
        requestor = XCB_WINDOW_NONE;
        stage = Stage::Idle;
        text.clear();
        pieceLeft = false;
        xcb_flush(c);
    }

    // Gives up the drains whose time is up: their owners are left waiting. The next deadline, if any.
    std::optional<QDeadlineTimer> endExpiredDrains()
    {
        std::optional<QDeadlineTimer> next;
        std::erase_if(drains, [this](const Drain& d) {
            if (!d.deadline.hasExpired())
                return false;
            xcb_destroy_window(c, d.requestor);
            return true;
        });
        xcb_flush(c);
        for (const Drain& d : drains)
            if (!next || d.deadline < *next)
                next = d.deadline;
        return next;
    }

    // Handles one event; what the read under way ended with, if it ended.
    std::optional<End> handle(const xcb_generic_event_t* e)
    {
        const std::uint8_t type = e->response_type & 0x7F;
        if (!drains.empty() && drained(type, e))
            return std::nullopt;
        if (watch != XCB_WINDOW_NONE && type == ownerChanged) {
            const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
            if (n->window == watch && n->selection == atom(Clipboard)) {
                owner = n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? n->owner : xcb_window_t(XCB_WINDOW_NONE);
                ++ownership;
                formatsKnown = false;
            }
            return std::nullopt;
        }
        if (stage == Stage::Idle)
            return std::nullopt;
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            if (n->requestor == requestor && n->selection == atom(Clipboard))
                return stage == Stage::Formats ? formatsCame(n->property) : stage == Stage::Text ? textCame(n->property) : std::nullopt;
        } else if (type == XCB_PROPERTY_NOTIFY && stage == Stage::Chunks) {
            const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (n->window == requestor && n->atom == atom(Property) && n->state == XCB_PROPERTY_NEW_VALUE)
                return chunkCame();
        }
        return std::nullopt;
    }

private:
    // Handles an event of a drain; whether it was one.
    bool drained(std::uint8_t type, const xcb_generic_event_t* e)
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            if (n->selection != atom(Clipboard))
                return false;
            window = n->requestor;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (n->atom != atom(Property) || n->state != XCB_PROPERTY_NEW_VALUE)
                return false;
            window = n->window;
        } else {
            return false;
        }
        const auto d = std::find_if(drains.begin(), drains.end(), [window](const Drain& d) { return d.requestor == window; });
        if (d == drains.end())
            return false;
        bool over = false;
        if (type == XCB_SELECTION_NOTIFY) {
            if (d->chunks)
                return true;
            // The answer to a request given up: a transfer that has begun is drained, any other answer dropped.
            const auto property = reinterpret_cast<const xcb_selection_notify_event_t*>(e)->property;
            over = property == XCB_ATOM_NONE || !dropPiece(d->requestor, &d->chunks);
        } else if (d->chunks) {
            over = !dropPiece(d->requestor, nullptr);
        }
        if (over) {
            xcb_destroy_window(c, d->requestor);
            drains.erase(d);
        }
        xcb_flush(c);
        return true;
    }

    // Deletes the property that holds a piece, unread; whether more is to come. A transfer's announcement sets
    // began; the empty piece ends it.
    bool dropPiece(xcb_window_t window, bool* began)
    {
        // Read with no length, the property is deleted only when it is empty; a longer one is deleted after.
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 1, window, atom(Property), XCB_GET_PROPERTY_TYPE_ANY, 0, began ? 1 : 0), nullptr);
        if (!r)
            return false;
        const bool none = r->type == XCB_ATOM_NONE;
        const bool empty = !none && r->bytes_after == 0 && xcb_get_property_value_length(r) == 0;
        const bool incr = r->type == atom(Incr);
        if (r->bytes_after > 0)
            xcb_delete_property(c, window, atom(Property));
        std::free(r);
        if (began) {
            *began = incr;
            return incr;
        }
        // Gone already, as a piece deleted twice: the next one is still to come.
        return none || !empty;
    }

    void ask(xcb_atom_t target, Stage next)
    {
        stage = next;
        xcb_convert_selection(c, requestor, atom(Clipboard), target, atom(Property), XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    // Reads and deletes the answer; deleting it is also what asks the owner for a text's next chunk.
    std::optional<PropertyValue> take(qsizetype maxBytes)
    {
        const auto words = std::uint32_t(std::min<qsizetype>(maxBytes / 4 + 1, 0x3FFFFFFF));
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 1, requestor, atom(Property), XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
        if (!r)
            return std::nullopt;
        PropertyValue v{r->type, QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r)),
                        r->bytes_after > 0};
        // Deleted only when read to its end.
        pieceLeft = v.more;
        std::free(r);
        return v;
    }

    std::optional<End> formatsCame(xcb_atom_t property)
    {
        if (property == XCB_ATOM_NONE) {
            // Nothing owns the clipboard; or its owner lists no formats, but may still give a text.
            if (owner == XCB_WINDOW_NONE && watch != XCB_WINDOW_NONE)
                return End{TClipboardTextEnd::NoText, {}};
            ask(atom(Utf8String), Stage::Text);
            return std::nullopt;
        }
        const std::optional<PropertyValue> v = take(64 * 1024);
        if (!v || v->type != XCB_ATOM_ATOM || v->data.size() % 4 != 0) {
            ask(atom(Utf8String), Stage::Text);
            return std::nullopt;
        }
        std::vector<xcb_atom_t> offered(std::size_t(v->data.size() / 4));
        std::memcpy(offered.data(), v->data.constData(), std::size_t(v->data.size()));
        // UTF-8 first; STRING is Latin-1; TEXT and bare text/plain say nothing of their encoding.
        xcb_atom_t chosen = XCB_ATOM_NONE;
        for (const xcb_atom_t wanted : {atom(Utf8String), atom(TextPlainUtf8), xcb_atom_t(XCB_ATOM_STRING), atom(Text), atom(TextPlain)}) {
            if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
                chosen = wanted;
                break;
            }
        }
        // Known of this owner only while it stays the owner.
        if (ownershipAsked == ownership) {
            formatsKnown = true;
            formatsHaveText = chosen != XCB_ATOM_NONE;
        }
        if (chosen == XCB_ATOM_NONE)
            return End{TClipboardTextEnd::NoText, {}};
        ask(chosen, Stage::Text);
        return std::nullopt;
    }

    std::optional<End> textCame(xcb_atom_t property)
    {
        stage = Stage::Done;
        if (property == XCB_ATOM_NONE)
            return End{TClipboardTextEnd::NoText, {}};
        const std::optional<PropertyValue> v = take(limit);
        if (!v)
            return End{TClipboardTextEnd::NoText, {}};
        if (v->type == atom(Incr)) {
            // The owner sends a large text in chunks, and says how long it is at least. Taking the
            // announcement has asked for the first.
            stage = Stage::Chunks;
            std::uint32_t atLeast = 0;
            if (v->data.size() >= 4)
                std::memcpy(&atLeast, v->data.constData(), 4);
            if (qsizetype(atLeast) > limit)
                return End{TClipboardTextEnd::TooLarge, {}};
            return std::nullopt;
        }
        if (v->more || v->data.size() > limit)
            return End{TClipboardTextEnd::TooLarge, {}};
        latin1 = v->type == XCB_ATOM_STRING;
        text = v->data;
        return ended();
    }

    std::optional<End> chunkCame()
    {
        const std::optional<PropertyValue> v = take(limit - text.size());
        if (!v)
            return std::nullopt;
        // An empty chunk ends the text.
        if (v->data.isEmpty())
            return ended();
        if (v->more || text.size() + v->data.size() > limit)
            return End{TClipboardTextEnd::TooLarge, {}};
        if (text.isEmpty())
            latin1 = v->type == XCB_ATOM_STRING;
        text += v->data;
        return std::nullopt;
    }

    End ended()
    {
        if (text.isEmpty())
            return End{TClipboardTextEnd::NoText, {}};
        if (!latin1)
            return End{TClipboardTextEnd::Text, std::move(text)};
        // Letters past ASCII take two bytes in UTF-8.
        QByteArray utf8 = QString::fromLatin1(text).toUtf8();
        if (utf8.size() > limit)
            return End{TClipboardTextEnd::TooLarge, {}};
        return End{TClipboardTextEnd::Text, std::move(utf8)};
    }
};

TX11ClipboardText::TX11ClipboardText()
{
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline_, &QTimer::timeout, this, [this] { finish(TClipboardTextEnd::NoAnswer); });
    drainsDue_.setSingleShot(true);
    drainsDue_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&drainsDue_, &QTimer::timeout, this, [this] { watchDrains(); });
}

TX11ClipboardText::~TX11ClipboardText() = default;

bool TX11ClipboardText::connect()
{
    if (x_)
        return true;
    if (triedConnecting_)
        return false;
    triedConnecting_ = true;
    const QByteArray display = X11DisplayName();
    if (display.isEmpty())
        return false;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.constData(), &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    auto x = std::make_unique<Connection>();
    x->c = c;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && roots.rem > 1; ++i)
        xcb_screen_next(&roots);
    x->root = roots.data->root;
    // Two round trips: the names and the extension, then its version and the owner. The server hears of the
    // owner after it was told to report its changes, so that none goes unseen.
    const std::optional<XFixes> fixes = loadXFixes();
    if (fixes)
        xcb_prefetch_extension_data(c, fixes->id);
    std::array<xcb_intern_atom_cookie_t, AtomCount> names{};
    for (std::size_t i = 0; i < AtomCount; ++i)
        names[i] = xcb_intern_atom(c, 0, std::uint16_t(AtomNames[i].size()), AtomNames[i].data());
    for (std::size_t i = 0; i < AtomCount; ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, names[i], nullptr);
        x->atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
    }
    const xcb_query_extension_reply_t* extension = fixes ? xcb_get_extension_data(c, fixes->id) : nullptr;
    std::optional<xcb_xfixes_query_version_cookie_t> version;
    if (extension && extension->present) {
        version = fixes->queryVersion(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
        x->watch = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, x->watch, x->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        fixes->selectSelectionInput(c, x->watch, x->atom(Clipboard),
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        x->ownerChanged = std::uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    }
    const xcb_get_selection_owner_cookie_t ownerAsked = xcb_get_selection_owner(c, x->atom(Clipboard));
    // Without XFixes nothing reports a new owner, and the reader knows nothing of the clipboard's text.
    xcb_xfixes_query_version_reply_t* v = version ? fixes->queryVersionReply(c, *version, nullptr) : nullptr;
    if (!v && x->watch != XCB_WINDOW_NONE) {
        xcb_destroy_window(c, x->watch);
        x->watch = XCB_WINDOW_NONE;
    }
    std::free(v);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, ownerAsked, nullptr);
    x->owner = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(x->notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    x_ = std::move(x);
    return true;
}

void TX11ClipboardText::drain()
{
    if (!x_)
        return;
    // Also the events that waiting for a reply brought in, which no longer wake the notifier.
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
        const std::optional<Connection::End> end = x_->handle(e);
        std::free(e);
        if (end)
            finish(end->end, end->utf8);
    }
    if (xcb_connection_has_error(x_->c)) {
        x_->notifier->setEnabled(false);
        x_->drains.clear();
        if (Reading())
            finish(TClipboardTextEnd::NoAnswer);
    }
}

void TX11ClipboardText::watchDrains()
{
    if (!x_)
        return;
    if (const std::optional<QDeadlineTimer> next = x_->endExpiredDrains())
        drainsDue_.start(int(std::max<qint64>(1, next->remainingTime())));
    else
        drainsDue_.stop();
}

void TX11ClipboardText::endRead()
{
    if (!x_)
        return;
    x_->endRead(readDeadline_);
    watchDrains();
}

void TX11ClipboardText::Read(qsizetype limit, std::chrono::milliseconds wait, TDone done)
{
    Cancel();
    done_ = std::move(done);
    deadline_.start(wait);
    readDeadline_ = QDeadlineTimer(wait, Qt::PreciseTimer);
    if (!connect() || xcb_connection_has_error(x_->c))
        return finish(TClipboardTextEnd::NoAnswer);
    drain();
    x_->startRead(limit);
}

void TX11ClipboardText::Cancel()
{
    ++generation_;
    deadline_.stop();
    done_ = nullptr;
    endRead();
}

bool TX11ClipboardText::Reading() const
{
    return bool(done_);
}

bool TX11ClipboardText::MayHoldText()
{
    if (!connect())
        return true;
    drain();
    // Without the owner's changes reported, nothing is known.
    if (x_->watch == XCB_WINDOW_NONE)
        return true;
    return x_->owner != XCB_WINDOW_NONE && !(x_->formatsKnown && !x_->formatsHaveText);
}

void TX11ClipboardText::finish(TClipboardTextEnd end, const QByteArray& utf8)
{
    deadline_.stop();
    endRead();
    TDone done = std::exchange(done_, nullptr);
    if (!done)
        return;
    // From an event of its own, so that the handler it runs is not inside another.
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done), end, utf8, generation = generation_] {
            if (generation == generation_)
                done(end, utf8);
        },
        Qt::QueuedConnection);
}
