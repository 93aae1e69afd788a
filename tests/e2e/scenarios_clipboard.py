# SPDX-License-Identifier: GPL-3.0-or-later
"""The copied tag outlives the program: the keeper it hands the tag to, what the keeper keeps and
serves, the signals that end the program, and clipboard managers that save, refuse or never answer."""

import contextlib
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

import harness
from harness import expect, expect_equal, wait_equal, wait_for
from tintaro import COPY_BUTTON, START_COLORS, Tintaro, body_tag
from shared import PLAIN_TEXT_TARGETS, PROTOCOL_TARGETS, START_TAG, hold_clipboard, keepers, other_display, show_about


def clipboard_kept(d, c):
    with c.check("ending without a Copy starts no keeper"):
        t = Tintaro(d).start()
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
        expect_equal("keepers", keepers(d), [])
    colors = dict(START_COLORS, text="010000")
    with c.check("Copy, then Exit: another program still pastes the tag, as one plain-text format"):
        t = Tintaro(d).start()
        t.key("Right")
        t.wait_editor("editor", colors, "text")
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
        wait_equal("clipboard after the end", t.xclip_out, body_tag(colors))
        targets = set(wait_for("the clipboard's targets", t.clipboard_targets))
        expect(PLAIN_TEXT_TARGETS <= targets and not targets - PLAIN_TEXT_TARGETS - PROTOCOL_TARGETS, f"targets {sorted(targets)}")
        for target in sorted(PLAIN_TEXT_TARGETS):
            wait_equal(f"text as {target}", lambda: t.xclip_out(target), body_tag(colors))
        expect_equal("keepers", len(keepers(d)), 1)
    with c.check("another program takes the clipboard: the keeper ends by itself"):
        holder = hold_clipboard(d, t, "set by another program")
        wait_equal("keepers", lambda: keepers(d), [])
        wait_equal("clipboard", t.xclip_out, "set by another program")
        d.stop(holder)
    with c.check("closing by the window manager keeps the tag too"):
        t = Tintaro(d).start()
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(START_COLORS))
        t.key("alt+F4")
        expect_equal("exit status", d.exit_status(), 0)
        wait_equal("clipboard after the end", t.xclip_out, body_tag(START_COLORS))
        expect_equal("keepers", len(keepers(d)), 1)
        holder = hold_clipboard(d, t, "again another program")
        wait_equal("keepers", lambda: keepers(d), [])
        d.stop(holder)
    with c.check("a clipboard another program took before the end is left to it, with no keeper"):
        t = Tintaro(d).start()
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(START_COLORS))
        holder = hold_clipboard(d, t, "taken before the end")
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
        expect_equal("keepers", keepers(d), [])
        wait_equal("clipboard", t.xclip_out, "taken before the end")
        d.stop(holder)


