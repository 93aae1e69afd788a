# SPDX-License-Identifier: GPL-3.0-or-later
"""The screen pick on X11 as a user meets it: the magnifier beside the pointer, every key of the pick, a grab
another program holds, a second monitor. The desktop under the pick is pattern_desktop's, on which each
pixel's colour says where it is, so that a view shifted by one pixel, or scaled wrongly, shows other colours."""

import os
import re
import signal
import subprocess

from harness import SCREEN_H, SCREEN_W, expect, expect_equal, wait_equal, wait_for
from tintaro import PICK_PROMPTS, START_COLORS, Tintaro

# The magnifier shows the pixels this far on each side of the pointer's.
REACH = 7

# The CSS names nearest in OKLab to desktop colours the checks look at, worked out apart from the program
# (Ottosson's matrices, over the 148 names); for the others the magnifier's text needs only be a name.
NEAREST_NAMES = {"2C9610": "forestgreen", "D369EF": "orchid", "F89640": "darkorange", "84FA33": "lawngreen", "FDFC43": "yellow",
                 "7B9620": "olivedrab", "849630": "olivedrab"}


def tool(d, name):
    """One of the small programs of the end-to-end tests, built next to the program."""
    return os.environ.get(f"E2E_{name.upper()}") or os.path.join(os.path.dirname(d.program), "tests", "e2e", f"e2e_{name}")


def pattern(x, y, inverted=False):
    """The desktop's colour at a device pixel, as pattern_desktop paints it."""
    value = (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF)
    return f"{value ^ (0xFFFFFF if inverted else 0):06X}"


class PatternDesktop:
    """pattern_desktop under everything; it paints where other windows have left it, or holds back while told."""

    def __init__(self, d):
        self.d = d
        self.proc = d.spawn("pattern-desktop", [tool(d, "pattern_desktop")])
        self.log = d.procs[-1][2]
        wait_for("the pattern desktop", lambda: "ready" in self.said())

    def said(self):
        with open(self.log) as f:
            return f.read().split()

    def tell(self, what, then):
        done = self.said().count(then)
        os.kill(self.proc.pid, what)
        wait_for(f"the pattern desktop to say {then}", lambda: self.said().count(then) > done)

    def hold(self):
        self.tell(signal.SIGUSR2, "holding")

    def repaint(self):
        self.tell(signal.SIGUSR2, "painted")

    def invert(self):
        os.kill(self.proc.pid, signal.SIGUSR1)


