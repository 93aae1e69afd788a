#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command on a private X server of its own, for the leak checks that must see the X11 clipboard.

    on_private_x.py [--hand-over] -- COMMAND...
        Starts Xvfb (no network listener, its display number chosen by the server, a cookie of its own),
        runs COMMAND there with QT_QPA_PLATFORM=xcb and ends with its status. With --hand-over, COMMAND
        must leave exactly one clipboard keeper behind, serving a BODY tag; another program then takes
        the clipboard and the keeper must end by itself.
    on_private_x.py --keeper-memcheck VALGRIND KEEPER
        Runs the clipboard keeper under valgrind's memcheck through a whole life: it takes a text, serves
        it under every plain-text name, loses the clipboard to another program and ends; any memory error
        or leaked block fails.

Everything started here is stopped here, even when a check fails. Every wait polls with a deadline.
"""

import contextlib
import ctypes
import os
import re
import secrets
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG, PR_SET_CHILD_SUBREAPER = 1, 36
TAG = re.compile(r"<BODY BGCOLOR=#[0-9A-F]{6} TEXT=#[0-9A-F]{6} LINK=#[0-9A-F]{6} VLINK=#[0-9A-F]{6} ALINK=#[0-9A-F]{6}>")
KEEPER_TEXT = "<BODY BGCOLOR=#000080 TEXT=#FFFF80 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"


class Failed(Exception):
    pass


def wait_for(what, probe, accept=bool, timeout=10.0, interval=0.05):
    """Polls probe() until accept(value) holds and returns the value. A try whose tool timed out is a failed
    try, and the next one follows while the deadline lasts; at the deadline the failure names what was
    awaited and the last value seen."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value, error = probe(), None
        except subprocess.TimeoutExpired as e:
            value, error = None, e
        if error is None and accept(value):
            return value
        if time.monotonic() >= deadline:
            raise Failed(f"waited {timeout:g} s for {what}; last seen: {error or repr(value)}")
        time.sleep(interval)


def _die_with_parent():
    # Started from a wrapper that CTest may kill outright: nothing here outlives it.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def descendants():
    """(pid, command name) of every live process below this one."""
    table = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1 : stat.rindex(")")]
        state, parent = stat[stat.rindex(")") + 2 :].split()[:2]
        if state != "Z":
            table[int(entry)] = (int(parent), comm)
    found, todo = [], [os.getpid()]
    while todo:
        p = todo.pop()
        for pid, (parent, comm) in table.items():
            if parent == p:
                found.append((pid, comm))
                todo.append(pid)
    return found


def reap():
    with contextlib.suppress(ChildProcessError):
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass


class XServer:
    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="tintaro-leaks-x-")
        self.xvfb = None
        self.log = None
        self.env = dict(os.environ)

    def __enter__(self):
        xauth = os.path.join(self.tmp, "Xauthority")
        # One wildcard entry: the display number is the server's choice, made after the file is written.
        with open(xauth, "wb") as f:
            field = lambda data: struct.pack(">H", len(data)) + data  # noqa: E731
            f.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1")
                    + field(secrets.token_bytes(16)))
        os.chmod(xauth, 0o600)
        r, w = os.pipe()
        # -displayfd: the server takes the first free display number and writes it to us;
        # -nolisten tcp: no network listener, only the local socket.
        self.log = open(os.path.join(self.tmp, "xvfb.log"), "wb")
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-auth", xauth, "-screen", "0",
                                      "1280x1024x24", "-dpi", "96", "-noreset"], stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, pass_fds=(w,), preexec_fn=_die_with_parent)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 15
        try:
            with os.fdopen(r, "rb", buffering=0) as pipe:
                while not number.endswith(b"\n"):
                    left = deadline - time.monotonic()
                    if left <= 0 or not select.select([pipe], [], [], left)[0]:
                        raise Failed("Xvfb did not report a display number")
                    chunk = pipe.read(16)
                    if not chunk:
                        raise Failed("Xvfb exited before reporting a display number")
                    number += chunk
        except BaseException:
            self.close()
            raise
        run = os.path.join(self.tmp, "run")
        os.mkdir(run, 0o700)
        self.env.update(DISPLAY=f":{int(number)}", XAUTHORITY=xauth, XDG_RUNTIME_DIR=run, QT_QPA_PLATFORM="xcb")
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        # Whatever is left below this process (a keeper, an xclip) goes first, then the server.
        for pid, _ in descendants():
            if self.xvfb is None or pid != self.xvfb.pid:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        reap()
        if self.log is not None:
            self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def clipboard(self, target=None):
        """The clipboard's text as another program reads it, or None. xclip waits for the owner's answer without
        an end of its own (an owner that lets go as it is asked never answers), so a try has a time-out, shorter
        than the waits it is made in."""
        args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        r = subprocess.run(args, env=self.env, capture_output=True, timeout=3)
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None

    def take_clipboard(self, text):
        """Another program takes the clipboard: xclip in the foreground serves it until it loses it."""
        p = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard"], env=self.env, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        p.stdin.write(text.encode())
        p.stdin.close()
        wait_for("the other program to hold the clipboard", lambda: self.clipboard() == text)
        return p


