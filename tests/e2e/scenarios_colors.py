# SPDX-License-Identifier: GPL-3.0-or-later
"""Colours in, and back: paste and undo, copy as CSS and the other forms, the menu, a typed colour, the
preview's tooltips and the pick from the screen."""

import os
import re

from harness import expect, expect_equal, wait_equal, wait_for
from tintaro import (CAPTION_PLACES, ENGLISH, LAYOUT_CAPTIONS, PICK_PROMPTS, PREVIEW_LINES, PREVIEW_SPOTS, START_COLORS, TAG_LABEL,
                     Tintaro, body_tag, swatch)
from shared import OPTIONAL_TEXT_TARGETS, PLAIN_TEXT_TARGETS, PROTOCOL_TARGETS, hold_clipboard


PAGE_TAG = """<body bgcolor="#123456" text="#abcdef" link=#0f0 vlink=Navy alink='#ff8000'>"""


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
    with c.check("the menu: the Menu key from a bar, then Down, Down, Right into Copy as, and Return copy the CSS rules"):
        holders.append(hold_clipboard(d, t, "held by another program"))
        t.key("Menu")
        t.key("Down", "Down", "Right", "Return")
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
    line = t.a11y.at(t.frame, CAPTION_PLACES[1][1], "label")

    def tip_extents():
        tips = [w for w in t.a11y.windows() if w is not None and w.get_role_name() == "tool tip" and "showing" in t.a11y.states(w)]
        return t.a11y.extents(tips[0])

    with c.check("resting on the unvisited-link line shows its contrast in a tool tip, in Italian"):
        t.hover(t.main, (x + w // 2, y + h // 2))
        tips = wait_for("a tool tip", t.tool_tips, lambda tips: len(tips) == 1)
        expect_equal("tool tip", tips[0], "Contrasto con lo sfondo 4,72:1, AA; con il testo normale 2,44:1, sotto 3:1")
    def longest_tip_width(text):
        """The width of the active link's tooltip, the longest; its text is checked whole."""
        ax, ay, aw, ah = PREVIEW_LINES[3]
        t.hover(t.main, PREVIEW_SPOTS[0])
        wait_equal("tool tips", t.tool_tips, [], timeout=15)
        t.hover(t.main, (ax + aw // 2, ay + ah // 2))
        wait_equal("tool tips", t.tool_tips, [text])
        return tip_extents()[2]

    with c.check("the longest tool tip, the active link's, is at most 480 px wide"):
        tw = longest_tip_width("Contrasto con lo sfondo 2,20:1, non supera AA; con il testo normale 5,25:1, almeno 3:1")
        expect(tw <= 480, f"the tool tip is {tw} px wide")
    with c.check("screen readers read the line's contrast in Italian too"):
        expect_equal("description", t.a11y.fresh(line).get_description(),
                     "Contrasto con lo sfondo 4,72:1, AA; con il testo normale 2,44:1, sotto 3:1")
    with c.check("in English after the language switch"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        t.hover(t.main, PREVIEW_SPOTS[0])
        wait_equal("tool tips", t.tool_tips, [], timeout=15)
        t.hover(t.main, (x + w // 2, y + h // 2))
        tips = wait_for("a tool tip", t.tool_tips, lambda tips: len(tips) == 1)
        expect_equal("tool tip", tips[0], "Contrast with the background 4.72:1, AA; with the normal text 2.44:1, below 3:1")
        tw = longest_tip_width("Contrast with the background 2.20:1, fails AA; with the normal text 5.25:1, at least 3:1")
        expect(tw <= 480, f"the tool tip is {tw} px wide")
    with c.check("and screen readers in English"):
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


def copy_as(d, c):
    t = Tintaro(d).start()
    holders = [hold_clipboard(d, t, PAGE_TAG)]
    t.key("ctrl+v")
    tag = "<BODY BGCOLOR=#123456 TEXT=#ABCDEF LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>"
    wait_equal("tag", t.tag, tag)
    # The four forms, written out here for those colours, in the submenu's order.
    forms = [
        ("CSS rules", "body { background-color: #123456; color: #ABCDEF; }\na:link { color: #00FF00; }\n"
                      "a:visited { color: #000080; }\na:active { color: #FF8000; }"),
        ("CSS custom properties", ":root {\n  --page-background: #123456;\n  --page-text: #ABCDEF;\n  --page-link: #00FF00;\n"
                                  "  --page-visited: #000080;\n  --page-active: #FF8000;\n}"),
        ("SCSS variables", "$page-background: #123456;\n$page-text: #ABCDEF;\n$page-link: #00FF00;\n$page-visited: #000080;\n"
                           "$page-active: #FF8000;"),
        ("JSON", '{"background": "#123456", "text": "#ABCDEF", "link": "#00FF00", "visited": "#000080", "active": "#FF8000"}'),
    ]
    for k, (name, text) in enumerate(forms):
        with c.check(f"Menu, Down, Down, Right into Copy as, {k} x Down and Return copy the {name}, as plain text only"):
            holders.append(hold_clipboard(d, t, "held by another program"))
            t.key("Menu", "Down", "Down", "Right", *["Down"] * k, "Return")
            wait_equal("clipboard", t.xclip_out, text)
            targets = set(wait_for("the clipboard's targets", t.clipboard_targets))
            expect(not targets - PLAIN_TEXT_TARGETS - OPTIONAL_TEXT_TARGETS - PROTOCOL_TARGETS, f"targets {sorted(targets)}")
            wait_equal("tag", t.tag, tag)
    with c.check("the CSS rules copied read back with tintaro-tag --from to the window's tag"):
        t.key("ctrl+shift+c")
        css = wait_equal("clipboard", t.xclip_out, forms[0][1])
        expect_equal("tintaro-tag --from -", d.run(os.path.join(os.path.dirname(d.program), "tintaro-tag"), "--from", "-",
                                                   input=css).stdout, tag + "\n")
    with c.check("in English, a screen reader hears the submenu's entries as the arrows reach them"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        focused = AccessibleEvents("object:state-changed:focused", lambda e: e.detail1 == 1 and e.source.get_role_name() == "menu item")
        t.key("Menu", "Down", "Down", "Right", "Down", "Down", "Down")
        wait_equal("menu items focused", focused.names,
                   ["Copy tag", "Copy as", "CSS rules", "CSS custom properties", "SCSS variables", "JSON"])
        t.key("Escape", "Escape")
    for holder in holders:
        d.stop(holder)


ENTRY_TITLES = {"italian": "Inserisci un colore", "english": "Enter a color"}


class ColorEntry:
    """The dialog of a typed colour on show: its X window, and its parts as a screen reader finds them."""

    def __init__(self, t, language="italian"):
        self.t = t
        self.title = ENTRY_TITLES[language]
        self.wid = wait_for("the dialog to be mapped", lambda: t.find_window(self.title, visible=True))
        self.acc = wait_for("the dialog on the accessibility bus", lambda: t.a11y.showing_window(self.title))
        parts = list(t.a11y.walk(t.a11y.fresh(self.acc)))
        self.field = next(a for a in parts if a.get_role_name() == "text")
        self.buttons = {a.get_name(): a for a in parts if a.get_role_name() == "push button"}
        self.labels = [a for a in parts if a.get_role_name() == "label"]
        self.sample = next(a for a in parts if a.get_role_name() in ("image", "picture"))

    def text(self):
        from gi.repository import Atspi
        field = self.t.a11y.fresh(self.field)
        return Atspi.Text.get_text(field, 0, Atspi.Text.get_character_count(field))

    def selection(self):
        from gi.repository import Atspi
        field = self.t.a11y.fresh(self.field)
        if Atspi.Text.get_n_selections(field) == 0:
            return None
        r = Atspi.Text.get_selection(field, 0)
        return r.start_offset, r.end_offset

    def description(self):
        return self.t.a11y.fresh(self.field).get_description()

    def message(self):
        """What the line under the field says, as its label's name."""
        return [self.t.a11y.name(label) for label in self.labels][1]

    def gone(self):
        return not self.t.viewable(self.wid) and self.t.a11y.showing_window(self.title) is None


class AccessibleEvents:
    """The events of one kind a screen reader is told of, as their objects' names, those that pass keep."""

    def __init__(self, kind, keep=lambda e: True):
        from gi.repository import Atspi, GLib
        self.GLib = GLib
        self.seen = []
        self.listener = Atspi.EventListener.new(lambda e: self.seen.append(e.source.get_name()) if keep(e) else None)
        self.listener.register(kind)

    def names(self):
        context = self.GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return list(self.seen)


def typed_color(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    holders = [hold_clipboard(d, t, "held by another program")]
    events = AccessibleEvents("object:property-change:accessible-description")
    unknown = "Colore sconosciuto: scrivi #RGB, #RRGGBB, RRGGBB, un nome CSS, rgb() o hsl()."
    with c.check("Ctrl+K opens a dialog, window-modal over the main window, with the edited colour's #RRGGBB selected"):
        t.key("ctrl+k")
        e = ColorEntry(t)
        expect_equal("role", e.acc.get_role_name(), "dialog")
        expect_equal("description", e.acc.get_description(), "Invio mette il colore scritto nel colore da modificare, Esc annulla.")
        expect(f"{t.main:#x}" in t.prop(e.wid, "WM_TRANSIENT_FOR"), f"WM_TRANSIENT_FOR {t.prop(e.wid, 'WM_TRANSIENT_FOR')}")
        expect("_NET_WM_STATE_MODAL" in t.prop(e.wid, "_NET_WM_STATE"), f"_NET_WM_STATE {t.prop(e.wid, '_NET_WM_STATE')}")
        wait_equal("the active window", t.active_window, e.wid)
    with c.check("a dialog to the window manager: a title and a close button, nothing to minimise or maximise"):
        expect("_NET_WM_WINDOW_TYPE_DIALOG" in t.prop(e.wid, "_NET_WM_WINDOW_TYPE"), f"_NET_WM_WINDOW_TYPE {t.prop(e.wid, '_NET_WM_WINDOW_TYPE')}")
        # Motif's hints, which openbox draws its buttons by: flags, functions, decorations. Openbox keeps
        # iconifying by key whatever they say, but draws no button the decorations leave out.
        hints = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", t.prop(e.wid, "_MOTIF_WM_HINTS"))]
        expect(len(hints) >= 3 and hints[0] & 3 == 3, f"_MOTIF_WM_HINTS {hints}")
        functions, decorations = hints[1], hints[2]
        expect(not functions & 1 and not functions & (8 | 16), f"functions {functions:#x}: minimise or maximise")
        expect(not decorations & 1 and not decorations & (32 | 64), f"decorations {decorations:#x}: a minimise or maximise button")
        expect(functions & 32 and decorations & 8, f"functions {functions:#x}, decorations {decorations:#x}: no close or no title")
        actions = wait_for("openbox's allowed actions", lambda: t.prop(e.wid, "_NET_WM_ALLOWED_ACTIONS"), lambda a: "_NET_WM_ACTION_CLOSE" in a)
        expect("_NET_WM_ACTION_MAXIMIZE" not in actions, f"maximising allowed: {actions}")
    with c.check("the main window's letters typed there are text: C, E, I, N, T, S, V, L, B do nothing in the main window"):
        t.key(*"ceintsvlb", *"CEINTSVLB")
        wait_equal("field", e.text, "ceintsvlbCEINTSVLB")
        expect(t.running(), "the program ended")
        expect_equal("slot and language", (t.checked(t.slot_buttons), t.checked(t.language_buttons)), (["text"], ["italian"]))
        expect_equal("captions", t.captions(), LAYOUT_CAPTIONS)
        expect_equal("clipboard", t.xclip_out(), "held by another program")
        expect_equal("tag", t.tag(), body_tag(colors))
        expect(t.about_window() is None or not t.viewable(t.about_window()), "the About window is shown")
    with c.check("the text is no colour: the field's description and the line under it say why, and screen readers are told"):
        wait_equal("description", e.description, unknown)
        expect_equal("message", e.message(), unknown)
        expect("sensitive" not in t.a11y.states(e.buttons["OK"]), "OK can be pressed")
        expect_equal("the sample's description", t.a11y.fresh(e.sample).get_description(), "Nessun colore")
        wait_for("the description's change told", lambda: "Colore" in events.names())
    with c.check("Return on text that is no colour does nothing: the dialog stays"):
        t.key("Return")
        t.key("ctrl+a", "n", "a", "v", "y")
        wait_equal("field", e.text, "navy")
        wait_equal("description", e.description, "#000080")
        expect_equal("tag", t.tag(), body_tag(colors))
    with c.check("Escape leaves everything as it was, and the main window takes its keys again"):
        t.key("Escape")
        wait_for("the dialog to go", e.gone)
        wait_equal("the active window", t.active_window, t.main)
        wait_equal("focus", t.focus, "RedBar")
        expect_equal("tag", t.tag(), body_tag(colors))
        t.key("Right")
        colors["text"] = "010000"
        t.wait_editor("editor", colors, "text")
    with c.check("rgb() typed over the selection and Return put the colour in the edited slot, as one undo step"):
        t.key("ctrl+k")
        e = ColorEntry(t)
        wait_equal("field", lambda: (e.text(), e.selection()), ("#010000", (0, 7)))
        d.xdotool("type", "--delay", "20", "rgb(255 128 0)")
        wait_equal("description", e.description, "#FF8000")
        t.key("Return")
        wait_for("the dialog to go", e.gone)
        colors["text"] = "FF8000"
        t.wait_editor("editor", colors, "text")
        t.key("ctrl+z")
        colors["text"] = "010000"
        t.wait_editor("editor", colors, "text")
    with c.check("in English: the dialog's title, buttons and reasons; Tab to Cancel and Return change nothing"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        t.key("ctrl+k")
        e = ColorEntry(t, "english")
        expect_equal("buttons", sorted(e.buttons), ["Cancel", "OK"])
        d.xdotool("type", "--delay", "20", "rgb(1, 2)")
        why = "Color not written correctly: rgb() takes three numbers or three percentages, hsl() a hue, a saturation and a lightness."
        wait_equal("description", e.description, why)
        expect_equal("message", e.message(), why)
        # OK, which cannot act, is passed over.
        t.key("Tab")
        wait_equal("focus", lambda: t.a11y.name(t.a11y.focused(e.acc)), "Cancel")
        t.key("Return")
        wait_for("the dialog to go", e.gone)
        t.wait_editor("editor", colors, "text")
        expect_equal("language", t.checked(t.language_buttons), ["english"])
    for holder in holders:
        d.stop(holder)


SCENARIOS = [paste_and_undo, copy_as, typed_color, preview_tooltips, screen_pick]
