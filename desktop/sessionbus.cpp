// SPDX-License-Identifier: GPL-3.0-or-later
#include "sessionbus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bus socket as libdbus looks for it when no address is given: $XDG_RUNTIME_DIR/bus, a socket
// of this user's.
bool runtimeBusExists(const QByteArray& path)
{
    struct stat st {};
    return !path.isEmpty() && lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

// A D-Bus address names a path with every byte outside a few safe ones written as %XX.
QByteArray escapedForAddress(const QByteArray& path)
{
    QByteArray out;
    for (const char c : path) {
        const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '/' ||
                          c == '.' || c == '*';
        if (safe)
            out += c;
        else
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

void KeepSessionBusFromAutolaunching()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // libdbus finds this one itself.
    if (!runtimeDir.isEmpty() && runtimeBusExists(runtimeDir + "/bus"))
        return;
    // Where the session's bus would be (the systemd place when the runtime folder is not given), in
    // place of libdbus's fallback, "autolaunch:"; if nothing listens there, the bridge stays idle.
    const QByteArray bus = (runtimeDir.isEmpty() ? "/run/user/" + QByteArray::number(getuid()) : runtimeDir) + "/bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + escapedForAddress(bus));
}
