#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with its output kept aside, and shows that output only when the command fails: the
# libFuzzer sub-build's CMake and compiler say nothing in a build that works.
log=$(mktemp) || exit 1
"$@" >"$log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$log"
rm -f "$log"
exit "$status"
