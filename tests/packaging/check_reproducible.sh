#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the commit checked out twice, in two folders of different names, packs each with cpack -G DEB and
# compares the two packages byte for byte: nothing of where or when a build ran may reach the package.
#   check_reproducible.sh SOURCE_DIR
set -uo pipefail
source=$1
command -v git >/dev/null && git -C "$source" rev-parse --verify -q HEAD >/dev/null ||
  { echo "not a git checkout: nothing to build twice"; exit 77; }
work=$(mktemp -d /tmp/tintaro-twice-XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
jobs=$(( $(nproc) > 3 ? $(nproc) / 2 : 1 ))

# One commit, taken once: the checkout may move on while the two builds run.
commit=$(git -C "$source" rev-parse HEAD)
git -C "$source" archive --format=tar -o "$work/source.tar" "$commit" || exit 1
for folder in first second-folder-of-a-longer-name; do
  mkdir -p "$work/$folder/src" "$work/$folder/package"
  tar -x -f "$work/source.tar" -C "$work/$folder/src" || exit 1
  log="$work/$folder/log"
  { cmake -S "$work/$folder/src" -B "$work/$folder/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$work/$folder/build" -j "$jobs" &&
    (cd "$work/$folder/build" && cpack -G DEB -B "$work/$folder/package"); } >"$log" 2>&1 ||
    { cat "$log"; echo "FAIL: building or packing in $folder failed"; exit 1; }
done

one=$(ls "$work"/first/package/*.deb) other=$(ls "$work"/second-folder-of-a-longer-name/package/*.deb)
if cmp -s "$one" "$other"; then
  echo "two builds of ${commit:0:12} in two folders: the same $(stat -c %s "$one") bytes"
  exit 0
fi
echo "FAIL: two builds of one commit give different packages"
for deb in "$one" "$other"; do
  dir="$deb.x"
  mkdir -p "$dir" && dpkg-deb -R "$deb" "$dir"
done
diff -r "$one.x" "$other.x" | head -20
exit 1
