#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The clipboard keeper answers a person who tries it: --help and --version print and end, any other option
# is refused with status 2, and neither waits for standard input, here a pipe that stays open.
#   check_keeper_arguments.sh KEEPER
set -uo pipefail
keeper=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

ask() { # ARGS...: runs the keeper with standard input open and unwritten; out, err and status after
  local o e
  o=$(mktemp) e=$(mktemp)
  timeout 10 "$keeper" "$@" >"$o" 2>"$e" < <(sleep 30)
  status=$?
  out=$(cat "$o") err=$(cat "$e")
  rm -f "$o" "$e"
}

ask --help
[ "$status" -eq 0 ] || fail "--help: status $status"
[[ $out == "Usage: tintaro-clipboard DISPLAY < TEXT"* && $out == *"--version"* ]] || fail "--help printed '$out'"
[ -z "$err" ] || fail "--help: '$err' on standard error"

ask --version
[ "$status" -eq 0 ] || fail "--version: status $status"
[[ $out == "tintaro-clipboard (Tintaro) "* ]] || fail "--version printed '$out'"

for option in -h --display=:0 --bogus -; do
  ask "$option"
  [ "$status" -eq 2 ] || fail "$option: status $status, not 2 (124: it waited for standard input)"
  [ -z "$out" ] || fail "$option: '$out' on standard output"
  [ "$err" == "tintaro-clipboard: unknown option '$option'; see 'tintaro-clipboard --help'" ] || fail "$option: '$err'"
done

[ "$failures" -eq 0 ] || exit 1
echo "the keeper answers its options without reading standard input"
