// SPDX-License-Identifier: GPL-3.0-or-later
#include "stepper.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <valgrind/callgrind.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Wall times several blocks of steps; Callgrind runs a single block between client requests and
// prints no times.
enum class Mode { Wall, Callgrind };
enum class Input { Action, Key };

struct Options {
    Mode mode = Mode::Wall;
    Input input = Input::Action;
    // ParseStepOptions refuses counts below one, so the divisions by steps in measure never meet
    // zero.
    int steps = 200;
    int blocks = 7;
    // No option sets this. It must stay above zero, because measure takes one of the warm-up paint
    // lists as its sample.
    int warmup = 20;
} options;

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "step bench: %s\n", why);
    std::exit(2);
}

// Records the widgets that receive a Paint event while recording is on, in the order they are painted.
class PaintRecorder : public QObject {
public:
    bool recording = false;
    QStringList painted;
    // Stays -1 until the first paint and is kept up to date even while recording is off, since
    // StartStepBench reads it to tell when painting has gone quiet.
    qint64 lastPaintMs = -1;
    QElapsedTimer clock;

    PaintRecorder() { clock.start(); }

    // Installed on the application, so it sees events bound for every object; returning false lets
    // each one go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            lastPaintMs = clock.elapsed();
            if (recording)
                painted << (watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                            : watched->objectName());
        }
        return false;
    }
};

// Waits until the X server has carried out every request sent so far, the last frame's image included.
void syncWithServer()
{
    // The server handles one connection's requests in order, so the reply to this small query
    // shows that the earlier ones are done. On a platform other than X11 the interface is null and
    // nothing is waited for.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// Delivers what the step posted (the update requests), so the repaint is drawn and flushed, then syncs.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    syncWithServer();
}

// Hands the event straight to the focus widget, and its handler has run by the time this returns.
// Without a focus widget the key is dropped silently, which is why measure checks the focus first.
void sendKey(QEvent::Type type, int key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    QKeyEvent e(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &e);
}

void oneStep(const StepTarget& t)
{
    if (options.input == Input::Action) {
        t.step();
    } else {
        sendKey(QEvent::KeyPress, t.stepKey);
        sendKey(QEvent::KeyRelease, t.stepKey);
    }
    // Settling after each step gives it a repaint of its own; otherwise Qt could merge the updates
    // of several steps into one paint.
    settle();
}

void resetTo(const StepTarget& t)
{
    t.reset();
    settle();
}

int sliderValue(const StepTarget& t)
{
    auto* slider = qobject_cast<QAbstractSlider*>(t.bar);
    return slider ? slider->value() : -1;
}

// Counts all threads of the process, in microseconds: 2 s and 500000 ns give 2000500.
double processCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Sorts its own copy, so the caller's order stays. {4, 1, 3} gives 3, {4, 1, 3, 2} gives 2.5, and
// an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

