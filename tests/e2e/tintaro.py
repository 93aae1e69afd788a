# SPDX-License-Identifier: GPL-3.0-or-later
"""Tintaro as a user meets it on the private desktop: its windows found on the X server, input by
xdotool at places computed from the windows' geometry, the widget tree read over the accessibility
bus, the clipboard read by xclip, pixels read from a screenshot."""

import os
import re
import subprocess

from harness import SCREEN_H, SCREEN_W, CheckFailed, expect, wait_equal, wait_for

TITLE = "Tintaro 1.0"
ABOUT_TITLE = "Info"
MAIN_CLIENT = (577, 425)
ABOUT_CLIENT = (298, 213)

# The sixteen presets in swatch order.
PRESETS = ["000000", "800000", "008000", "808000", "000080", "800080", "008080", "C0C0C0",
           "808080", "FF0000", "00FF00", "FFFF00", "0000FF", "FF00FF", "00FFFF", "FFFFFF"]
START_COLORS = {"background": "C0C0C0", "text": "000000", "link": "0000FF", "visited": "800080", "active": "FF0000"}

# Client places (top-left corners) of the controls a user works with.
BARS = [(32, 32), (32, 64), (32, 96)]  # RedBar, GreenBar, BlueBar; 249 x 17
BAR_WIDTH, BAR_HEIGHT = 249, 17
VALUE_LABELS = [(336, 32), (336, 64), (336, 96)]
TAG_LABEL = (16, 184)
COPY_BUTTON = (472, 184, 89, 33)
INFO_BUTTON = (336, 360, 105, 25)
EXIT_BUTTON = (456, 360, 105, 49)
SLOT_BUTTONS = {"text": (432, 32), "link": (432, 56), "visited": (432, 80), "active": (432, 104), "background": (432, 136)}
LANGUAGE_BUTTONS = {"italian": (464, 264), "english": (464, 288)}
PREVIEW_SPOTS = [(24, 396), (264, 396), (144, 266)]  # inside the preview panel, clear of its lines of text
ABOUT_OK = (111, 178, 77, 27)
# The preview lines: Label1 to Label4, client places and sizes.
PREVIEW_LINES = [(40, 272, 201, 16), (32, 304, 225, 16), (40, 336, 201, 25), (40, 368, 201, 16)]
# What the screen pick's grab is called while it holds, in the two languages.
PICK_PROMPTS = {"italian": "Preleva un colore: fai clic sullo schermo, Esc annulla",
                "english": "Pick a color: click on the screen, Escape cancels"}


def swatch(n):
    """Client place of swatch n (1..16)."""
    return (8 + 126 + 1 + 16 * (n - 1), 8 + 125 + 1)


def rgb(hexcolor):
    return tuple(int(hexcolor[i : i + 2], 16) for i in (0, 2, 4))


def body_tag(colors):
    return "<BODY BGCOLOR=#{background} TEXT=#{text} LINK=#{link} VLINK=#{visited} ALINK=#{active}>".format(**colors)


# Siblings the layout lays over one another on purpose, by their client places, with the size of the
# rectangle they share. Any other two siblings whose rectangles meet overlap by mistake.
LAYOUT_OVERLAPS = {
    # Neighbouring swatches share one pixel column, the black line between them.
    **{(swatch(n), swatch(n + 1)): (1, 17) for n in range(1, 16)},
    # The slot buttons lie on their radio group, which is only a captioned frame.
    **{((416, 8), place): (width, 17) for place, width in [((432, 32), 129), ((432, 56), 129), ((432, 80), 121),
                                                            ((432, 104), 129), ((432, 136), 121)]},
    # The preview panel lies in its group box, and the three value labels in their bevel.
    ((8, 232), (16, 256)): (257, 153),
    **{((328, 24), place): (49, 17) for place in VALUE_LABELS},
    # The logo's last row is the first of the "freeware" line under it.
    ((320, 256), (320, 280)): (113, 1),
}

# The seventeen captions that follow the language, each at its control's client place and with
# the role a screen reader announces. Mnemonic marks are not part of an accessible name.
CAPTION_PLACES = [
    ("label", (40, 272)), ("label", (32, 304)), ("label", (40, 336)), ("label", (40, 368)),
    ("panel", (8, 8)), ("label", (16, 136)), ("panel", (8, 168)), ("push button", (456, 360)),
    ("panel", (448, 232)), ("panel", (328, 336)), ("push button", (472, 184)), ("panel", (8, 232)),
    ("panel", (416, 8)), ("radio", (432, 32)), ("radio", (432, 56)), ("radio", (432, 80)), ("radio", (432, 104)),
]
ITALIAN = ["Test normale.", "Link ad un sito non ancora visitato.", "Link ad un sito già visitato.", "Link attivo.",
           "Valori RGB:", "Colori predefiniti:", "Istruzione HTML:", "Esci", "Lingua:", "Comandi:", "Copia",
           "Anteprima dei colori:", "Colore da modificare:", "Testo normale", "Sito non visitato", "Sito già visitato",
           "Link attivo"]
