// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "desktoptheme.h"
#include "endsignals.h"
#include "sessionbus.h"
#include "waylanddecorations.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// QT_LOGGING_RULES="desktop.startup.debug=true" shows what was held back when start-up fails.
Q_LOGGING_CATEGORY(lcStartup, "desktop.startup", QtWarningMsg)

QtMessageHandler previousHandler = nullptr;
QString programName;
QStringList heldMessages;
// While Qt connects to the display, the libraries under it write to stderr directly; that goes
// to a memory file and is replayed only if the connection succeeds.
int realStderr = -1;
int heldStderr = -1;

void holdStderr()
{
    heldStderr = memfd_create("held-stderr", MFD_CLOEXEC);
    if (heldStderr < 0)
        return;
    std::fflush(stderr);
    realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (realStderr < 0 || dup2(heldStderr, STDERR_FILENO) < 0) {
        close(heldStderr);
        heldStderr = -1;
    }
}

// Puts stderr back; what was held is written out when replay is true.
void releaseStderr(bool replay)
{
    if (heldStderr < 0)
        return;
    std::fflush(stderr);
    dup2(realStderr, STDERR_FILENO);
    if (replay) {
        char buf[4096];
        lseek(heldStderr, 0, SEEK_SET);
        for (ssize_t n; (n = read(heldStderr, buf, sizeof buf)) > 0;)
            if (write(STDERR_FILENO, buf, std::size_t(n)) != n)
                break;
    }
    close(heldStderr);
    close(realStderr);
    heldStderr = realStderr = -1;
}

// A start-up that failed: one line on stderr and status 1, with no core dump and no abort. What was
// held back is shown under it only when asked for.
[[noreturn]] void failStartup(const QString& line, const QString& lastMessage = {})
{
    const bool debug = lcStartup().isDebugEnabled();
    releaseStderr(debug);
    std::fprintf(stderr, "%s: %s\n", qPrintable(programName), qPrintable(line));
    if (debug) {
        for (const QString& h : heldMessages)
            std::fprintf(stderr, "  %s\n", qPrintable(h));
        if (!lastMessage.isEmpty())
            std::fprintf(stderr, "  %s\n", qPrintable(lastMessage));
    }
    std::fflush(stderr);
    _exit(1);
}

// While Qt connects to the display, its warnings are held back and a fatal failure becomes one line.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    (void)context;
    if (type != QtFatalMsg) {
        heldMessages << message;
        return;
    }
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    failStartup(u"cannot open the display%1; is an X server or a Wayland compositor running?"_s.arg(
                    display.isEmpty() ? QString() : u" \""_s + display + u"\""_s),
                message);
}

// The name of the program's file, for a program started without even its name.
QByteArray executableName()
{
    std::error_code error;
    return QByteArray::fromStdString(std::filesystem::read_symlink("/proc/self/exe", error).filename().string());
}

// The QApplication's life: start-up and the program's life on it.
int runWithQt(char* name, const std::function<int()>& life, const std::function<void()>& endRequested)
{
    // Qt sees the program's name and nothing else: the command line is not Qt's to read (-display,
    // -style, -title, -geometry, -reverse and the rest). Qt's environment variables still apply.
    int qtArgc = 1;
    char* qtArgv[] = {name, nullptr};
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    holdStderr();
    LeaveOutDesktopThemeWhereItChangesNothing();
    LeaveOutEglWhereTheCompositorDecorates();
    QApplication qapp(qtArgc, qtArgv);
    // A platform without a screen could show no window.
    if (QGuiApplication::screens().isEmpty())
        failStartup(u"cannot start: the platform \"%1\" offers no screen"_s.arg(QGuiApplication::platformName()));
    ApplyLeftOutDesktopTheme();
    releaseStderr(true);
    qInstallMessageHandler(previousHandler);
    for (const QString& m : std::exchange(heldMessages, {}))
        qWarning("%s", qPrintable(m));
    // A signal during start-up ends it here, before anything is shown.
    if (EndingSignal())
        return 0;
    WatchEndingSignals(endRequested);
    return life();
}

} // namespace

int RunOnDisplay(int& argc, char** argv, const std::function<int()>& life, const std::function<void()>& endRequested)
{
    QByteArray name = argc > 0 && argv[0] && *argv[0] ? QByteArray(argv[0]) : executableName();
    programName = QString::fromLocal8Bit(name).section(u'/', -1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s: cannot start: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                     qPrintable(programName));
        return 1;
    }
    CatchEndingSignals();
    KeepSessionBusFromAutolaunching();
    const int status = runWithQt(name.data(), life, endRequested);
    // Ended by a signal: once life has ended the program as it ends (its windows gone, the clipboard
    // handed over), the process ends by that signal with its default action, so that whoever started
    // it sees it killed by the signal.
    const int sig = EndingSignal();
    StopCatchingEndingSignals();
    if (sig != 0) {
        raise(sig);
        _exit(128 + sig);
    }
    return status;
}