class Pick:
    """The pick of a running program, as a user and the X server see it."""

    def __init__(self, d, t, scale=1):
        self.d, self.t, self.scale = d, t, scale

    def start(self, language="italian"):
        self.t.key("ctrl+d")
        self.grab = wait_for("the pick's grab", lambda: self.t.find_window(PICK_PROMPTS[language], visible=True))

    def ended(self):
        wait_for("the pick's grab to end", lambda: not self.t.viewable(self.grab))

    def magnifier(self):
        """The magnifier's window: the program's window named with a colour."""
        r = self.d.run("xdotool", "search", "--all", "--pid", str(self.t.pid), "--onlyvisible", "--name", "^#", check=False)
        ids = [int(w) for w in r.stdout.split()]
        expect(len(ids) <= 1, f"{len(ids)} magnifiers")
        return ids[0] if ids else None

    def view(self):
        """(the magnifier's place and size, its text, and the colour of each of its 15 x 15 squares, None where
        a square is not of one colour). Each square is 8 pixels at scale 1, inside a line 1 pixel wide; the
        frame around the centre square, two lines as wide as that one, lies on its neighbours' edges, which are
        not looked at."""
        wid = self.magnifier()
        if wid is None:
            return None
        g = self.t.geometry(wid)
        text = re.search(r'"(.*)"', self.t.prop(wid, "WM_NAME"))
        shot = self.t.screenshot()
        square, line = round(8 * self.scale), max(1, round(self.scale))
        margin = 2 * line
        squares = []
        for j in range(2 * REACH + 1):
            row = []
            for i in range(2 * REACH + 1):
                x0, y0 = g.x + line + i * square, g.y + line + j * square
                colors = {shot.pixel(x, y) for y in range(y0 + margin, y0 + square - margin)
                          for x in range(x0 + margin, x0 + square - margin)}
                row.append(colors.pop() if len(colors) == 1 else None)
            squares.append(row)
        return (g.x, g.y, g.w, g.h), text.group(1) if text else None, squares

    def expected_squares(self, at, inverted=False):
        """The desktop's colours around a pixel; past the screen's edge a square may show anything but them."""
        return [[pattern(x, y, inverted) if 0 <= x < SCREEN_W and 0 <= y < SCREEN_H else None
                 for x in range(at[0] - REACH, at[0] + REACH + 1)] for y in range(at[1] - REACH, at[1] + REACH + 1)]

    def shows(self, at, inverted=False):
        """Waits until the magnifier shows the desktop around a device pixel and returns its place and size."""
        want = self.expected_squares(at, inverted)

        # A view that stops at the edge and repeats its last pixels shows one of the screen's colours there.
        on_screen = {wanted for row in want for wanted in row if wanted}

        color = pattern(*at, inverted)
        text = re.compile(re.escape(f"#{color} {NEAREST_NAMES[color]}") + "$" if color in NEAREST_NAMES else re.escape(f"#{color} ") + "[a-z]+$")

        def right(view):
            return view is not None and view[1] is not None and text.match(view[1]) and all(
                shown == wanted if wanted else shown not in on_screen for shown_row, wanted_row in zip(view[2], want)
                for shown, wanted in zip(shown_row, wanted_row))

        view = wait_for(f"the magnifier to show the pixels around {at}", self.view, right)
        x, y, w, h = view[0]
        # Never over the pixels it shows, and on the screen.
        expect(x + w <= at[0] - REACH or x > at[0] + REACH or y + h <= at[1] - REACH or y > at[1] + REACH,
               f"the magnifier at {view[0]} covers the pixels around {at}")
        expect(x >= 0 and y >= 0 and x + w <= SCREEN_W and y + h <= SCREEN_H, f"the magnifier at {view[0]} leaves the screen")
        return view[0]


def clear_of_program(t, places):
    g = t.geometry(t.main)
    for x, y in places:
        for sx, sy in [(x - REACH, y - REACH), (x + REACH, y - REACH), (x - REACH, y + REACH), (x + REACH, y + REACH)]:
            expect(not g.contains(sx, sy), f"the main window covers the desktop around {(x, y)}: {g!r}")


