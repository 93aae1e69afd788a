#!/usr/bin/env bash
# The class library knows nothing of the program: every header vcl/ includes in quotes is one of its
# own, or tcolor.h, the colour type it shares with the model, or asciitext.h, the model's hexadecimal
# alphabet and ASCII helpers, which know nothing of colours either, and no source of it names the program
# (its name, its helper's name and where that is installed come from the program).
#   check_vcl_includes.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: check_vcl_includes.sh SOURCE_DIR}
cd "$src/vcl" || exit 1
vcl=$(pwd -P)
# Whether the header resolves to a file inside vcl/, from the including file's folder or from vcl/.
own() {
  local p
  for p in "$1/$2" "$2"; do
    [ -f "$p" ] && case $(realpath "$p") in "$vcl"/*) return 0 ;; esac
  done
  return 1
}
status=0 files=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  dir=$(dirname "$file")
  while IFS=: read -r line header; do
    case $header in tcolor.h | asciitext.h) continue ;; esac
    own "$dir" "$header" && continue
    echo "vcl/${file#./}:$line includes \"$header\", which is not the class library's" >&2
    status=1
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
  if named=$(grep -n -i 'tintaro' "$file"); then
    while IFS= read -r hit; do echo "vcl/${file#./}:${hit%%:*} names the program: ${hit#*:}" >&2; done <<<"$named"
    status=1
  fi
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -print0)
[ "$files" -gt 0 ] || { echo "no sources found in $src/vcl" >&2; exit 1; }
[ $status -eq 0 ] && echo "the $files files of vcl/ name no program and include only the class library's own headers, tcolor.h and asciitext.h"
exit $status
