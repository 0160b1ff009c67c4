#!/usr/bin/python3
"""Writes a PNG of each program's window, and of Skelvi's help window, from the real programs
running on a private X server.

    screenshots.py --xshot PATH --out DIR name=PATH ...
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402
import xsession  # noqa: E402


def shoot(x, xshot, window, path):
    time.sleep(0.5)  # the first paint follows the mapping
    subprocess.run([xshot, window, path], env=x.env(), check=True, stdout=subprocess.DEVNULL)
    print("wrote " + path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with xsession.XServer() as x:
        for item in args.programs:
            name, path = item.split("=", 1)
            x.watch.drain()
            process = subprocess.Popen([path], env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                _, window = x.watch.next_window()
                shoot(x, args.xshot, window, os.path.join(args.out, name + ".png"))
                help_button = programs.PROGRAMS[name].get("help_button")
                if help_button:
                    left, top = programs.PROGRAMS[name]["client"][:2]
                    bx, by, bw, bh = help_button
                    subprocess.run(["xdotool", "mousemove", "--sync", str(left + bx + bw // 2),
                                    str(top + by + bh // 2), "click", "1"], env=x.env(), check=True)
                    _, help_window = x.watch.next_window()
                    shoot(x, args.xshot, help_window, os.path.join(args.out, name + "-help.png"))
            finally:
                xsession.stop(process)


if __name__ == "__main__":
    main()
