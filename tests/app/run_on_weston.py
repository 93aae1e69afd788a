#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Tintaro on the Wayland platform under a private headless Weston and checks that its main
window is mapped with the desktop entry's app id and that its contents reach the compositor.

    run_on_weston.py PROGRAM APP_ID OUTPUT_SCALE
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

program, app_id, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
TITLE = "Tintaro 1.0"
CLIENT = (577, 425)
# The sixteen preset swatches, left to right, and where the strip's cells are in the client area.
PRESETS = ["000000", "800000", "008000", "808000", "000080", "800080", "008080", "c0c0c0",
           "808080", "ff0000", "00ff00", "ffff00", "0000ff", "ff00ff", "00ffff", "ffffff"]
STRIP_ROW, FIRST_CELL_CENTRE, CELL_STEP = 142, 143, 16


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


def main():
    with tempfile.TemporaryDirectory(prefix="tintaro-weston-") as runtime:
        os.chmod(runtime, 0o700)
        shots = os.path.join(runtime, "shots")
        os.mkdir(shots)
        socket = "tintaro-test"
        # Nothing of the caller's display or scaling reaches the program: only the compositor's.
        unwanted = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI")
        env = {k: v for k, v in os.environ.items() if k not in unwanted}
        env["XDG_RUNTIME_DIR"] = runtime
        # The pixman renderer draws the output in memory, so that the screenshooter can read it;
        # --debug offers the scene graph and the screenshooter to clients.
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={socket}", "--idle-time=0", "--debug",
             "--no-config", "--width=1280", "--height=1024", f"--scale={scale}", f"--log={runtime}/weston.log"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = None
        try:
            wait_for(lambda: weston.poll() is not None or os.path.exists(os.path.join(runtime, socket)), "the Weston socket")
            if weston.poll() is not None:
                raise SystemExit("weston ended at start:\n" + open(f"{runtime}/weston.log").read())
            env["WAYLAND_DISPLAY"] = socket
            app_env = dict(env, QT_QPA_PLATFORM="wayland")
            app_err = open(os.path.join(runtime, "tintaro.err"), "w+")
            app = subprocess.Popen([program], env=app_env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=app_err)

            def mapped_window():
                if app.poll() is not None:
                    raise SystemExit(f"tintaro ended with status {app.returncode}:\n" + open(app_err.name).read())
                graph = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True, text=True).stdout
                # A view exists once the window is mapped, which takes a committed buffer.
                m = re.search(rf"top-level window '{re.escape(TITLE)}' of (\S+),.*?\n.*?\n\s*\[opaque: \((\d+), (\d+)\) -> \((\d+), (\d+)\)\]",
                              graph)
                return m and (m.group(1), *map(int, m.groups()[1:]))

            found_id, x1, y1, x2, y2 = wait_for(mapped_window, "the main window to be mapped")
            if found_id != app_id:
                raise SystemExit(f"the window's app id is {found_id!r}, the desktop entry is {app_id!r}")
            if (x2 - x1, y2 - y1) != CLIENT:
                raise SystemExit(f"the opaque client area is {x2 - x1}x{y2 - y1}, not {CLIENT[0]}x{CLIENT[1]}")

            def swatches_on_screen():
                for f in os.listdir(shots):
                    os.remove(os.path.join(shots, f))
                if subprocess.run(["weston-screenshooter"], env=env, cwd=shots, capture_output=True).returncode != 0:
                    return None
                files = os.listdir(shots)
                if len(files) != 1:
                    return None
                # The output is drawn at its scale, so a logical pixel is scale x scale screen pixels.
                y = (y1 + STRIP_ROW) * scale + scale // 2
                row = subprocess.run(["convert", os.path.join(shots, files[0]), "-crop", f"{CLIENT[0] * scale}x1+{x1 * scale}+{y}",
                                      "+repage", "-depth", "8", "rgb:-"], capture_output=True).stdout
                seen = []
                for i in range(len(PRESETS)):
                    x = (FIRST_CELL_CENTRE + CELL_STEP * i) * scale + scale // 2
                    seen.append(row[3 * x:3 * x + 3].hex())
                return seen if seen == PRESETS else None

            wait_for(swatches_on_screen, "the swatch strip to appear in a screenshot")
            if app.poll() is not None:
                raise SystemExit(f"tintaro ended with status {app.returncode}")
            stop(app)
            errors = open(app_err.name).read()
            if errors.strip():
                raise SystemExit("tintaro wrote to stderr on Wayland:\n" + errors)
            print(f"mapped at ({x1}, {y1}) on an output of scale {scale}, app id {found_id}; the swatches reached the screen")
        finally:
            if app:
                stop(app)
            stop(weston)


main()
