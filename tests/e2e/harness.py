# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for end-to-end tests: its own Xvfb display, an openbox window manager, an
accessibility bus, and the program under test, each started here and each stopped here, even when
a check fails. Every wait polls a condition against a deadline.

Runs under /usr/bin/python3 (Debian's, which has pyatspi); the standard library otherwise.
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
import traceback

SCREEN_W, SCREEN_H = 1280, 1024
HERE = os.path.dirname(os.path.abspath(__file__))


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- waiting


def wait_for(what, probe, accept=bool, timeout=10.0, interval=0.02):
    """Polls probe() until accept(value) holds and returns the value. A probe that raises counts as
    not yet; at the deadline the failure names what was awaited and the last value seen."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value, error = probe(), None
        except Exception as e:  # the thing awaited may not exist yet
            value, error = None, e
        if error is None and accept(value):
            return value
        if time.monotonic() >= deadline:
            seen = f"{type(error).__name__}: {error}" if error else repr(value)
            raise CheckFailed(f"waited {timeout:g} s for {what}; last seen: {seen}")
        time.sleep(interval)


def wait_equal(what, probe, expected, timeout=10.0):
    return wait_for(f"{what} == {expected!r}", probe, lambda v: v == expected, timeout)


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def expect_equal(what, actual, expected):
    if actual != expected:
        raise CheckFailed(f"{what}: expected {expected!r}, got {actual!r}")


# ---------------------------------------------------------------- named checks


class Checks:
    """Named sub-checks of one scenario, in order. The first failure stops the scenario (later
    steps build on earlier ones) and is reported by name."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.passed = 0

    @contextlib.contextmanager
    def check(self, name):
        try:
            yield
        except CheckFailed as e:
            print(f"FAIL {self.scenario}: {name}: {e}", flush=True)
            e.reported = True
            raise
        except Exception:
            print(f"FAIL {self.scenario}: {name}: unexpected error", flush=True)
            raise
        self.passed += 1
        print(f"ok   {self.scenario}: {name}", flush=True)


# ---------------------------------------------------------------- processes


PR_SET_PDEATHSIG, PR_SET_CHILD_SUBREAPER = 1, 36


def _die_with_parent():
    # A child outlives a harness killed outright (a CTest timeout) only if nothing tells it to go.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _become_subreaper():
    # Orphaned descendants are handed to this process rather than to init, so that it can stop them.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)


def _process_table():
    """(pid, parent pid, start time) of every process."""
    table = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2 :].split()
        table.append((int(entry), int(fields[1]), int(fields[19])))
    return table


def _descendants_of(pid):
    """(pid, start time) of every process below pid; the start time tells a reused pid apart."""
    table = _process_table()
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        for p, pp, start in table:
            if pp == parent:
                found.append((p, start))
                todo.append(p)
    return found


