// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland clipboard owner for the tests: it offers text on the clipboard of $WAYLAND_DISPLAY's seat and
// answers requests for it as its first argument says.
//   silent        takes each request's pipe and writes nothing, ever
//   slow TEXT     writes TEXT a byte every 900 ms
//   text TEXT     writes TEXT at once
// Options: --repeat N (the text is TEXT N times over). It prints "ready" once its offer is the clipboard's,
// "asked TYPE" for each request, and ends when another offer takes the clipboard ("lost") or it is told to.
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

wl_seat* seat = nullptr;
wl_data_device_manager* manager = nullptr;
std::string mode, text;
struct Pending {
    int fd;
    std::size_t sent;
};
std::vector<Pending> pending;
bool lost = false;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
        manager = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, version < 3 ? version : 3));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

void target(void*, wl_data_source*, const char*) {}
void send(void*, wl_data_source*, const char* type, int32_t fd)
{
    say(std::string("asked ") + type);
    if (mode == "text") {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        close(fd);
        return;
    }
    pending.push_back({fd, 0});
}
void cancelled(void*, wl_data_source*)
{
    say("lost");
    lost = true;
}
void dndDropPerformed(void*, wl_data_source*) {}
void dndFinished(void*, wl_data_source*) {}
void action(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener sourceListener = {target, send, cancelled, dndDropPerformed, dndFinished, action};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "silent") != 0 && argc < 3)) {
        std::fprintf(stderr, "usage: wayland_clipboard_owner silent|slow TEXT|text TEXT [--repeat N]\n");
        return 2;
    }
    mode = argv[1];
    int next = 2;
    if (mode != "silent")
        text = argv[next++];
    if (next + 1 < argc && std::strcmp(argv[next], "--repeat") == 0) {
        const std::string one = text;
        text.clear();
        for (long i = std::strtol(argv[next + 1], nullptr, 10); i > 0; --i)
            text += one;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot connect to the compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!seat || !manager) {
        std::fprintf(stderr, "no seat or no data device manager\n");
        return 1;
    }
    wl_data_device* device = wl_data_device_manager_get_data_device(manager, seat);
    wl_data_source* source = wl_data_device_manager_create_data_source(manager);
    wl_data_source_add_listener(source, &sourceListener, nullptr);
    for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"})
        wl_data_source_offer(source, type);
    // The compositor takes a selection whose serial is newer than the present one's; the serials of a short test
    // run stay far below this one, which grows with the time, for an owner started after another.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    wl_data_device_set_selection(device, source, uint32_t(0x40000000u + uint32_t(now % 0x3FFFFFFF)));
    wl_display_roundtrip(display);
    say("ready");
    auto lastByte = std::chrono::steady_clock::now();
    while (!lost) {
        wl_display_flush(display);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && wl_display_dispatch(display) < 0)
            break;
        wl_display_dispatch_pending(display);
        if (mode == "slow" && std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds(900)) {
            lastByte = std::chrono::steady_clock::now();
            for (Pending& w : pending)
                if (w.fd >= 0 && w.sent < text.size() && write(w.fd, text.data() + w.sent++, 1) != 1) {
                    close(w.fd);
                    w.fd = -1;
                }
        }
    }
    for (Pending& w : pending)
        if (w.fd >= 0)
            close(w.fd);
    wl_data_source_destroy(source);
    wl_display_disconnect(display);
    return 0;
}
