#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A room of the source that knows nothing of the program: every header its sources include in quotes is
# one of its own or one it is allowed (a folder below it, or single files of one), and no source of it
# names the program (its name, its helper's name and where that is installed come from the program).
#   check_room_includes.sh [--may-name] SOURCE_DIR ROOM [ALLOWED...]
# --may-name: the room is the program's own (its state), so only its includes are checked.
# ROOM and each ALLOWED are paths in SOURCE_DIR; an ALLOWED folder allows every header in it, an ALLOWED
# file that one header.
set -uo pipefail
may_name=false
[ "${1:-}" = --may-name ] && { may_name=true; shift; }
src=${1:?usage: check_room_includes.sh SOURCE_DIR ROOM [ALLOWED...]}
room=${2:?usage: check_room_includes.sh SOURCE_DIR ROOM [ALLOWED...]}
shift 2
cd "$src" || exit 1
src=$(pwd -P)
[ -d "$room" ] || { echo "no folder $room in $src" >&2; exit 1; }
allowed=("$room") names=("$room/")
for a in "$@"; do
  [ -e "$a" ] || { echo "no $a in $src" >&2; exit 1; }
  allowed+=("$a")
  names+=("$a")
done
# Whether the header, found as the compiler finds it (from the including file's folder or from a folder
# of the room or of what it is allowed), is the room's own or allowed.
allowed_header() {
  local dir=$1 header=$2 a p real
  for p in "$dir/$header" "$room/$header"; do
    [ -f "$p" ] && case $(realpath "$p") in "$src/$room"/*) return 0 ;; esac
  done
  for a in "${allowed[@]:1}"; do
    if [ -d "$a" ]; then
      p="$a/$header"
      [ -f "$p" ] && case $(realpath "$p") in "$src/$a"/*) return 0 ;; esac
    else
      p="$(dirname "$a")/$header"
      [ -f "$p" ] && [ "$(realpath "$p")" = "$(realpath "$a")" ] && return 0
    fi
  done
  return 1
}
status=0 files=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  dir=$(dirname "$file")
  while IFS=: read -r line header; do
    allowed_header "$dir" "$header" && continue
    echo "$file:$line includes \"$header\", which is not $room/'s own nor allowed it" >&2
    status=1
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
  if ! $may_name && named=$(grep -n -i 'tintaro' "$file"); then
    while IFS= read -r hit; do echo "$file:${hit%%:*} names the program: ${hit#*:}" >&2; done <<<"$named"
    status=1
  fi
done < <(find "$room" \( -name '*.h' -o -name '*.cpp' \) -print0)
[ "$files" -gt 0 ] || { echo "no sources found in $src/$room" >&2; exit 1; }
if [ $status -eq 0 ]; then
  if $may_name; then echo "the $files files of $room/ include only ${names[*]}"; else echo "the $files files of $room/ name no program and include only ${names[*]}"; fi
fi
exit $status
