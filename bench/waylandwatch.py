#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times a program's start-up on Weston from the compositor's own frame log, as startwatch does on X.

    waylandwatch.py --timeline FILE [--quiet-ms N] [--timeout-ms N] [--on-settled CMD] -- PROGRAM [ARGS...]

FILE is the log Weston writes with --logger-scopes=timeline: each surface commit with its CLOCK_MONOTONIC
time. The monotonic clock is read just before PROGRAM is started; every surface that first appears in the
log after that is the program's. The program has settled when none of its surfaces has committed for the
quiet time (400 ms unless given); then its resident memory, processor time and page faults are read, CMD is
run (with the program's pid in $PID) and the program is ended. Prints one line of key=value: mapped_ms
(its first commit), drawn_ms (its last commit before it settled), cpu_ms, faults, rss_kb, pss_kb, frames.
"""
import json
import os
import signal
import subprocess
import sys
import time


def usage():
    sys.exit("usage: waylandwatch.py --timeline FILE [--quiet-ms N] [--timeout-ms N] [--on-settled CMD] -- PROGRAM...")


def proc_figures(pid):
    rss = pss = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Rss:"):
                rss = int(line.split()[1])
            elif line.startswith("Pss:"):
                pss = int(line.split()[1])
    cpu_ns = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            cpu_ns += int(f.read().split()[0])
    with open(f"/proc/{pid}/stat") as f:
        faults = int(f.read().rsplit(")", 1)[1].split()[7])
    return rss, pss, cpu_ns / 1e6, faults


def main():
    args = sys.argv[1:]
    timeline, quiet, timeout, on_settled = None, 0.4, 60.0, None
    while args and args[0] != "--":
        if len(args) < 2:
            usage()
        if args[0] == "--timeline":
            timeline = args[1]
        elif args[0] == "--quiet-ms":
            quiet = float(args[1]) / 1000
        elif args[0] == "--timeout-ms":
            timeout = float(args[1]) / 1000
        elif args[0] == "--on-settled":
            on_settled = args[1]
        else:
            usage()
        args = args[2:]
    if not timeline or len(args) < 2:
        usage()
    log = open(timeline)
    log.seek(0, os.SEEK_END)
    start = time.monotonic()
    program = subprocess.Popen(args[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    ours, commits, pending = set(), [], ""
    settled = False
    try:
        while time.monotonic() - start < timeout:
            chunk = log.read()
            if chunk:
                pending += chunk
                lines = pending.split("\n")
                pending = lines.pop()
                for line in lines:
                    if not line.startswith("{"):
                        continue
                    entry = json.loads(line)
                    if entry.get("type") == "weston_surface":
                        ours.add(entry["id"])
                    elif entry.get("N") == "core_commit_damage" and entry.get("ws") in ours:
                        sec, nsec = entry["T"]
                        commits.append(sec + nsec / 1e9)
            if program.poll() is not None:
                sys.exit(f"waylandwatch: the program ended with status {program.returncode} before it settled")
            if commits and time.monotonic() - commits[-1] >= quiet:
                settled = True
                break
            time.sleep(0.005)
        if not settled:
            sys.exit("waylandwatch: the program did not settle in time")
        rss, pss, cpu_ms, faults = proc_figures(program.pid)
        if on_settled:
            subprocess.run(on_settled, shell=True, env=dict(os.environ, PID=str(program.pid)), check=False)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    print(f"mapped_ms={(commits[0] - start) * 1000:.1f} drawn_ms={(commits[-1] - start) * 1000:.1f} cpu_ms={cpu_ms:.1f} "
          f"faults={faults} rss_kb={rss} pss_kb={pss} frames={len(commits)}")


if __name__ == "__main__":
    main()
