# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end scenarios of more than one theme use: the tag at start, the clipboard's targets
as another program sees them, the About window shown, the clipboard keepers, a second display."""

import os
import re
import subprocess

from harness import wait_equal, wait_for
from tintaro import ABOUT_TITLE, INFO_BUTTON, LAYOUT_OVERLAPS


START_TAG = "<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"


# What an X11 program offers for one plain-text format, besides the selection protocol's own targets.
PLAIN_TEXT_TARGETS = {"text/plain", "UTF8_STRING", "STRING", "TEXT"}


OPTIONAL_TEXT_TARGETS = {"text/plain;charset=utf-8", "COMPOUND_TEXT"}


PROTOCOL_TARGETS = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}


def overlaps_beyond_the_layout(found):
    """What differs from the layout's own overlaps: siblings that meet by mistake, or meet by more or less than laid out."""
    return sorted(f"{a} and {b} share {found.get((a, b))}, laid out {LAYOUT_OVERLAPS.get((a, b))}"
                  for a, b in set(found) | set(LAYOUT_OVERLAPS) if found.get((a, b)) != LAYOUT_OVERLAPS.get((a, b)))


def show_about(t):
    t.click_control(INFO_BUTTON)
    about = wait_for("the About window to be mapped", lambda: t.find_window(ABOUT_TITLE, visible=True))
    wait_equal("the About window shown (program, X server)", t.about_showing, (True, True))
    return about


def keepers(d, display=None):
    """The clipboard keepers alive that serve this desktop's display, or the one given (other tests run
    keepers of their own). A keeper is given its display as its one argument."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        comm, state = re.match(r"\d+ \((.*)\) (\S)", stat).groups()
        if comm == "tintaro-clipboa" and state != "Z" and argv[1:2] == [(display or d.display).encode()]:
            found.append(int(pid))
    return found


def hold_clipboard(d, t, text):
    """Another program takes the clipboard: xclip in the foreground serves it until it loses it."""
    p = d.spawn("xclip-holder", ["xclip", "-i", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
    p.stdin.write(text.encode())
    p.stdin.close()
    wait_equal("clipboard", t.xclip_out, text)
    return p


def other_display(d, label):
    """A second X server of this desktop's, with no window manager: (its name, a run of a tool on it)."""
    _, display = d.start_x_server(label)

    def on_it(*argv, check=False):
        return d.run(argv[0], "-display", display, *argv[1:], check=check)

    wait_for(f"{display} to accept clients", lambda: on_it("xprop", "-root", "-notype", "_NET_NOTHING").returncode in (0, 1))
    return display, on_it
