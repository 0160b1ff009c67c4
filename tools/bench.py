#!/usr/bin/python3
"""Start-up benchmark: the time from starting each program to its window being mapped on a
private X server, and its peak resident memory at that moment, against a bare Qt window.

    bench.py [--runs N] floor=PATH name=PATH ...

Runs alternate between the programs so that a slow spell of the machine hits all of them.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

TIME_GOAL = 1.25
MEMORY_GOAL = 1.2


def measure(x, path):
    x.watch.drain()
    started = time.monotonic()
    process = subprocess.Popen([path], env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped, _ = x.watch.next_window()
        memory = xsession.peak_memory_kib(process.pid)
    finally:
        xsession.stop(process)
    return mapped - started, memory


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("programs", nargs="+", help="name=path; the first is the floor")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]

    times = {name: [] for name, _ in programs}
    memories = {name: [] for name, _ in programs}
    with xsession.XServer() as x:
        for name, path in programs:  # one unmeasured start each warms the disk cache
            measure(x, path)
        for _ in range(args.runs):
            for name, path in programs:
                seconds, kib = measure(x, path)
                times[name].append(seconds * 1000)
                memories[name].append(kib / 1024)
                time.sleep(0.1)

    floor = programs[0][0]
    floor_time = statistics.median(times[floor])
    floor_memory = statistics.median(memories[floor])
    print("%d runs each, alternating; goal: time within %.2f and memory within %.2f of %s"
          % (args.runs, TIME_GOAL, MEMORY_GOAL, floor))
    print()
    print("| program | time median (ms) | min | max | ratio | peak RSS median (MiB) | min | max | ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    missed = []
    for name, _ in programs:
        t = times[name]
        m = memories[name]
        time_ratio = statistics.median(t) / floor_time
        memory_ratio = statistics.median(m) / floor_memory
        print("| %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.2f |"
              % (name, statistics.median(t), min(t), max(t), time_ratio,
                 statistics.median(m), min(m), max(m), memory_ratio))
        if name != floor and (time_ratio > TIME_GOAL or memory_ratio > MEMORY_GOAL):
            missed.append(name)
    print()
    print("goal missed by: " + ", ".join(missed) if missed else "every program meets the goal")


if __name__ == "__main__":
    main()
