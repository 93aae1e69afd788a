// SPDX-License-Identifier: GPL-3.0-or-later
// The session's message bus, as Qt's accessibility bridge meets it.
#pragma once

// Called before the application object connects to the display. Where the session has no bus (no
// DBUS_SESSION_BUS_ADDRESS, no $XDG_RUNTIME_DIR/bus), libdbus would start one for the bridge at
// every start (dbus-launch) and leave it running after the program ends; instead the
// process is given the address where the session's bus would be, so that the bridge finds none and
// starts none. Where a bus exists nothing changes, and screen readers reach the program as before.
void KeepSessionBusFromAutolaunching();