# At start the captions are the layout's; its first preview line reads "Testo normale." until a
# language is chosen, and "Test normale." once the Italian captions have been written.
LAYOUT_CAPTIONS = ["Testo normale."] + ITALIAN[1:]
ENGLISH = ["Normal text.", "Link to unvisited site.", "Link to visited site", "Active link", "RGB values:",
           "Preset colors:", "HTML instruction:", "Exit", "Language:", "Commands:", "Copy",
           "Color combination preview:", "Color to edit:", "Normal text", "Unvisited link", "Visited link", "Active link"]

# Qt reports a radio button whose exclusivity the program keeps itself as a check box; either
# role is accepted here, the checked state is what is tested.
ROLE_FAMILIES = {"radio": {"radio button", "check box"}}


class Geometry:
    def __init__(self, x, y, w, h, extents, viewable):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.left, self.right, self.top, self.bottom = extents
        self.viewable = viewable

    @property
    def frame(self):
        return (self.x - self.left, self.y - self.top, self.w + self.left + self.right, self.h + self.top + self.bottom)

    def contains(self, sx, sy):
        fx, fy, fw, fh = self.frame
        return fx <= sx < fx + fw and fy <= sy < fy + fh

    def __repr__(self):
        return f"client {self.w}x{self.h}+{self.x}+{self.y}, frame {self.frame}, {'viewable' if self.viewable else 'not viewable'}"


class Accessibility:
    """The program's widget tree on the accessibility bus."""

    def __init__(self, pid):
        import pyatspi  # noqa: F401  (sets up the Atspi library and its registry)
        from gi.repository import Atspi

        self.Atspi = Atspi
        self.pid = pid
        self.root = pyatspi.Registry.getDesktop(0)
        self.app = wait_for("the program on the accessibility bus", self._find_app)

    def _find_app(self):
        self.root.clear_cache()
        for i in range(self.root.get_child_count()):
            a = self.root.get_child_at_index(i)
            if a is not None and a.get_process_id() == self.pid:
                return a
        return None

    @staticmethod
    def fresh(acc):
        acc.clear_cache()
        return acc

    def name(self, acc):
        return self.fresh(acc).get_name()

    def states(self, acc):
        return {s.value_nick for s in self.fresh(acc).get_state_set().get_states()}

    def value(self, acc):
        return int(round(self.fresh(acc).get_current_value()))

    def extents(self, acc):
        e = acc.get_extents(self.Atspi.CoordType.SCREEN)
        return (e.x, e.y, e.width, e.height)

    def windows(self):
        app = self.fresh(self.app)
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def showing_window(self, title):
        for w in self.windows():
            if w is not None and w.get_name() == title and "showing" in self.states(w):
                return w
        return None

    def walk(self, acc):
        yield acc
        for i in range(acc.get_child_count()):
            child = acc.get_child_at_index(i)
            if child is not None:
                yield from self.walk(child)

    def at(self, window, place, role):
        """The control of that role whose top-left corner lies at the client place."""
        wx, wy, _, _ = self.extents(window)
        roles = ROLE_FAMILIES.get(role, {role})
        for acc in self.walk(window):
            if acc.get_role_name() in roles and self.extents(acc)[:2] == (wx + place[0], wy + place[1]):
                return acc
        raise CheckFailed(f"no {role} at client place {place} in the window's accessible tree")

    def sibling_overlaps(self, window):
        """Every two siblings in the window whose rectangles meet: {(place, place): (width, height) shared},
        places in client coordinates, the upper-left one first."""
        wx, wy, _, _ = self.extents(window)
        found = {}

        def visit(acc):
            children = [c for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count())) if c is not None]
            rects = [(x - wx, y - wy, w, h) for x, y, w, h in map(self.extents, children)]
            for i, (ax, ay, aw, ah) in enumerate(rects):
                for bx, by, bw, bh in rects[i + 1 :]:
                    w, h = min(ax + aw, bx + bw) - max(ax, bx), min(ay + ah, by + bh) - max(ay, by)
                    if w > 0 and h > 0:
                        found[tuple(sorted([(ax, ay), (bx, by)]))] = (w, h)
            for child in children:
                visit(child)

        visit(self.fresh(window))
        return found

    def focused(self, window):
        self.fresh(window)
        for acc in self.walk(window):
            if "focused" in {s.value_nick for s in acc.get_state_set().get_states()}:
                return acc
        return None


