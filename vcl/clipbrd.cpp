#include "clipbrd.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

bool TClipboard::Open()
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return false;
    ++openCount_;
    return true;
}

void TClipboard::Close()
{
    if (openCount_ == 0 || --openCount_ > 0)
        return;
    // Ownership passes to Qt, which serves the data until another program takes the clipboard.
    if (pending_)
        QGuiApplication::clipboard()->setMimeData(pending_.release());
}

void TClipboard::Clear()
{
    const bool opened = Open();
    pending_ = std::make_unique<QMimeData>();
    if (opened)
        Close();
}

void TClipboard::SetTextBuf(const QString& text)
{
    if (!Open())
        return;
    if (!pending_)
        pending_ = std::make_unique<QMimeData>();
    // Only text/plain: Qt offers it on X11 under the usual plain-text names and nothing else.
    pending_->setText(text);
    Close();
}

QString TClipboard::AsText() const
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return {};
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString& text)
{
    if (!Open())
        return;
    Clear();
    SetTextBuf(text);
    Close();
}

namespace {

// Next to the program in the build tree, or in libexec when installed; never looked up on PATH.
QString keeperPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& p : {dir + u"/tintaro-clipboard"_qs, dir + u"/../libexec/tintaro/tintaro-clipboard"_qs})
        if (QFileInfo(p).isExecutable())
            return p;
    return {};
}

bool writeAll(int fd, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool TClipboard::KeepAfterExit()
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return false;
    const QByteArray text = clipboard->text().toUtf8();
    const QByteArray path = QFile::encodeName(keeperPath());
    if (text.isEmpty() || path.isEmpty())
        return false;

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the helper outlives us and does not die with our terminal.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    writeAll(in[1], text);
    close(in[1]);

    // One byte says how it went; a helper that does not answer in time is not waited for.
    char answer = 0;
    pollfd pfd{out[0], POLLIN, 0};
    if (poll(&pfd, 1, 2000) == 1 && read(out[0], &answer, 1) != 1)
        answer = 0;
    close(out[0]);
    if (answer != 'k')
        waitpid(pid, nullptr, answer ? 0 : WNOHANG);
    return answer == 'k';
}
