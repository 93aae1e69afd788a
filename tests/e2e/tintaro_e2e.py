#!/usr/bin/python3
"""End-to-end scenarios: Tintaro on its own X server with openbox, driven by xdotool, read over the
accessibility bus, with xclip as the other program on the clipboard.

    /usr/bin/python3 tests/e2e/tintaro_e2e.py --program build/tintaro NAME... | all
    /usr/bin/python3 tests/e2e/tintaro_e2e.py --list
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import harness  # noqa: E402
from harness import SCREEN_H, SCREEN_W, expect, expect_equal, wait_equal, wait_for  # noqa: E402
from tintaro import (ABOUT_CLIENT, ABOUT_OK, ABOUT_TITLE, BAR_HEIGHT, BAR_WIDTH, BARS, COPY_BUTTON,  # noqa: E402
                     ENGLISH, EXIT_BUTTON, INFO_BUTTON, ITALIAN, LANGUAGE_BUTTONS, LAYOUT_CAPTIONS, LAYOUT_OVERLAPS, MAIN_CLIENT,
                     PRESETS, PREVIEW_SPOTS, SLOT_BUTTONS, START_COLORS, TITLE, Tintaro, body_tag, rgb, swatch,
                     CAPTION_PLACES, VALUE_LABELS, TAG_LABEL, PREVIEW_LINES, PICK_PROMPTS)

START_TAG = "<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"
# What an X11 program offers for one plain-text format, besides the selection protocol's own targets.
PLAIN_TEXT_TARGETS = {"text/plain", "UTF8_STRING", "STRING", "TEXT"}
OPTIONAL_TEXT_TARGETS = {"text/plain;charset=utf-8", "COMPOUND_TEXT"}
PROTOCOL_TARGETS = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}


def overlaps_beyond_the_layout(found):
    """What differs from the layout's own overlaps: siblings that meet by mistake, or meet by more or less than laid out."""
    return sorted(f"{a} and {b} share {found.get((a, b))}, laid out {LAYOUT_OVERLAPS.get((a, b))}"
                  for a, b in set(found) | set(LAYOUT_OVERLAPS) if found.get((a, b)) != LAYOUT_OVERLAPS.get((a, b)))


def hexrgb(r, g, b):
    return f"{r:02X}{g:02X}{b:02X}"


def expect_centred(what, geometry):
    fx, fy, fw, fh = geometry.frame
    want = ((SCREEN_W - fw) / 2, (SCREEN_H - fh) / 2)
    expect(abs(fx - want[0]) <= 1 and abs(fy - want[1]) <= 1,
           f"{what}: frame {fw}x{fh} at ({fx}, {fy}); centred would be ({want[0]:g}, {want[1]:g}); {geometry!r}")


def about_rect_clear_of(t, about, place):
    """Asserts a main-window client place is not covered by the About window, so a click reaches the main window."""
    g = t.geometry(t.main)
    expect(not t.geometry(about).contains(g.x + place[0], g.y + place[1]),
           f"the About window covers the main window's client place {place}")


def show_about(t):
    t.click_control(INFO_BUTTON)
    about = wait_for("the About window to be mapped", lambda: t.find_window(ABOUT_TITLE, visible=True))
    wait_equal("the About window shown (program, X server)", t.about_showing, (True, True))
    return about


# ---------------------------------------------------------------- scenarios


def start_state(d, c):
    t = Tintaro(d)
    with c.check("the main window appears, titled and sized as laid out"):
        t.start()
        g = t.geometry(t.main)
        expect_equal("client size", (g.w, g.h), MAIN_CLIENT)
        expect_equal("accessible window name", t.a11y.name(t.frame), TITLE)
        expect("Tintaro 1.0" in t.prop(t.main, "_NET_WM_NAME"), f"_NET_WM_NAME: {t.prop(t.main, '_NET_WM_NAME')}")
    with c.check("the main window is centred on the screen, frame included"):
        expect_centred("main window", wait_for("the frame extents", lambda: t.geometry(t.main), lambda g: g.top > 0))
    with c.check("the About window is not shown"):
        expect_equal("About window shown (program, X server)", t.about_showing(), (False, False))
    with c.check("the keyboard focus is on RedBar"):
        wait_equal("focus", t.focus, "RedBar")
    with c.check("the bars and value labels stand at 0 and the tag is the start tag"):
        expect_equal("editor", t.editor(), (START_TAG, (0, 0, 0), ("0", "0", "0")))
    with c.check("Testo normale and Italiano are the checked buttons"):
        expect_equal("checked slot", t.checked(t.slot_buttons), ["text"])
        expect_equal("checked language", t.checked(t.language_buttons), ["italian"])
    with c.check("the captions are the layout's Italian ones"):
        expect_equal("captions", t.captions(), LAYOUT_CAPTIONS)
    with c.check("no control overlaps a sibling but where the layout lays it over one"):
        wrong = overlaps_beyond_the_layout(t.a11y.sibling_overlaps(t.frame))
        expect(not wrong, "; ".join(wrong))
    with c.check("the preview shows the background colour and the swatches the presets"):
        places = PREVIEW_SPOTS + [(x + 8, y + 8) for x, y in map(swatch, range(1, 17))]
        want = ["C0C0C0"] * len(PREVIEW_SPOTS) + PRESETS
        wait_equal("pixels", lambda: t.pixels(t.main, places), want)
    with c.check("Right on RedBar raises red to 1"):
        t.key("Right")
        wait_equal("editor", t.editor, (START_TAG.replace("TEXT=#000000", "TEXT=#010000"), (1, 0, 0), ("1", "0", "0")))


