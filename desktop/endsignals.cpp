// SPDX-License-Identifier: GPL-3.0-or-later
#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Lock-free, and so safe to touch from a signal handler.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool caught[NSIG] = {};
// The handler writes a byte here; the event loop reads it (the self-pipe).
int wakeRead = -1;
int wakeWrite = -1;

void setDefaultAction(int sig)
{
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

// Async-signal-safe calls only.
extern "C" void onEndingSignal(int sig)
{
    int none = 0;
    if (!received.compare_exchange_strong(none, sig)) {
        // A second one while ending: at once, as if it had never been caught. It is blocked while this
        // handler runs, and so takes effect as the handler returns.
        setDefaultAction(sig);
        raise(sig);
        return;
    }
    const int savedErrno = errno;
    const char byte = 1;
    // The pipe does not block: when it is full, the loop has been woken already.
    if (write(wakeWrite, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

} // namespace

void CatchEndingSignals()
{
    int fds[2];
    if (wakeWrite >= 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : EndingSignals)
        sigaddset(&action.sa_mask, sig);
    for (int sig : EndingSignals) {
        struct sigaction previous = {};
        sigaction(sig, nullptr, &previous);
        // A signal ignored by whoever started us stays ignored: nohup for SIGHUP, a shell's background job for SIGINT.
        if (previous.sa_handler == SIG_IGN)
            continue;
        caught[sig] = sigaction(sig, &action, nullptr) == 0;
    }
}

void WatchEndingSignals(const std::function<void()>& onSignal)
{
    if (wakeRead < 0 || !QCoreApplication::instance())
        return;
    auto* notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onSignal] {
        char bytes[16];
        while (read(wakeRead, bytes, sizeof bytes) > 0) {
        }
        // Once: a second signal does not come here, it ends the process in the handler.
        notifier->setEnabled(false);
        onSignal();
    });
}

int EndingSignal()
{
    return received.load();
}

void StopCatchingEndingSignals()
{
    for (int sig : EndingSignals)
        if (std::exchange(caught[sig], false))
            setDefaultAction(sig);
}
