#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command on the Wayland platform under a private Weston nested in a private Xvfb, which gives Weston a
seat with a keyboard and a pointer (a headless Weston has none, and no clipboard): the pointer is put over
Weston's window, so that its seat has the keyboard.

    on_nested_weston.py -- COMMAND...
"""
import os
import signal
import subprocess
import sys
import tempfile
import time


def wait_for(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise SystemExit(f"timed out waiting for {what}")


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    command = sys.argv[sys.argv.index("--") + 1:]
    with tempfile.TemporaryDirectory(prefix="tintaro-nested-weston-") as runtime:
        os.chmod(runtime, 0o700)
        unwanted = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS")
        env = {k: v for k, v in os.environ.items() if k not in unwanted}
        env["XDG_RUNTIME_DIR"] = runtime
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"], pass_fds=(w,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        weston = None
        try:
            env["DISPLAY"] = ":" + os.read(r, 64).decode().strip()
            os.close(r)
            socket = "tintaro-nested"
            weston = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={socket}", "--idle-time=0", "--no-config",
                 "--width=800", "--height=600", f"--log={runtime}/weston.log"],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: weston.poll() is not None or os.path.exists(os.path.join(runtime, socket)), "the Weston socket")
            if weston.poll() is not None:
                raise SystemExit("weston ended at start:\n" + open(f"{runtime}/weston.log").read())
            # The seat has the keyboard while the X pointer is over Weston's window, at the screen's top left.
            wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=env,
                                            capture_output=True).returncode == 0, "Weston's window")
            subprocess.run(["xdotool", "mousemove", "200", "200"], env=env, check=True)
            env["WAYLAND_DISPLAY"] = socket
            env["QT_QPA_PLATFORM"] = "wayland"
            del env["DISPLAY"]
            return subprocess.run(command, env=env).returncode
        finally:
            if weston:
                stop(weston)
            stop(xvfb)


sys.exit(main())
