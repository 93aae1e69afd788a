#include "startup.h"

#include "application.h"
#include "clipbrd.h"

#include <QApplication>

#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool styleFromCommandLine = false;
} // namespace

bool StyleChosenOnCommandLine()
{
    return styleFromCommandLine;
}

namespace {

QtMessageHandler previousHandler = nullptr;
QString programName;
QStringList heldMessages;
// While Qt connects to the display, the libraries under it write to stderr directly; that goes
// to a memory file and is replayed only if the connection succeeds.
int realStderr = -1;
int heldStderr = -1;

void holdStderr()
{
    heldStderr = memfd_create("tintaro-startup", MFD_CLOEXEC);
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

// While Qt connects to the display, its warnings are held back and a fatal failure becomes one line.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages << message;
        return;
    }
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    const QString line = u"%1: cannot open the display%2; is an X server or a Wayland compositor running?"_qs.arg(
        programName, display.isEmpty() ? QString() : u" \""_qs + display + u"\""_qs);
    const bool debug = qEnvironmentVariableIsSet("TINTARO_DEBUG_STARTUP");
    releaseStderr(debug);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    if (debug) {
        for (const QString& h : heldMessages)
            std::fprintf(stderr, "  %s\n", qPrintable(h));
        std::fprintf(stderr, "  %s\n", qPrintable(message));
    }
    (void)context;
    std::fflush(stderr);
    // No core dump and no abort: the failure has been reported.
    _exit(1);
}

} // namespace

int RunProgram(int& argc, char** argv, const std::function<void()>& mainBlock)
{
    programName = QString::fromLocal8Bit(argc > 0 ? argv[0] : "tintaro").section(u'/', -1);
    bool platformGiven = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        platformGiven |= a == "-platform" || a == "--platform";
        styleFromCommandLine |= a == "-style" || a == "--style" || a.starts_with("-style=") || a.starts_with("--style=");
    }
    if (!platformGiven && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s: cannot start: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                     qPrintable(programName));
        return 1;
    }
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    holdStderr();
    QApplication qapp(argc, argv);
    releaseStderr(true);
    qInstallMessageHandler(previousHandler);
    for (const QString& m : std::exchange(heldMessages, {}))
        qWarning("%s", qPrintable(m));

    int status = 0;
    {
        TApplication app;
        try {
            mainBlock();
            status = app.ExitStatus();
        } catch (const EHalt& h) {
            status = h.status;
        }
        app.Shutdown();
    }
    // After the windows have gone, before Qt lets go of the display.
    TClipboard::KeepAfterExit();
    return status;
}

