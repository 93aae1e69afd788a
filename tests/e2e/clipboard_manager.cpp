// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in clipboard manager for the end-to-end tests. It owns CLIPBOARD_MANAGER on $DISPLAY and
// answers a SAVE_TARGETS request as its one argument says:
//   save    fetches the text from the clipboard's owner, answers that it saved it, and once the owner
//           has let go of the clipboard, claims the clipboard and serves the text as plain text (but
//           not when another program has taken the clipboard meanwhile);
//   refuse  answers with a refusal (a SelectionNotify with no property);
//   hang    never answers.
// It prints "ready" once it owns CLIPBOARD_MANAGER, "asked" for each request, and "saved TEXT",
// "serving" or "taken by another program" as it goes; it ends when the X server goes away or it is
// told to. It times how long the asking program waits: a program gives up on the request by destroying
// the window it asked from, and "asker waited N ms" says how long after the request's arrival that came.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>

namespace {

enum class Mode { Save, Refuse, Hang };

xcb_connection_t* c = nullptr;
xcb_window_t window = XCB_WINDOW_NONE;

xcb_atom_t intern(std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

xcb_window_t owner(xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t w = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(r);
    return w;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The window the last request came from, watched until it goes, and when the request arrived.
xcb_window_t asker = XCB_WINDOW_NONE;
std::chrono::steady_clock::time_point askedAt;

void sayAskerWaited()
{
    const auto waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - askedAt);
    char line[64];
    std::snprintf(line, sizeof line, "asker waited %.1f ms", waited.count());
    say(line);
    asker = XCB_WINDOW_NONE;
}

// Watched before any answer goes out, so that its end is seen; a window gone already stopped waiting at once.
void watchAsker(xcb_window_t requestor)
{
    askedAt = std::chrono::steady_clock::now();
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, requestor, XCB_CW_EVENT_MASK, &structure))) {
        std::free(error);
        sayAskerWaited();
        return;
    }
    asker = requestor;
}

// Every event read anywhere passes here, so that no wait for another event misses the asker's end.
void seeAskerGo(const xcb_generic_event_t* e)
{
    if ((e->response_type & 0x7F) == XCB_DESTROY_NOTIFY && asker != XCB_WINDOW_NONE &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == asker)
        sayAskerWaited();
}

// The next event, or none within the time given.
xcb_generic_event_t* nextEvent(int timeoutMs)
{
    if (xcb_generic_event_t* e = xcb_poll_for_event(c))
        return e;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0)
        return nullptr;
    return xcb_poll_for_event(c);
}

// A timestamp from the server: a property change on our own window reports it.
xcb_timestamp_t serverTime()
{
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e)
            std::exit(1);
        seeAskerGo(e);
        const bool notify = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t t = notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
        std::free(e);
        if (notify)
            return t;
    }
}

void notify(const xcb_selection_request_event_t* r, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

// Asks the clipboard's owner for its text as UTF8_STRING, as a manager saving it does.
std::optional<std::string> fetchText(xcb_atom_t clipboard, xcb_atom_t utf8, xcb_atom_t into)
{
    xcb_convert_selection(c, window, clipboard, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* e = nextEvent(50);
        if (!e)
            continue;
        seeAskerGo(e);
        const bool done =
            (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY && reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == window;
        const bool got = done && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property != XCB_ATOM_NONE;
        std::free(e);
        if (!done)
            continue;
        if (!got)
            return std::nullopt;
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c, xcb_get_property(c, 1, window, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
        if (!p)
            return std::nullopt;
        std::string text(static_cast<const char*>(xcb_get_property_value(p)), std::size_t(xcb_get_property_value_length(p)));
        std::free(p);
        return text;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view arg = argc == 2 ? argv[1] : "";
    const std::optional<Mode> mode = arg == "save"     ? Mode::Save
                                     : arg == "refuse" ? Mode::Refuse
                                     : arg == "hang"   ? Mode::Hang
                                                       : std::optional<Mode>();
    if (!mode) {
        std::fprintf(stderr, "usage: %s save|refuse|hang\n", argv[0]);
        return 2;
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t manager = intern("CLIPBOARD_MANAGER"), clipboard = intern("CLIPBOARD"), saveTargets = intern("SAVE_TARGETS");
    const xcb_atom_t targets = intern("TARGETS"), utf8 = intern("UTF8_STRING"), textPlain = intern("text/plain"), textAtom = intern("TEXT");
    const xcb_atom_t saved = intern("STAND_IN_SAVED");
    xcb_set_selection_owner(c, window, manager, serverTime());
    if (owner(manager) != window) {
        std::fprintf(stderr, "cannot own CLIPBOARD_MANAGER\n");
        return 1;
    }
    say("ready");

    std::optional<std::string> text;
    // The owner the text was saved from; the clipboard is claimed once it has let go.
    xcb_window_t savedFrom = XCB_WINDOW_NONE;
    bool serving = false;
    for (;;) {
        xcb_generic_event_t* e = nextEvent(savedFrom != XCB_WINDOW_NONE ? 10 : -1);
        if (xcb_connection_has_error(c))
            return 0;
        if (!e) {
            // As a manager does: the clipboard is claimed once its owner has let go of it, and left alone
            // when another program has taken it meanwhile.
            if (const xcb_window_t now = savedFrom != XCB_WINDOW_NONE ? owner(clipboard) : savedFrom; now != savedFrom) {
                savedFrom = XCB_WINDOW_NONE;
                if (now != XCB_WINDOW_NONE) {
                    say("taken by another program");
                    continue;
                }
                xcb_set_selection_owner(c, window, clipboard, serverTime());
                serving = owner(clipboard) == window;
                if (serving)
                    say("serving");
            }
            continue;
        }
        const uint8_t type = e->response_type & 0x7F;
        seeAskerGo(e);
        if (type == XCB_SELECTION_CLEAR && reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection == clipboard)
            serving = false;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            const xcb_atom_t property = r->property == XCB_ATOM_NONE ? r->target : r->property;
            if (r->selection == manager && r->target == saveTargets) {
                say("asked");
                watchAsker(r->requestor);
                if (*mode == Mode::Refuse) {
                    notify(r, XCB_ATOM_NONE);
                } else if (*mode == Mode::Save) {
                    const xcb_window_t from = owner(clipboard);
                    text = fetchText(clipboard, utf8, saved);
                    notify(r, text ? property : xcb_atom_t(XCB_ATOM_NONE));
                    if (text) {
                        say("saved " + *text);
                        savedFrom = from;
                    }
                }
            } else if (r->selection == clipboard && serving && text) {
                if (r->target == targets) {
                    const xcb_atom_t list[] = {targets, textPlain, utf8, XCB_ATOM_STRING, textAtom};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32, 5, list);
                    notify(r, property);
                } else if (r->target == utf8 || r->target == textPlain || r->target == XCB_ATOM_STRING || r->target == textAtom) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, r->target == textAtom ? utf8 : r->target, 8,
                                        uint32_t(text->size()), text->data());
                    notify(r, property);
                } else {
                    notify(r, XCB_ATOM_NONE);
                }
            } else {
                notify(r, XCB_ATOM_NONE);
            }
        }
        std::free(e);
    }
}
