// SPDX-License-Identifier: GPL-3.0-or-later
#include "popupbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <valgrind/callgrind.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Times the first and second opening of one pop-up, with settings kept in a file-wide object, so
// ParsePopupOptions has to run before StartPopupBench reads them. StartPopupBench polls until the
// window is exposed, leaves the program idle for the wait, then runs measure, which opens the
// pop-up through openAndDraw and pumps events itself until something is painted. With keys no
// pop-up is opened: key presses are logged and printed when the wait ends. The outcome leaves
// through done, 0 or, when the pop-up did not show, 1.
struct Options {
    std::string popup = "menu"; // or "keys"
    bool callgrind = false;
    int waitMs = 1000;
} options;

// Status 2 tells a bad command line apart from the 1 that measure reports.
[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "popup bench: %s\n", why);
    std::exit(2);
}

// Counts the Paint events a widget and its children receive.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints;
        // False lets the event go on to its receiver; this filter only watches.
        return false;
    }
};

// The monotonic clock at each key press the program is given, for a sender outside that logs when it sent
// each: the difference is how long the key waited for the program.
class KeyLog : public QObject {
public:
    std::vector<double> pressedMs;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter sees the same press several times: at the native window, at
        // the focused widget, and at its parents if it is ignored. Testing for the focused widget
        // logs it once, and auto-repeats are left out.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
            watched == QApplication::focusWidget()) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            pressedMs.push_back(double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6);
        }
        return false;
    }
};

void syncWithServer()
{
    // Null when Qt is not running on X11, and then there is nothing to wait for.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        // The server handles a connection's requests in order, so the reply to this trivial query
        // means the drawing sent before it has been processed. The reply is allocated by xcb and
        // the caller has to free it.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// Opens the pop-up and runs the loop's work until it has been painted; then the server has the frame.
QWidget* openAndDraw(const std::function<QWidget*()>& open, PaintCounter& counter)
{
    counter.paints = 0;
    QWidget* shown = open();
    QElapsedTimer limit;
    limit.start();
    // Visible is not enough, since a widget can be shown before its first paint. The limit of 60
    // seconds ends the wait for a pop-up that never appears; measure then checks again whether it
    // is visible.
    while ((!shown || !shown->isVisible() || counter.paints == 0) && limit.elapsed() < 60000) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    syncWithServer();
    return shown;
}

void measure(const PopupTarget& t, const std::function<void(int)>& done)
{
    // Whatever is not menu or tip means the dialog: the parser refuses unknown words, and keys is
    // handled before measure is reached.
    const std::function<QWidget*()>& open = options.popup == "menu" ? t.menu : options.popup == "tip" ? t.tip : t.dialog;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    if (options.callgrind)
        CALLGRIND_START_INSTRUMENTATION;
    for (const char* which : {"first", "second"}) {
        QElapsedTimer clock;
        if (options.callgrind) {
            CALLGRIND_ZERO_STATS;
            // This flips collection and does not set it, so collection has to be off when the loop
            // starts. It is then on only while the pop-up opens, and off again before the figures
            // are dumped.
            CALLGRIND_TOGGLE_COLLECT;
        }
        clock.start();
        QWidget* shown = openAndDraw(open, counter);
        // Read before the dump, so that writing the profile does not count in the wall time.
        const qint64 ns = clock.nsecsElapsed();
        if (options.callgrind) {
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT(which);
        }
        if (!shown || !shown->isVisible()) {
            std::fprintf(stderr, "popup bench: the %s did not show\n", options.popup.c_str());
            done(1);
            return;
        }
        std::printf("%s_us=%.1f\n", which, double(ns) / 1e3);
        t.close(shown);
        QElapsedTimer gone;
        // Counted from the close, so the 200 milliseconds of quiet below include the time the
        // pop-up took to disappear.
        gone.start();
        while (shown->isVisible() && gone.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The next opening starts from a quiet program.
        while (gone.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (options.callgrind)
        CALLGRIND_STOP_INSTRUMENTATION;
    qApp->removeEventFilter(&counter);
    std::fflush(stdout);
    done(0);
}

} // namespace

void ParsePopupOptions(int& argc, char** argv)
{
    // Arguments that are not the bench's own are moved down over those that are: "prog --popup tip
    // -style fusion" becomes "prog -style fusion" with argc 3.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // Advances i past the value it returns, so the loop does not meet the value again as an
        // argument of its own.
        const auto value = [&] {
            if (i + 1 >= argc)
                usage("an option needs a value");
            return std::string(argv[++i]);
        };
        if (std::strcmp(argv[i], "--popup") == 0) {
            options.popup = value();
            if (options.popup != "menu" && options.popup != "tip" && options.popup != "dialog" && options.popup != "keys")
                usage("--popup menu|tip|dialog|keys");
        } else if (std::strcmp(argv[i], "--mode") == 0) {
            const std::string m = value();
            if (m != "wall" && m != "callgrind")
                usage("--mode wall|callgrind");
            options.callgrind = m == "callgrind";
        } else if (std::strcmp(argv[i], "--wait-ms") == 0) {
            options.waitMs = std::atoi(value().c_str());
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
}

void StartPopupBench(const PopupTarget& target, std::function<void(int)> done)
{
    if (options.popup == "keys") {
        // From the start: says when the window is exposed, logs every key press given to the focused
        // widget, and after the wait prints the log.
        auto* log = new KeyLog;
        qApp->installEventFilter(log);
        auto* poll = new QTimer(qApp);
        poll->setInterval(1);
        // The target and done are captured by copy because StartPopupBench returns long before the
        // timer fires.
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, target, done, log] {
            if (!target.window->isVisible() || !target.window->windowHandle() || !target.window->windowHandle()->isExposed())
                return;
            poll->stop();
            poll->deleteLater();
            std::printf("exposed\n");
            std::fflush(stdout);
            QTimer::singleShot(options.waitMs, qApp, [done, log] {
                qApp->removeEventFilter(log);
                std::printf("pressed_ms=");
                for (std::size_t i = 0; i < log->pressedMs.size(); ++i)
                    std::printf("%s%.3f", i ? "," : "", log->pressedMs[i]);
                std::printf("\n");
                std::fflush(stdout);
                delete log;
                done(0);
            });
        });
        poll->start();
        return;
    }
    // Polled from the event loop: once the window is exposed, the program is left idle for the wait.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, target, done] {
        // The native window handle is null until Qt has created it, so it is tested before being
        // asked whether it is exposed.
        if (!target.window->isVisible() || !target.window->windowHandle() || !target.window->windowHandle()->isExposed())
            return;
        // Stopped first so that no later tick starts a second measurement; deletion is deferred
        // because the timer is still emitting the signal that runs this code.
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(options.waitMs, qApp, [target, done] { measure(target, done); });
    });
    poll->start();
}
