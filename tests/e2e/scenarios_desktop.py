# SPDX-License-Identifier: GPL-3.0-or-later
"""Beyond the window: screen readers, a display that goes or is not there, what the program leaves
alone on the file system, missing fonts, Qt's own options, no screen and no session bus."""

import os
import re
import subprocess
import sys
import tempfile

import harness
from harness import expect, expect_equal, wait_equal, wait_for
from tintaro import (ABOUT_TITLE, BARS, BAR_HEIGHT, BAR_WIDTH, CAPTION_PLACES, COPY_BUTTON, ENGLISH, INFO_BUTTON,
                     LAYOUT_CAPTIONS, MAIN_CLIENT, PRESETS, PREVIEW_SPOTS, START_COLORS, TITLE, Tintaro, VALUE_LABELS, body_tag,
                     rgb, swatch)
from shared import START_TAG, hold_clipboard, keepers, other_display, overlaps_beyond_the_layout


# The swatches' colours, by the names screen readers give them in each language.
ITALIAN_SWATCHES = ["Nero", "Marrone", "Verde", "Oliva", "Blu marino", "Viola", "Verde acqua", "Argento", "Grigio", "Rosso",
                    "Verde lime", "Giallo", "Blu", "Fucsia", "Ciano", "Bianco"]
ENGLISH_SWATCHES = ["Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Silver", "Gray", "Red", "Lime", "Yellow",
                    "Blue", "Fuchsia", "Aqua", "White"]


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
    with c.check("the sliders read as Rosso, Verde and Blu, in the captions' language, with their values"):
        expect_equal("slider names", [a.name(b) for b in t.bars], ["Rosso", "Verde", "Blu"])
        t.key("Right")
        wait_equal("slider values", t.bar_values, (1, 0, 0))
    with c.check("the slot and language buttons read as radio buttons by their captions"):
        roles = {acc.get_role_name() for acc in [*t.slot_buttons.values(), *t.language_buttons.values()]}
        expect_equal("roles", roles, {"radio button"})
        expect_equal("names", [a.name(b) for b in t.slot_buttons.values()],
                     ["Testo normale", "Sito non visitato", "Sito già visitato", "Link attivo", "Background"])
    with c.check("the value labels, the tag field and the buttons read as what they show"):
        expect_equal("value labels", t.value_texts(), ("1", "0", "0"))
        expect_equal("value label descriptions", [a.fresh(v).get_description() for v in t.value_labels],
                     ["Componente rossa", "Componente verde", "Componente blu"])
        expect_equal("tag field description", a.fresh(t.tag_label).get_description(), "Tag BODY HTML")
        expect_equal("tag", t.tag(), body_tag(dict(START_COLORS, text="010000")))
    swatches = [a.at(t.frame, swatch(n), "push button") for n in range(1, 17)]
    with c.check("each swatch is a button named by its colour"):
        names = [a.name(s) for s in swatches]
        expect_equal("Navy", names[4], "Blu marino, #000080")
        expect_equal("all", names, [f"{n}, #{h}" for n, h in zip(ITALIAN_SWATCHES, PRESETS)])
    lines = [a.at(t.frame, place, "label") for _, place in CAPTION_PLACES[:4]]

    def described(colors, english=False):
        """The descriptions the four lines should carry, worked out here from the WCAG formula."""
        bg, text = colors["background"], colors["text"]
        w = ({"bg": "Contrast with the background", "text": "; with the normal text", "fails": "fails AA",
              "least": "at least 3:1", "below": "below 3:1"} if english else
             {"bg": "Contrasto con lo sfondo", "text": "; con il testo normale", "fails": "non supera AA",
              "least": "almeno 3:1", "below": "sotto 3:1"})

        def ratio(r):
            return f"{r:.2f}:1" if english else f"{r:.2f}:1".replace(".", ",")

        out = []
        for slot in ("text", "link", "visited", "active"):
            r = contrast(colors[slot], bg)
            d = f"{w['bg']} {ratio(r)}, {'AAA' if r >= 7 else 'AA' if r >= 4.5 else w['fails']}"
            if slot != "text":
                rt = contrast(colors[slot], text)
                d += f"{w['text']} {ratio(rt)}, {w['least'] if rt >= 3 else w['below']}"
            out.append(d)
        return out

    def shown():
        return [a.fresh(line).get_description() for line in lines]

    with c.check("the preview lines carry their contrast and follow every change"):
        colors = dict(START_COLORS, text="010000")
        expect_equal("descriptions", shown(), described(colors))
        expect_equal("the normal text line", shown()[0], "Contrasto con lo sfondo 11,53:1, AAA")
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
    with c.check("and so does everything else a screen reader reads"):
        expect_equal("slider names", [a.name(b) for b in t.bars], ["Red", "Green", "Blue"])
        expect_equal("value label descriptions", [a.fresh(v).get_description() for v in t.value_labels],
                     ["Red component", "Green component", "Blue component"])
        expect_equal("tag field description", a.fresh(t.tag_label).get_description(), "HTML BODY tag")
        expect_equal("swatches", [a.name(s) for s in swatches], [f"{n}, #{h}" for n, h in zip(ENGLISH_SWATCHES, PRESETS)])
        expect_equal("descriptions", shown(), described(colors, english=True))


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


