// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the current X display and watches it from outside:
//   startwatch [--quiet-ms N] [--timeout-ms N] [--frames] [--on-settled COMMAND] -- PROGRAM [ARG...]
// prints, on one line of key=value pairs,
//   mapped_ms  from just before exec to the MapNotify of its first top-level window,
//   drawn_ms   from exec to the first frame on screen that equals the window's settled content,
//   cpu_ms     the processor time its threads had used by then (the scheduler's count), and
//   faults     the page faults it had taken (minor ones: pages mapped, copied or zeroed),
//   rss_kb, pss_kb  from /proc/PID/smaps_rollup once the window is drawn and quiet,
// then ends the program; --frames also lists the time of every frame seen. --on-settled runs COMMAND (words
// split at spaces) with the program's process id as its last argument once the window has settled, before the
// program is ended: "callgrind_control -d" has callgrind write its count up to that moment. Frames are seen
// through the DAMAGE extension: after each burst of damage the window's pixels are read back
// and hashed, and the settled content is the one left when no damage has come for quiet-ms.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "startwatch: %s\n", why);
    std::exit(1);
}

std::uint64_t hashBytes(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

long smapsField(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// The processor time of every thread of the process so far, from the scheduler's statistics.
double cpuMs(pid_t pid)
{
    double ns = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
            double onCpu = 0;
            if (in >> onCpu)
                ns += onCpu;
        }
        closedir(d);
    }
    return ns / 1e6;
}

// Minor page faults of the process so far (the tenth field of /proc/PID/stat, after the name).
long minorFaults(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    for (int i = 3; i <= 10 && fields >> f; ++i) {
    }
    return std::atol(f.c_str());
}

struct Snapshot {
    Clock::time_point drawnBy;
    std::uint64_t hash;
};

// Runs a command with pid as its last argument and waits for it.
void runToEnd(std::vector<std::string> words, pid_t pid)
{
    words.push_back(std::to_string(pid));
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the --on-settled command failed");
}

} // namespace

int main(int argc, char** argv)
{
    int quietMs = 400, timeoutMs = 15000;
    bool listFrames = false;
    std::vector<std::string> onSettled;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet-ms" && i + 1 < argc)
            quietMs = std::atoi(argv[++i]);
        else if (a == "--timeout-ms" && i + 1 < argc)
            timeoutMs = std::atoi(argv[++i]);
        else if (a == "--frames")
            listFrames = true;
        else if (a == "--on-settled" && i + 1 < argc) {
            std::string words = argv[++i];
            for (std::size_t at = 0; at < words.size();) {
                const std::size_t end = std::min(words.find(' ', at), words.size());
                if (end > at)
                    onSettled.push_back(words.substr(at, end - at));
                at = end + 1;
            }
        } else if (a == "--") {
            ++i;
            break;
        } else
            fail("usage: startwatch [--quiet-ms N] [--timeout-ms N] [--frames] [--on-settled COMMAND] -- PROGRAM [ARG...]");
    }
    if (i >= argc)
        fail("no program given");

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        fail("cannot open the display");
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int s = 0; s < screenNumber; ++s)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExt || !damageExt->present)
        fail("the X server has no DAMAGE extension");
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        fail("cannot fork");
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("startwatch: exec");
        _exit(127);
    }

    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    xcb_window_t main = XCB_NONE;
    int width = 0, height = 0;
    Clock::time_point mappedAt{}, lastDamage{};
    bool damaged = false, everDamaged = false;
    std::vector<Snapshot> snapshots;
    const int fd = xcb_get_file_descriptor(c);

    auto snapshot = [&]() -> std::uint64_t {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, main, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u), nullptr);
        if (!img)
            return 0;
        const std::uint64_t h = hashBytes(xcb_get_image_data(img), std::size_t(xcb_get_image_data_length(img)));
        std::free(img);
        return h;
    };

    // Handles one event; returns whether it was damage to the main window.
    auto handle = [&](xcb_generic_event_t* e, Clock::time_point at) {
        const std::uint8_t type = e->response_type & 0x7f;
        bool mainDamage = false;
        if (type == XCB_CREATE_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
            // Watched from creation, before anything can be drawn into it; input-only windows refuse and are skipped.
            const xcb_damage_damage_t d = xcb_generate_id(c);
            xcb_damage_create(c, d, ev->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            damages[ev->window] = d;
        } else if (type == XCB_MAP_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (main == XCB_NONE && !ev->override_redirect && damages.count(ev->window)) {
                main = ev->window;
                mappedAt = at;
                xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, main), nullptr);
                if (g) {
                    width = g->width;
                    height = g->height;
                    std::free(g);
                }
            }
        } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            if (main != XCB_NONE && ev->drawable == main)
                mainDamage = true;
        }
        std::free(e);
        return mainDamage;
    };

    bool done = false, timedOut = false, exited = false;
    while (!done) {
        const Clock::time_point now = Clock::now();
        if (msSince(t0, now) > timeoutMs) {
            timedOut = true;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        int wait = 50;
        if (everDamaged)
            wait = std::max(1, quietMs - int(msSince(lastDamage, now)));
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, wait);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const Clock::time_point at = Clock::now();
            if (handle(e, at)) {
                lastDamage = at;
                damaged = everDamaged = true;
            }
        }
        if (xcb_connection_has_error(c))
            fail("lost the display");
        if (damaged && width > 0) {
            // The frame so far, read back after the burst; damage that arrives meanwhile makes it count only from now.
            const std::uint64_t h = snapshot();
            Clock::time_point drawnBy = lastDamage;
            damaged = false;
            while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c)) {
                const Clock::time_point at = Clock::now();
                if (handle(e, at)) {
                    lastDamage = at;
                    damaged = true;
                    drawnBy = at;
                }
            }
            snapshots.push_back({drawnBy, h});
        }
        if (everDamaged && !damaged && msSince(lastDamage, Clock::now()) >= quietMs)
            done = true;
    }

    double drawnMs = -1;
    long rss = -1, pss = -1;
    double cpu = -1;
    long faults = -1;
    if (done) {
        cpu = cpuMs(pid);
        faults = minorFaults(pid);
        const std::uint64_t settled = snapshot();
        for (const Snapshot& s : snapshots)
            if (s.hash == settled) {
                drawnMs = msSince(t0, s.drawnBy);
                break;
            }
        rss = smapsField(pid, "Rss:");
        pss = smapsField(pid, "Pss:");
        if (!onSettled.empty())
            runToEnd(onSettled, pid);
    }
    if (!exited) {
        kill(pid, SIGTERM);
        for (int k = 0; k < 1000 && waitpid(pid, nullptr, WNOHANG) != pid; ++k)
            usleep(10000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(c);
    if (exited)
        fail("the program ended before its window was drawn");
    if (timedOut)
        fail(main == XCB_NONE ? "no window was mapped in time" : "the window never settled in time");
    std::printf("mapped_ms=%.1f drawn_ms=%.1f cpu_ms=%.1f faults=%ld rss_kb=%ld pss_kb=%ld width=%d height=%d frames=%zu\n",
                msSince(t0, mappedAt), drawnMs, cpu, faults, rss, pss, width, height, snapshots.size());
    if (listFrames)
        for (const Snapshot& sn : snapshots)
            std::printf("  frame at %.1f ms%s\n", msSince(t0, sn.drawnBy), sn.hash == snapshots.back().hash ? " (settled)" : "");
    if (drawnMs < 0) {
        std::fprintf(stderr, "startwatch: no frame read back equals the settled window\n");
        return 1;
    }
    return 0;
}
