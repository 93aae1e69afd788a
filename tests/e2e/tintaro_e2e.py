#!/usr/bin/python3
"""End-to-end scenarios: Tintaro on its own X server with openbox, driven by xdotool, read over the
accessibility bus, with xclip as the other program on the clipboard.

    /usr/bin/python3 tests/e2e/tintaro_e2e.py --program build/tintaro NAME... | all
    /usr/bin/python3 tests/e2e/tintaro_e2e.py --list
"""

import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import harness  # noqa: E402
from harness import SCREEN_H, SCREEN_W, expect, expect_equal, wait_equal, wait_for  # noqa: E402
from tintaro import (ABOUT_CLIENT, ABOUT_OK, ABOUT_TITLE, BAR_HEIGHT, BAR_WIDTH, BARS, COPY_BUTTON,  # noqa: E402
                     ENGLISH, EXIT_BUTTON, INFO_BUTTON, ITALIAN, LANGUAGE_BUTTONS, LAYOUT_CAPTIONS, MAIN_CLIENT,
                     PRESETS, PREVIEW_SPOTS, SLOT_BUTTONS, START_COLORS, TITLE, Tintaro, body_tag, rgb, swatch,
                     CAPTION_PLACES, VALUE_LABELS, TAG_LABEL, PREVIEW_LINES, PICK_PROMPTS)

START_TAG = "<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"
# What an X11 program offers for one plain-text format, besides the selection protocol's own targets.
PLAIN_TEXT_TARGETS = {"text/plain", "UTF8_STRING", "STRING", "TEXT"}
OPTIONAL_TEXT_TARGETS = {"text/plain;charset=utf-8", "COMPOUND_TEXT"}
PROTOCOL_TARGETS = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}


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


def keepers(d):
    """The clipboard keepers alive on this desktop's display (other tests run keepers of their own)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        comm, state = re.match(r"\d+ \((.*)\) (\S)", stat).groups()
        if comm == "tintaro-clipboa" and state != "Z" and f"DISPLAY={d.display}".encode() in environ:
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


def quiet_run(d, c):
    """What the program does not do: open a network socket, or write a file, during a whole session."""
    trace = os.path.join(d.tmp, "trace")
    # Arguments that are not Qt's are not read: no option, no file.
    t = Tintaro(d).start("--version", "--help", "page.html", wrapper=["strace", "-f", "-qq", "-o", trace, "-e",
                                  "trace=%network,open,openat,creat,rename,renameat,renameat2,link,symlink,mkdir,mkdirat,truncate"])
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
            m = re.search(r"\bconnect\(\d+, \{sa_family=(\w+), sun_path=@?\"([^\"]*)\"", call)
            if "connect(" in call and " = 0" in call:
                expect(m and m.group(1) == "AF_UNIX", f"a connection that is not local: {call}")
                expect(m.group(2) in peers, f"a connection to {m.group(2)}, which is none of {sorted(peers)}")
    with c.check("the arguments that are not Qt's are left alone"):
        expect(not any("page.html" in call for call in calls), "the program looked at its argument page.html")
    with c.check("no file opened for writing but the platform's own caches"):
        allowed = (os.path.join(d.env["HOME"], ".cache"), d.env["XDG_RUNTIME_DIR"], "/dev/null", "/dev/")
        for call in calls:
            m = re.search(r"\b(open|openat|creat)\((?:AT_FDCWD, )?\"([^\"]*)\"(?:, ([A-Z_|]+))?", call)
            if not m or "ENOENT" in call or " = -1" in call:
                continue
            flags = m.group(3) or ("O_CREAT" if m.group(1) == "creat" else "")
            if re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", flags):
                expect(m.group(2).startswith(allowed), f"a file opened for writing: {call}")
            m2 = re.search(r"\b(rename|renameat2?|link|symlink|mkdir|mkdirat|truncate)\(", call)
            if m2 and " = -1" not in call:
                expect(any(a in call for a in allowed), f"the file system changed: {call}")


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
    with c.check("the program goes on"):
        t.key("Right")
        t.wait_editor("editor", dict(START_COLORS, text="010000"), "text")


# ---------------------------------------------------------------- colours in, and back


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
                                     x_server_gone, no_display, quiet_run, fonts_missing, paste_and_undo, preview_tooltips,
                                     screen_pick]}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(SCENARIOS))
        sys.exit(0)
    sys.exit(harness.main(SCENARIOS))