def _start_time(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    return int(stat[stat.rindex(")") + 2 :].split()[19])


def _write_xauthority(path, cookie):
    # One wildcard entry: the display number is chosen by the server, after this file is written.
    def field(data):
        return struct.pack(">H", len(data)) + data

    with open(path, "wb") as f:
        f.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1") + field(cookie))
    os.chmod(path, 0o600)


class Desktop:
    """Xvfb + openbox + accessibility bus + the program. Use as a context manager."""

    def __init__(self, program, name):
        self.program = os.path.abspath(program)
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix=f"tintaro-e2e-{name}-")
        self.procs = []  # (label, Popen, log path), in start order
        self.app = None
        self.failed = False
        home = os.path.join(self.tmp, "home")
        run = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        # A clean environment: nothing of the caller's desktop (style, scaling, input method) leaks in.
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": run,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        }

    # -- lifetime

    def __enter__(self):
        try:
            self._start_x()
            self._start_wm()
            self._start_accessibility_bus()
        except BaseException:
            self.failed = True
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.failed = True
        self.close()
        return False

    def spawn(self, label, argv, stdin=subprocess.DEVNULL, env=None, **kw):
        log = os.path.join(self.tmp, f"{len(self.procs):02d}-{label}.log")
        with open(log, "wb") as out:
            p = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=subprocess.STDOUT, env=env or self.env,
                                 preexec_fn=_die_with_parent, **kw)
        self.procs.append((label, p, log))
        return p

    def stop(self, p, grace=3.0):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def close(self):
        for label, p, _ in reversed(self.procs):
            self.stop(p)
        # What those processes started in turn (the accessibility bus's daemon and registry) comes to
        # this process when orphaned, as it is their subreaper: end it and reap it.
        deadline = time.monotonic() + 5
        while True:
            with contextlib.suppress(ChildProcessError):
                while os.waitpid(-1, os.WNOHANG)[0] > 0:
                    pass
            rest = _descendants_of(os.getpid())
            if not rest or time.monotonic() > deadline:
                break
            for pid, start in rest:
                if _start_time(pid) == start:
                    with contextlib.suppress(ProcessLookupError):
                        os.kill(pid, signal.SIGKILL)
            time.sleep(0.02)
        if self.failed:
            self._print_logs()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def _print_logs(self):
        for label, p, log in self.procs:
            try:
                with open(log, "rb") as f:
                    text = f.read().decode(errors="replace").strip()
            except OSError:
                continue
            if text:
                lines = text.splitlines()[-30:]
                print(f"--- {label} (exit {p.returncode}):", *lines, sep="\n  ", flush=True)

    # -- the servers

    def _start_x(self):
        xauth = os.path.join(self.tmp, "Xauthority")
        _write_xauthority(xauth, secrets.token_bytes(16))
        self.xvfb, self.display = self.start_x_server("Xvfb", xauth)
        self.env["DISPLAY"] = self.display
        self.env["XAUTHORITY"] = xauth
        # This process reads the accessibility bus address and talks to the display too.
        os.environ["DISPLAY"] = self.display
        os.environ["XAUTHORITY"] = xauth
        wait_for("the X server to accept clients", lambda: self.run("xprop", "-root", "-notype", "_NET_NOTHING",
                                                                     check=False, timeout=2).returncode in (0, 1))

    def start_x_server(self, label, xauth=None, server=None):
        """Starts an Xvfb of its own, or another server given with its screens' options, and returns
        (process, display name). Its cookie is this desktop's, whose wildcard entry serves any display number."""
        server = server or ["Xvfb", "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24"]
        r, w = os.pipe()
        # -displayfd: the server takes the first free display number and writes it to us;
        # -nolisten tcp: no network listener, only the local socket.
        p = self.spawn(label, [server[0], "-displayfd", str(w), "-nolisten", "tcp", "-auth", xauth or self.env["XAUTHORITY"],
                               *server[1:], "-dpi", "96", "-noreset"], pass_fds=(w,))
        os.close(w)
        number = b""
        deadline = time.monotonic() + 15
        with os.fdopen(r, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([pipe], [], [], left)[0]:
                    raise CheckFailed(f"{label} did not report a display number")
                chunk = pipe.read(16)
                if not chunk:
                    raise CheckFailed(f"{label} exited before reporting a display number")
                number += chunk
        return p, f":{int(number)}"

    def use_display(self, display):
        """Moves this desktop onto another X server of its own: the tools and the program talk to it from
        now on, under a window manager of its own."""
        self.display = self.env["DISPLAY"] = os.environ["DISPLAY"] = display
        wait_for("the X server to accept clients", lambda: self.run("xprop", "-root", "-notype", "_NET_NOTHING",
                                                                     check=False, timeout=2).returncode in (0, 1))
        self._start_wm()

    def _start_wm(self):
        self.wm = self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")])

        def wm_ready():
            out = self.run("xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
            m = re.search(r"window id # (0x[0-9a-f]+)", out)
            return m and "Openbox" in self.run("xprop", "-id", m.group(1), "-notype", "_NET_WM_NAME", check=False).stdout

        wait_for("openbox to manage the screen", wm_ready)

    def _start_accessibility_bus(self):
        # Started here rather than by D-Bus activation, so that it is this harness's child and stops with it.
        self.a11y = self.spawn("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"])
        # Asked of the bus daemon, not of the name: a call to the name would start a second launcher.
        wait_for("the accessibility bus", lambda: "true" in self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus", check=False).stdout)

    # -- the program

    def start_program(self, *args, wrapper=(), env=None, **popen):
        """Starts the program, under a wrapper command (strace) if given, with extra environment and
        Popen arguments (cwd, pass_fds)."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(env or {}))
        self.app = self.spawn("tintaro", [*wrapper, self.program, *args], env=env, **popen)
        return self.app

    def exit_status(self, timeout=10.0):
        return wait_for("the program to end", self.app.poll, lambda v: v is not None, timeout)

    # -- tools

    def run(self, *argv, check=True, timeout=10, input=None):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout, input=input)
        if check and r.returncode != 0:
            raise CheckFailed(f"{' '.join(argv)} exited {r.returncode}: {r.stderr.strip()}")
        return r

    def xdotool(self, *args):
        return self.run("xdotool", *args).stdout.strip()


def main(scenarios, argv=None):
    """Runs the named scenarios, each on a fresh desktop: tintaro_e2e.py --program PATH NAME..."""
    argv = sys.argv[1:] if argv is None else argv
    if os.environ.get("TINTARO_E2E_PRIVATE_BUS") != "1":
        # A session bus of our own, so that the accessibility bus is ours and nothing of a desktop's is touched.
        os.environ["TINTARO_E2E_PRIVATE_BUS"] = "1"
        os.execv("/usr/bin/dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0]), *argv])
    if len(argv) < 3 or argv[0] != "--program":
        print(f"usage: {sys.argv[0]} --program PATH SCENARIO... (scenarios: {' '.join(scenarios)})", file=sys.stderr)
        return 2
    program, names = argv[1], argv[2:]
    if names == ["all"]:
        names = list(scenarios)
    unknown = [n for n in names if n not in scenarios]
    if unknown:
        print(f"unknown scenario: {' '.join(unknown)}", file=sys.stderr)
        return 2

    # A CTest timeout sends SIGTERM or the harness may hang: either way the cleanup must still run.
    def stop(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGALRM, stop)
    _become_subreaper()

    failed = []
    for name in names:
        checks = Checks(name)
        signal.alarm(100)  # under CTest's timeout for one scenario
        try:
            with Desktop(program, name) as desktop:
                scenarios[name](desktop, checks)
        except CheckFailed as e:
            if not getattr(e, "reported", False):
                print(f"FAIL {name}: {e}", flush=True)
            failed.append(name)
        except BaseException:
            traceback.print_exc()
            failed.append(name)
            if not isinstance(sys.exc_info()[1], Exception):
                break
    if failed:
        print(f"FAILED: {' '.join(failed)}", flush=True)
        return 1
    print(f"passed: {' '.join(names)}", flush=True)
    return 0
