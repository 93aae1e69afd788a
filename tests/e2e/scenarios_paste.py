# SPDX-License-Identifier: GPL-3.0-or-later
"""Pastes among other programs: owners of the clipboard that answer late or never, a clipboard with no
text, and the notes a paste leaves. The window must keep answering the window manager's ping while an
owner stays silent, as a window manager checks whether a program hangs."""

import os
import re
import subprocess
import time

from harness import CheckFailed, expect, expect_equal, wait_equal, wait_for
from tintaro import ENGLISH, ITALIAN, START_COLORS, TAG_LABEL, Tintaro, body_tag
from scenarios_colors import ColorEntry
from shared import hold_clipboard


NOTES = {
    "silent": {"italian": "Gli appunti non rispondono.", "english": "The clipboard does not answer."},
    "no text": {"italian": "Negli appunti non c'è testo.", "english": "The clipboard holds no text."},
    "unknown colour": {"italian": "Colore sconosciuto nel testo.", "english": "Unknown color in the text."},
    "too long": {"italian": "Testo troppo lungo: oltre 1 MB.", "english": "Text too long: over 1 MB."},
}
# A paste gets no answer for at most this long, in seconds.
ANSWER_BOUND = 1.0
# The longest a ping may wait for its answer while the window waits for nothing: the window's own work
# between two events, on a machine busy with other tests. Qt's own paste left pings unanswered for 5 to 15 s.
PING_BOUND_MS = 500


def log_of(d, p):
    return next(log for _, q, log in d.procs if q is p)


def output(d, p):
    with open(log_of(d, p), errors="replace") as f:
        return f.read()


def start_owner(d, *args):
    """A clipboard owner of the tests' own (tests/tools/clipboard_owner.cpp), once it owns the clipboard."""
    p = d.spawn("clipboard-owner", [os.environ["E2E_CLIPBOARD_OWNER"], *args])
    wait_for("the clipboard owner to take the clipboard", lambda: "ready" in output(d, p).split())
    return p


def asked(d, owner):
    return [line[len("asked "):] for line in output(d, owner).splitlines() if line.startswith("asked ")]


class Pings:
    """Pings the main window as a window manager does, every 50 ms for a while, from before an action
    until after it."""

    def __init__(self, d, t, seconds, wid=None):
        self.d = d
        self.p = d.spawn("wm-ping", [os.environ["E2E_WM_PING"], str(wid or t.main), "50", str(int(seconds * 1000))])
        wait_for("the first ping", lambda: "started" in output(d, self.p))

    def answered(self):
        """(sent, answered, longest wait in ms), once the pinging has ended."""
        wait_for("the pings to end", lambda: self.p.poll() is not None, timeout=30)
        m = re.search(r"sent (\d+) answered (\d+) longest (\d+)", output(self.d, self.p))
        if not m:
            raise CheckFailed(f"wm_ping said: {output(self.d, self.p)!r}")
        return tuple(int(v) for v in m.groups())

    def expect_all_answered(self):
        sent, answered, longest = self.answered()
        print(f"     pings: {answered} of {sent} answered, the longest after {longest} ms", flush=True)
        expect(sent >= 5, f"only {sent} pings sent")
        expect_equal("pings answered", answered, sent)
        expect(longest < PING_BOUND_MS, f"a ping waited {longest} ms for its answer")


def menu_window(t):
    """The program's open menu: a window of its own shown beside the main window that is no tool tip."""
    r = t.d.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(t.pid), "--name", "", check=False)
    for wid in (int(w) for w in r.stdout.split()):
        if wid != t.main and "TOOLTIP" not in t.prop(wid, "_NET_WM_WINDOW_TYPE"):
            return wid
    return None


def open_and_close_menu(t, how):
    if how == "keys":
        t.key("shift+F10")
    else:
        x, y = TAG_LABEL
        t.click(t.main, (x + 20, y + 10), button=3)
    wait_for("the menu to open", lambda: menu_window(t))
    t.key("Escape")
    wait_for("the menu to close", lambda: menu_window(t) is None)