def keyboard(d, c):
    t = Tintaro(d).start()
    with c.check("Tab visits the tab stops in order and wraps; Shift+Tab goes back"):
        wait_equal("focus", t.focus, "RedBar")
        for want in ["GreenBar", "BlueBar", "Copy", "slot text", "language italian", "Info", "Exit", "RedBar"]:
            t.key("Tab")
            wait_equal("focus after Tab", t.focus, want)
        t.key("shift+Tab")
        wait_equal("focus after Shift+Tab", t.focus, "Exit")
        t.key("Tab")
        wait_equal("focus after Tab", t.focus, "RedBar")

    colors = dict(START_COLORS)

    def editing(keys, focus, r, g, b, slot="text"):
        t.key(*keys)
        colors[slot] = hexrgb(r, g, b)
        t.wait_editor(f"editor after {' '.join(keys)}", colors, slot)
        wait_equal("focus", t.focus, focus)

    with c.check("arrow, page and end keys move the focused bar, and stop at its ends"):
        # Each row: keys, where the focus is, the text colour that results.
        rows = [
            (["Right"], "RedBar", 1, 0, 0),
            (["Tab", "Right", "Right"], "GreenBar", 1, 2, 0),
            (["Tab", "End"], "BlueBar", 1, 2, 255),
            (["Right"], "BlueBar", 1, 2, 255),  # stays at the top; the next row proves it moved no further
            (["Page_Up"], "BlueBar", 1, 2, 250),
            (["Up"], "BlueBar", 1, 2, 249),
            (["shift+Tab", "Page_Down"], "GreenBar", 1, 7, 249),
            (["Left"], "GreenBar", 1, 6, 249),
            (["shift+Tab", "Home"], "RedBar", 0, 6, 249),
            (["Left", "Down"], "RedBar", 1, 6, 249),  # Left at 0 stays at 0
        ]
        for keys, focus, r, g, b in rows:
            editing(keys, focus, r, g, b)

    with c.check("slot letters choose the slot and the bars show its colour"):
        for key, slot in [("s", "link"), ("v", "visited"), ("l", "active"), ("b", "background"), ("t", "text")]:
            t.key(key)
            t.wait_editor(f"editor after {key}", colors, slot)
            expect_equal(f"checked slot after {key}", t.checked(t.slot_buttons), [slot])
            wait_equal(f"focus after {key}", t.focus, f"slot {slot}")

    with c.check("Down and Up move among the slot buttons and check them"):
        for key, slot in [("Down", "link"), ("Down", "visited"), ("Up", "link"), ("Up", "text")]:
            t.key(key)
            t.wait_editor(f"editor after {key}", colors, slot)
            expect_equal(f"checked slot after {key}", t.checked(t.slot_buttons), [slot])

    with c.check("Alt with a letter is the same mnemonic as the bare letter"):
        t.key("alt+b")
        t.wait_editor("editor after Alt+B", colors, "background")
        expect_equal("checked slot", t.checked(t.slot_buttons), ["background"])

    with c.check("the bars edit the chosen slot"):
        # From the Background button back past Copy to BlueBar.
        editing(["shift+Tab", "shift+Tab", "Right"], "BlueBar", 192, 192, 193, slot="background")
        editing(["shift+Tab", "shift+Tab", "End"], "RedBar", 255, 192, 193, slot="background")

    with c.check("C copies the tag"):
        t.key("c")
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
        wait_equal("focus", t.focus, "RedBar")


