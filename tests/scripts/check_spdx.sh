#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and build file states its licence in an SPDX line among its first lines (after a
# shebang), so that a file copied out of the tree still says under what terms.
#   check_spdx.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: check_spdx.sh SOURCE_DIR}" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z; }
else
  list() { find . -type f -not -path './build*' -printf '%P\0'; }
fi
status=0 files=0
while IFS= read -r -d '' file; do
  case $file in
    *.cpp | *.h | *.h.in | *.py | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | run | test | */run) ;;
    *) continue ;;
  esac
  [ -f "$file" ] || continue
  files=$((files + 1))
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier: [A-Za-z0-9.+-]' && continue
  echo "$file has no SPDX-License-Identifier line at its top" >&2
  status=1
done < <(list)
[ "$files" -gt 0 ] || { echo "no sources found" >&2; exit 1; }
[ $status -eq 0 ] && echo "all $files sources and scripts state their licence"
exit $status