# Copy tag, Copy as, Paste colors, Enter a color…, Pick from screen, Undo, Redo: the colours' own entries.
def menu_entries_enabled(t, count=7):
    """Which of the menu's first entries are drawn in black, and so can be chosen: a grey one has no black ink.
    Entries are found as the bands of the menu that hold any ink, grey text too (the face is lighter), separator
    lines (a pixel or two high) aside.
    The menu is opened by Shift+F10 and closed again."""
    t.key("shift+F10")
    wid = wait_for("the menu to open", lambda: menu_window(t))
    g = t.geometry(wid)

    def inked():
        shot = t.screenshot()
        darkest = [min(min(shot.data[3 * ((g.y + y) * shot.w + g.x + x) + k] for k in range(3)) for x in range(4, g.w - 4))
                   for y in range(2, g.h - 2)]
        bands, top = [], None
        for y, dark in enumerate(darkest + [255]):
            if dark < 0xE0 and top is None:
                top = y
            elif dark >= 0xE0 and top is not None:
                if y - top >= 4:
                    bands.append(min(darkest[top:y]) < 0x30)
                top = None
        return bands[:count]

    # Drawn once the menu has settled: the entries that can act always include the two copies.
    rows = wait_for("the menu's entries drawn", inked, lambda rows: len(rows) == count and rows[0] and rows[1])
    t.key("Escape")
    wait_for("the menu to close", lambda: menu_window(t) is None)
    return rows


def paste_enabled(t):
    return menu_entries_enabled(t)[2]


def silent_owner_scenario(mode, what):
    def scenario(d, c):
        t = Tintaro(d).start()
        owner = start_owner(d, mode)
        tag = body_tag(START_COLORS)
        for language in ("italian", "english"):
            if language == "english":
                t.key("n")
                wait_equal("captions", t.captions, ENGLISH)
            with c.check(f"Ctrl+V with an owner that {what}, in {language}: the window answers every ping, and the "
                         f"note comes after {ANSWER_BOUND:g} s"):
                # The note of the paste before goes by itself first.
                wait_equal("notes", t.tool_tips, [], timeout=10)
                pings = Pings(d, t, ANSWER_BOUND + 0.8)
                asked_before = len(asked(d, owner))
                pressed = time.monotonic()
                t.key("ctrl+v")
                wait_equal("notes", t.tool_tips, [NOTES["silent"][language]], timeout=10)
                took = time.monotonic() - pressed
                print(f"     the note after {took:.2f} s", flush=True)
                expect(took >= ANSWER_BOUND - 0.05, f"the note came {took:.2f} s after Ctrl+V, before the bound")
                # And not long after it: the bound's timer, one event, and this test's polling.
                expect(took < ANSWER_BOUND + 1.5, f"the note came {took:.2f} s after Ctrl+V")
                expect_equal("tag", t.tag(), tag)
                pings.expect_all_answered()
                # Asked once for its formats, and for the text only once it listed them.
                expect_equal("requests", asked(d, owner)[asked_before:],
                             ["TARGETS"] if mode == "silent" else ["TARGETS", "UTF8_STRING"])
            for how in ("keys", "the right button"):
                with c.check(f"the menu opens by {'Shift+F10' if how == 'keys' else how} without asking the owner, "
                             f"in {language}, and the window answers every ping"):
                    pings = Pings(d, t, 0.8)
                    asked_before = len(asked(d, owner))
                    open_and_close_menu(t, how)
                    pings.expect_all_answered()
                    expect_equal("requests", asked(d, owner)[asked_before:], [])
        with c.check("Paste can be chosen in the menu: whether the clipboard holds text is not known"):
            expect(paste_enabled(t), "Paste is grey")
        with c.check("the captions were never touched"):
            t.key("i")
            wait_equal("captions", t.captions, ITALIAN)
            expect_equal("tag", t.tag(), tag)

    scenario.__name__ = f"{mode.replace('-', '_')}_owner"
    return scenario


