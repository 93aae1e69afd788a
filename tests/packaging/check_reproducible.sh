#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the commit checked out once more, in a folder of another name, packs it and the build the tests run
# in with cpack -G DEB, and compares the two packages byte for byte: nothing of where or when a build ran may
# reach the package. One build more, not two, so that the suite stays within its time on two cores.
#   check_reproducible.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
command -v git >/dev/null && git -C "$source" rev-parse --verify -q HEAD >/dev/null ||
  { echo "not a git checkout: nothing to build twice"; exit 77; }
work=$(mktemp -d /tmp/tintaro-twice-XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

# The tracked files as they stand, as the tests' build was made from them, taken once.
(cd "$source" && git ls-files -z | tar --null -T - -c -f "$work/source.tar") || exit 1
commit=$(git -C "$source" rev-parse HEAD)
mkdir -p "$work/first" && (cd "$build" && cpack -G DEB -B "$work/first") >"$work/first.log" 2>&1 ||
  { cat "$work/first.log"; echo "FAIL: packing the tests' build failed"; exit 1; }
folder=second-folder-of-a-longer-name
mkdir -p "$work/$folder/src" "$work/$folder/package"
tar -x -f "$work/source.tar" -C "$work/$folder/src" || exit 1
log="$work/$folder/log"
{ cmake -S "$work/$folder/src" -B "$work/$folder/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build "$work/$folder/build" -j "$jobs" &&
  (cd "$work/$folder/build" && cpack -G DEB -B "$work/$folder/package"); } >"$log" 2>&1 ||
  { cat "$log"; echo "FAIL: building or packing in $folder failed"; exit 1; }

one=$(ls "$work"/first/*.deb) other=$(ls "$work"/second-folder-of-a-longer-name/package/*.deb)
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