def keepers():
    return [pid for pid, comm in descendants() if comm == "tintaro-clipboa"]


def run_command(x, argv, hand_over):
    status = subprocess.run(argv, env=x.env, stdin=subprocess.DEVNULL).returncode
    if status != 0 or not hand_over:
        return status
    left = keepers()
    if len(left) != 1:
        raise Failed(f"after the end, {len(left)} clipboard keepers run, not one: {descendants()}")
    served = wait_for("the keeper to serve a BODY tag after the end", x.clipboard, lambda text: text and TAG.fullmatch(text))
    print(f"after the end the keeper serves {served}", flush=True)
    x.take_clipboard("taken by another program")
    wait_for("the keeper to end once another program took the clipboard", lambda: not keepers())
    return 0


def keeper_memcheck(x, valgrind, keeper):
    log = os.path.join(x.tmp, "keeper-memcheck.log")
    p = subprocess.Popen([valgrind, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=all",
                          "--errors-for-leak-kinds=all", "--error-exitcode=1", f"--log-file={log}", keeper,
                          x.env["DISPLAY"]],  # the keeper serves exactly the display it is given
                         env=x.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         preexec_fn=_die_with_parent)
    try:
        p.stdin.write(KEEPER_TEXT.encode())
        p.stdin.close()
        if not select.select([p.stdout], [], [], 60)[0]:
            raise Failed("the keeper gave no answer")
        answer = p.stdout.read(1)
        if answer != b"k":
            raise Failed(f"the keeper answered {answer!r}, not b'k'")
        # The keeper is slow under memcheck: each answer is awaited.
        plain = ("text/plain", "UTF8_STRING", "STRING", "TEXT")
        wait_for(f"the keeper to offer {', '.join(plain)}", lambda: x.clipboard("TARGETS"),
                 lambda out: out is not None and set(plain) <= set(out.split()), timeout=30)
        for target in plain:
            wait_for(f"the keeper to serve its text as {target}", lambda: x.clipboard(target), lambda text: text == KEEPER_TEXT,
                     timeout=30)
        holder = x.take_clipboard("taken by another program")
        try:
            status = p.wait(20)
        except subprocess.TimeoutExpired:
            raise Failed("the keeper did not end once another program took the clipboard")
        holder.terminate()
        holder.wait()
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    with open(log, errors="replace") as f:
        report = f.read()
    print(report, end="", flush=True)
    if status != 0:
        raise Failed(f"the keeper under memcheck ended with status {status}")
    return 0


def main(argv):
    # Orphaned descendants (the keeper, once the program that started it has ended) come to this process.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)

    def stop(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    try:
        with XServer() as x:
            if argv[:1] == ["--keeper-memcheck"] and len(argv) == 3:
                return keeper_memcheck(x, argv[1], argv[2])
            hand_over = argv[:1] == ["--hand-over"]
            rest = argv[1:] if hand_over else argv
            if rest[:1] != ["--"] or len(rest) < 2:
                print(__doc__, file=sys.stderr)
                return 2
            return run_command(x, rest[1:], hand_over)
    except Failed as e:
        print(f"FAIL: {e}", flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
