// SPDX-License-Identifier: GPL-3.0-or-later
// How long a paste holds the window on Wayland, run under bench/on_nested_weston.py: Qt's own read of the
// clipboard's text, against owners that answer, say nothing, or write a byte every 0.9 s; and what a data
// device of the program's own, on an event queue of its own, gets from the compositor for the same offer.
//   tintaro_bench_waylandpaste OWNER_PROGRAM
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <wayland-client.h>

namespace {

// A data device of our own: the globals through a registry on our queue, the clipboard's offer as it comes.
struct OwnDevice {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    wl_event_queue* queue = nullptr;
    wl_data_device_manager* manager = nullptr;
    wl_data_device* device = nullptr;
    wl_data_offer* pending = nullptr;
    wl_data_offer* selection = nullptr;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* d = static_cast<OwnDevice*>(data);
        if (!d->manager && std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
            d->manager = static_cast<wl_data_device_manager*>(wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static void offered(void*, wl_data_offer*, const char*) {}
    static void sourceActions(void*, wl_data_offer*, uint32_t) {}
    static void action(void*, wl_data_offer*, uint32_t) {}
    static void dataOffer(void* data, wl_data_device*, wl_data_offer* offer)
    {
        static const wl_data_offer_listener listener = {offered, sourceActions, action};
        wl_data_offer_add_listener(offer, &listener, data);
        static_cast<OwnDevice*>(data)->pending = offer;
    }
    static void enter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
    static void leave(void*, wl_data_device*) {}
    static void motion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void drop(void*, wl_data_device*) {}
    static void selected(void* data, wl_data_device*, wl_data_offer* offer) { static_cast<OwnDevice*>(data)->selection = offer; }

    bool Make()
    {
        QPlatformNativeInterface* n = QGuiApplication::platformNativeInterface();
        display = static_cast<wl_display*>(n->nativeResourceForIntegration("wl_display"));
        seat = static_cast<wl_seat*>(n->nativeResourceForIntegration("wl_seat"));
        if (!display || !seat)
            return false;
        queue = wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener registryListener = {global, globalRemove};
        wl_registry_add_listener(registry, &registryListener, this);
        wl_display_roundtrip_queue(display, queue);
        if (!manager)
            return false;
        device = wl_data_device_manager_get_data_device(manager, seat);
        static const wl_data_device_listener deviceListener = {dataOffer, enter, leave, motion, drop, selected};
        wl_data_device_add_listener(device, &deviceListener, this);
        wl_display_roundtrip_queue(display, queue);
        return true;
    }

    // Asks the offer for its text through a pipe and reads it without waiting: (milliseconds to the end of the
    // pipe or to the time given, bytes read, whether the pipe ended).
    std::tuple<qint64, qsizetype, bool> Receive(int waitMs)
    {
        wl_display_roundtrip_queue(display, queue);
        int fds[2];
        if (!selection || pipe2(fds, O_CLOEXEC) != 0)
            return {-1, 0, false};
        QElapsedTimer t;
        t.start();
        wl_data_offer_receive(selection, "text/plain;charset=utf-8", fds[1]);
        wl_display_flush(display);
        close(fds[1]);
        qsizetype bytes = 0;
        bool ended = false;
        while (!ended && t.elapsed() < waitMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, std::max<int>(0, waitMs - int(t.elapsed()))) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            ended = n <= 0;
            bytes += std::max<ssize_t>(0, n);
        }
        close(fds[0]);
        return {t.elapsed(), bytes, ended};
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 || QGuiApplication::platformName() != u"wayland") {
        std::fprintf(stderr, "usage: on_nested_weston.py -- tintaro_bench_waylandpaste OWNER_PROGRAM\n");
        return 2;
    }
    // Made before the window has the keyboard: the compositor tells the clipboard to a client's devices then.
    OwnDevice own;
    if (!own.Make()) {
        std::fprintf(stderr, "no display, seat or data device manager\n");
        return 1;
    }
    QWidget window;
    window.resize(200, 100);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;
    const std::vector<std::pair<const char*, QStringList>> owners = {
        {"answers at once", {"text", "navy"}}, {"says nothing", {"silent"}}, {"writes a byte every 0.9 s", {"slow", "navy"}}};
    for (const auto& [what, args] : owners) {
        QProcess owner;
        owner.start(QString::fromLocal8Bit(argv[1]), args);
        owner.waitForStarted();
        if (!QTest::qWaitFor([&] { return owner.readAllStandardOutput().contains("ready") || owner.state() != QProcess::Running; }, 10000))
            return 1;
        QTest::qWait(200);
        QElapsedTimer held;
        held.start();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QByteArray text = data ? data->data(QStringLiteral("text/plain")) : QByteArray();
        const qint64 qtHeld = held.elapsed();
        const auto [ms, bytes, ended] = own.Receive(1000);
        std::printf("owner that %s: Qt's read held the window %lld ms and got %lld bytes; the own device's pipe %s after %lld ms "
                    "with %lld bytes\n",
                    what, qtHeld, qlonglong(text.size()), ended ? "ended" : "was still open", ms, qlonglong(bytes));
        owner.kill();
        owner.waitForFinished();
    }
    return 0;
}
