// SPDX-License-Identifier: GPL-3.0-or-later
// A clipboard owner for the tests: it takes the X11 clipboard on $DISPLAY and answers requests for it as
// its first argument says.
//   silent        answers nothing at all
//   targets-only  lists its formats (TARGETS, UTF8_STRING, STRING), but never gives the text
//   text TEXT     gives TEXT as UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT or text/plain
//   latin1 TEXT   offers STRING alone, and gives TEXT (UTF-8 here) in Latin-1
//   picture       offers image/png alone: a 1x1 picture
//   refuse        lists UTF8_STRING and STRING, but refuses each request for them
// Options, after the mode's own argument:
//   --delay MS    answers each request MS milliseconds after it came
//   --repeat N    the text is TEXT N times over
//   --chunks N    gives the text in chunks of N bytes (the INCR protocol), whatever its length
//   --claim N     says the text in chunks is N bytes long, whatever its length
//   --pace MS     waits MS milliseconds before each chunk
// It prints "ready" once it owns the clipboard, "asked TARGET" for each request, "chunk" for each chunk
// it sends and "sent" once it has sent a text's last, empty chunk; it ends when another program takes the
// clipboard ("lost"), when the X server goes, or when it is told to.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* c = nullptr;
xcb_window_t window = XCB_WINDOW_NONE;

xcb_atom_t intern(std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string nameOf(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name = r ? std::string(xcb_get_atom_name_name(r), std::size_t(xcb_get_atom_name_name_length(r))) : "?";
    std::free(r);
    return name;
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
        const bool notify = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t t = notify ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
        std::free(e);
        if (notify)
            return t;
    }
}

void notify(const xcb_selection_request_event_t& r, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = property;
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

// A text given in chunks: the requestor deletes the property for each next one.
struct Transfer {
    xcb_atom_t type;
    std::string data;
    std::size_t sent = 0;
};

// A PNG of one black pixel.
const unsigned char Png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
                             0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                             0xE2, 0x21, 0xBC, 0x33, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

std::string toLatin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0xC2 && b <= 0xC3 && i + 1 < utf8.size()) {
            out += char(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += char(b);
        }
    }
    return out;
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s silent|targets-only|picture|refuse|text TEXT|latin1 TEXT [--delay MS] [--repeat N] [--chunks N] [--claim N] "
                 "[--pace MS]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage(argv[0]);
    const std::string mode = argv[1];
    int next = 2;
    std::string text;
    if (mode == "text" || mode == "latin1") {
        if (argc < 3)
            return usage(argv[0]);
        text = argv[next++];
    } else if (mode != "silent" && mode != "targets-only" && mode != "picture" && mode != "refuse") {
        return usage(argv[0]);
    }
    int delayMs = 0;
    std::size_t chunk = 0;
    long claim = -1;
    int paceMs = 0;
    for (; next + 1 < argc; next += 2) {
        const std::string_view option = argv[next];
        const long value = std::strtol(argv[next + 1], nullptr, 10);
        if (option == "--delay") {
            delayMs = int(value);
        } else if (option == "--repeat") {
            std::string one = text;
            text.clear();
            for (long i = 0; i < value; ++i)
                text += one;
        } else if (option == "--chunks") {
            chunk = std::size_t(value);
        } else if (option == "--claim") {
            claim = value;
        } else if (option == "--pace") {
            paceMs = int(value);
        } else {
            return usage(argv[0]);
        }
    }
    if (next != argc)
        return usage(argv[0]);

    c = xcb_connect(nullptr, nullptr);
    // Closed on every way out, so that a leak check on the tool itself stays quiet.
    std::atexit([] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = intern("CLIPBOARD"), targets = intern("TARGETS"), utf8 = intern("UTF8_STRING");
    const xcb_atom_t plainUtf8 = intern("text/plain;charset=utf-8"), plain = intern("text/plain"), textAtom = intern("TEXT");
    const xcb_atom_t png = intern("image/png"), incr = intern("INCR");
    xcb_set_selection_owner(c, window, clipboard, serverTime());
    xcb_get_selection_owner_reply_t* o = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = o && o->owner == window;
    std::free(o);
    if (!owns) {
        std::fprintf(stderr, "cannot own the clipboard\n");
        return 1;
    }
    say("ready");

    std::vector<xcb_atom_t> offered;
    if (mode == "targets-only" || mode == "refuse")
        offered = {targets, utf8, XCB_ATOM_STRING};
    else if (mode == "text")
        offered = {targets, utf8, plainUtf8, XCB_ATOM_STRING, textAtom, plain};
    else if (mode == "latin1")
        offered = {targets, XCB_ATOM_STRING};
    else if (mode == "picture")
        offered = {targets, png};

    auto answer = [&](const xcb_selection_request_event_t& r, std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>& transfers) {
        const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
        const bool isOffered = std::find(offered.begin(), offered.end(), r.target) != offered.end();
        if (mode == "silent")
            return;
        if (r.target == targets && !offered.empty()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32, uint32_t(offered.size()),
                                offered.data());
            return notify(r, property);
        }
        if (mode == "targets-only")
            return;
        if (!isOffered || mode == "refuse")
            return notify(r, XCB_ATOM_NONE);
        xcb_atom_t type = r.target == textAtom || r.target == plain ? utf8 : r.target;
        std::string data = mode == "picture" ? std::string(reinterpret_cast<const char*>(Png), sizeof Png) : text;
        if (mode == "latin1" || r.target == XCB_ATOM_STRING) {
            data = toLatin1(data);
            type = XCB_ATOM_STRING;
        }
        if (chunk > 0) {
            // Announced with its length; the requestor's deleting the property asks for each chunk.
            const uint32_t length = uint32_t(claim >= 0 ? std::size_t(claim) : data.size());
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &events);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, incr, 32, 1, &length);
            transfers[{r.requestor, property}] = Transfer{type, std::move(data)};
            return notify(r, property);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, type, 8, uint32_t(data.size()), data.data());
        notify(r, property);
    };

    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    std::deque<std::pair<Clock::time_point, xcb_selection_request_event_t>> waiting;
    for (;;) {
        int timeout = -1;
        if (!waiting.empty())
            timeout = int(
                std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(waiting.front().first - Clock::now()).count() + 1));
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&pfd, 1, timeout);
            e = xcb_poll_for_event(c);
        }
        if (xcb_connection_has_error(c))
            return 0;
        while (!waiting.empty() && waiting.front().first <= Clock::now()) {
            answer(waiting.front().second, transfers);
            waiting.pop_front();
        }
        if (!e)
            continue;
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR && reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection == clipboard) {
            say("lost");
            return 0;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
            say("asked " + nameOf(r.target));
            if (delayMs > 0)
                waiting.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs), r);
            else
                answer(r, transfers);
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            const auto t = transfers.find({p->window, p->atom});
            if (p->state == XCB_PROPERTY_DELETE && t != transfers.end()) {
                Transfer& x = t->second;
                // The last chunk is an empty one.
                const std::size_t n = std::min(chunk, x.data.size() - x.sent);
                if (paceMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
                // Said before it can reach the requestor.
                say(n > 0 ? "chunk" : "sent");
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, p->window, p->atom, x.type, 8, uint32_t(n), x.data.data() + x.sent);
                x.sent += n;
                xcb_flush(c);
                if (n == 0)
                    transfers.erase(t);
            }
        }
        std::free(e);
    }
}
