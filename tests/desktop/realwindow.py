#!/usr/bin/python3
"""Starts each real program on a private X server and checks that its window is mapped where
and as large as its layout says, that a screenshot of it is not blank, and that its Arabic
captions are drawn; fails when a font package the windows need is missing.

    realwindow.py --xshot PATH [--keep DIR] name=PATH ...
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import programs  # noqa: E402
import xsession  # noqa: E402


def missing_fonts():
    families = subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True, check=True).stdout
    installed = {name.strip() for line in families.splitlines() for name in line.split(",")}
    return [f for f in programs.FONTS if f not in installed]


def shoot(xshot, x, window, path, boxes):
    args = [xshot, window, path] + ["%d,%d,%d,%d" % b for b in boxes]
    out = subprocess.run(args, env=x.env(), capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def check(x, xshot, name, path, keep):
    layout = programs.PROGRAMS[name]
    problems = []
    x.watch.drain()
    process = subprocess.Popen([path], env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, window = x.watch.next_window()
        geometry = x.geometry(window)
        if geometry != layout["client"]:
            problems.append("window at %s, its layout says %s" % (geometry, layout["client"]))
        png = os.path.join(keep, name + ".png")
        # The first paint follows the mapping; wait for the captions rather than for a fixed time.
        deadline = time.monotonic() + 10
        while True:
            shot = shoot(xshot, x, window, png, layout["arabic"])
            if all(ink >= 25 for ink in shot["ink"]) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if (shot["width"], shot["height"]) != layout["client"][2:]:
            problems.append("screenshot is %dx%d" % (shot["width"], shot["height"]))
        if shot["colours"] < 8:
            problems.append("screenshot is blank (%d colours)" % shot["colours"])
        for box, ink in zip(layout["arabic"], shot["ink"]):
            if ink < 25:
                problems.append("no caption drawn in %s (%d pixels of ink)" % (box, ink))
        if process.poll() is not None:
            problems.append("the program ended by itself")
        print("%s: window %s at %s, %d colours, ink %s -> %s"
              % (name, window, geometry, shot["colours"], shot["ink"], png))
    finally:
        xsession.stop(process)
    return ["%s: %s" % (name, p) for p in problems]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--keep", help="folder for the screenshots")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="realwindow-")
    os.makedirs(keep, exist_ok=True)

    problems = ["font missing: %s" % f for f in missing_fonts()]
    with xsession.XServer() as x:
        for item in args.programs:
            name, path = item.split("=", 1)
            problems += check(x, args.xshot, name, path, keep)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