int measure(const StepTarget& t, PaintRecorder& rec)
{
    // Key steps go to the focus widget, which an inactive window does not have; without a window
    // manager nobody else activates it.
    t.window->activateWindow();
    t.bar->setFocus(Qt::OtherFocusReason);
    QElapsedTimer activation;
    activation.start();
    // Activation is answered by way of the event loop, so events are processed until the focus
    // arrives or 5 s have passed. Action steps go on without it.
    while (QApplication::focusWidget() != t.bar && activation.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
    if (options.input == Input::Key && QApplication::focusWidget() != t.bar) {
        std::fprintf(stderr, "step bench: the scroll bar did not take the keyboard focus\n");
        return 1;
    }
    // Turned on ahead of the warm-up, so that the first instrumented run of the code falls there
    // and not in the counted block.
    if (options.mode == Mode::Callgrind)
        CALLGRIND_START_INSTRUMENTATION;

    // Warm-up: caches, glyphs and the repaint list of single steps.
    resetTo(t);
    std::vector<QStringList> warmPaints;
    for (int i = 0; i < options.warmup; ++i) {
        rec.painted.clear();
        rec.recording = true;
        oneStep(t);
        rec.recording = false;
        warmPaints.push_back(rec.painted);
    }
    // The first steps from 0 widen the value's text; a later one stands for the rest.
    const QStringList& shown = warmPaints[std::min<std::size_t>(5, warmPaints.size() - 1)];
    bool same = true;
    // The first step is not compared. Sorting makes paint order irrelevant while repeats still
    // count: "a,b" matches "b,a" but not "a,a,b".
    for (std::size_t i = 1; i < warmPaints.size(); ++i) {
        QStringList a = warmPaints[i], b = shown;
        a.sort();
        b.sort();
        same = same && a == b;
    }
    std::printf("paints=%s\n", qPrintable(shown.join(u',')));
    std::printf("paints_same_every_step=%s\n", same ? "yes" : "no");
    // The widgets of this window, not of the windows it owns.
    const QList<QWidget*> children = t.window->findChildren<QWidget*>();
    std::printf("widgets=%d\n",
                1 + int(std::count_if(children.begin(), children.end(), [&](QWidget* w) { return w->window() == t.window; })));

    if (options.mode == Mode::Callgrind) {
        resetTo(t);
        // This flips the collecting state, so the block is what gets counted if collection was off
        // until now, as with callgrind's --collect-atstart=no. The reset stays ahead of it to keep
        // its repaint out.
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < options.steps; ++i)
            oneStep(t);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("steps=%d\nfinal_value=%d\n", options.steps, sliderValue(t));
        return 0;
    }

    std::vector<double> perStep, cpuPerStep;
    for (int b = 0; b < options.blocks; ++b) {
        // Every block starts from the same position, and the reset is settled before either clock
        // is read.
        resetTo(t);
        QElapsedTimer timer;
        const double cpu0 = processCpuUs();
        timer.start();
        for (int i = 0; i < options.steps; ++i)
            oneStep(t);
        // With 200 steps, a block of 50 ms gives 250 us per step.
        perStep.push_back(double(timer.nsecsElapsed()) / 1000.0 / options.steps);
        cpuPerStep.push_back((processCpuUs() - cpu0) / options.steps);
    }
    std::printf("steps=%d\nfinal_value=%d\n", options.steps, sliderValue(t));
    std::printf("wall_us_per_step=%.1f\n", median(perStep));
    // The program's own processor time; the rest of the wall time is the X server's and the waiting.
    std::printf("cpu_us_per_step=%.1f\n", median(cpuPerStep));
    // Dereferencing these needs at least one block, which the option check ensures.
    std::printf("wall_us_per_step_min=%.1f\nwall_us_per_step_max=%.1f\n", *std::min_element(perStep.begin(), perStep.end()),
                *std::max_element(perStep.begin(), perStep.end()));
    return 0;
}

} // namespace

// Compacts argv in place: "prog --steps 50 -x" becomes "prog -x" with argc 2. The write index
// never passes the read index, so no unread argument is overwritten.
void ParseStepOptions(int& argc, char** argv)
{
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        auto next = [&]() -> std::string_view {
            if (i + 1 >= argc)
                usage("an option lacks its value");
            return argv[++i];
        };
        auto number = [&] {
            // Text that is not a number comes out of atoi as 0 and is refused as well.
            const int n = std::atoi(next().data());
            if (n <= 0)
                usage("counts are positive");
            return n;
        };
        if (a == "--mode") {
            const std::string_view v = next();
            // usage does not return; the value after the comma just gives the expression its type.
            options.mode = v == "callgrind" ? Mode::Callgrind : v == "wall" ? Mode::Wall : (usage("--mode wall|callgrind"), Mode::Wall);
        } else if (a == "--input") {
            const std::string_view v = next();
            options.input = v == "key" ? Input::Key : v == "action" ? Input::Action : (usage("--input action|key"), Input::Action);
        } else if (a == "--steps") {
            options.steps = number();
        } else if (a == "--blocks") {
            options.blocks = number();
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
}

// Returns at once, and the work happens in the timer's callback. The callback holds copies of
// target and done, so the caller's own may be gone by then.
void StartStepBench(const StepTarget& target, std::function<void(int)> done)
{
    auto* rec = new PaintRecorder;
    qApp->installEventFilter(rec);
    auto* poll = new QTimer;
    QElapsedTimer* since = new QElapsedTimer;
    since->start();
    // Polls until the window is exposed, has been painted and has had no paint for a while.
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWindow* w = target.window->windowHandle();
        const bool drawn = w && w->isExposed() && rec->lastPaintMs >= 0 && rec->clock.elapsed() - rec->lastPaintMs > 300;
        if (!drawn && since->elapsed() < 20000)
            return;
        // Stopped before measuring, because measure processes events and a further timeout would
        // start a second measurement inside the first.
        poll->stop();
        int status = 1;
        if (drawn)
            status = measure(target, *rec);
        else
            std::fprintf(stderr, "step bench: the window was not drawn within 20 s\n");
        std::fflush(stdout);
        qApp->removeEventFilter(rec);
        delete rec;
        delete since;
        // Deleted later because this is the timer's own callback, whose captured done is still
        // needed on the next line.
        poll->deleteLater();
        done(status);
    });
    poll->start(20);
}