def magnifier_scenario(scale, variable="QT_SCALE_FACTOR"):
    """The magnifier at a scale, which the variable sets: QT_SCALE_FACTOR for every screen, or
    QT_SCREEN_SCALE_FACTORS screen by screen."""

    def scenario(d, c):
        desktop = PatternDesktop(d)
        t = Tintaro(d).start(env={variable: str(scale)})
        pick = Pick(d, t, scale)
        colors = dict(START_COLORS)
        # The window to the bottom left, out of the way of the magnifier, which is larger than the space around
        # the window at scale 2.
        g = t.geometry(t.main)
        d.xdotool("windowmove", str(t.main), str(560 - g.w), "520")
        wait_equal("the main window's place", lambda: (t.geometry(t.main).x, t.geometry(t.main).y), (560 - g.w, 520))
        # Clear of the window, and at the screen's right edge, bottom edge and corner.
        middle, right, bottom, corner = (300, 150), (1272, 150), (900, 1018), (1277, 1020)
        with c.check("the desktop shows its pattern where the pick will look"):
            clear_of_program(t, [middle, right, bottom, corner])
            shot = t.screenshot()
            for x, y in [middle, right, bottom, corner, (0, 0), (1279, 1023)]:
                expect_equal(f"the desktop at {(x, y)}", shot.pixel(x, y), pattern(x, y))
        with c.check(f"at scale {scale}, Ctrl+D: the magnifier shows the 15 x 15 pixels around the pointer, "
                     f"{round(8 * scale)} pixels a pixel, below and right of it, and its colour"):
            t.move_pointer(*middle)
            pick.start()
            x, y, w, h = pick.shows(middle)
            expect(x > middle[0] + REACH and y > middle[1] + REACH, f"the magnifier at {(x, y, w, h)} is not below and right of {middle}")
        with c.check("it follows the pointer, and near the right edge stands on the pointer's left"):
            t.move_pointer(*right)
            x, y, w, h = pick.shows(right)
            expect(x + w <= right[0] - REACH and y > right[1], f"the magnifier at {(x, y, w, h)} is not below and left of {right}")
        with c.check("near the bottom edge it stands above the pointer"):
            t.move_pointer(*bottom)
            x, y, w, h = pick.shows(bottom)
            expect(y + h <= bottom[1] - REACH and x > bottom[0], f"the magnifier at {(x, y, w, h)} is not above and right of {bottom}")
        with c.check("in the corner, above and left of it"):
            t.move_pointer(*corner)
            x, y, w, h = pick.shows(corner)
            expect(x + w <= corner[0] - REACH and y + h <= corner[1] - REACH, f"the magnifier at {(x, y, w, h)} is not above and left of {corner}")
        with c.check("where the magnifier stood a moment before, it shows the desktop and a click takes the desktop's colour"):
            t.move_pointer(*middle)
            x, y, w, h = pick.shows(middle)
            desktop.hold()
            there = (x + 20, y + 20)
            t.move_pointer(*there)
            pick.shows(there)
            # The desktop has not painted where the magnifier left it: the screen shows the magnifier's pixels still.
            expect(t.screenshot().pixel(*there) != pattern(*there), f"the desktop was painted again at {there}")
            d.xdotool("click", "1")
            pick.ended()
            colors["text"] = pattern(*there)
            t.wait_editor("editor", colors, "text")
            desktop.repaint()
        with c.check("the screen changing under a pick: the magnifier shows it, and Return takes the new colour"):
            t.move_pointer(*middle)
            pick.start()
            pick.shows(middle)
            desktop.invert()
            pick.shows(middle, inverted=True)
            t.key("Return")
            pick.ended()
            colors["text"] = pattern(*middle, inverted=True)
            t.wait_editor("editor", colors, "text")
            desktop.invert()

    scenario.__name__ = "pick_magnifier" + ("" if scale == 1 else f"_scale{scale}".replace(".", "_"))
    return scenario