START_TIMEOUT = 30.0


def _child_running(pid, program):
    """The child of pid that runs program, or None while there is none."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    for child in children:
        try:
            if os.path.realpath(f"/proc/{child}/exe") == os.path.realpath(program):
                return int(child)
        except OSError:
            continue
    return None


class Tintaro:
    """The running program and the ways a user reaches it."""

    def __init__(self, desktop):
        self.d = desktop
        self.proc = None

    # -- start

    def start(self, *args, wrapper=(), env=None, **popen):
        self.proc = self.d.start_program(*args, wrapper=wrapper, env=env, **popen)
        # Under a wrapper the program is the wrapper's child: the one that runs the program, since a wrapper
        # may have other children for a moment (strace forks before it starts the program).
        self.pid = self.proc.pid if not wrapper else wait_for(
            "the program under its wrapper", lambda: _child_running(self.proc.pid, self.d.program), timeout=START_TIMEOUT)
        # A start under strace or valgrind, on a loaded machine, takes several times as long as a plain one.
        self.main = wait_for("the main window to be mapped", lambda: self.find_window(TITLE, visible=True), timeout=START_TIMEOUT)
        self.a11y = Accessibility(self.pid)
        self.frame = wait_for("the main window on the accessibility bus", lambda: self.a11y.showing_window(TITLE),
                              timeout=START_TIMEOUT)
        wait_equal("the active window", self.active_window, self.main)
        # The controls are found once; their accessible objects live as long as the window.
        self.bars = [self.a11y.at(self.frame, p, "scroll bar") for p in BARS]
        self.value_labels = [self.a11y.at(self.frame, p, "label") for p in VALUE_LABELS]
        self.tag_label = self.a11y.at(self.frame, TAG_LABEL, "label")
        self.slot_buttons = {k: self.a11y.at(self.frame, p, "radio") for k, p in SLOT_BUTTONS.items()}
        self.language_buttons = {k: self.a11y.at(self.frame, p, "radio") for k, p in LANGUAGE_BUTTONS.items()}
        self.caption_controls = [self.a11y.at(self.frame, p, role) for role, p in CAPTION_PLACES]
        self.named_places = {**{n: BARS[i] for i, n in enumerate(["RedBar", "GreenBar", "BlueBar"])},
                             "Copy": COPY_BUTTON[:2], "Info": INFO_BUTTON[:2], "Exit": EXIT_BUTTON[:2],
                             **{f"slot {k}": p for k, p in SLOT_BUTTONS.items()},
                             **{f"language {k}": p for k, p in LANGUAGE_BUTTONS.items()}}
        return self

    def running(self):
        return self.proc.poll() is None

    # -- windows

    def find_window(self, title, visible=False):
        args = ["search", "--all", "--pid", str(self.pid)] + (["--onlyvisible"] if visible else []) + ["--name", f"^{re.escape(title)}$"]
        r = self.d.run("xdotool", *args, check=False)
        ids = [int(w) for w in r.stdout.split()]
        return ids[0] if ids else None

    def geometry(self, wid):
        out = self.d.run("xwininfo", "-id", str(wid)).stdout

        def num(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        ext = re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)", self.prop(wid, "_NET_FRAME_EXTENTS"))
        extents = tuple(int(v) for v in ext.groups()) if ext else (0, 0, 0, 0)
        return Geometry(num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"),
                        extents, "Map State: IsViewable" in out)

    def prop(self, wid, name):
        return self.d.run("xprop", "-id", str(wid), "-notype", name, check=False).stdout.strip()

    def viewable(self, wid):
        return wid is not None and "Map State: IsViewable" in self.d.run("xwininfo", "-id", str(wid), check=False).stdout

    def wm_state(self, wid):
        m = re.search(r"window state: (\w+)", self.d.run("xprop", "-id", str(wid), "WM_STATE", check=False).stdout)
        return m.group(1) if m else None

    def stacking(self):
        out = self.d.run("xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING").stdout
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def active_window(self):
        r = self.d.run("xdotool", "getactivewindow", check=False)
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    def about_window(self):
        return self.find_window(ABOUT_TITLE)

    def about_showing(self):
        """Whether the About window is shown, as the program says and as the X server says."""
        return self.a11y.showing_window(ABOUT_TITLE) is not None, self.viewable(self.about_window())

    # -- input

    def click(self, wid, place, button=1):
        g = self.geometry(wid)
        sx, sy = g.x + place[0], g.y + place[1]
        # Not --sync: it waits for the pointer to move, forever when it is there already.
        self.d.xdotool("mousemove", str(sx), str(sy))
        wait_equal("the pointer's place", self.pointer, (sx, sy))
        self.d.xdotool("click", str(button))

    def pointer(self):
        out = self.d.xdotool("getmouselocation", "--shell")
        return int(re.search(r"X=(-?\d+)", out).group(1)), int(re.search(r"Y=(-?\d+)", out).group(1))

    def click_control(self, rect, wid=None):
        """A click in the middle of a control given as (x, y, w, h) in client coordinates."""
        x, y, w, h = rect
        self.click(wid or self.main, (x + w // 2, y + h // 2))

    def move_pointer(self, sx, sy):
        """Moves the pointer to a screen place and waits until it is there."""
        self.d.xdotool("mousemove", str(sx), str(sy))
        wait_equal("the pointer's place", self.pointer, (sx, sy))

    def hover(self, wid, place):
        """Rests the pointer on a client place, coming from a pixel beside it so that the program sees it move."""
        g = self.geometry(wid)
        sx, sy = g.x + place[0], g.y + place[1]
        self.move_pointer(sx + 1, sy)
        self.move_pointer(sx, sy)

    def key(self, *keys):
        self.d.xdotool("key", "--delay", "20", *keys)

    def activate(self, wid):
        self.d.xdotool("windowactivate", str(wid))
        wait_equal("the active window", self.active_window, wid)

    # -- what the main window shows

    def tag(self):
        return self.a11y.name(self.tag_label)

    def bar_values(self):
        return tuple(self.a11y.value(b) for b in self.bars)

    def value_texts(self):
        return tuple(self.a11y.name(v) for v in self.value_labels)

    def editor(self):
        """The tag, the bars and the value labels: everything one edit changes."""
        return self.tag(), self.bar_values(), self.value_texts()

    def expected_editor(self, colors, slot):
        r, g, b = rgb(colors[slot])
        return body_tag(colors), (r, g, b), (str(r), str(g), str(b))

    def wait_editor(self, what, colors, slot):
        return wait_equal(what, self.editor, self.expected_editor(colors, slot))

    def tool_tips(self):
        """The names of the program's tool tips on show, as a screen reader finds them."""
        return [self.a11y.name(w) for w in self.a11y.windows()
                if w is not None and w.get_role_name() == "tool tip" and "showing" in self.a11y.states(w)]

    def checked(self, buttons):
        return [k for k, acc in buttons.items() if "checked" in self.a11y.states(acc)]

    def captions(self):
        return [self.a11y.name(c) for c in self.caption_controls]

    def focus(self):
        """The focused control, named by its place in the main window."""
        acc = self.a11y.focused(self.frame)
        if acc is None:
            return None
        wx, wy, _, _ = self.a11y.extents(self.frame)
        x, y, _, _ = self.a11y.extents(acc)
        for name, place in self.named_places.items():
            if place == (x - wx, y - wy):
                return name
        return f"{acc.get_role_name()} {acc.get_name()!r} at client ({x - wx}, {y - wy})"

    # -- the clipboard, as another program sees it

    def xclip_out(self, target=None):
        # xclip waits for the owner's answer without an end of its own (an owner that lets go as it is asked
        # never answers): a try times out well within the waits it is made in, which then try again.
        args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        r = self.d.run(*args, check=False, timeout=3)
        return r.stdout if r.returncode == 0 else None

    def clipboard_targets(self):
        out = self.xclip_out("TARGETS")
        return None if out is None else sorted(out.split())

    # -- pixels

    def screenshot(self):
        r = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], env=self.d.env, capture_output=True, timeout=10)
        if r.returncode != 0:
            raise CheckFailed(f"import failed: {r.stderr.decode(errors='replace').strip()}")
        return Picture(r.stdout)

    def pixels(self, wid, places):
        g = self.geometry(wid)
        shot = self.screenshot()
        return [shot.pixel(g.x + x, g.y + y) for x, y in places]


class Picture:
    """A binary PPM (P6) picture."""

    def __init__(self, data):
        m = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m or int(m.group(3)) != 255:
            raise CheckFailed("the screenshot is not an 8-bit PPM picture")
        self.w, self.h = int(m.group(1)), int(m.group(2))
        self.data = data[m.end() :]
        expect(self.w == SCREEN_W and self.h == SCREEN_H, f"screenshot is {self.w}x{self.h}, not the whole screen")

    def pixel(self, x, y):
        i = 3 * (y * self.w + x)
        return self.data[i : i + 3].hex().upper()
