# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as a user meets it: its start, the keyboard and the mouse, Copy and the clipboard,
the About window, minimising, the languages and the ways of ending."""

import os
import random
import re
import subprocess
import time

from harness import SCREEN_H, SCREEN_W, CheckFailed, expect, expect_equal, wait_equal, wait_for
from tintaro import (ABOUT_CLIENT, ABOUT_OK, BARS, BAR_HEIGHT, BAR_WIDTH, COPY_BUTTON, ENGLISH, EXIT_BUTTON, ITALIAN,
                     LANGUAGE_BUTTONS, LAYOUT_CAPTIONS, MAIN_CLIENT, PICK_PROMPTS, PRESETS, PREVIEW_SPOTS, SLOT_BUTTONS, START_COLORS, TITLE,
                     Tintaro, body_tag, rgb, swatch)
from shared import (OPTIONAL_TEXT_TARGETS, PLAIN_TEXT_TARGETS, PROTOCOL_TARGETS, START_TAG, overlaps_beyond_the_layout,
                    show_about)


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
        wait_equal("clipboard", t.xclip_out, None)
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
            wait_equal(f"text as {target}", lambda: t.xclip_out(target), body_tag(colors))
    with c.check("a later Copy replaces it with the tag as it stands then"):
        wx, wy = swatch(12)
        t.click(t.main, (wx + 8, wy + 8))
        colors["text"] = "FFFF00"
        t.wait_editor("editor", colors, "text")
        wait_equal("clipboard before the second Copy", t.xclip_out, body_tag(START_COLORS | {"text": "010000"}))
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





# The program's states a close request may come in, each entered by its keys: a screen pick, a paste waiting on a
# silent owner, the menu, the typed-colour dialog, the colour-vision window.
CLOSE_STATES = {"pick": ("ctrl+d",), "paste": ("ctrl+v",), "menu": ("shift+F10",), "dialog": ("ctrl+k",),
                "vision": ("shift+F10", "Up", "Up", "Up", "Up", "Return")}


def close_requests(state, seed, runs):
    """A close request to the main window, from a task bar through the window manager or as the window manager
    sends it, at a seeded random moment after the keys of a state: each ends the program with status 0."""
    def scenario(d, c):
        rng = random.Random(seed)
        tool = os.environ.get("E2E_CLOSE_REQUEST") or os.path.join(os.path.dirname(d.program), "tests", "e2e", "e2e_close_request")
        owner = None
        if state == "paste":
            owner = d.spawn("clipboard-owner", [os.environ["E2E_CLIPBOARD_OWNER"], "silent"])
        lost, took = [], []
        with c.check(f"{runs} close requests in the {state}, each ends the program with status 0"):
            for run in range(runs):
                app = d.start_program()
                main = wait_for("the main window to be active", lambda: (lambda w: w if w and d.run(
                    "xdotool", "getactivewindow", check=False).stdout.strip() == w[0] else None)(d.run(
                        "xdotool", "search", "--all", "--onlyvisible", "--pid", str(app.pid), "--name", f"^{re.escape(TITLE)}$",
                        check=False).stdout.split()), timeout=30)[0]
                delay, how = rng.uniform(0, 0.8), rng.choice(["wm", "direct", "pick's window"] if state == "pick" else ["wm", "direct"])
                d.xdotool("key", "--delay", "20", *CLOSE_STATES[state])
                time.sleep(delay)
                target = main
                if how == "pick's window":
                    # Sent as the window manager would, to the window the pick grabs with, which Qt names after the
                    # program until the grab holds: a tool that looks for the program's window by its name finds it.
                    pick = d.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(app.pid), "--name",
                                 f"^(tintaro|{re.escape(PICK_PROMPTS['italian'])})$", check=False).stdout.split()
                    target = next((w for w in pick if w != main), main)
                d.run(tool, "wm" if how == "wm" else "direct", target)
                asked = time.monotonic()
                try:
                    status = d.exit_status(timeout=5)
                except CheckFailed:
                    status = None
                    d.stop(app)
                took.append(time.monotonic() - asked)
                if status != 0:
                    lost.append(f"run {run}: {how}{'' if target == main else ' ' + target} after {delay:.3f} s, status {status}")
                    break
            print(f"     {len(took)} runs, the longest end {max(took):.2f} s after the request", flush=True)
            expect(not lost, f"a close request lost: {lost[0] if lost else None}")
        if owner:
            d.stop(owner)
    scenario.__name__ = f"close_requests_in_{state}_{seed}"
    return scenario

SCENARIOS = [start_state, keyboard, mouse, copy_paste, clipboard_taken, about, minimise, language, exit_button, exit_key, wm_close, about_enter_modifiers,
             *(close_requests("pick", seed, 60) for seed in (1, 2, 3, 4)),
             *(close_requests(state, 1, 12) for state in CLOSE_STATES if state != "pick")]