def keys_scenario(scale):
    def scenario(d, c):
        PatternDesktop(d)
        t = Tintaro(d).start(env={"QT_SCALE_FACTOR": str(scale)})
        pick = Pick(d, t, scale)
        colors = dict(START_COLORS)
        start = (30, 500)
        clear_of_program(t, [start])
        # Where each key moves the pointer, in device pixels whatever the scale.
        moves = [("Up", (0, -1)), ("Down", (0, 1)), ("Left", (-1, 0)), ("Right", (1, 0)),
                 ("shift+Up", (0, -10)), ("shift+Down", (0, 10)), ("shift+Left", (-10, 0)), ("shift+Right", (10, 0))]
        for key, (dx, dy) in moves:
            with c.check(f"at scale {scale}, {key} moves the pointer by {(dx, dy)} and Return takes the pixel there"):
                t.move_pointer(*start)
                pick.start()
                t.key(key)
                there = (start[0] + dx, start[1] + dy)
                wait_equal("the pointer's place", t.pointer, there)
                pick.shows(there)
                t.key("Return")
                pick.ended()
                colors["text"] = pattern(*there)
                t.wait_editor("editor", colors, "text")
        for key, moving, (dx, dy) in [("space", ["Left", "Left"], (-2, 0)), ("KP_Enter", ["Up", "Up"], (0, -2))]:
            with c.check(f"{key} takes the pixel under the pointer"):
                t.move_pointer(*start)
                pick.start()
                t.key(*moving)
                there = (start[0] + dx, start[1] + dy)
                wait_equal("the pointer's place", t.pointer, there)
                pick.shows(there)
                t.key(key)
                pick.ended()
                colors["text"] = pattern(*there)
                t.wait_editor("editor", colors, "text")
        with c.check("a click of the left button takes the pixel under it"):
            there = (start[0] + 3, start[1] + 3)
            pick.start()
            t.move_pointer(*there)
            pick.shows(there)
            d.xdotool("click", "1")
            pick.ended()
            colors["text"] = pattern(*there)
            t.wait_editor("editor", colors, "text")
        for what, cancel in [("Escape", lambda: t.key("Escape")), ("the right button", lambda: d.xdotool("click", "3"))]:
            with c.check(f"{what} ends the pick and takes nothing"):
                t.move_pointer(*start)
                pick.start()
                t.key("Right")
                wait_equal("the pointer's place", t.pointer, (start[0] + 1, start[1]))
                cancel()
                pick.ended()
                # The red bar has the focus: its key builds on colours the cancel left alone.
                t.key("Right")
                r = int(colors["text"][:2], 16)
                colors["text"] = f"{min(r + 1, 255):02X}" + colors["text"][2:]
                t.wait_editor("editor", colors, "text")

    scenario.__name__ = "pick_keys" if scale == 1 else f"pick_keys_scale{scale}"
    return scenario


def pick_second_monitor(d, c):
    # Two monitors side by side, 640 x 1024 each, on one root window: Xephyr's Xinerama on this desktop's Xvfb.
    # (Xvfb lays the screens of its own Xinerama over one another, all at 0, 0.) Qt sees one screen there.
    _, display = d.start_x_server("Xephyr", server=["Xephyr", "-no-host-grab", "+xinerama", "-screen", "640x1024+0+0",
                                                    "-origin", "640,0", "-screen", "640x1024+640+0"])
    d.use_display(display)
    with c.check("the X server has two monitors side by side"):
        heads = re.findall(r"head #\d+: (\d+)x(\d+) @ (\d+),(\d+)", d.run("xdpyinfo", "-ext", "XINERAMA").stdout)
        expect_equal("the monitors", heads, [("640", "1024", "0", "0"), ("640", "1024", "640", "0")])
    PatternDesktop(d)
    t = Tintaro(d).start()
    pick = Pick(d, t)
    colors = dict(START_COLORS)
    # By the first monitor's right edge, by the second's, and in the second's bottom right corner.
    first_edge, second, second_edge, corner = (635, 150), (900, 150), (1274, 150), (1277, 1020)
    with c.check("the desktop shows its pattern on both monitors"):
        clear_of_program(t, [first_edge, second, second_edge, corner])
        shot = t.screenshot()
        for x, y in [first_edge, second, second_edge, corner, (639, 500), (640, 500)]:
            expect_equal(f"the desktop at {(x, y)}", shot.pixel(x, y), pattern(x, y))
    with c.check("on the second monitor the magnifier shows the pixels around the pointer"):
        t.move_pointer(*second)
        pick.start()
        x, y, w, h = pick.shows(second)
        expect(x > second[0] and y > second[1], f"the magnifier at {(x, y, w, h)} is not below and right of {second}")
    with c.check("by the first monitor's right edge it stands on the pointer's left, on that monitor"):
        t.move_pointer(*first_edge)
        x, y, w, h = pick.shows(first_edge)
        expect(x + w <= first_edge[0] - REACH, f"the magnifier at {(x, y, w, h)} is not left of {first_edge}")
    with c.check("by the second monitor's right edge and in its corner, on the pointer's left"):
        t.move_pointer(*second_edge)
        x, y, w, h = pick.shows(second_edge)
        expect(x + w <= second_edge[0] - REACH and x >= 640, f"the magnifier at {(x, y, w, h)} is not left of {second_edge}")
        t.move_pointer(*corner)
        x, y, w, h = pick.shows(corner)
        expect(x + w <= corner[0] - REACH and y + h <= corner[1] - REACH, f"the magnifier at {(x, y, w, h)} is not above and left of {corner}")
    with c.check("Shift+Right crosses from the first monitor to the second, and Return takes the pixel there"):
        t.move_pointer(*first_edge)
        pick.shows(first_edge)
        t.key("shift+Right")
        there = (first_edge[0] + 10, first_edge[1])
        wait_equal("the pointer's place", t.pointer, there)
        pick.shows(there)
        t.key("Return")
        pick.ended()
        colors["text"] = pattern(*there)
        t.wait_editor("editor", colors, "text")


