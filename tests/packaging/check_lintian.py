#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Debian package into a temporary folder and runs lintian --pedantic on it.

    check_lintian.py BUILD_DIR

Fails on any error (E:) or warning (W:) line; prints everything lintian said, information and
overridden tags included. Ends with status 77 (skipped) where lintian is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
lintian = shutil.which("lintian")
if lintian is None:
    print("SKIP: lintian is not installed (scripts/packages.sh lists it among the test packages)")
    sys.exit(77)

with tempfile.TemporaryDirectory(prefix="tintaro-lintian-") as out:
    r = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
                       cwd=build, capture_output=True, text=True)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if r.returncode != 0 or len(debs) != 1:
        sys.exit(f"cpack -G DEB failed or made {debs}:\n{r.stdout}{r.stderr}")
    version = subprocess.run([lintian, "--version"], capture_output=True, text=True).stdout.strip()
    command = [lintian, "--pedantic", "--display-info", "--display-experimental", "--show-overrides", os.path.join(out, debs[0])]
    r = subprocess.run(command, capture_output=True, text=True)
    lines = r.stdout.splitlines()
    print(f"{version}: {' '.join(command[1:-1])} {debs[0]} (status {r.returncode})")
    print("\n".join(lines) if lines else "(nothing to say)")
    # lintian warns on stderr that it runs as root; anything else there is a failure of lintian itself.
    errors = [l for l in r.stderr.splitlines() if l.strip() and "running with root privileges" not in l]
    if errors:
        print("\n".join(errors))
    bad = [l for l in lines if l.startswith(("E: ", "W: "))]
    if bad or errors or r.returncode not in (0, 1) or (r.returncode == 1 and not bad):
        print(f"{len(bad)} error or warning line(s)")
        sys.exit(1)
