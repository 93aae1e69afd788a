// SPDX-License-Identifier: GPL-3.0-or-later
// Another program's grab, for the end-to-end tests of the screen pick:
//   grab_holder hold pointer|keyboard|both   grabs them, prints "held", and keeps them until its standard
//                                            input ends or it is ended; a line "swap" on its standard input
//                                            makes one that holds the pointer grab the keyboard and then let
//                                            go of the pointer, and print "swapped"
//   grab_holder try                          tries to grab the pointer and the keyboard, prints
//                                            "pointer granted|refused" and "keyboard granted|refused",
//                                            and lets go
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

xcb_connection_t* c = nullptr;
xcb_window_t root = 0;

bool grabPointer()
{
    const std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
    xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
        c, xcb_grab_pointer(c, 0, root, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
    const bool granted = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return granted;
}

bool grabKeyboard()
{
    xcb_grab_keyboard_reply_t* r =
        xcb_grab_keyboard_reply(c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool granted = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return granted;
}

} // namespace

int main(int argc, char** argv)
{
    const bool hold = argc == 3 && std::strcmp(argv[1], "hold") == 0;
    if (!hold && !(argc == 2 && std::strcmp(argv[1], "try") == 0)) {
        std::fprintf(stderr, "usage: grab_holder hold pointer|keyboard|both | grab_holder try\n");
        return 2;
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "grab_holder: cannot open the display\n");
        return 1;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (!hold) {
        std::printf("pointer %s\n", grabPointer() ? "granted" : "refused");
        std::printf("keyboard %s\n", grabKeyboard() ? "granted" : "refused");
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_disconnect(c);
        return 0;
    }
    const bool pointer = std::strcmp(argv[2], "keyboard") != 0, keyboard = std::strcmp(argv[2], "pointer") != 0;
    if ((pointer && !grabPointer()) || (keyboard && !grabKeyboard())) {
        std::fprintf(stderr, "grab_holder: the grab was refused\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    for (ssize_t n; (n = read(0, buffer, sizeof buffer)) > 0;) {
        if (std::string_view(buffer, std::size_t(n)).starts_with("swap") && pointer && !keyboard) {
            if (!grabKeyboard())
                std::fprintf(stderr, "grab_holder: the keyboard was refused\n");
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::printf("swapped\n");
            std::fflush(stdout);
        }
    }
    xcb_disconnect(c);
    return 0;
}