def pipe_closed(fd, timeout=5.0):
    """Whether the read end of a pipe sees its end within the time: nobody holds the write end any more."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
            if not os.read(fd, 4096):
                return True
    return False


def held_descriptors(pid):
    """What a process holds open, by descriptor: files by path, pipes and sockets by kind."""
    out = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        target = os.readlink(f"/proc/{pid}/fd/{fd}")
        out[int(fd)] = re.sub(r":\[\d+\]$", "", target)
    return out


def keeper_inherits_nothing(d, c):
    r, w = os.pipe()
    folder = tempfile.mkdtemp(dir=d.tmp, prefix="cwd-")
    with c.check("Copy, then Exit, from a program started in a folder of its own with a pipe open"):
        t = Tintaro(d).start(cwd=folder, pass_fds=(w,))
        os.close(w)
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, START_TAG)
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
        keeper, = wait_for("one keeper", lambda: keepers(d), lambda k: len(k) == 1)
        wait_equal("clipboard after the end", t.xclip_out, START_TAG)
    with c.check("the keeper works from /, not from the program's folder"):
        expect_equal("keeper's working folder", os.readlink(f"/proc/{keeper}/cwd"), "/")
    with c.check("it holds its standard streams on /dev/null and its X connection, nothing else"):
        expect_equal("descriptors", held_descriptors(keeper), {0: "/dev/null", 1: "/dev/null", 2: "/dev/null", 3: "socket"})
    with c.check("the pipe's reader sees its end"):
        expect(pipe_closed(r), "a process still holds the pipe's write end")
        os.close(r)
    with c.check("the folder can go while the keeper lives"):
        os.rmdir(folder)
        expect(keepers(d) == [keeper], "the keeper ended")


def keeper_display(d, c):
    """The keeper itself: it serves on the display it is given, whatever DISPLAY says, and keeps
    nothing of its starter's."""
    other, on_other = other_display(d, "Xvfb-other")
    keeper = os.path.join(os.path.dirname(d.program), "tintaro-clipboard")

    def start(*args, **kw):
        p = subprocess.Popen([keeper, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=d.env,
                             preexec_fn=harness._die_with_parent, **kw)
        d.procs.append(("keeper", p, os.devnull))
        return p

    with c.check("without a display name it answers that it cannot keep the text"):
        p = start()
        out, _ = p.communicate(b"text", timeout=10)
        expect_equal("answer", out, b"e")
    r, w = os.pipe()
    with c.check(f"given {other} while DISPLAY is {d.display}, it serves the text on {other} only"):
        p = start(other, pass_fds=(w,), cwd=d.tmp)
        os.close(w)
        p.stdin.write("kept on the other display".encode())
        p.stdin.close()
        expect_equal("answer", p.stdout.read(1), b"k")
        wait_equal("the other display's clipboard", lambda: on_other("xclip", "-o", "-selection", "clipboard").stdout,
                   "kept on the other display")
        expect_equal("this display's clipboard", d.run("xclip", "-o", "-selection", "clipboard", check=False).returncode, 1)
        expect_equal("keepers", keepers(d, other), [p.pid])
    with c.check("from /, with nothing of its starter's open"):
        expect_equal("working folder", os.readlink(f"/proc/{p.pid}/cwd"), "/")
        expect(pipe_closed(r), "the keeper holds its starter's pipe")
        os.close(r)
        expect_equal("descriptors", held_descriptors(p.pid), {0: "/dev/null", 1: "/dev/null", 2: "/dev/null", 3: "socket"})
    with c.check("another program takes the other display's clipboard: it ends"):
        holder = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard", "-display", other], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=d.env, preexec_fn=harness._die_with_parent)
        d.procs.append(("xclip-holder", holder, os.devnull))
        holder.stdin.write(b"another program")
        holder.stdin.close()
        expect_equal("keeper's exit status", p.wait(10), 0)


def ending_signals(d, c):
    colors = dict(START_COLORS, text="010000")
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with c.check(f"after Copy, {sig.name} ends the program by {sig.name}, with the About window showing"):
            t = Tintaro(d).start()
            t.key("Right")
            t.wait_editor("editor", colors, "text")
            t.click_control(COPY_BUTTON)
            wait_equal("clipboard", t.xclip_out, body_tag(colors))
            show_about(t)
            t.proc.send_signal(sig)
            # Killed by the signal it was sent, as a parent sees it: no crash, no status of its own.
            expect_equal("exit status", d.exit_status(), -sig)
        with c.check(f"after {sig.name} the tag can still be pasted"):
            wait_equal("clipboard after the end", t.xclip_out, body_tag(colors))
            expect_equal("keepers", len(keepers(d)), 1)
            holder = hold_clipboard(d, t, f"after {sig.name}")
            wait_equal("keepers", lambda: keepers(d), [])
            d.stop(holder)


def process_group_members(group):
    """The processes of a process group."""
    found = []
    for pid in map(int, filter(str.isdigit, os.listdir("/proc"))):
        with contextlib.suppress(ProcessLookupError):
            if os.getpgid(pid) == group:
                found.append(pid)
    return found


def terminal_signals(d, c):
    """Started from a terminal: a shell runs the program in a process group of its own, and the terminal
    sends Ctrl+C, and its hang-up when it closes, to that whole group. The keeper lives in a session of its
    own, so that neither reaches it once the program has ended."""
    colors = dict(START_COLORS, text="010000")
    with c.check("Copy, then Ctrl+C to the program's group: it ends by SIGINT, and a keeper serves the tag"):
        t = Tintaro(d).start(process_group=0)
        group = t.proc.pid
        expect_equal("the program's process group", os.getpgid(t.pid), group)
        t.key("Right")
        t.wait_editor("editor", colors, "text")
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
        os.killpg(group, signal.SIGINT)
        expect_equal("exit status", d.exit_status(), -signal.SIGINT)
        keeper, = wait_for("one keeper", lambda: keepers(d), lambda k: len(k) == 1)
        wait_equal("clipboard after the end", t.xclip_out, body_tag(colors))
    with c.check("the keeper leads a session and a process group of its own; nothing is left in the program's group"):
        expect_equal("the keeper's session and group", (os.getsid(keeper), os.getpgid(keeper)), (keeper, keeper))
        expect_equal("the program's group", process_group_members(group), [])
    for sig in (signal.SIGINT, signal.SIGHUP):
        with c.check(f"{sig.name} to the program's group, as the terminal sends it: the keeper still serves the tag"):
            # Nobody left in the group is the right outcome: the signal then reaches no process.
            with contextlib.suppress(ProcessLookupError):
                os.killpg(group, sig)
            # The keeper answers only after any signal it was sent has been acted on.
            wait_equal("clipboard", t.xclip_out, body_tag(colors))
            expect_equal("keepers", keepers(d), [keeper])
    with c.check("another program takes the clipboard: the keeper ends by itself"):
        holder = hold_clipboard(d, t, "after the terminal closed")
        wait_equal("keepers", lambda: keepers(d), [])
        d.stop(holder)


def clipboard_managers(d, c):
    """A clipboard manager that saves the tag takes it over; one that refuses or never answers neither
    loses the tag nor keeps the program's end waiting."""
    manager = os.environ.get("E2E_CLIPBOARD_MANAGER") or os.path.join(os.path.dirname(d.program), "tests", "e2e", "e2e_clipboard_manager")
    tag = body_tag(dict(START_COLORS, text="010000"))

    def start_manager(mode):
        p = d.spawn(f"manager-{mode}", [manager, mode])
        log = d.procs[-1][2]
        wait_for(f"the {mode} manager to own CLIPBOARD_MANAGER", lambda: open(log).read(), lambda text: "ready" in text)
        return p, log

    def copy_then_exit():
        """Seconds from the Exit key to the program's end."""
        t = Tintaro(d).start()
        t.key("Right")
        t.wait_editor("editor", dict(START_COLORS, text="010000"), "text")
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, tag)
        started = time.monotonic()
        t.key("e")
        status = wait_for("the program to end", d.app.poll, lambda v: v is not None, timeout=10, interval=0.005)
        took = time.monotonic() - started
        expect_equal("exit status", status, 1)
        return t, took

    def end_keeper(t):
        holder = hold_clipboard(d, t, "another program")
        wait_equal("keepers", lambda: keepers(d), [])
        d.stop(holder)

    def asker_waited(log):
        """Milliseconds from the request's arrival at the manager to the program giving up on it, as the manager
        timed them; the manager must still run."""
        text = wait_for("the manager to see the program stop waiting", lambda: open(log).read(), lambda s: "asker waited" in s)
        return float(re.search(r"asker waited ([0-9.]+) ms", text).group(1))

    def expect_short_wait(waited):
        # The end gives a manager 300 ms to answer; the margin covers the waking of the two processes under load.
        print(f"     the program waited {waited:.0f} ms for the manager's answer")
        expect(waited <= 300 + 200, f"the program waited {waited:.0f} ms for the manager's answer, not at most 300")

    times = {}
    with c.check("no manager: the keeper takes the tag"):
        t, times["no manager"] = copy_then_exit()
        wait_equal("clipboard after the end", t.xclip_out, tag)
        expect_equal("keepers", len(keepers(d)), 1)
        end_keeper(t)
    for mode in ("refuse", "hang"):
        with c.check(f"a manager that {'refuses SAVE_TARGETS' if mode == 'refuse' else 'never answers'}: the keeper takes the tag"):
            p, log = start_manager(mode)
            t, times[mode] = copy_then_exit()
            wait_equal("clipboard after the end", t.xclip_out, tag)
            expect_equal("keepers", len(keepers(d)), 1)
            expect("asked" in open(log).read(), "the manager was not asked to save the clipboard")
            waited = asker_waited(log)
            end_keeper(t)
            d.stop(p)
        with c.check(f"the end waited at most 300 ms for the manager ({mode})"):
            expect_short_wait(waited)
            print(f"     Exit to end: {times[mode] * 1000:.0f} ms, without a manager {times['no manager'] * 1000:.0f} ms")
            # Qt's own hand-over waits 5 s for a manager that does not answer.
            expect(times[mode] < times["no manager"] + 1.0, f"{times[mode]:.2f} s, against {times['no manager']:.2f} s without a manager")
    with c.check("no keeper to be had: a manager that never answers keeps the end waiting no longer"):
        # The program alone in a folder, with no keeper next to it.
        alone = os.path.join(d.tmp, "alone")
        os.makedirs(alone)
        shutil.copy2(d.program, alone)
        p, log = start_manager("hang")
        program, d.program = d.program, os.path.join(alone, os.path.basename(d.program))
        try:
            t, took = copy_then_exit()
        finally:
            d.program = program
        print(f"     Exit to end: {took * 1000:.0f} ms")
        expect_equal("keepers", keepers(d), [])
        expect_short_wait(asker_waited(log))
        expect(took < times["no manager"] + 1.0, f"{took:.2f} s, against {times['no manager']:.2f} s without a manager")
        d.stop(p)
    with c.check("a manager that saves: it has the tag, and no keeper starts"):
        p, log = start_manager("save")
        t, took = copy_then_exit()
        print(f"     Exit to end: {took * 1000:.0f} ms")
        expect_equal("keepers", keepers(d), [])
        saved = f"saved {tag}\n"
        wait_for("the manager to serve the tag", lambda: open(log).read(),
                 lambda text: saved in text and text.index(saved) < text.rfind("serving\n"))
        wait_equal("clipboard after the end", t.xclip_out, tag)
        expect_equal("keepers", keepers(d), [])
        expect_short_wait(asker_waited(log))
        expect(took < times["no manager"] + 1.0, f"{took:.2f} s, against {times['no manager']:.2f} s without a manager")


SCENARIOS = [clipboard_kept, keeper_inherits_nothing, keeper_display, ending_signals, terminal_signals, clipboard_managers]
