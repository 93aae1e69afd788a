// SPDX-License-Identifier: GPL-3.0-or-later
// Asks for a window to be closed, as a desktop's task bar or pager does:
//   close_request wm WINDOW       _NET_CLOSE_WINDOW to the window manager, which sends WM_DELETE_WINDOW on
//   close_request direct WINDOW   WM_DELETE_WINDOW to the window itself, as the window manager sends it
// It prints "sent" once the X server has the request.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

xcb_atom_t intern(xcb_connection_t* c, std::string_view name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "wm") != 0 && std::strcmp(argv[1], "direct") != 0)) {
        std::fprintf(stderr, "usage: close_request wm|direct WINDOW\n");
        return 2;
    }
    const bool direct = std::strcmp(argv[1], "direct") == 0;
    const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    if (direct) {
        m.type = intern(c, "WM_PROTOCOLS");
        m.data.data32[0] = intern(c, "WM_DELETE_WINDOW");
        m.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    } else {
        m.type = intern(c, "_NET_CLOSE_WINDOW");
        m.data.data32[0] = XCB_CURRENT_TIME;
        m.data.data32[1] = 2; // from a pager or task bar
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&m));
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("sent\n");
    xcb_disconnect(c);
    return 0;
}