def mouse(d, c):
    t = Tintaro(d).start()
    colors = dict(START_COLORS)
    x, y = BARS[0]
    right_arrow, left_arrow = (x + BAR_WIDTH - 6, y + BAR_HEIGHT // 2), (x + 6, y + BAR_HEIGHT // 2)
    with c.check("RedBar's arrow buttons step by one"):
        for place, red in [(right_arrow, 1), (right_arrow, 2), (left_arrow, 1)]:
            t.click(t.main, place)
            colors["text"] = hexrgb(red, 0, 0)
            t.wait_editor("editor", colors, "text")
    with c.check("a click in the trough steps by a page towards the pointer"):
        t.click(t.main, (x + 200, y + BAR_HEIGHT // 2))
        colors["text"] = hexrgb(6, 0, 0)
        t.wait_editor("editor", colors, "text")
        t.click(t.main, (x + 20, y + BAR_HEIGHT // 2))
        colors["text"] = hexrgb(1, 0, 0)
        t.wait_editor("editor", colors, "text")
    with c.check("a clicked bar takes the keyboard focus"):
        gx, gy = BARS[1]
        t.click(t.main, (gx + BAR_WIDTH - 6, gy + BAR_HEIGHT // 2))
        colors["text"] = hexrgb(1, 1, 0)
        t.wait_editor("editor", colors, "text")
        wait_equal("focus", t.focus, "GreenBar")
        t.key("Right")
        colors["text"] = hexrgb(1, 2, 0)
        t.wait_editor("editor", colors, "text")
    with c.check("each swatch applies its preset to the slot being edited"):
        for n, preset in enumerate(PRESETS, start=1):
            sx, sy = swatch(n)
            t.click(t.main, (sx + 8, sy + 8))
            colors["text"] = preset
            t.wait_editor(f"editor after swatch {n}", colors, "text")
    with c.check("a slot button chosen by mouse, then a swatch, colours the preview"):
        sx, sy = SLOT_BUTTONS["background"]
        t.click(t.main, (sx + 8, sy + 8))
        t.wait_editor("editor after the Background button", colors, "background")
        expect_equal("checked slot", t.checked(t.slot_buttons), ["background"])
        wait_equal("preview pixels", lambda: t.pixels(t.main, PREVIEW_SPOTS), ["C0C0C0"] * len(PREVIEW_SPOTS))
        wx, wy = swatch(5)
        t.click(t.main, (wx + 8, wy + 8))
        colors["background"] = "000080"
        t.wait_editor("editor after the navy swatch", colors, "background")
        wait_equal("preview pixels", lambda: t.pixels(t.main, PREVIEW_SPOTS), ["000080"] * len(PREVIEW_SPOTS))
    with c.check("another slot by mouse keeps the first one's colour"):
        sx, sy = SLOT_BUTTONS["visited"]
        t.click(t.main, (sx + 8, sy + 8))
        t.wait_editor("editor after the visited button", colors, "visited")
        expect_equal("checked slot", t.checked(t.slot_buttons), ["visited"])
        wx, wy = swatch(11)
        t.click(t.main, (wx + 8, wy + 8))
        colors["visited"] = "00FF00"
        t.wait_editor("editor after the lime swatch", colors, "visited")
    with c.check("the language buttons by mouse"):
        lx, ly = LANGUAGE_BUTTONS["english"]
        t.click(t.main, (lx + 8, ly + 8))
        wait_equal("captions", t.captions, ENGLISH)
        lx, ly = LANGUAGE_BUTTONS["italian"]
        t.click(t.main, (lx + 8, ly + 8))
        wait_equal("captions", t.captions, ITALIAN)
        t.wait_editor("editor after the language changes", colors, "visited")


def copy_paste(d, c):
    t = Tintaro(d).start()
    with c.check("no program holds the clipboard before Copy"):
        expect_equal("clipboard", t.xclip_out(), None)
    colors = dict(START_COLORS, text="010000")
    with c.check("after Copy, another program pastes exactly the tag"):
        t.key("Right")
        t.wait_editor("editor", colors, "text")
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
    with c.check("the clipboard offers one plain-text format only"):
        targets = set(wait_for("the clipboard's targets", t.clipboard_targets))
        print("     targets offered:", " ".join(sorted(targets)))
        expect(PLAIN_TEXT_TARGETS <= targets, f"targets {sorted(targets)} lack {sorted(PLAIN_TEXT_TARGETS - targets)}")
        extra = targets - PLAIN_TEXT_TARGETS - OPTIONAL_TEXT_TARGETS - PROTOCOL_TARGETS
        expect(not extra, f"targets other than plain text: {sorted(extra)}")
        for target in sorted(targets & (PLAIN_TEXT_TARGETS | OPTIONAL_TEXT_TARGETS)):
            expect_equal(f"text as {target}", t.xclip_out(target), body_tag(colors))
    with c.check("a later Copy replaces it with the tag as it stands then"):
        wx, wy = swatch(12)
        t.click(t.main, (wx + 8, wy + 8))
        colors["text"] = "FFFF00"
        t.wait_editor("editor", colors, "text")
        expect_equal("clipboard before the second Copy", t.xclip_out(), body_tag(START_COLORS | {"text": "010000"}))
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(colors))


def clipboard_taken(d, c):
    t = Tintaro(d).start()
    held = "held by another program"

    def hold():
        # In the foreground, xclip serves its text until another program takes the clipboard, then ends.
        p = d.spawn("xclip-holder", ["xclip", "-i", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        p.stdin.write(held.encode())
        p.stdin.close()
        wait_equal("clipboard", t.xclip_out, held)
        return p

    colors = dict(START_COLORS)
    for round_ in ("first", "second"):
        with c.check(f"{round_} time: Copy takes the clipboard from the program holding it"):
            holder = hold()
            t.click_control(COPY_BUTTON)
            wait_equal("clipboard", t.xclip_out, body_tag(colors))
            wait_equal("the holder's exit status", lambda: holder.poll(), 0)
        with c.check(f"{round_} time: the program goes on"):
            expect(t.running(), "the program ended")
            expect(t.viewable(t.main), "the main window is gone")
            x, y = BARS[0]
            t.click(t.main, (x + BAR_WIDTH - 6, y + BAR_HEIGHT // 2))
            colors["text"] = hexrgb(rgb(colors["text"])[0] + 1, 0, 0)
            t.wait_editor("editor", colors, "text")
    with c.check("taken by another program again, then Copy takes it back"):
        hold()
        expect(t.running(), "the program ended")
        t.click_control(COPY_BUTTON)
        wait_equal("clipboard", t.xclip_out, body_tag(colors))


def about(d, c):
    t = Tintaro(d).start()
    with c.check("Info shows the About window, with the focus"):
        about = show_about(t)
        wait_equal("the active window", t.active_window, about)
    with c.check("the About window has its size and is centred on the screen, frame included"):
        g = wait_for("the frame extents", lambda: t.geometry(about), lambda g: g.top > 0)
        expect_equal("client size", (g.w, g.h), ABOUT_CLIENT)
        wait_for("the About window centred", lambda: expect_centred("About window", t.geometry(about)) or True)
    with c.check("it is transient for the main window and stacked above it"):
        expect(f"{t.main:#x}" in t.prop(about, "WM_TRANSIENT_FOR"), f"WM_TRANSIENT_FOR: {t.prop(about, 'WM_TRANSIENT_FOR')}")
        stack = t.stacking()
        expect(stack.index(about) > stack.index(t.main), f"stacking order {stack}: About {about:#x} below main {t.main:#x}")
    with c.check("it is not kept above other programs"):
        expect("_NET_WM_STATE_ABOVE" not in t.prop(about, "_NET_WM_STATE"), t.prop(about, "_NET_WM_STATE"))
        other = d.spawn("xmessage", ["xmessage", "-geometry", "+0+0", "another program"])
        other_wid = wait_for("the other program's window", lambda: [int(w) for w in d.run(
            "xdotool", "search", "--all", "--onlyvisible", "--class", "^Xmessage$", check=False).stdout.split()])[0]
        t.activate(other_wid)
        wait_for("the other program above the About window", t.stacking,
                 lambda s: s.index(other_wid) > s.index(about) > s.index(t.main))
    with c.check("clicking the main window raises it, the About window stays above it"):
        place = LANGUAGE_BUTTONS["english"]
        about_rect_clear_of(t, about, place)
        t.click(t.main, (place[0] + 8, place[1] + 8))
        wait_equal("captions", t.captions, ENGLISH)
        wait_for("main above the other program, About above main", t.stacking,
                 lambda s: s.index(about) > s.index(t.main) > s.index(other_wid))
        d.stop(other)
    with c.check("Escape leaves the About window open"):
        t.activate(about)
        t.key("Escape")
        # Input is handled in order: once the click after Escape has had its effect, Escape has had its.
        place = LANGUAGE_BUTTONS["italian"]
        t.click(t.main, (place[0] + 8, place[1] + 8))
        wait_equal("captions", t.captions, ITALIAN)
        expect_equal("About window shown (program, X server)", t.about_showing(), (True, True))
    with c.check("Enter hides the About window; the main window stays"):
        before = t.geometry(about).frame
        t.activate(about)
        t.key("Return")
        wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
        expect(t.running() and t.viewable(t.main), "the main window is gone")
    with c.check("Info shows it again where it was, above the main window"):
        # Qt makes a new X window for a window shown again after closing.
        about = show_about(t)
        wait_equal("frame", lambda: t.geometry(about).frame, before)
        wait_for("About above main", t.stacking, lambda s: s.index(about) > s.index(t.main))
    with c.check("its OK button hides it"):
        t.click_control(ABOUT_OK, about)
        wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
        expect(t.running() and t.viewable(t.main), "the main window is gone")


def minimise(d, c):
    t = Tintaro(d).start()
    about = None
    with c.check("minimising the main window takes the About window with it"):
        about = show_about(t)
        t.d.xdotool("windowminimize", str(t.main))
        wait_equal("main window state", lambda: t.wm_state(t.main), "Iconic")
        wait_equal("main, About viewable", lambda: (t.viewable(t.main), t.viewable(about)), (False, False))
        expect(t.running(), "the program ended")
    with c.check("restoring the main window brings both back, the About window above"):
        # As a task bar restores a window: an activation request to the window manager.
        t.d.xdotool("windowactivate", str(t.main))
        wait_equal("main window state", lambda: t.wm_state(t.main), "Normal")
        wait_equal("main, About viewable", lambda: (t.viewable(t.main), t.viewable(about)), (True, True))
        wait_equal("About window shown (program, X server)", t.about_showing, (True, True))
        wait_for("About above main", t.stacking, lambda s: s.index(about) > s.index(t.main))
    with c.check("a hidden About window stays hidden through minimise and restore"):
        t.activate(about)
        t.key("Return")
        wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
        t.d.xdotool("windowminimize", str(t.main))
        wait_equal("main window state", lambda: t.wm_state(t.main), "Iconic")
        t.activate(t.main)
        wait_equal("main window state", lambda: t.wm_state(t.main), "Normal")
        # The restore is handled before the click that follows it, and any showing with it.
        place = LANGUAGE_BUTTONS["english"]
        t.click(t.main, (place[0] + 8, place[1] + 8))
        wait_equal("captions", t.captions, ENGLISH)
        expect_equal("About window shown (program, X server)", t.about_showing(), (False, False))


def language(d, c):
    t = Tintaro(d).start()
    with c.check("N switches every caption to English"):
        t.key("n")
        wait_equal("captions", t.captions, ENGLISH)
        expect_equal("checked language", t.checked(t.language_buttons), ["english"])
        wait_equal("focus", t.focus, "language english")
    with c.check("the English mnemonics choose the slots"):
        colors = dict(START_COLORS)
        for key, slot in [("s", "link"), ("v", "visited"), ("t", "text")]:
            t.key(key)
            t.wait_editor(f"editor after {key}", colors, slot)
            expect_equal("checked slot", t.checked(t.slot_buttons), [slot])
    with c.check("I switches back to Italian and does not open Info"):
        t.key("i")
        wait_equal("captions", t.captions, ITALIAN)
        expect_equal("checked language", t.checked(t.language_buttons), ["italian"])
        wait_equal("focus", t.focus, "language italian")
        expect_equal("About window shown (program, X server)", t.about_showing(), (False, False))
    with c.check("Alt+N and Alt+I switch too"):
        t.key("alt+n")
        wait_equal("captions", t.captions, ENGLISH)
        t.key("alt+i")
        wait_equal("captions", t.captions, ITALIAN)
        expect_equal("About window shown (program, X server)", t.about_showing(), (False, False))
    with c.check("the tag and the bars are untouched by the language"):
        t.wait_editor("editor", START_COLORS, "text")


def exit_button(d, c):
    t = Tintaro(d).start()
    with c.check("Esci ends the program with status 1, with the About window showing"):
        about = show_about(t)
        x, y, w, h = EXIT_BUTTON
        about_rect_clear_of(t, about, (x + w // 2, y + h // 2))
        t.click_control(EXIT_BUTTON)
        expect_equal("exit status", d.exit_status(), 1)


def exit_key(d, c):
    t = Tintaro(d).start()
    with c.check("E ends the program with status 1"):
        t.key("Right")
        t.wait_editor("editor", dict(START_COLORS, text="010000"), "text")
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)


def wm_close(d, c):
    t = Tintaro(d).start()
    with c.check("the window manager's close on the About window hides it; the program goes on"):
        about = show_about(t)
        wait_equal("the active window", t.active_window, about)
        t.key("alt+F4")
        wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
        expect(t.running(), "the program ended")
        show_about(t)
    with c.check("the window manager's close on the main window ends the program with status 0"):
        t.activate(t.main)
        t.key("alt+F4")
        expect_equal("exit status", d.exit_status(), 0)


# ---------------------------------------------------------------- beyond the window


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
            expect_equal(f"text as {target}", t.xclip_out(target), body_tag(colors))
        expect_equal("keepers", len(keepers(d)), 1)
    with c.check("another program takes the clipboard: the keeper ends by itself"):
        holder = hold_clipboard(d, t, "set by another program")
        wait_equal("keepers", lambda: keepers(d), [])
        expect_equal("clipboard", t.xclip_out(), "set by another program")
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
        expect_equal("clipboard", t.xclip_out(), "taken before the end")
        d.stop(holder)


def contrast(a, b):
    def luminance(hexcolor):
        def channel(v):
            v /= 255
            return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
        r, g, b = (channel(v) for v in rgb(hexcolor))
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def accessibility(d, c):
    t = Tintaro(d).start()
    a = t.a11y
    with c.check("the main window reads as a frame"):
        expect_equal("main window role", t.frame.get_role_name(), "frame")
    with c.check("the sliders read as Red, Green and Blue with their values"):
        expect_equal("slider names", [a.name(b) for b in t.bars], ["Red", "Green", "Blue"])
        t.key("Right")
        wait_equal("slider values", t.bar_values, (1, 0, 0))
    with c.check("the slot and language buttons read as radio buttons by their captions"):
        roles = {acc.get_role_name() for acc in [*t.slot_buttons.values(), *t.language_buttons.values()]}
        expect_equal("roles", roles, {"radio button"})
        expect_equal("names", [a.name(b) for b in t.slot_buttons.values()],
                     ["Testo normale", "Sito non visitato", "Sito già visitato", "Link attivo", "Background"])
    with c.check("the value labels, the tag field and the buttons read as what they show"):
        expect_equal("value labels", t.value_texts(), ("1", "0", "0"))
        expect_equal("value label description", a.fresh(t.value_labels[0]).get_description(), "Red component")
        expect_equal("tag", t.tag(), body_tag(dict(START_COLORS, text="010000")))
    swatches = [a.at(t.frame, swatch(n), "push button") for n in range(1, 17)]
    with c.check("each swatch is a button named by its colour"):
        names = [a.name(s) for s in swatches]
        expect_equal("Navy", names[4], "Navy, #000080")
        expect_equal("all", names, [f"{n}, #{h}" for n, h in zip(
            ["Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Silver", "Gray", "Red", "Lime", "Yellow",
             "Blue", "Fuchsia", "Aqua", "White"], PRESETS)])
    lines = [a.at(t.frame, place, "label") for _, place in CAPTION_PLACES[:4]]

    def described(colors):
        """The descriptions the four lines should carry, worked out here from the WCAG formula."""
        bg, text = colors["background"], colors["text"]
        out = []
        for slot in ("text", "link", "visited", "active"):
            r = contrast(colors[slot], bg)
            d = f"Contrast with the background {r:.2f}:1, {'AAA' if r >= 7 else 'AA' if r >= 4.5 else 'fails AA'}"
            if slot != "text":
                rt = contrast(colors[slot], text)
                d += f"; with the normal text {rt:.2f}:1, {'at least 3:1' if rt >= 3 else 'below 3:1'}"
            out.append(d)
        return out

    def shown():
        return [a.fresh(line).get_description() for line in lines]

    with c.check("the preview lines carry their contrast and follow every change"):
        colors = dict(START_COLORS, text="010000")
        expect_equal("descriptions", shown(), described(colors))
        expect_equal("the normal text line", shown()[0], "Contrast with the background 11.53:1, AAA")
        swatches[15].get_action_iface().do_action(0)  # White, pressed through the bus
        colors["text"] = "FFFFFF"
        t.wait_editor("editor", colors, "text")
        wait_equal("descriptions", shown, described(colors))
        t.key("b")
        t.click(t.main, (swatch(5)[0] + 8, swatch(5)[1] + 8))
        colors["background"] = "000080"
        t.wait_editor("editor", colors, "background")
        wait_equal("descriptions", shown, described(colors))
    with c.check("nothing of this shows: the captions are as at start"):
        expect_equal("captions", t.captions(), LAYOUT_CAPTIONS)

    def panes():
        """Every showing panel, frame and group inside the main window, by role, name and place."""
        kinds = {"panel", "frame", "grouping", "section"}
        return [(acc.get_role_name(), a.name(acc), a.extents(acc)) for acc in a.walk(t.frame)
                if acc is not t.frame and acc.get_role_name() in kinds and "showing" in a.states(acc)]

    def named(name):
        return [role for role, n, _ in panes() if n == name]

    with c.check("only the group box is named by its caption, and no pane is unnamed"):
        expect_equal("panes named 'Valori RGB:'", len(named("Valori RGB:")), 1)
        expect_equal("unnamed panes", [(role, e) for role, n, e in panes() if not n], [])
        for name in ("Pagina di prova", "Valori attuali", "Campioni di colore"):
            expect_equal(f"panes named {name!r}", len(named(name)), 1)
    with c.check("the panes' names follow the language"):
        t.key("n")
        wait_equal("panes named 'Sample page'", lambda: len(named("Sample page")), 1)
        for name in ("Current values", "Color swatches"):
            expect_equal(f"panes named {name!r}", len(named(name)), 1)
        expect_equal("panes named 'RGB values:'", len(named("RGB values:")), 1)
        expect_equal("unnamed panes", [(role, e) for role, n, e in panes() if not n], [])


def x_server_gone(d, c):
    t = Tintaro(d).start()
    with c.check("when the X server goes away the program ends at once with a message and a non-zero status"):
        d.stop(d.xvfb)
        status = wait_for("the program to end", t.proc.poll, lambda v: v is not None, timeout=3)
        expect(status not in (0, None) and status > 0, f"exit status {status}")
        log = next(path for label, p, path in d.procs if p is t.proc)
        with open(log, errors="replace") as f:
            text = f.read()
        expect("X11 connection broke" in text, f"no message about the display: {text!r}")


def no_display(d, c):
    env = {k: v for k, v in d.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
    cases = [("neither DISPLAY nor WAYLAND_DISPLAY", {}), ("a display nobody serves", {"DISPLAY": ":4000"}),
             ("a display that refuses us", {"DISPLAY": d.display, "XAUTHORITY": "/dev/null"})]
    for what, extra in cases:
        with c.check(f"{what}: one clear line, status 1, no core dump"):
            with tempfile.TemporaryDirectory() as cwd:
                r = subprocess.run([d.program], env=dict(env, **extra), cwd=cwd, capture_output=True, text=True, timeout=20)
                lines = [l for l in r.stderr.splitlines() if l.strip() and "XDG_RUNTIME_DIR" not in l]
                expect_equal("exit status", r.returncode, 1)
                expect(len(lines) == 1 and lines[0].startswith("tintaro: "), f"stderr: {r.stderr!r}")
                expect_equal("files left behind", os.listdir(cwd), [])


def accessibility_bus(d):
    out = d.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress").stdout
    return re.search(r'string "([^"]*)"', out).group(1)


# What the trace of a session follows: the network, every call that names a file, and the calls that
# change a file through a descriptor. -y shows the path behind every descriptor.
TRACE_OPTIONS = ["-f", "-qq", "-y", "-e", "trace=%network,%file,ftruncate,fchmod,fchown,fsetxattr,fremovexattr"]
# The calls that change the file system, by which of the paths they name they change.
CHANGE_FIRST_NAMED = {"truncate", "chmod", "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat",
                      "setxattr", "lsetxattr", "removexattr", "lremovexattr", "mkdir", "mkdirat", "mknod", "mknodat", "rmdir",
                      "unlink", "unlinkat", "acct", "swapon", "mount", "umount2"}
CHANGE_ALL_NAMED = {"rename", "renameat", "renameat2"}
CHANGE_LAST_NAMED = {"link", "linkat", "symlink", "symlinkat"}  # the new name; the old one, or the target, is only read
CHANGE_BY_DESCRIPTOR = {"ftruncate", "fchmod", "fchown", "fsetxattr", "fremovexattr"}
OPENS = {"open", "openat", "openat2", "creat"}
WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE")
CALL = re.compile(r"(\w+)\((.*)\) += (-?\d+|\?)(?:<([^>]*)>)?")
NAMED = re.compile(r'(?:(?:AT_FDCWD|-?\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)"')
DESCRIPTOR = re.compile(r"-?\d+<([^>]*)>")


def whole_calls(lines):
    """The calls of a trace, one string each: a call that another process's interrupted is joined to its rest."""
    pending = {}
    for line in lines:
        m = re.match(r"(\d+) +(.*)", line)
        pid, text = m.groups() if m else ("", line)
        if text.endswith("<unfinished ...>"):
            pending[pid] = text[: -len("<unfinished ...>")].rstrip()
            continue
        resumed = re.match(r"<\.\.\. \w+ resumed>(.*)", text)
        if resumed:
            text = pending.pop(pid, "") + resumed.group(1)
        yield text


def file_changes(lines):
    """(call, paths) for every call of a trace that changed the file system and did not fail."""
    for text in whole_calls(lines):
        m = CALL.match(text)
        if not m or m.group(3) in ("-1", "?"):
            continue
        name, args, result_path = m.group(1), m.group(2), m.group(4)
        named = [os.path.join(d or "", p) for d, p in NAMED.findall(args)]
        if name in OPENS:
            if name == "creat" or WRITING.search(args):
                yield text, [result_path or (named[0] if named else args)]
        elif name in CHANGE_ALL_NAMED:
            yield text, named
        elif name in CHANGE_LAST_NAMED:
            yield text, named[-1:]
        elif name in CHANGE_FIRST_NAMED:
            descriptor = DESCRIPTOR.match(args)
            yield text, named[:1] or ([descriptor.group(1)] if descriptor else [args])
        elif name in CHANGE_BY_DESCRIPTOR:
            descriptor = DESCRIPTOR.match(args)
            yield text, [descriptor.group(1) if descriptor else args]


def quiet_run(d, c):
    """What the program does not do: open a network socket, or write a file, during a whole session."""
    with c.check("the trace sees every kind of change to the file system"):
        # A small program makes one change of each kind in a folder of its own; each must be found there.
        scratch = os.path.join(d.tmp, "scratch")
        os.mkdir(scratch)
        script = ("import os; p = lambda n: os.path.join(%r, n); open(p('f'), 'w').close(); os.mkdir(p('d')); "
                  "os.rmdir(p('d')); os.rename(p('f'), p('g')); os.link(p('g'), p('h')); os.symlink(p('g'), p('s')); "
                  "os.unlink(p('s')); os.truncate(p('g'), 0); fd = os.open(p('h'), os.O_RDWR); os.ftruncate(fd, 1); "
                  "os.chmod(p('g'), 0o600); os.utime(p('g')); os.unlink(p('h')); os.unlink(p('g'))") % scratch
        sample = os.path.join(d.tmp, "sample-trace")
        subprocess.run(["strace", *TRACE_OPTIONS, "-o", sample, sys.executable, "-S", "-c", script], check=True, timeout=20)
        with open(sample, errors="replace") as f:
            seen = {CALL.match(call).group(1) for call, paths in file_changes(f.read().splitlines())
                    if all(p.startswith(scratch) for p in paths)}
        kinds = [{"openat", "open", "creat"}, {"mkdir", "mkdirat"}, {"rmdir"}, {"rename", "renameat", "renameat2"},
                 {"link", "linkat"}, {"symlink", "symlinkat"}, {"unlink", "unlinkat"}, {"truncate"}, {"ftruncate"},
                 {"chmod", "fchmodat"}, {"utime", "utimes", "utimensat"}]
        missing = [sorted(k) for k in kinds if not k & seen]
        expect(not missing, f"changes not found in the trace: {missing}; found {sorted(seen)}")
    trace = os.path.join(d.tmp, "trace")
    # The command line is not read: no option, no file.
    t = Tintaro(d).start("--version", "--help", "page.html", wrapper=["strace", *TRACE_OPTIONS, "-o", trace])
    with c.check("a session of edits, Copy, Info and a language switch"):
        t.key("Right", "Tab", "Right", "s", "n", "c")
        wait_for("the English captions", t.captions, lambda c: c == ENGLISH)
        t.click_control(INFO_BUTTON)
        wait_for("the About window", lambda: t.find_window(ABOUT_TITLE, visible=True))
        t.key("Return")
        wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
        t.activate(t.main)
        t.key("e")
        wait_for("the program to end", lambda: not os.path.exists(f"/proc/{t.pid}/exe"))
        # The clipboard keeper is traced too; another program taking the clipboard ends it, and the trace.
        holder = hold_clipboard(d, t, "another program")
        expect_equal("exit status", d.exit_status(), 1)
        d.stop(holder)
    with open(trace, errors="replace") as f:
        calls = f.read().splitlines()
    # The display's socket, the session bus and the accessibility bus are the only peers there may be.
    peers = {f"/tmp/.X11-unix/X{d.display.lstrip(':')}"}
    for address in (d.env["DBUS_SESSION_BUS_ADDRESS"], accessibility_bus(d)):
        peers |= set(re.findall(r"(?:path|abstract)=([^,;]+)", address))
    with c.check("no socket but the display's and the session and accessibility buses'"):
        for call in calls:
            if re.search(r"\bsocket\(", call):
                expect("AF_UNIX" in call or "AF_NETLINK" in call, f"a network socket: {call}")
            if re.search(r"\b(bind|listen|accept4?)\(", call):
                expect("AF_NETLINK" in call or "-1 " in call, f"a listening socket: {call}")
            m = re.search(r"\bconnect\(\d+(?:<[^>]*>)?, \{sa_family=(\w+), sun_path=@?\"([^\"]*)\"", call)
            if "connect(" in call and " = 0" in call:
                expect(m and m.group(1) == "AF_UNIX", f"a connection that is not local: {call}")
                expect(m.group(2) in peers, f"a connection to {m.group(2)}, which is none of {sorted(peers)}")
    with c.check("the arguments are left alone"):
        # Now every call that names a file is traced: a stat or an access of it shows as well as an open.
        looked = [call for call in calls if "page.html" in call and not re.search(r"\bexecve\(", call)]
        expect(not looked, f"the program looked at its argument page.html: {looked[:3]}")
    with c.check("no file created, written, moved, linked, removed or changed but in the platform's own caches"):
        # Memory files (Qt's shared images, the start-up's held messages) are no part of the file system.
        allowed = (os.path.join(d.env["HOME"], ".cache"), d.env["XDG_RUNTIME_DIR"], "/dev/", "/memfd:")
        changes = list(file_changes(calls))
        print(f"     {len(changes)} changes to the file system:", *sorted({p for _, ps in changes for p in ps}))
        for call, paths in changes:
            expect(paths and all(p.startswith(allowed) for p in paths), f"the file system changed: {call}")


# Overlaps that the window has without the Liberation fonts and should not have, each with what it is.
KNOWN_FONTLESS_OVERLAPS = {
    ((16, 136), (134, 133)): 'the caption "Colori predefiniti:", sized to its text, is wider in the fonts that stand in '
                             "and runs under the swatch strip, which hides its colon",
}


def fonts_missing(d, c):
    conf = os.path.join(d.tmp, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                f"  <cachedir>{os.path.join(d.tmp, 'fccache')}</cachedir>\n</fontconfig>\n")
    t = Tintaro(d).start(env={"FONTCONFIG_FILE": conf})
    with c.check("without the Liberation fonts the window still comes up, laid out as always"):
        g = t.geometry(t.main)
        expect_equal("client size", (g.w, g.h), MAIN_CLIENT)
        expect_equal("editor", t.editor(), (START_TAG, (0, 0, 0), ("0", "0", "0")))
        expect_equal("captions", t.captions(), LAYOUT_CAPTIONS)
        places = PREVIEW_SPOTS + [(x + 8, y + 8) for x, y in map(swatch, range(1, 17))]
        wait_equal("pixels", lambda: t.pixels(t.main, places), ["C0C0C0"] * len(PREVIEW_SPOTS) + PRESETS)
    with c.check("every control keeps its place, and none overlaps a sibling it did not overlap"):
        wx, wy, _, _ = t.a11y.extents(t.frame)
        for (role, place), acc in zip(CAPTION_PLACES, t.caption_controls):
            x, y, _, _ = t.a11y.extents(acc)
            expect_equal(f"{role} at {place}", (x - wx, y - wy), place)
        for place, acc in zip(VALUE_LABELS, t.value_labels):
            x, y, w, h = t.a11y.extents(acc)
            expect_equal("value label", (x - wx, y - wy, w, h), (*place, 49, 17))
        found = t.a11y.sibling_overlaps(t.frame)
        for pair, why in KNOWN_FONTLESS_OVERLAPS.items():
            # Known and reported; once it is gone, its entry must go too.
            expect(pair in found, f"{pair[0]} and {pair[1]} no longer overlap: take them out of KNOWN_FONTLESS_OVERLAPS")
            print(f"     known fault, still there: {why}; they share {found.pop(pair)}")
        wrong = overlaps_beyond_the_layout(found)
        expect(not wrong, "; ".join(wrong))
    with c.check("the program goes on"):
        t.key("Right")
        t.wait_editor("editor", dict(START_COLORS, text="010000"), "text")


# ---------------------------------------------------------------- what the program leaves alone, and how it ends


def other_display(d, label):
    """A second X server of this desktop's, with no window manager: (its name, a run of a tool on it)."""
    _, display = d.start_x_server(label)

    def on_it(*argv, check=False):
        return d.run(argv[0], "-display", display, *argv[1:], check=check)

    wait_for(f"{display} to accept clients", lambda: on_it("xprop", "-root", "-notype", "_NET_NOTHING").returncode in (0, 1))
    return display, on_it


def client_pixels(t):
    """The main window's client area as the screen shows it, row by row."""
    g = t.geometry(t.main)
    shot = t.screenshot()
    return [shot.data[3 * ((g.y + y) * shot.w + g.x) : 3 * ((g.y + y) * shot.w + g.x + g.w)] for y in range(g.h)]


def qt_options_ignored(d, c):
    """Qt's own command-line options are not the program's to take: none of them acts."""
    other, on_other = other_display(d, "Xvfb-other")
    with c.check("started without arguments, for comparison"):
        t = Tintaro(d).start()
        wait_equal("focus", t.focus, "RedBar")
        plain = client_pixels(t)
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
    args = ["-title", "Foo", "-geometry", "300x200", "-reverse", "-style", "fusion", "-display", other]
    with c.check(f"with {' '.join(args)}: the window is the same, on $DISPLAY"):
        t = Tintaro(d).start(*args)
        g = t.geometry(t.main)
        expect_equal("client size", (g.w, g.h), MAIN_CLIENT)
        expect_equal("title", t.prop(t.main, "_NET_WM_NAME"), f'_NET_WM_NAME = "{TITLE}"')
        wait_equal("focus", t.focus, "RedBar")
        # Mirrored or in another style, it would not draw the same pixels.
        drawn = client_pixels(t)
        differing = [y for y, (a, b) in enumerate(zip(drawn, plain)) if a != b]
        expect(drawn == plain, f"the client area is drawn otherwise than without arguments, in rows {differing[:3]}...{differing[-3:]}")
    with c.check("unmirrored: RedBar's right arrow raises red"):
        x, y = BARS[0]
        t.click(t.main, (x + BAR_WIDTH - 6, y + BAR_HEIGHT // 2))
        t.wait_editor("editor", dict(START_COLORS, text="010000"), "text")
    with c.check("nothing on the other display, before and after Copy and Exit"):
        expect_equal("windows on the other display", re.findall(r"(\d+) child", on_other("xwininfo", "-root", "-children").stdout), ["0"])
        t.click_control(COPY_BUTTON)
        tag = body_tag(dict(START_COLORS, text="010000"))
        wait_equal("clipboard", t.xclip_out, tag)
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
        wait_equal("clipboard after the end", t.xclip_out, tag)
        expect_equal("the other display's clipboard", on_other("xclip", "-o", "-selection", "clipboard").returncode, 1)
        expect_equal("keepers on the other display", keepers(d, other), [])
        expect_equal("keepers on $DISPLAY", len(keepers(d)), 1)


def about_enter_modifiers(d, c):
    t = Tintaro(d).start()
    about = show_about(t)
    language = ["english", "italian"]
    for chord in ["shift+Return", "ctrl+Return", "alt+Return", "shift+KP_Enter"]:
        with c.check(f"{chord} leaves the About window up"):
            t.activate(about)
            t.key(chord)
            # Input is handled in order: once the click after the key has had its effect, the key has had its.
            place = LANGUAGE_BUTTONS[language[0]]
            t.click(t.main, (place[0] + 8, place[1] + 8))
            wait_equal("captions", t.captions, ENGLISH if language[0] == "english" else ITALIAN)
            language.reverse()
            expect_equal("About window shown (program, X server)", t.about_showing(), (True, True))
    for key in ["Return", "KP_Enter"]:
        with c.check(f"{key} alone hides it"):
            t.activate(about)
            t.key(key)
            wait_equal("About window shown (program, X server)", t.about_showing, (False, False))
            expect(t.running() and t.viewable(t.main), "the main window is gone")
            about = show_about(t)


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
            end_keeper(t)
            d.stop(p)
        with c.check(f"the end waited about half a second at most for it ({mode})"):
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
        expect(took < times["no manager"] + 1.0, f"{took:.2f} s, against {times['no manager']:.2f} s without a manager")
        d.stop(p)
    with c.check("a manager that saves: it has the tag, and no keeper starts"):
        p, log = start_manager("save")
        t, took = copy_then_exit()
        print(f"     Exit to end: {took * 1000:.0f} ms")
        expect_equal("keepers", keepers(d), [])
        wait_for("the manager to serve the tag", lambda: open(log).read(), lambda text: f"saved {tag}\nserving" in text)
        wait_equal("clipboard after the end", t.xclip_out, tag)
        expect_equal("keepers", keepers(d), [])
        expect(took < times["no manager"] + 1.0, f"{took:.2f} s, against {times['no manager']:.2f} s without a manager")


def no_screen(d, c):
    with c.check("a platform with no screen: one clear line, status 1, no core dump"):
        with tempfile.TemporaryDirectory() as cwd:
            r = subprocess.run([d.program], env=dict(d.env, QT_QPA_PLATFORM="linuxfb:fb=/dev/none"), cwd=cwd, capture_output=True,
                               text=True, timeout=20)
            expect_equal("exit status", r.returncode, 1)
            lines = [line for line in r.stderr.splitlines() if line.strip()]
            expect(len(lines) == 1 and lines[0].startswith("tintaro: "), f"stderr: {r.stderr!r}")
            expect_equal("files left behind", os.listdir(cwd), [])


def bus_processes():
    """dbus-daemon and dbus-launch processes below this harness, which adopts what its children leave."""
    found = set()
    for pid, start in harness._descendants_of(os.getpid()):
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if name in ("dbus-daemon", "dbus-launch"):
            found.add((pid, start))
    return found


def no_session_bus(d, c):
    """A session without a message bus: the program comes up, and starts no bus of its own, neither
    while it runs nor one left behind after it ends."""
    env = {k: v for k, v in d.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    env["QT_QPA_PLATFORM"] = "xcb"
    expect(not os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], "bus")), "the session's runtime folder has a bus")
    # The accessibility bus this desktop started for the other scenarios is there already.
    before = bus_processes()
    t = Tintaro(d)
    with c.check("the main window comes up and the keys work"):
        t.proc = d.spawn("tintaro", [d.program], env=env)
        t.pid = t.proc.pid
        t.main = wait_for("the main window to be mapped", lambda: t.find_window(TITLE, visible=True))
        g = t.geometry(t.main)
        expect_equal("client size", (g.w, g.h), MAIN_CLIENT)
        wait_equal("the active window", t.active_window, t.main)
        t.key("Right", "c")
        wait_equal("clipboard", t.xclip_out, START_TAG.replace("TEXT=#000000", "TEXT=#010000"))
    with c.check("no bus was started for it"):
        expect_equal("bus processes started", bus_processes() - before, set())
    with c.check("it ends, and no bus is left behind"):
        t.key("e")
        d.app = t.proc
        expect_equal("exit status", d.exit_status(), 1)
        expect_equal("bus processes left", bus_processes() - before, set())


# ---------------------------------------------------------------- colours in, and back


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
    with c.check("Ctrl+Shift+C puts exactly what tintaro-tag --css prints for the tag, without its last line break"):
        t.key("ctrl+shift+c")
        css = tintaro_tag(d, "--from", body_tag(colors), "--css")
        expect(css.endswith("\n"), f"tintaro-tag --css: {css!r}")
        wait_equal("clipboard", t.xclip_out, css[:-1])
        targets = set(wait_for("the clipboard's targets", t.clipboard_targets))
        expect(not targets - PLAIN_TEXT_TARGETS - OPTIONAL_TEXT_TARGETS - PROTOCOL_TARGETS, f"targets {sorted(targets)}")
    with c.check("Ctrl+C copies the tag, as the Copy button does"):
        t.key("ctrl+c")
        wait_equal("clipboard", t.xclip_out, body_tag(colors))
    with c.check("the menu: the Menu key from a bar, then Down, Down and Return copy as CSS"):
        holders.append(hold_clipboard(d, t, "held by another program"))
        t.key("Menu")
        t.key("Down", "Down", "Return")
        wait_equal("clipboard", t.xclip_out, tintaro_tag(d, "--from", body_tag(colors), "--css")[:-1])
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


SCENARIOS = {f.__name__: f for f in [start_state, keyboard, mouse, copy_paste, clipboard_taken, about, minimise,
                                     language, exit_button, exit_key, wm_close, clipboard_kept, accessibility,
                                     x_server_gone, no_display, quiet_run, fonts_missing, qt_options_ignored,
                                     about_enter_modifiers, keeper_inherits_nothing, keeper_display, ending_signals,
                                     clipboard_managers, no_screen, no_session_bus, paste_and_undo,
                                     preview_tooltips, screen_pick]}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(SCENARIOS))
        sys.exit(0)
    sys.exit(harness.main(SCENARIOS))
