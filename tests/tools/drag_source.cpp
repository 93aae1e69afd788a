// SPDX-License-Identifier: GPL-3.0-or-later
// A drag source for the tests (XDND): drags a text onto a window at a point of the screen and drops it.
//   drag_source MODE WINDOW X Y TEXT [TYPE...]
//   MODE answers   gives TEXT, as UTF-8, to each request for the dropped data
//        silent    never answers a request for it
// It offers the TYPEs (text/plain;charset=utf-8 and text/plain when none are given), moves over the window
// at X Y (screen coordinates), drops, and ends when the window says it has finished with the drop, or after
// 60 s. It prints, in milliseconds from its start: "status ACCEPTED at MS" for the window's answers to the
// moves, "dropped at MS", "asked TYPE at MS" for each request for the data, "finished at MS".
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* c = nullptr;
const Clock::time_point start = Clock::now();

long now()
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

xcb_atom_t intern(std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

std::string nameOf(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name = r ? std::string(xcb_get_atom_name_name(r), std::size_t(xcb_get_atom_name_name_length(r))) : "?";
    std::free(r);
    return name;
}

void send(xcb_window_t to, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = to;
    m.type = type;
    std::size_t i = 0;
    for (const uint32_t d : data)
        m.data.data32[i++] = d;
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

xcb_generic_event_t* nextEvent(int timeoutMs)
{
    if (xcb_generic_event_t* e = xcb_poll_for_event(c))
        return e;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0)
        return nullptr;
    return xcb_poll_for_event(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || (std::string_view(argv[1]) != "answers" && std::string_view(argv[1]) != "silent")) {
        std::fprintf(stderr, "usage: %s answers|silent WINDOW X Y TEXT [TYPE...]\n", argv[0]);
        return 2;
    }
    const bool answers = std::string_view(argv[1]) == "answers";
    const auto target = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    const auto x = uint32_t(std::strtoul(argv[3], nullptr, 10)), y = uint32_t(std::strtoul(argv[4], nullptr, 10));
    const std::string text = argv[5];
    c = xcb_connect(nullptr, nullptr);
    // Closed on every way out, so that a leak check on the tool itself stays quiet.
    std::atexit([] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    std::vector<xcb_atom_t> types;
    for (int i = 6; i < argc; ++i)
        types.push_back(intern(argv[i]));
    if (types.empty())
        types = {intern("text/plain;charset=utf-8"), intern("text/plain")};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    const xcb_atom_t selection = intern("XdndSelection"), enter = intern("XdndEnter"), position = intern("XdndPosition");
    const xcb_atom_t status = intern("XdndStatus"), drop = intern("XdndDrop"), finished = intern("XdndFinished");
    const xcb_atom_t copy = intern("XdndActionCopy"), typeList = intern("XdndTypeList");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, typeList, XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
    xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
    // Version 5; more than three types are in the list on the source window.
    const uint32_t more = types.size() > 3 ? 1 : 0;
    send(target, enter,
         {source, (5u << 24) | more, types.size() > 0 ? types[0] : 0, types.size() > 1 ? types[1] : 0, types.size() > 2 ? types[2] : 0});
    send(target, position, {source, 0, (x << 16) | y, XCB_CURRENT_TIME, copy});

    bool dropped = false;
    while (now() < 60000) {
        xcb_generic_event_t* e = nextEvent(100);
        if (xcb_connection_has_error(c))
            return 1;
        if (!e)
            continue;
        const uint8_t kind = e->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == status) {
                std::printf("status %s at %ld\n", (m->data.data32[1] & 1) ? "accepted" : "refused", now());
                if (!dropped) {
                    dropped = true;
                    send(target, drop, {source, 0, XCB_CURRENT_TIME});
                    std::printf("dropped at %ld\n", now());
                }
            } else if (m->type == finished) {
                std::printf("finished at %ld\n", now());
                std::fflush(stdout);
                return 0;
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            const auto r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
            std::printf("asked %s at %ld\n", nameOf(r.target).c_str(), now());
            if (answers) {
                const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8, uint32_t(text.size()), text.data());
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
        }
        std::fflush(stdout);
        std::free(e);
    }
    return 1;
}
