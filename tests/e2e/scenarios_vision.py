# SPDX-License-Identifier: GPL-3.0-or-later
"""The page as readers with a colour-vision deficiency see it, and its fixes: the colour-vision window opened
from the menu, drawn, described and put away as the About window is, and a line fixed by the keys alone."""

import os

from harness import SCREEN_H, SCREEN_W, expect, expect_equal, wait_equal, wait_for
from shared import hold_clipboard
from tintaro import START_COLORS, Tintaro, body_tag, rgb

VISION_TITLE = "Visione dei colori"
# The previews' panels in the window's client area, 184 x 102 each, normal vision first; a line's place
# in its panel, and a spot of the ground clear of the lines.
PREVIEWS = [(8 + 192 * n, 28) for n in range(5)]
LINE_IN_PANEL = [(4, 10 + 22 * i, 176, 16) for i in range(4)]
GROUND_IN_PANEL = (4, 4)
VISION_CLOSE = (871, 138, 89, 25)

# Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
MACHADO = {
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}
VISIONS = ["normal", "protanopia", "deuteranopia", "tritanopia", "achromatopsia"]


def decode(byte):
    c = byte / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def encode(linear):
    v = min(max(linear, 0.0), 1.0)
    return round(255 * (12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055))


def luminance(hexcolor):
    r, g, b = (decode(v) for v in rgb(hexcolor))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def seen_as(vision, hexcolor):
    if vision == "normal":
        return hexcolor
    if vision == "achromatopsia":
        return f"{encode(luminance(hexcolor)):02X}" * 3
    linear = [decode(v) for v in rgb(hexcolor)]
    return "".join(f"{encode(sum(m * l for m, l in zip(row, linear))):02X}" for row in MACHADO[vision])


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def near(a, b):
    return all(abs(x - y) <= 1 for x, y in zip(rgb(a), rgb(b)))


def open_vision(t):
    """Shift+F10 and the arrows: Up wraps to the menu's last entry, the submenu of the lines; four Ups reach
    the window's entry, above the three fixes."""
    t.key("shift+F10", "Up", "Up", "Up", "Up", "Return")
    wid = wait_for("the colour-vision window to be mapped", lambda: t.find_window(VISION_TITLE, visible=True))
    wait_equal("the active window", t.active_window, wid)
    return wid


def vision_showing(t):
    """Whether the colour-vision window is shown, as the program says and as the X server says."""
    return t.a11y.showing_window(VISION_TITLE) is not None, t.viewable(t.find_window(VISION_TITLE))


