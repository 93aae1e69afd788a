// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop for the end-to-end tests of the screen pick, on which every pixel's colour says where it is:
// red is x modulo 256, green y modulo 256, blue x / 256 in its high half and y / 256 in its low half. So no
// picture of it shifted by a pixel, or scaled wrongly, matches it anywhere.
//   pattern_desktop
// A desktop window over the whole screen (_NET_WM_WINDOW_TYPE_DESKTOP, which the window manager keeps below
// every other) with no background of its own, which paints the pattern again wherever another window leaves
// it; when told to, it holds back, and the screen goes on showing that window's pixels, as it does over a
// program that is slow to paint:
//   SIGUSR2  holds back from now on; the next SIGUSR2 paints where other windows have left it meanwhile and
//            paints at once again from then on
//   SIGUSR1  paints the whole pattern with every colour inverted (each component c becomes 255 - c), and on
//            the next SIGUSR1 as it was: the screen changing under a pick
// It prints "ready" once the pattern is on the screen, "holding" and "painted" as it is told, and runs until
// the X server goes away or it is ended.
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
xcb_window_t window = 0;
xcb_gcontext_t gc = 0;

xcb_atom_t intern(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// The signals write their numbers to this pipe, which the loop below waits on with the display.
int signals[2] = {-1, -1};
bool inverted = false;

std::uint32_t patternAt(int x, int y)
{
    const std::uint32_t r = x & 0xFF, g = y & 0xFF, b = ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF);
    return (r << 16 | g << 8 | b) ^ (inverted ? 0xFFFFFFu : 0u);
}

// The pattern into a rectangle, in bands that each fit a request. The test's X server has 32-bit pixels.
void paint(int x0, int y0, int w, int h)
{
    const int rows = std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / (w * 4)));
    std::vector<std::uint32_t> data;
    for (int top = y0; top < y0 + h; top += rows) {
        const int n = std::min(rows, y0 + h - top);
        data.resize(std::size_t(w) * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < w; ++x)
                data[std::size_t(y) * w + x] = patternAt(x0 + x, top + y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, std::uint16_t(w), std::uint16_t(n), std::int16_t(x0), std::int16_t(top), 0,
                      screen->root_depth, std::uint32_t(data.size() * 4), reinterpret_cast<const std::uint8_t*>(data.data()));
    }
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pattern_desktop: cannot open the display\n");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    window = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, std::uint16_t(w), std::uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t desktop = intern("_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 15, "pattern desktop");
    gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    // The first exposure: the window is on the screen, where the window manager put it.
    bool painted = false;
    while (!painted) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e)
            return 1;
        painted = (e->response_type & 0x7F) == XCB_EXPOSE;
        std::free(e);
    }
    paint(0, 0, w, h);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    if (pipe2(signals, O_NONBLOCK | O_CLOEXEC) != 0)
        return 1;
    struct sigaction told = {};
    told.sa_handler = [](int signal) {
        const char number = char(signal);
        [[maybe_unused]] const auto n = write(signals[1], &number, 1);
    };
    sigaction(SIGUSR1, &told, nullptr);
    sigaction(SIGUSR2, &told, nullptr);

    std::vector<xcb_rectangle_t> uncovered;
    bool holding = false;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_EXPOSE) {
                const auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
                uncovered.push_back({std::int16_t(x->x), std::int16_t(x->y), x->width, x->height});
            }
            std::free(e);
        }
        char numbers[16];
        for (ssize_t n; (n = read(signals[0], numbers, sizeof numbers)) > 0;)
            for (ssize_t i = 0; i < n; ++i) {
                if (numbers[i] == SIGUSR1) {
                    inverted = !inverted;
                    paint(0, 0, w, h);
                    uncovered.clear();
                } else {
                    holding = !holding;
                    std::printf(holding ? "holding\n" : "painted\n");
                }
            }
        if (!holding) {
            for (const xcb_rectangle_t& r : uncovered)
                paint(r.x, r.y, r.width, r.height);
            uncovered.clear();
        }
        // Said once what it was told is done.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        std::fflush(stdout);
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 0;
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {signals[0], POLLIN, 0}};
        poll(fds, 2, -1);
    }
}
