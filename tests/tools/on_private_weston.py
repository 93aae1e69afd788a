#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command on a private headless Weston of its own.

    on_private_weston.py [--timeline FILE] -- COMMAND...
        Starts Weston (headless, the pixman renderer, a runtime folder and socket of its own, no X server for
        the command), runs COMMAND there with QT_QPA_PLATFORM=wayland and ends with its status. With
        --timeline, Weston's timeline log scope (each surface commit, with its time) is written to FILE.

Weston is stopped here even when the command fails. The wait for its socket polls with a deadline.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time


def main():
    args = sys.argv[1:]
    timeline = None
    if args[:1] == ["--timeline"]:
        timeline, args = args[1], args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        sys.exit("usage: on_private_weston.py [--timeline FILE] -- COMMAND...")
    command = args[1:]
    with tempfile.TemporaryDirectory(prefix="tintaro-weston-") as runtime:
        os.chmod(runtime, 0o700)
        socket = "wayland-tintaro"
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_RUNTIME_DIR"] = runtime
        extra = ["--debug", f"--logger-scopes=log,timeline", f"--log={timeline}"] if timeline else [f"--log={runtime}/weston.log"]
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={socket}", "--idle-time=0", "--no-config",
             "--width=1280", "--height=1024"] + extra,
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20
            while not os.path.exists(os.path.join(runtime, socket)):
                if weston.poll() is not None or time.monotonic() > deadline:
                    sys.exit("weston did not start")
                time.sleep(0.05)
            env["WAYLAND_DISPLAY"] = socket
            env["QT_QPA_PLATFORM"] = "wayland"
            status = subprocess.call(command, env=env)
        finally:
            if weston.poll() is None:
                weston.send_signal(signal.SIGTERM)
                try:
                    weston.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    weston.kill()
                    weston.wait()
        sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
