// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipbrd.h"

#include "x11clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

namespace {

// A program that holds the clipboard and answers does so within milliseconds; a paste waits no longer than
// this for one that does not, which Qt would wait 5 s for at each of its three requests.
constexpr std::chrono::milliseconds TextAnswerTime{1000};

} // namespace

// The plain text on Qt's clipboard as its bytes, asked for by its formats alone: whatever else the
// clipboard offers is never converted, and a look at the list of its formats would load every image reader
// Qt has, to learn which of them it could show as a picture.
QByteArray TClipboard::plainText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    const QByteArray utf8 = data->data(QStringLiteral("text/plain;charset=utf-8"));
    return utf8.isEmpty() ? data->data(QStringLiteral("text/plain")) : utf8;
}

bool TClipboard::onX11() const
{
    return QGuiApplication::platformName() == u"xcb";
}

void TClipboard::RequestText(QObject* receiver, qsizetype limit, TClipboardTextEvent answered)
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return answered(TClipboardAnswer::NoText, {});
    if (onX11()) {
        if (!x11Text_)
            x11Text_ = std::make_unique<TX11ClipboardText>();
        x11Text_->Read(
            limit, TextAnswerTime,
            [receiver = QPointer<QObject>(receiver), answered = std::move(answered)](TClipboardTextEnd end, const QByteArray& utf8) {
                if (!receiver)
                    return;
                switch (end) {
                case TClipboardTextEnd::Text: return answered(TClipboardAnswer::Text, utf8);
                case TClipboardTextEnd::NoText: return answered(TClipboardAnswer::NoText, {});
                case TClipboardTextEnd::NoAnswer: return answered(TClipboardAnswer::NoAnswer, {});
                case TClipboardTextEnd::TooLarge: return answered(TClipboardAnswer::TooLarge, {});
                }
            });
        return;
    }
    // Qt's own way: on Wayland it reads on this thread; offscreen the clipboard is the process's own.
    const QByteArray utf8 = plainText();
    if (utf8.isEmpty())
        return answered(TClipboardAnswer::NoText, {});
    if (utf8.size() > limit)
        return answered(TClipboardAnswer::TooLarge, {});
    answered(TClipboardAnswer::Text, utf8);
}

bool TClipboard::MayHoldText()
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return false;
    if (onX11()) {
        if (!x11Text_)
            x11Text_ = std::make_unique<TX11ClipboardText>();
        return x11Text_->MayHoldText();
    }
    return !plainText().isEmpty();
}

namespace {

QStringList keeperPaths;

// A clipboard manager that answers does so within milliseconds; one that does not answer at all (Qt
// itself would wait 5 s for it) is given up on before the end would feel slow.
constexpr std::chrono::milliseconds ManagerAnswerTime{300};
// The keeper answers once it has connected to the display and taken the clipboard, a few ms; a keeper
// that has not answered by then is left to itself, so that the end never hangs on it.
constexpr int KeeperAnswerMs = 2000;
// Qt learns that the keeper took the clipboard from the next event it reads.
constexpr std::chrono::milliseconds QtLetGoTime{250};

// One descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Both ends of a local stream socket, closed on exec. A socket rather than a pipe: writing to a
// keeper that has gone is an error, not a SIGPIPE.
bool makeChannel(UniqueFd& ours, UniqueFd& keepers)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    ours.reset(fds[0]);
    keepers.reset(fds[1]);
    return true;
}

QString keeperPath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& p : keeperPaths)
        if (const QString path = QDir::cleanPath(programFolder.absoluteFilePath(p)); QFileInfo(path).isExecutable())
            return path;
    return {};
}

bool sendAll(int fd, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = send(fd, data.constData() + done, std::size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Starts the keeper on the display, gives it the text, and waits for its answer; whether it took the clipboard.
bool startKeeper(const QByteArray& path, const QByteArray& display, const QByteArray& text)
{
    UniqueFd textOut, textIn, answerIn, answerOut;
    if (!makeChannel(textOut, textIn) || !makeChannel(answerIn, answerOut))
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, textIn.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answerOut.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the keeper outlives us and does not die with our terminal.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(display.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    textIn.reset();
    answerOut.reset();
    if (spawned != 0)
        return false;
    sendAll(textOut.get(), text);
    textOut.reset();

    // One byte says how it went.
    char answer = 0;
    pollfd pfd{answerIn.get(), POLLIN, 0};
    if (poll(&pfd, 1, KeeperAnswerMs) == 1 && read(answerIn.get(), &answer, 1) != 1)
        answer = 0;
    // A keeper that failed has ended or is ending; one that is late is not waited for.
    if (answer != 'k')
        waitpid(pid, nullptr, answer ? 0 : WNOHANG);
    return answer == 'k';
}

} // namespace

void TClipboard::SetKeeperPaths(const QStringList& paths)
{
    keeperPaths = paths;
}

bool TClipboard::KeepAfterExit()
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return false;
    const QByteArray text = clipboard->text().toUtf8();
    if (text.isEmpty())
        return false;
    // The program asks the manager itself, and briefly: Qt's own request as it shuts down waits up to 5 s.
    const bool managerRuns = X11ClipboardManagerRuns();
    if (managerRuns && HandClipboardToManager(clipboard, ManagerAnswerTime) == TManagerAnswer::Saved)
        return true;
    const QByteArray path = QFile::encodeName(keeperPath());
    const QByteArray display = X11DisplayName();
    if (!path.isEmpty() && !display.isEmpty() && startKeeper(path, display, text)) {
        // Qt sees the keeper take the clipboard, and then asks no manager to save it as it shuts down.
        WaitForQtToLetGoOfClipboard(clipboard, QtLetGoTime);
        return true;
    }
    // Nothing took the text. Qt would ask the manager that has just said no, or nothing, once more, and
    // wait for it.
    if (managerRuns && clipboard->ownsClipboard())
        clipboard->clear();
    return false;
}
