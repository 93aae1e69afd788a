#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the manual page of tintaro against what the program reads and the keys its layout gives.

    check_manual.py SOURCE_DIR PAGE VERSION

The page must format without a warning, give whatis a NAME line, carry the version in its title
line, name in ENVIRONMENT every environment variable the program's sources read, and name in KEYS
every letter the main window's captions underline.
"""
import os
import re
import shutil
import subprocess
import sys

source, page, version = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


with open(page, encoding="utf-8") as f:
    text = f.read()


def section(name):
    m = re.search(rf"^\.SH {name}\n(.*?)(?=^\.SH |\Z)", text, re.M | re.S)
    return m.group(1) if m else ""


def words(troff):
    """The words of a piece of the page with its requests and font changes taken out."""
    plain = re.sub(r"^\.[A-Z]+ ?", "", troff, flags=re.M)
    plain = re.sub(r"\\f[BIRP]|\\&|\"", "", plain).replace("\\-", "-")
    return set(re.findall(r"[A-Za-z0-9_+-]+", plain))


first = text.split("\n.TH ", 1)
check(len(first) == 2 and f'"Tintaro {version}"' in first[1].split("\n", 1)[0], "the title line does not carry the version")

if shutil.which("groff"):
    r = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    check(r.returncode == 0 and not r.stderr.strip(), f"groff -man -ww:\n{r.stderr}")
if shutil.which("lexgrog"):
    r = subprocess.run(["lexgrog", page], capture_output=True, text=True)
    check('"tintaro - compose the colour attributes of an HTML BODY tag"' in r.stdout, f"lexgrog: {r.stdout}{r.stderr}")

# Every variable the program's own sources read: not the tests', the bench's, the art's or tintaro-tag's,
# which has a page of its own.
reads = re.compile(r'\b(?:qgetenv|qEnvironmentVariable(?:IsSet|IsEmpty|IntValue)?|(?:secure_)?getenv)\(\s*"(\w+)"')
found = {}
for folder, dirs, files in os.walk(source):
    rel = os.path.relpath(folder, source)
    if rel == ".":
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d not in ("tests", "bench", "cli")]
    dirs[:] = [d for d in dirs if os.path.join(rel, d) != os.path.join("resources", "art")]
    for name in files:
        if name.endswith((".cpp", ".h")):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for var in reads.findall(f.read()):
                    found.setdefault(var, os.path.join(rel, name))
check(len(found) >= 5, f"found only {sorted(found)} read in the sources: is {source} the source folder?")
environment = words(section("ENVIRONMENT"))
for var, where in sorted(found.items()):
    check(var in environment, f"{var}, read in {where}, is not in ENVIRONMENT")

# The letters the main window's captions underline ('&T' in the layout) are the keys that work alone.
with open(os.path.join(source, "resources/layouts/TFORM1"), encoding="cp1252") as f:
    letters = {m.upper() for m in re.findall(r"^\s*Caption = '[^']*&(\w)", f.read(), re.M)}
check(len(letters) >= 9, f"found only the letters {sorted(letters)} in the layout")
keys = words("\n".join(re.findall(r"^\.TP\n(.*)$", section("KEYS"), re.M)))
for letter in sorted(letters):
    check(letter in keys, f"the key {letter} is not in KEYS")
print(f"{len(found)} environment variables ({', '.join(sorted(found))}) and the keys {', '.join(sorted(letters))} checked")

if failures:
    print("\n".join(failures))
    sys.exit(1)
