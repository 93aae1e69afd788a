#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in for the desktop portal's colour picker on the session bus: it owns
org.freedesktop.portal.Desktop and answers org.freedesktop.portal.Screenshot.PickColor as the portal
documents it, returning the request's object path and then emitting Response(u, a{sv}) on that path.

    stand_in_portal.py --color 0.07,0.67,0.2      picks that colour (three doubles, 0 to 1)
    stand_in_portal.py --response 1               the user cancelled (2: the portal failed)
    stand_in_portal.py --silent                   returns the path and never answers
    stand_in_portal.py --no-color                 answers success without a colour
    stand_in_portal.py --error                    fails the call itself

It prints "ready" once it owns the name, and one line "call PARENT TOKEN PATH" for every call.
Runs under Debian's /usr/bin/python3 with python3-gi.
"""

import argparse
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="PickColor">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--color", type=lambda s: tuple(float(v) for v in s.split(",")))
    p.add_argument("--response", type=int, default=0)
    p.add_argument("--silent", action="store_true")
    p.add_argument("--no-color", action="store_true")
    p.add_argument("--error", action="store_true")
    p.add_argument("--delay", type=int, default=20, help="milliseconds before the answer")
    args = p.parse_args()

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    serial = [0]

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        parent, options = parameters.unpack()
        serial[0] += 1
        token = options.get("handle_token", f"t{serial[0]}")
        handle = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"
        print(f"call {parent or '-'} {token} {handle}", flush=True)
        if args.error:
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "the stand-in fails on purpose")
            return
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        if args.silent:
            return

        def answer():
            results = {}
            if args.color and not args.no_color:
                results["color"] = GLib.Variant("(ddd)", args.color)
            connection.emit_signal(None, handle, "org.freedesktop.portal.Request", "Response",
                                   GLib.Variant("(ua{sv})", (args.response, results)))
            return False

        GLib.timeout_add(args.delay, answer)

    def on_property(connection, sender, path, interface, name):
        return GLib.Variant("u", 2)

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], on_call, on_property, None)
    loop = GLib.MainLoop()

    def acquired(connection, name):
        print("ready", flush=True)

    def lost(connection, name):
        print(f"could not own {name}", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, acquired, lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