def grab_holder(d, what):
    """Another program that holds the pointer, the keyboard or both until it is let go."""
    p = d.spawn("grab-holder", [tool(d, "grab_holder"), "hold", what], stdin=subprocess.PIPE)
    wait_for(f"another program to hold the {what}", lambda: "held" in said(d, p))
    return p


def said(d, p):
    """What a program the desktop started has printed so far."""
    log = next(log for _, proc, log in d.procs if proc is p)
    with open(log) as f:
        return f.read()


def grabs_left(d):
    """What a second client is granted: (pointer, keyboard)."""
    out = d.run(tool(d, "grab_holder"), "try").stdout
    return "pointer granted" in out, "keyboard granted" in out


def pick_grab_held(d, c):
    PatternDesktop(d)
    t = Tintaro(d).start()
    for language, note in [("italian", "Un altro programma ha bloccato mouse e tastiera."),
                           ("english", "Another program holds the mouse and keyboard.")]:
        with c.check(f"while another program holds the pointer, Ctrl+D says so in a note, in {language}, and holds nothing"):
            if language == "english":
                t.key("n")
            wait_equal("the notes", t.tool_tips, [], timeout=15)
            holder = grab_holder(d, "pointer")
            t.key("ctrl+d")
            wait_equal("the notes", t.tool_tips, [note])
            expect(t.find_window(PICK_PROMPTS[language], visible=True) is None, "the pick's window is on show")
            expect_equal("what a second client is granted", grabs_left(d), (False, True))
        with c.check("once the other program lets go, nothing is grabbed, and Ctrl+D picks"):
            holder.stdin.close()
            holder.wait(5)
            expect_equal("what a second client is granted", grabs_left(d), (True, True))
            pick = Pick(d, t)
            t.move_pointer(30, 500)
            pick.start(language)
            pick.shows((30, 500))
            expect_equal("what a second client is granted", grabs_left(d), (False, False))
            t.key("Escape")
            pick.ended()
            expect_equal("what a second client is granted", grabs_left(d), (True, True))
    with c.check("another program that takes the keyboard and lets go of the pointer while the pick tries: the note, nothing held"):
        wait_equal("the notes", t.tool_tips, [], timeout=15)
        holder = grab_holder(d, "pointer")
        t.key("ctrl+d")
        # Within the half second the pick goes on trying: it is granted the pointer now, and refused the keyboard.
        holder.stdin.write(b"swap\n")
        holder.stdin.flush()
        wait_for("the other program to hold the keyboard alone", lambda: "swapped" in said(d, holder))
        wait_equal("the notes", t.tool_tips, ["Another program holds the mouse and keyboard."])
        expect_equal("what a second client is granted", grabs_left(d), (True, False))
        holder.stdin.close()
        holder.wait(5)
        expect_equal("what a second client is granted", grabs_left(d), (True, True))


SCENARIOS = [magnifier_scenario(1), magnifier_scenario(1.5, "QT_SCREEN_SCALE_FACTORS"), magnifier_scenario(2), keys_scenario(1), keys_scenario(2), pick_grab_held,
             pick_second_monitor]
