"""Colours in, and back: paste and undo, copy as CSS, the menu, the preview's tooltips and the pick
from the screen."""

import os

from harness import expect, expect_equal, wait_equal, wait_for
from tintaro import (CAPTION_PLACES, ENGLISH, PICK_PROMPTS, PREVIEW_LINES, PREVIEW_SPOTS, START_COLORS, TAG_LABEL, Tintaro,
                     body_tag, swatch)
from shared import OPTIONAL_TEXT_TARGETS, PLAIN_TEXT_TARGETS, PROTOCOL_TARGETS, hold_clipboard


PAGE_TAG = """<body bgcolor="#123456" text="#abcdef" link=#0f0 vlink=Navy alink='rgb(255, 128, 0)'>"""


def tintaro_tag(d, *args):
    """What the command-line companion next to the program prints."""
    return d.run(os.path.join(os.path.dirname(d.program), "tintaro-tag"), *args).stdout


def paste_and_undo(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    tags = [body_tag(colors)]  # the tag after each undo step
    holders = []

    def paste(text):
        holders.append(hold_clipboard(d, t, text))
        t.key("ctrl+v")

    with c.check("Ctrl+V of a page's BODY tag sets all five colours; the bars show the edited text's"):
        paste(PAGE_TAG)
        colors.update(background="123456", text="ABCDEF", link="00FF00", visited="000080", active="FF8000")
        wait_equal("editor", t.editor, ("<BODY BGCOLOR=#123456 TEXT=#ABCDEF LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>",
                                        (171, 205, 239), ("171", "205", "239")))
        tags.append(body_tag(colors))
    with c.check("one bare colour changes the edited slot only"):
        paste("#FF8000")
        colors["text"] = "FF8000"
        t.wait_editor("editor", colors, "text")
        tags.append(body_tag(colors))
    with c.check("the CSS tintaro-tag writes sets all five"):
        css = tintaro_tag(d, "--bgcolor", "#FFFFF0", "--text", "#202020", "--link", "#0000EE", "--vlink", "#551A8B",
                          "--alink", "#EE0000", "--css")
        paste(css)
        colors.update(background="FFFFF0", text="202020", link="0000EE", visited="551A8B", active="EE0000")
        t.wait_editor("editor", colors, "text")
        tags.append(body_tag(colors))
    with c.check("text without a colour changes nothing and says so in a note a screen reader reads as a tool tip"):
        paste("hello, world")
        wait_equal("notes", t.tool_tips, ["Nessun colore nel testo."])
        t.wait_editor("editor", colors, "text")
        wait_equal("notes", t.tool_tips, [], timeout=15)
    with c.check("ten Right presses on a bar are one step"):
        wait_equal("focus", t.focus, "RedBar")
        t.key(*["Right"] * 10)
        colors["text"] = "2A2020"
        t.wait_editor("editor", colors, "text")
        tags.append(body_tag(colors))
    with c.check("Ctrl+Z walks back through every step to the colours at start"):
        for tag in reversed(tags[:-1]):
            t.key("ctrl+z")
            wait_equal("tag", t.tag, tag)
        t.key("ctrl+z")
        # Nothing further back: the next step forward proves the extra Ctrl+Z did nothing.
        t.wait_editor("editor", START_COLORS, "text")
    with c.check("Ctrl+Shift+Z walks forward again, and Ctrl+Y too"):
        for i, tag in enumerate(tags[1:]):
            t.key("ctrl+shift+z" if i % 2 == 0 else "ctrl+y")
            wait_equal("tag", t.tag, tag)
        t.wait_editor("editor", colors, "text")
    # The colours now, as CSS writes them, by hand.
    css = ("body { background-color: #FFFFF0; color: #2A2020; }\na:link { color: #0000EE; }\na:visited { color: #551A8B; }\n"
           "a:active { color: #EE0000; }")
    with c.check("Ctrl+Shift+C puts the colours as CSS rules, exactly what tintaro-tag --css prints without its last line break"):
        expect_equal("colours", colors, dict(background="FFFFF0", text="2A2020", link="0000EE", visited="551A8B", active="EE0000"))
        t.key("ctrl+shift+c")
        wait_equal("clipboard", t.xclip_out, css)
        expect_equal("tintaro-tag --css", tintaro_tag(d, "--from", body_tag(colors), "--css"), css + "\n")
        targets = set(wait_for("the clipboard's targets", t.clipboard_targets))
        expect(not targets - PLAIN_TEXT_TARGETS - OPTIONAL_TEXT_TARGETS - PROTOCOL_TARGETS, f"targets {sorted(targets)}")
    with c.check("Ctrl+C copies the tag, as the Copy button does"):
        t.key("ctrl+c")
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
    with c.check("the menu: the Menu key from a bar, then Down, Down and Return copy as CSS"):
        holders.append(hold_clipboard(d, t, "held by another program"))
        t.key("Menu")
        t.key("Down", "Down", "Return")
        wait_equal("clipboard", t.xclip_out, css)
    with c.check("the right button on the tag field opens it too: Down and Return copy the tag"):
        holders.append(hold_clipboard(d, t, "held again"))
        x, y = TAG_LABEL
        t.click(t.main, (x + 20, y + 10), button=3)
        t.key("Down", "Return")
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
        wait_equal("focus", t.focus, "RedBar")
    for holder in holders:
        d.stop(holder)


def preview_tooltips(d, c):
    t = Tintaro(d).start()
    x, y, w, h = PREVIEW_LINES[1]
    with c.check("resting on the unvisited-link line shows its contrast in a tool tip, in Italian"):
        t.hover(t.main, (x + w // 2, y + h // 2))
        tips = wait_for("a tool tip", t.tool_tips, lambda tips: len(tips) == 1)
        expect_equal("tool tip", tips[0], "Contrasto con lo sfondo 4,72:1, AA; con il testo normale 2,44:1, sotto 3:1")
    with c.check("in English after the language switch"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        t.hover(t.main, PREVIEW_SPOTS[0])
        wait_equal("tool tips", t.tool_tips, [], timeout=15)
        t.hover(t.main, (x + w // 2, y + h // 2))
        tips = wait_for("a tool tip", t.tool_tips, lambda tips: len(tips) == 1)
        expect_equal("tool tip", tips[0], "Contrast with the background 4.72:1, AA; with the normal text 2.44:1, below 3:1")
    with c.check("screen readers keep the line's English description"):
        line = t.a11y.at(t.frame, CAPTION_PLACES[1][1], "label")
        expect_equal("description", t.a11y.fresh(line).get_description(),
                     "Contrast with the background 4.72:1, AA; with the normal text 2.44:1, below 3:1")


def desktop_color(d, t, place):
    return t.screenshot().pixel(*place)


def screen_pick(d, c):
    t = Tintaro(d).start()
    desktop = (40, 40)
    colors = dict(START_COLORS)

    def grab_holds(language="italian"):
        return wait_for("the pick's grab", lambda: t.find_window(PICK_PROMPTS[language], visible=True))

    def grab_gone(wid):
        wait_for("the pick's grab to end", lambda: not t.viewable(wid))

    with c.check("the desktop is painted #12AB34"):
        expect(not t.geometry(t.main).contains(*desktop), "the main window covers the desktop's spot")
        d.run("xsetroot", "-solid", "#12AB34")
        wait_equal("the desktop's colour", lambda: desktop_color(d, t, desktop), "12AB34")
    with c.check("Ctrl+D and a click on the desktop put its colour in the edited slot"):
        t.key("ctrl+d")
        wid = grab_holds()
        t.move_pointer(desktop[0] + 1, desktop[1])
        t.move_pointer(*desktop)
        d.xdotool("click", "1")
        colors["text"] = "12AB34"
        t.wait_editor("editor", colors, "text")
        grab_gone(wid)
        wait_equal("the active window", t.active_window, t.main)
    with c.check("Ctrl+D then Escape changes nothing"):
        # Over the preview's silver ground, which a pick would take.
        g = t.geometry(t.main)
        t.move_pointer(g.x + PREVIEW_SPOTS[1][0], g.y + PREVIEW_SPOTS[1][1])
        t.key("ctrl+d")
        wid = grab_holds()
        t.key("Escape")
        grab_gone(wid)
        t.key("Right")
        colors["text"] = "13AB34"
        t.wait_editor("editor", colors, "text")
    with c.check("Ctrl+D then the right button changes nothing"):
        # Still over the silver ground.
        t.key("ctrl+d")
        wid = grab_holds()
        d.xdotool("click", "3")
        grab_gone(wid)
        t.key("Right")
        colors["text"] = "14AB34"
        t.wait_editor("editor", colors, "text")
    with c.check("pixels of the program's own window are picked, not clicked"):
        g = t.geometry(t.main)
        # The preview's silver ground: a click there would do nothing.
        t.key("ctrl+d")
        wid = grab_holds()
        t.move_pointer(g.x + PREVIEW_SPOTS[1][0], g.y + PREVIEW_SPOTS[1][1])
        d.xdotool("click", "1")
        grab_gone(wid)
        colors["text"] = "C0C0C0"
        t.wait_editor("editor", colors, "text")
        # The black line between the first two swatches: a click there would apply maroon.
        t.key("ctrl+d")
        wid = grab_holds()
        sx, sy = swatch(2)
        t.move_pointer(g.x + sx, g.y + sy + 8)
        d.xdotool("click", "1")
        grab_gone(wid)
        colors["text"] = "000000"
        t.wait_editor("editor", colors, "text")
    with c.check("with the keyboard alone: the arrows move the pointer and Return picks, in English"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        t.move_pointer(*desktop)
        t.key("ctrl+d")
        wid = grab_holds("english")
        t.key("Right", "Right", "shift+Down")
        wait_equal("the pointer's place", t.pointer, (desktop[0] + 2, desktop[1] + 10))
        t.key("Return")
        grab_gone(wid)
        colors["text"] = "12AB34"
        t.wait_editor("editor", colors, "text")
    with c.check("a pick is one undo step"):
        t.key("ctrl+z")
        colors["text"] = "000000"
        t.wait_editor("editor", colors, "text")


SCENARIOS = [paste_and_undo, preview_tooltips, screen_pick]