def fix_active_link_by_keys(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    with c.check("the start colours: red on silver, 2.20:1, fails AA"):
        expect_equal("contrast", f"{contrast(colors['active'], colors['background']):.2f}", "2.20")
        t.wait_editor("editor", colors, "text")
    with c.check("Shift+F10, Up to the lines' submenu, Right to its first line that can be fixed, the active link, "
                 "and Return fix it; the tag says so"):
        wait_equal("focus", t.focus, "RedBar")
        t.key("shift+F10", "Up", "Right", "Return")
        # The nearest colour to red in OKLab with 4.5:1 on the silver, by a search of the whole cube written
        # apart from the program's.
        colors["active"] = "A30107"
        t.wait_editor("editor, as the accessibility bus reads it", colors, "text")
        expect(contrast("A30107", "C0C0C0") >= 4.5, "the fixed colour reaches 4.5:1")
        cli = d.run(os.path.join(os.path.dirname(d.program), "tintaro-tag"), "--fix").stdout.strip()
        expect_equal("tintaro-tag --fix", cli, body_tag(colors))
    with c.check("the fix is one step: Ctrl+Z takes it back"):
        t.key("ctrl+z")
        t.wait_editor("editor", START_COLORS, "text")
        t.key("ctrl+y")
        t.wait_editor("editor", colors, "text")


def vision_window(d, c):
    t = Tintaro(d).start()
    with c.check("the menu's entry opens the window, transient for the main window and above it"):
        vision = open_vision(t)
        expect(f"{t.main:#x}" in t.prop(vision, "WM_TRANSIENT_FOR"), f"WM_TRANSIENT_FOR: {t.prop(vision, 'WM_TRANSIENT_FOR')}")
        wait_for("the window above the main window", t.stacking, lambda s: s.index(vision) > s.index(t.main))
        expect_equal("the window shown (program, X server)", vision_showing(t), (True, True))
    with c.check("it opens beside the main window, below it where the right has no room, on the screen"):
        def frames():
            return t.geometry(t.main).frame, t.geometry(vision).frame

        def apart(f):
            (mx, my, mw, mh), (vx, vy, vw, vh) = f
            beside = vx >= mx + mw or vy >= my + mh or vx + vw <= mx or vy + vh <= my
            return beside and vx >= 0 and vy >= 0 and vx + vw <= SCREEN_W and vy + vh <= SCREEN_H
        (mx, my, mw, mh), (vx, vy, vw, vh) = wait_for("the window framed beside the main window", frames, apart)
        expect(mx + mw + vw > SCREEN_W and vy >= my + mh, f"main {(mx, my, mw, mh)}, vision {(vx, vy, vw, vh)}: not below")
    with c.check("each preview shows the page's silver ground, grey to every vision"):
        for vision_name, (px, py) in zip(VISIONS, PREVIEWS):
            gx, gy = GROUND_IN_PANEL
            want = seen_as(vision_name, START_COLORS["background"])
            shown = wait_for(f"the {vision_name} ground", lambda: t.pixels(vision, [(px + gx, py + gy)])[0], lambda p: near(p, want))
            expect(near(shown, want), f"{vision_name}: {shown}, not {want}")
    with c.check("the ground follows a page pasted into the main window"):
        t.activate(t.main)
        holder = hold_clipboard(d, t, "<body bgcolor=#FFC0C0>")
        t.key("ctrl+v")
        t.wait_editor("editor", dict(START_COLORS, background="FFC0C0"), "text")
        for vision_name, (px, py) in zip(VISIONS, PREVIEWS):
            gx, gy = GROUND_IN_PANEL
            want = seen_as(vision_name, "FFC0C0")
            wait_for(f"the {vision_name} ground", lambda: t.pixels(vision, [(px + gx, py + gy)])[0], lambda p: near(p, want))
        t.key("ctrl+z")
        t.wait_editor("editor", START_COLORS, "text")
        d.stop(holder)
    with c.check("resting on a line shows its contrast under its vision in a tool tip; a screen reader reads it too"):
        # Blue seen without red cones: #0059FF, 2.98:1 on the silver; 3.87:1 against the text.
        words = "Contrasto con lo sfondo 2,98:1, non supera AA; con il testo normale 3,87:1, almeno 3:1"
        lx, ly, lw, lh = LINE_IN_PANEL[1]
        px, py = PREVIEWS[1]
        t.hover(vision, (px + lx + lw // 2, py + ly + lh // 2))
        tips = wait_for("a tool tip", t.tool_tips, lambda tips: len(tips) == 1)
        expect_equal("tool tip", tips[0], words)
        frame = wait_for("the window on the accessibility bus", lambda: t.a11y.showing_window(VISION_TITLE))
        line = t.a11y.at(frame, (px + lx, py + ly), "label")
        expect_equal("description", t.a11y.fresh(line).get_description(), words)
        t.hover(vision, (px + 2, py + 2))
        wait_equal("tool tips", t.tool_tips, [], timeout=15)
    with c.check("Escape closes it; the main window is active again"):
        t.activate(vision)
        t.key("Escape")
        wait_equal("the window shown (program, X server)", lambda: vision_showing(t), (False, False))
        wait_equal("the active window", t.active_window, t.main)
        expect(t.running(), "the program ended")
    with c.check("the window manager's close hides it too"):
        vision = open_vision(t)
        t.key("alt+F4")
        wait_equal("the window shown (program, X server)", lambda: vision_showing(t), (False, False))
        expect(t.running() and t.viewable(t.main), "the main window is gone")
    with c.check("its Close button too"):
        vision = open_vision(t)
        t.click_control(VISION_CLOSE, vision)
        wait_equal("the window shown (program, X server)", lambda: vision_showing(t), (False, False))


def vision_goes_with_the_main_window(d, c):
    t = Tintaro(d).start()
    vision = None
    with c.check("minimising the main window takes the window with it: one icon"):
        vision = open_vision(t)
        t.d.xdotool("windowminimize", str(t.main))
        wait_equal("main window state", lambda: t.wm_state(t.main), "Iconic")
        wait_equal("main, window viewable", lambda: (t.viewable(t.main), t.viewable(vision)), (False, False))
        # Hidden with the main window, not an icon of its own.
        expect(t.wm_state(vision) != "Iconic", f"the window's WM_STATE is {t.wm_state(vision)}")
        expect(t.running(), "the program ended")
    with c.check("restoring the main window brings both back, the window above"):
        t.d.xdotool("windowactivate", str(t.main))
        wait_equal("main window state", lambda: t.wm_state(t.main), "Normal")
        wait_equal("the window shown (program, X server)", lambda: vision_showing(t), (True, True))
        vision = t.find_window(VISION_TITLE, visible=True)
        wait_for("the window above the main window", t.stacking, lambda s: s.index(vision) > s.index(t.main))
    with c.check("Esci, with the window showing, ends the program with status 1"):
        t.activate(t.main)
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)


def vision_closing_the_main_window(d, c):
    t = Tintaro(d).start()
    with c.check("closing the main window, with the window showing, ends the program with status 0"):
        open_vision(t)
        t.activate(t.main)
        t.key("alt+F4")
        expect_equal("exit status", d.exit_status(), 0)


SCENARIOS = [fix_active_link_by_keys, vision_window, vision_goes_with_the_main_window, vision_closing_the_main_window]
