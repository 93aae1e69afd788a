// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus address the program leaves for libdbus: untouched where the session has a bus,
// the place a bus would be where it has none, so that nothing is autolaunched.
#include "sessionbus.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening-free Unix socket bound at path, as a bus daemon's would be.
int bindSocket(const QByteArray& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    // The caller owns the descriptor. Closing it frees the socket but leaves the file at path,
    // which has to be removed separately.
    return fd;
}

} // namespace

class tst_SessionBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aGivenAddressIsKept();
    void aBusInTheRuntimeFolderIsLeftToLibdbus();
    void withoutABusTheRuntimeFoldersPlaceIsGiven();
    void aFileThatIsNoSocketIsNoBus();
    void thePathIsEscaped();
    void withoutARuntimeFolderTheSystemdPlaceIsGiven();

private:
    // One folder serves the whole run, as the test object is made once, so anything a test puts in
    // it is still there for the next.
    QTemporaryDir dir_;
    QByteArray runtime_;
    int socket_ = -1;
};

// Runs before each test and gives it the same start: an empty runtime folder and no address set.
// mkpath also succeeds when the folder is left from an earlier test.
void tst_SessionBus::init()
{
    QVERIFY(dir_.isValid());
    runtime_ = QFile::encodeName(dir_.path()) + "/run";
    QVERIFY(QDir().mkpath(QString::fromLocal8Bit(runtime_)));
    qputenv("XDG_RUNTIME_DIR", runtime_);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Runs after a failed test too, where QVERIFY or QCOMPARE returned early, so the tests need not
// close the socket themselves.
void tst_SessionBus::cleanup()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    // A leftover socket file would make the next bind to this path fail, and would look like a bus
    // to the tests that expect none.
    QFile::remove(QString::fromLocal8Bit(runtime_ + "/bus"));
}

void tst_SessionBus::aGivenAddressIsKept()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/dbus-given,guid=0123");
    KeepSessionBusFromAutolaunching();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/tmp/dbus-given,guid=0123"));
}

void tst_SessionBus::aBusInTheRuntimeFolderIsLeftToLibdbus()
{
    socket_ = bindSocket(runtime_ + "/bus");
    QVERIFY(socket_ >= 0);
    KeepSessionBusFromAutolaunching();
    // Checks for unset rather than empty: a variable set to an empty string would fail here.
    QVERIFY(!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
}

void tst_SessionBus::withoutABusTheRuntimeFoldersPlaceIsGiven()
{
    KeepSessionBusFromAutolaunching();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + runtime_ + "/bus");
}

void tst_SessionBus::aFileThatIsNoSocketIsNoBus()
{
    QFile file(QString::fromLocal8Bit(runtime_ + "/bus"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    KeepSessionBusFromAutolaunching();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + runtime_ + "/bus");
}

void tst_SessionBus::thePathIsEscaped()
{
    // The space, comma, equals sign and semicolon become %20, %2c, %3d and %3b, in lower-case hex,
    // while slashes stay. In a D-Bus address a bare comma would end the path and a semicolon would
    // start another address.
    const QByteArray odd = QFile::encodeName(dir_.path()) + "/run time,=;";
    QVERIFY(QDir().mkpath(QString::fromLocal8Bit(odd)));
    qputenv("XDG_RUNTIME_DIR", odd);
    KeepSessionBusFromAutolaunching();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + QFile::encodeName(dir_.path()) + "/run%20time%2c%3d%3b/bus");
}

void tst_SessionBus::withoutARuntimeFolderTheSystemdPlaceIsGiven()
{
    // init() sets the variable again before the next test.
    qunsetenv("XDG_RUNTIME_DIR");
    KeepSessionBusFromAutolaunching();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/" + QByteArray::number(getuid()) + "/bus");
}

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_sessionbus.moc"
