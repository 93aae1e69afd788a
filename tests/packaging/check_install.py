#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the build into a fresh prefix and checks what desktops and software centres look for.

    check_install.py BUILD_DIR APP_ID VERSION HAVE_TAG_TOOL
"""
import configparser
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

build, app_id, version, have_tag = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "1"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def run(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


with tempfile.TemporaryDirectory(prefix="tintaro-install-") as prefix:
    r = run("cmake", "--install", build, "--prefix", prefix)
    if r.returncode != 0:
        sys.exit(f"cmake --install failed:\n{r.stdout}{r.stderr}")

    installed = sorted(os.path.relpath(os.path.join(d, f), prefix) for d, _, files in os.walk(prefix) for f in files)
    desktop = f"share/applications/{app_id}.desktop"
    metainfo = f"share/metainfo/{app_id}.metainfo.xml"
    expected = ["bin/tintaro", "libexec/tintaro/tintaro-clipboard", desktop, metainfo, "share/icons/hicolor/scalable/apps/tintaro.svg"]
    expected += [f"share/icons/hicolor/{n}x{n}/apps/tintaro.png" for n in ICON_SIZES]
    # The copyright and the changelog in the folder named after the package, as Debian has them.
    expected += ["share/doc/tintaro/copyright", "share/doc/tintaro/changelog.gz"]
    if have_tag:
        # The command and its completions where Debian's bash-completion, zsh and fish look.
        expected += ["bin/tintaro-tag", "share/bash-completion/completions/tintaro-tag", "share/zsh/vendor-completions/_tintaro-tag",
                     "share/fish/vendor_completions.d/tintaro-tag.fish"]
    for path in expected:
        check(path in installed, f"not installed: {path}")
    check(any(re.fullmatch(r"share/man/man1/tintaro\.1(\.gz)?", p) for p in installed), "no manual page for tintaro")
    if have_tag:
        check(any(re.fullmatch(r"share/man/man1/tintaro-tag\.1(\.gz)?", p) for p in installed), "no manual page for tintaro-tag")
    # Only what a desktop program installs: no libraries, headers or build leftovers.
    for path in installed:
        check(re.match(r"(bin|libexec/tintaro|share/(applications|metainfo|icons/hicolor|man/man1|doc/tintaro|bash-completion/completions|"
                       r"zsh/vendor-completions|fish/vendor_completions\.d))/", path), f"stray file installed: {path}")
    check(os.access(os.path.join(prefix, "bin/tintaro"), os.X_OK), "bin/tintaro is not executable")
    # The program starts its clipboard keeper from there, relative to itself.
    check(os.access(os.path.join(prefix, "libexec/tintaro/tintaro-clipboard"), os.X_OK), "the clipboard keeper is not executable")
    # The manual page says where the keeper is, under the package's prefix.
    keepers = [p for p in installed if re.fullmatch(r"libexec/.*clipboard.*", p)]
    page = os.path.join(prefix, "share/man/man1/tintaro.1.gz")
    if os.path.exists(page) and check(len(keepers) == 1, f"keepers installed: {keepers}"):
        with gzip.open(page, "rt", encoding="utf-8") as f:
            check(f"/usr/{keepers[0]}".replace("-", "\\-") in f.read(), f"the manual page does not name /usr/{keepers[0]}")

    # Each drawn size is the size its folder says.
    for n in ICON_SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/tintaro.png")
        if os.path.exists(path):
            kind = run("file", "-b", path).stdout
            check(f"PNG image data, {n} x {n}," in kind, f"{n}x{n} icon is {kind.strip()}")
    svg = os.path.join(prefix, "share/icons/hicolor/scalable/apps/tintaro.svg")
    if os.path.exists(svg):
        check(ET.parse(svg).getroot().tag == "{http://www.w3.org/2000/svg}svg", "the scalable icon is not SVG")

    if check(os.path.exists(os.path.join(prefix, desktop)), "no desktop entry"):
        r = run("desktop-file-validate", os.path.join(prefix, desktop))
        check(r.returncode == 0 and not r.stdout.strip(), f"desktop-file-validate:\n{r.stdout}{r.stderr}")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(prefix, desktop), encoding="utf-8")
        e = entry["Desktop Entry"]
        check(e.get("Name") == "Tintaro", f"Name={e.get('Name')}")
        for key in ["GenericName", "Comment", "Comment[it]"]:
            check(e.get(key, "").strip() != "", f"no {key}")
        check(e.get("Comment") != e.get("Comment[it]"), "Comment[it] is not a translation")
        check(e.get("Categories") == "Development;WebDevelopment;", f"Categories={e.get('Categories')}")
        check(e.get("Terminal") == "false", f"Terminal={e.get('Terminal')}")
        # The command and the icon are names the installed tree provides.
        command = e.get("Exec", "").split()[0] if e.get("Exec") else ""
        check(command in ("tintaro", os.path.join(prefix, "bin/tintaro")), f"Exec={e.get('Exec')}")
        check(all(f"share/icons/hicolor/{n}x{n}/apps/{e.get('Icon')}.png" in installed for n in ICON_SIZES),
              f"Icon={e.get('Icon')} is not installed in every size")
        # X11 window managers match a window by WM_CLASS, which Qt takes from the program's name.
        check(e.get("StartupWMClass") == "tintaro", f"StartupWMClass={e.get('StartupWMClass')}")

    if check(os.path.exists(os.path.join(prefix, metainfo)), "no AppStream metainfo"):
        r = run("appstreamcli", "validate", "--no-net", os.path.join(prefix, metainfo))
        check(r.returncode == 0, f"appstreamcli validate:\n{r.stdout}{r.stderr}")
        # The whole tree: the metainfo's launchable must name the installed desktop entry.
        r = run("appstreamcli", "validate-tree", "--no-net", prefix)
        check(r.returncode == 0, f"appstreamcli validate-tree:\n{r.stdout}{r.stderr}")
        root = ET.parse(os.path.join(prefix, metainfo)).getroot()
        check(root.get("type") == "desktop-application", f"component type {root.get('type')}")
        check(root.findtext("id") == app_id, f"metainfo id {root.findtext('id')}")
        check(root.findtext("project_license") == "GPL-3.0-or-later", "project licence")
        check(root.findtext("metadata_license") in ("CC0-1.0", "FSF-AP"), "metadata licence")
        check(root.findtext("launchable[@type='desktop-id']") == f"{app_id}.desktop", "launchable")
        check(root.find("content_rating") is not None, "no content rating")
        releases = [(r.get("version"), r.get("date")) for r in root.iter("release")]
        check((version, "2026-12-22") in releases, f"no release {version} dated 2026-12-22: {releases}")
        provided = [binary.text for binary in root.iter("binary")]
        check(sorted(provided) == sorted(["tintaro"] + (["tintaro-tag"] if have_tag else [])), f"provided binaries {provided}")
        for binary in provided:
            check(f"bin/{binary}" in installed, f"provided binary {binary} is not installed")
        # The whole description in both languages: each paragraph and list item followed by its Italian,
        # or appstreamcli compose drops the Italian description for want of its untranslated parts.
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        for description in root.iter("description"):
            parts = [e for e in description.iter() if e.tag in ("p", "li")]
            for english, italian in zip(parts[::2], parts[1::2]):
                check(english.get(lang) is None and italian.get(lang) == "it" and italian.tag == english.tag,
                      f"description: {english.tag} {(english.text or '').strip()[:40]!r} has no Italian after it")
            check(len(parts) % 2 == 0, f"description: {len(parts)} parts, not pairs of English and Italian")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"installed {len(installed)} files; all checks passed")
