// SPDX-License-Identifier: GPL-3.0-or-later
// Pings a window as a window manager does (_NET_WM_PING) and says how it answered, for the tests.
//   wm_ping WINDOW INTERVAL_MS DURATION_MS
// Sends a ping every INTERVAL_MS for DURATION_MS, then waits up to DURATION_MS more for the answers still
// owed, and prints one line: "sent N answered M longest L", L being the longest a ping waited for its
// answer in milliseconds, a ping never answered counting up to the end. It prints "started" once the
// first ping is sent.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <poll.h>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

long msSince(Clock::time_point t)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW INTERVAL_MS DURATION_MS\n", argv[0]);
        return 2;
    }
    const auto target = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto interval = std::chrono::milliseconds(std::strtol(argv[2], nullptr, 10));
    const auto duration = std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));
    // Closed on every way out, so that a leak check on the tool itself stays quiet.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr), xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to the root window, to whoever hears of its children's changes.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS"), ping = intern(c, "_NET_WM_PING");

    std::map<uint32_t, Clock::time_point> owed;
    long longest = 0;
    int sent = 0, answered = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextPing = start;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool pinging = now - start < duration;
        if (!pinging && (owed.empty() || now - start >= 2 * duration))
            break;
        if (pinging && now >= nextPing) {
            // The serial stands where a window manager puts the time.
            const uint32_t serial = uint32_t(++sent);
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = target;
            m.type = protocols;
            m.data.data32[0] = ping;
            m.data.data32[1] = serial;
            m.data.data32[2] = target;
            xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
            xcb_flush(c);
            owed[serial] = now;
            nextPing += interval;
            if (sent == 1) {
                std::printf("started\n");
                std::fflush(stdout);
            }
        }
        const auto wake = pinging ? nextPing : start + 2 * duration;
        const int timeout =
            int(std::max<long>(1, long(std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count())));
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&pfd, 1, timeout);
            e = xcb_poll_for_event(c);
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (!e)
            continue;
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            const auto t = owed.find(m->data.data32[1]);
            if (m->window == root && m->data.data32[0] == ping && m->data.data32[2] == target && t != owed.end()) {
                longest = std::max(longest, msSince(t->second));
                ++answered;
                owed.erase(t);
            }
        }
        std::free(e);
    }
    for (const auto& [serial, when] : owed)
        longest = std::max(longest, msSince(when));
    std::printf("sent %d answered %d longest %ld\n", sent, answered, longest);
    return 0;
}