# GNOME 43's and Xfce 4.18's own settings, as their settings daemons serve them, and GNOME's dark style as it
# reaches the programs of an X session.
GNOME_LIGHT = 'Net/ThemeName "Adwaita"\nNet/IconThemeName "Adwaita"\nGtk/FontName "Cantarell 11"\n'
GNOME_DARK = 'Net/ThemeName "Adwaita-dark"\nNet/IconThemeName "Adwaita"\nGtk/FontName "Cantarell 11"\n'
XFCE_LIGHT = 'Net/ThemeName "Xfce"\nNet/IconThemeName "Tango"\nGtk/FontName "Sans 10"\n'


def settings_daemon(d, settings):
    """A settings daemon serving SETTINGS over XSETTINGS, once it holds the screen's selection."""
    conf = os.path.join(d.tmp, f"xsettingsd-{len(d.procs)}.conf")
    with open(conf, "w") as f:
        f.write(settings)
    p = d.spawn("xsettingsd", ["xsettingsd", "-c", conf])
    log = d.procs[-1][2]

    def owns():
        with open(log, errors="replace") as f:
            return "Took ownership" in f.read()
    wait_for("xsettingsd to hold the XSETTINGS selection", owns)
    return p


def gtk_theme_loaded(t):
    with open(f"/proc/{t.pid}/maps") as f:
        return "libqgtk3" in f.read()


def gtk_desktops(d, c):
    """On a light GNOME or Xfce the program starts as on a bare X server, title, first focus and pixels, and Qt's
    GTK theme is not loaded; where the desktop's theme is dark, it is, and the window is dark."""
    with c.check("on the bare X server, for comparison"):
        t = Tintaro(d).start()
        wait_equal("focus", t.focus, "RedBar")
        plain = client_pixels(t)
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
    for name, desktop, settings in (("GNOME", "GNOME", GNOME_LIGHT), ("Xfce", "XFCE", XFCE_LIGHT)):
        daemon = settings_daemon(d, settings)
        with c.check(f"on a light {name}: the same start and pixels, without Qt's GTK theme"):
            t = Tintaro(d).start(env={"XDG_CURRENT_DESKTOP": desktop})
            expect_equal("title", t.prop(t.main, "_NET_WM_NAME"), f'_NET_WM_NAME = "{TITLE}"')
            wait_equal("focus", t.focus, "RedBar")
            drawn = client_pixels(t)
            differing = [y for y, (a, b) in enumerate(zip(drawn, plain)) if a != b]
            expect(drawn == plain, f"the client area is drawn otherwise than on the bare X server, in rows {differing[:3]}...")
            expect(not gtk_theme_loaded(t), "Qt's GTK theme is loaded")
            t.key("e")
            expect_equal("exit status", d.exit_status(), 1)
        d.stop(daemon)
    daemon = settings_daemon(d, GNOME_DARK)
    with c.check("on GNOME with its dark theme: Qt's GTK theme, and a dark window"):
        # Where GTK is loaded, its own accessibility module answers for the process: the window is looked for on
        # the X server alone.
        t = Tintaro(d)
        t.proc = d.start_program(env={"XDG_CURRENT_DESKTOP": "GNOME"})
        t.pid = t.proc.pid
        t.main = wait_for("the main window to be mapped", lambda: t.find_window(TITLE, visible=True))
        wait_equal("the active window", t.active_window, t.main)
        expect(gtk_theme_loaded(t), "Qt's GTK theme is not loaded")
        g = t.geometry(t.main)
        face = t.pixels(t.main, [(g.w - 5, g.h - 5)])[0]
        expect(max(rgb(face)) < 0x40, f"the window's face is #{face}, not dark")
        t.key("e")
        expect_equal("exit status", d.exit_status(), 1)
    d.stop(daemon)


SCENARIOS = [accessibility, x_server_gone, no_display, quiet_run, fonts_missing, qt_options_ignored, no_screen, no_session_bus,
             gtk_desktops]
