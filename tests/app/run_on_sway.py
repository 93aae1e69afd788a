#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Tintaro on a private headless sway, a wlroots compositor that draws server-side decorations
(xdg-decoration), and checks that the compositor draws its title bar and that the program loads no EGL
(neither Mesa's EGL nor LLVM is mapped), and that EGL is loaded as Qt loads it where the user names the
client buffer integration.

    run_on_sway.py PROGRAM APP_ID

sway refuses to run as root: as root it is run as nobody, in a runtime folder of nobody's.
"""
import glob
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

program, app_id = sys.argv[1], sys.argv[2]
TITLE = "Tintaro 1.0"


def wait_for(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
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


def windows(tree):
    if tree.get("app_id") is not None:
        yield tree
    for child in tree.get("nodes", []) + tree.get("floating_nodes", []):
        yield from windows(child)


def main():
    with tempfile.TemporaryDirectory(prefix="tintaro-sway-") as top:
        runtime = os.path.join(top, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(top, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1280x1024\n")
        as_user = []
        if os.geteuid() == 0:
            os.chmod(top, 0o755)
            os.chown(runtime, 65534, 65534)
            as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        env = {"PATH": "/usr/bin:/bin", "HOME": runtime, "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        sway = subprocess.Popen(as_user + ["sway", "-c", config], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            socket = wait_for(lambda: sway.poll() is None and glob.glob(os.path.join(runtime, "wayland-*[0-9]")), "sway's socket")[0]
            ipc = wait_for(lambda: glob.glob(os.path.join(runtime, "sway-ipc.*.sock")), "sway's IPC socket")[0]
            unwanted = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
                        "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "QT_WAYLAND_SHELL_INTEGRATION", "QT_WAYLAND_DECORATION")
            base = {k: v for k, v in os.environ.items() if k not in unwanted}
            base.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=os.path.basename(socket), QT_QPA_PLATFORM="wayland")
            for case, extra, egl_expected in (("as the program starts", {}, False),
                                              ("the user's buffer integration", {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "wayland-egl"}, True)):
                err = open(os.path.join(top, "tintaro.err"), "w+")
                app = subprocess.Popen([program], env=dict(base, **extra), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
                try:
                    def shown():
                        if app.poll() is not None:
                            raise SystemExit(f"{case}: tintaro ended with status {app.returncode}:\n" + open(err.name).read())
                        out = subprocess.run(["swaymsg", "-s", ipc, "-t", "get_tree", "-r"], capture_output=True, text=True).stdout
                        try:
                            tree = json.loads(out)
                        except json.JSONDecodeError:
                            return None
                        window = next((w for w in windows(tree) if w.get("pid") == app.pid and w.get("name") == TITLE), None)
                        seen[0] = window and window["border"]
                        # sway's own title bar: a "normal" border with a decoration rectangle; "csd" where the client draws it.
                        return window if window and window["border"] == "normal" and window["deco_rect"]["height"] > 0 else None

                    seen = [None]
                    try:
                        window = wait_for(shown, f"{case}: the main window with the compositor's title bar")
                    except SystemExit as e:
                        raise SystemExit(f"{e} (its border: {seen[0]!r})")
                    if window["app_id"] != app_id:
                        raise SystemExit(f"{case}: the app id is {window['app_id']!r}, not {app_id!r}")
                    maps = open(f"/proc/{app.pid}/maps").read()
                    egl = "libEGL_mesa" in maps or "libLLVM" in maps
                    if egl != egl_expected:
                        raise SystemExit(f"{case}: EGL {'loaded' if egl else 'not loaded'}, expected the opposite")
                    if app.poll() is not None:
                        raise SystemExit(f"{case}: tintaro ended with status {app.returncode}")
                finally:
                    stop(app)
                errors = [l for l in open(err.name).read().splitlines() if l.strip() and not l.startswith("QStandardPaths:")]
                if errors:
                    raise SystemExit(f"{case}: tintaro wrote to stderr:\n" + "\n".join(errors))
                print(f"{case}: sway's title bar on '{TITLE}', EGL {'loaded' if egl_expected else 'not loaded'}")
        finally:
            stop(sway)


main()
