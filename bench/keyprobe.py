#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long key presses wait for a program while it starts and prepares in its idle time.

    keyprobe.py PERIOD_MS COUNT -- HARNESS --popup keys --wait-ms N ...

Starts the harness (on $DISPLAY), and once it says its window is exposed sends COUNT presses and releases of
Shift through XTEST, one every PERIOD_MS, logging the monotonic time before each; the harness logs when each
press reached its focused widget. Prints key=value lines: the presses sent and received, the median and the
largest wait in milliseconds, and the send time (ms after exposed) of the press that waited longest.
"""
import ctypes
import subprocess
import sys
import time


def main():
    period, count = float(sys.argv[1]) / 1000, int(sys.argv[2])
    harness = sys.argv[sys.argv.index("--") + 1:]
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("keyprobe: cannot open the display")
    shift = x11.XKeysymToKeycode(display, 0xffe1)
    proc = subprocess.Popen(harness, stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    if line.strip() != "exposed":
        proc.kill()
        sys.exit("keyprobe: the harness did not say its window is exposed")
    exposed = time.monotonic()
    sent = []
    for i in range(count):
        target = exposed + i * period
        while time.monotonic() < target:
            pass
        sent.append(time.monotonic() * 1000)
        xtst.XTestFakeKeyEvent(display, shift, 1, 0)
        xtst.XTestFakeKeyEvent(display, shift, 0, 0)
        x11.XFlush(display)
    out = proc.communicate(timeout=120)[0]
    if proc.returncode != 0:
        sys.exit(f"keyprobe: the harness ended with {proc.returncode}")
    pressed = [float(v) for l in out.splitlines() if l.startswith("pressed_ms=") for v in l[11:].split(",") if v]
    waits = [p - s for s, p in zip(sent, pressed)]
    if not waits:
        sys.exit("keyprobe: no key reached the program")
    worst = max(range(len(waits)), key=lambda i: waits[i])
    ordered = sorted(waits)
    print(f"keys_sent={len(sent)} keys_received={len(pressed)} wait_median_ms={ordered[len(ordered) // 2]:.2f} "
          f"wait_max_ms={waits[worst]:.2f} worst_sent_after_exposed_ms={sent[worst] - exposed * 1000:.1f}")


if __name__ == "__main__":
    main()
