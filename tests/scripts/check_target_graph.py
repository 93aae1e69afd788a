#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The build's own picture of the rooms: CMake's graph of the targets (cmake --graphviz) of a tree configured
afresh, in which every library of a room links only libraries of the rooms below it. The include checks see
the sources; this sees what the build links, so a room that links one above it fails here even when no header
says so.
    check_target_graph.py SOURCE_DIR
"""
import re
import subprocess
import sys
import tempfile

# Each room's libraries, and the project's libraries each may link (its own among them).
BELOW = {
    "tintaro_color": set(),
    "tintaro_reader": {"tintaro_color"},
    "tintaro_model": {"tintaro_color"},
    "tintaro_desktop": set(),
    "tintaro_clipboard_keeper": set(),
    "tintaro_layoutparser": {"tintaro_color"},
    "tintaro_pictures": set(),
    "tintaro_vcl": {"tintaro_color", "tintaro_desktop", "tintaro_layoutparser", "tintaro_pictures"},
}
# Not a room: the compile options every target takes.
OPTIONS = "tintaro_build_options"


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory() as tree:
        r = subprocess.run(["cmake", "-S", source, "-B", tree, "-DBUILD_TESTING=OFF", f"--graphviz={tree}/targets.dot"],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stdout[-3000:], r.stderr[-3000:], sep="\n")
            return 1
        with open(f"{tree}/targets.dot") as f:
            dot = f.read()
    edges = re.findall(r'^\s*"node\d+" -> "node\d+".*// (\S+) -> (\S+)$', dot, re.M)
    if not edges:
        print("the graph has no edges: CMake's graphviz output changed its form")
        return 1
    seen = {room: set() for room in BELOW}
    bad = []
    for user, used in edges:
        if user in BELOW:
            ours = used.startswith("tintaro") and used != OPTIONS
            seen[user].add(used)
            if ours and used not in BELOW[user]:
                bad.append(f"{user} links {used}, which does not stand below it")
    missing = [room for room in BELOW if not seen[room]]
    for line in bad:
        print(line)
    if missing:
        print("no such library in the graph:", ", ".join(missing))
    if bad or missing:
        return 1
    print(f"{len(BELOW)} room libraries link only what stands below them ({len(edges)} edges in the graph)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
