#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked .cpp and .h file is formatted as the .clang-format at the top says; names each one
# that drifts, with the command that formats it.
#   check_format.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: check_format.sh SOURCE_DIR}
cd "$src" || exit 1
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed (TEST_PACKAGES in scripts/packages.sh)" >&2; exit 1; }
[ -f .clang-format ] || { echo "there is no .clang-format in $src" >&2; exit 1; }
files=()
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "git lists no .cpp or .h file in $src" >&2; exit 1; }
drifting=()
for f in "${files[@]}"; do
  clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || drifting+=("$f")
done
if [ ${#drifting[@]} -gt 0 ]; then
  printf '%s differs from .clang-format\n' "${drifting[@]}" >&2
  echo "${#drifting[@]} of ${#files[@]} files differ; format them with: clang-format -i ${drifting[*]}" >&2
  exit 1
fi
echo "all ${#files[@]} .cpp and .h files are formatted as .clang-format says"