silent_owner = silent_owner_scenario("silent", "answers nothing")
targets_only_owner = silent_owner_scenario("targets-only", "lists its formats but never gives the text")


def image_readers_loaded(t):
    """The image plugins and image libraries mapped into the program."""
    with open(f"/proc/{t.pid}/maps") as f:
        files = {line.split()[-1] for line in f if "/" in line}
    return sorted(f for f in files if "/imageformats/" in f or "libjpeg" in f or "libQt6Svg" in f)


def paste_notes(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    with c.check("an empty clipboard: Paste is grey in the menu, and Ctrl+V says there is no text"):
        # Undo and redo are grey too, with nothing to undo or redo.
        expect_equal("entries that can be chosen", menu_entries_enabled(t), [True, True, False, True, True, False, False])
        t.key("ctrl+v")
        wait_equal("notes", t.tool_tips, [NOTES["no text"]["italian"]])
        t.wait_editor("editor", colors, "text")
    with c.check("a picture alone: Ctrl+V says there is no text, and Paste is grey from then on"):
        picture = start_owner(d, "picture")
        wait_equal("notes", t.tool_tips, [], timeout=10)
        # Not known before a paste has seen what the owner offers.
        expect(paste_enabled(t), "Paste is grey before the owner was asked")
        expect_equal("requests", asked(d, picture), [])
        t.key("ctrl+v")
        wait_equal("notes", t.tool_tips, [NOTES["no text"]["italian"]])
        expect_equal("requests", asked(d, picture), ["TARGETS"])
        expect(not paste_enabled(t), "Paste can be chosen")
        t.wait_editor("editor", colors, "text")
        d.stop(picture)
    with c.check("a failed paste, then a good one within the note's four seconds: the note goes at once"):
        holders = [hold_clipboard(d, t, "zzz")]
        t.key("ctrl+v")
        wait_equal("notes", t.tool_tips, [NOTES["unknown colour"]["italian"]])
        shown = time.monotonic()
        holders.append(hold_clipboard(d, t, "teal"))
        t.key("ctrl+v")
        colors["text"] = "008080"
        t.wait_editor("editor", colors, "text")
        expect_equal("notes with the colours changed", t.tool_tips(), [])
        expect(time.monotonic() - shown < 3.5, "the good paste came too late to tell")
    with c.check("a note on show follows a switch of the language"):
        holders.append(hold_clipboard(d, t, "zzz"))
        t.key("ctrl+v")
        wait_equal("notes", t.tool_tips, [NOTES["unknown colour"]["italian"]])
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        wait_equal("notes", t.tool_tips, [NOTES["unknown colour"]["english"]], timeout=1.5)
        t.key("i")
        wait_equal("notes", t.tool_tips, [NOTES["unknown colour"]["italian"]], timeout=1.5)
    with c.check("pastes of a picture and of texts, and the menu's look at the clipboard, load no image reader"):
        expect(menu_entries_enabled(t), "the menu did not open")
        expect_equal("image readers loaded", image_readers_loaded(t), [])
    for holder in holders:
        d.stop(holder)


def late_answer(d, c):
    t = Tintaro(d).start()
    # Each of its two answers, the formats and the text, comes 350 ms late: within the bound in all.
    owner = start_owner(d, "text", "<body bgcolor=teal>", "--delay", "350")
    colors = dict(START_COLORS)
    with c.check("a slider step while a paste waits stands, and the late answer then applies on top"):
        wait_equal("focus", t.focus, "RedBar")
        t.key("ctrl+v")
        t.key("Right")
        colors["text"] = "010000"
        t.wait_editor("the step, before the answer", colors, "text")
        colors["background"] = "008080"
        t.wait_editor("the answer, on top", colors, "text")
        expect_equal("requests", asked(d, owner), ["TARGETS", "UTF8_STRING"])
        expect_equal("notes", t.tool_tips(), [])
    with c.check("each is a step of its own: Ctrl+Z takes back the paste, then the slider step"):
        t.key("ctrl+z")
        colors["background"] = "C0C0C0"
        t.wait_editor("editor", colors, "text")
        t.key("ctrl+z")
        colors["text"] = "000000"
        t.wait_editor("editor", colors, "text")
    with c.check("an undo while a paste waits stands too"):
        t.key("ctrl+shift+z")
        colors["text"] = "010000"
        t.wait_editor("editor", colors, "text")
        t.key("ctrl+v")
        t.key("ctrl+z")
        colors["text"] = "000000"
        t.wait_editor("the undo, before the answer", colors, "text")
        colors["background"] = "008080"
        t.wait_editor("the answer, on top", colors, "text")
        t.key("ctrl+z")
        colors["background"] = "C0C0C0"
        t.wait_editor("editor", colors, "text")


def drop_from_a_silent_source(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    g = t.geometry(t.main)
    spot = (g.x + 144, g.y + 266)  # the preview's ground

    def drag(mode, text):
        return d.spawn("drag-source", [os.environ["E2E_DRAG_SOURCE"], mode, str(t.main), str(spot[0]), str(spot[1]), text])

    def times(source):
        return {m.group(1): int(m.group(2)) for m in re.finditer(r"^(\w+)(?: \S+)? at (\d+)$", output(d, source), re.M)}

    with c.check("a text dropped by a source that answers sets the edited colour"):
        source = drag("answers", "teal")
        colors["text"] = "008080"
        t.wait_editor("editor", colors, "text")
        wait_for("the drop to finish", lambda: "finished" in times(source))
    with c.check("a silent drag source holds the window as Qt's drop waits for it; then nothing has changed"):
        # Qt fetches a drop's data with a waiting read, and answers the drag source itself.
        pings = Pings(d, t, 12)
        source = drag("silent", "navy")
        wait_for("the drop to finish", lambda: "finished" in times(source), timeout=40)
        sent, answered, longest = pings.answered()
        seen = times(source)
        print(f"     the drop asked for the data at {seen.get('asked')} ms and finished at {seen['finished']} ms; "
              f"{answered} of {sent} pings answered, the longest after {longest} ms", flush=True)
        t.wait_editor("editor", colors, "text")
        expect_equal("pings answered in the end", answered, sent)


def typed_color_paste(d, c):
    """The field of a typed colour pastes through the window's read: the clipboard's text, or a line saying why none came."""
    t = Tintaro(d).start()

    def at_field(e, button):
        x, y, w, h = t.a11y.extents(e.field)
        t.move_pointer(x + 10, y + h // 2)
        d.xdotool("click", str(button))

    with c.check("Ctrl+V in the field puts the clipboard's text over the selection, its line break a space"):
        holder = hold_clipboard(d, t, "rebeccapurple\n")
        t.key("ctrl+k")
        e = ColorEntry(t)
        t.key("ctrl+v")
        wait_equal("field", e.text, "rebeccapurple ")
        wait_equal("description", e.description, "#663399")
        d.stop(holder)
    with c.check("the middle button pastes nothing, the primary selection neither"):
        primary = d.spawn("xclip-primary", ["xclip", "-i", "-quiet", "-selection", "primary"], stdin=subprocess.PIPE)
        primary.stdin.write(b"red")
        primary.stdin.close()
        wait_equal("the primary selection", lambda: d.run("xclip", "-o", "-selection", "primary", check=False, timeout=3).stdout, "red")
        at_field(e, 2)
        t.key("End", "x")
        wait_equal("field", e.text, "rebeccapurple x")
        d.stop(primary)
    owner = start_owner(d, "silent")
    for how, keys in (("Ctrl+V", ("ctrl+v",)), ("the field's own menu", ("Up", "Up", "Up", "Return"))):
        with c.check(f"{how} with an owner that answers nothing: the dialog answers every ping, and the line under "
                     f"the field says so after {ANSWER_BOUND:g} s"):
            t.key("ctrl+a", *"navy")
            wait_equal("message", e.message, "")
            pings = Pings(d, t, ANSWER_BOUND + 0.8, e.wid)
            asked_before = len(asked(d, owner))
            pressed = time.monotonic()
            if how != "Ctrl+V":
                at_field(e, 3)
                wait_for("the field's menu to open", lambda: menu_window(t) not in (None, e.wid))
            t.key(*keys)
            wait_equal("message", e.message, NOTES["silent"]["italian"], timeout=10)
            took = time.monotonic() - pressed
            print(f"     the line after {took:.2f} s", flush=True)
            expect(took >= ANSWER_BOUND - 0.05, f"the line came {took:.2f} s after the paste, before the bound")
            expect(took < ANSWER_BOUND + 2.5, f"the line came {took:.2f} s after the paste")
            expect_equal("field", e.text(), "navy")
            pings.expect_all_answered()
            expect_equal("requests", asked(d, owner)[asked_before:], ["TARGETS"])
    with c.check("a text dragged onto the field from a silent source is refused at once: the dialog answers every ping"):
        x, y, w, h = t.a11y.extents(e.field)
        pings = Pings(d, t, 3, e.wid)
        source = d.spawn("drag-source", [os.environ["E2E_DRAG_SOURCE"], "silent", str(e.wid), str(x + 10), str(y + h // 2), "red"])
        wait_for("the drop to finish", lambda: "finished" in output(d, source), timeout=40)
        pings.expect_all_answered()
        said = output(d, source)
        expect("status refused" in said and not re.search(r"^asked ", said, re.M), f"the drag source says {said!r}")
        expect_equal("field", e.text(), "navy")
    with c.check("Return then puts the colour typed in the edited slot"):
        t.key("Return")
        wait_for("the dialog to go", e.gone)
        wait_equal("tag", t.tag, "<BODY BGCOLOR=#C0C0C0 TEXT=#000080 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>")
    d.stop(owner)


def refused_paste_drained(d, c):
    """A text too long for a paste comes in pieces (INCR), and the owner waits for each to be taken: refused, it
    is still taken to its end and dropped, so that the owner serves the next program at once."""
    t = Tintaro(d).start()
    big = "".join(f"{i:07d}\n" for i in range(256 * 1024))  # 2 MB
    with c.check("a 2 MB text: Ctrl+V says it is too long, and xclip then gets all of it, within the paste's second"):
        holder = d.spawn("xclip-holder", ["xclip", "-i", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        holder.stdin.write(big.encode())
        holder.stdin.close()
        wait_for("xclip to take the clipboard",
                 lambda: "UTF8_STRING" in d.run("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS", check=False, timeout=3).stdout)
        pressed = time.monotonic()
        t.key("ctrl+v")
        wait_equal("notes", t.tool_tips, [NOTES["too long"]["italian"]])
        r = d.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=10)
        took = time.monotonic() - pressed
        print(f"     xclip -o had {len(r.stdout)} bytes {took:.2f} s after the paste", flush=True)
        expect_equal("bytes xclip -o got", len(r.stdout), len(big))
        expect(r.stdout == big, "xclip -o got another text")
        expect(took < ANSWER_BOUND + 1.0, f"xclip -o ended {took:.2f} s after the paste")
        t.wait_editor("editor", dict(START_COLORS), "text")
    with c.check("the same twice more: each refusal leaves the owner free"):
        for _ in range(2):
            t.key("ctrl+v")
            wait_equal("notes", t.tool_tips, [NOTES["too long"]["italian"]])
            expect_equal("bytes xclip -o got", len(d.run("xclip", "-o", "-selection", "clipboard", check=False, timeout=10).stdout),
                         len(big))
    d.stop(holder)


SCENARIOS = [silent_owner, targets_only_owner, paste_notes, late_answer, drop_from_a_silent_source, typed_color_paste, refused_paste_drained]
