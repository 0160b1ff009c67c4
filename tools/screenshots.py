#!/usr/bin/python3
"""Writes a PNG of each program's window, and of Skelvi's help window, from the real programs
running on a private X server with a window manager. With --dark, under qt6ct's dark scheme.

    screenshots.py --xshot PATH [--layouts PATH] --out DIR [--dark] name=PATH ...

The layouts (where Skelvi's help button lies) come from layoutdump, found beside xshot unless
named.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

HELP_BUTTON = {"skelvi": ("Form1", "Command3")}
# A solved equation shown in the picture, with long negative differences: typed into the boxes,
# then the button pressed.
SOLVED = {"skelvi": ("Form1", [("Text1", "-12345.678"), ("Text4", "54321.5"), ("Text5", "4.25"),
                               ("Text7", "-9876.54321")], "Command1")}


def click(x, layouts, name, window, form, control):
    bx, by, bw, bh = layouts[name][form]["controls"][control]["box"]
    left, top = x.geometry(window)[:2]
    subprocess.run(["xdotool", "mousemove", "--sync", str(left + bx + bw // 2), str(top + by + bh // 2), "click", "1"],
                   env=x.env(), check=True)


def solve(x, layouts, name, window):
    form, boxes, button = SOLVED[name]
    for box, text in boxes:
        click(x, layouts, name, window, form, box)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace", "type", "--delay", "10", "--", text], env=x.env(),
                       check=True)
    click(x, layouts, name, window, form, button)


def shoot(x, xshot, window, path):
    time.sleep(0.5)  # the first paint follows the mapping
    subprocess.run([xshot, window, path], env=x.env(), check=True, stdout=subprocess.DEVNULL)
    print("wrote " + path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--layouts")
    parser.add_argument("--out", required=True)
    parser.add_argument("--dark", action="store_true")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    dump = args.layouts or os.path.join(os.path.dirname(os.path.abspath(args.xshot)), "layoutdump")
    layouts = json.loads(subprocess.run([dump], capture_output=True, text=True, check=True).stdout)
    with tempfile.TemporaryDirectory(prefix="palette-") as folder, \
            xsession.XServer(window_manager=True) as x:
        extra = xsession.dark_palette(folder) if args.dark else {}
        suffix = "-dark" if args.dark else ""
        for item in args.programs:
            name, path = item.split("=", 1)
            known = set(x.clients())
            process = subprocess.Popen([path], env=x.env(**extra), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            windows = []
            try:
                window = x.next_client(known)
                windows.append(window)
                if name in SOLVED:
                    time.sleep(0.5)  # keys reach the window once it is mapped
                    solve(x, layouts, name, window)
                shoot(x, args.xshot, window, os.path.join(args.out, name + suffix + ".png"))
                if name in HELP_BUTTON:
                    click(x, layouts, name, window, *HELP_BUTTON[name])
                    help_window = x.next_client({window})
                    windows.append(help_window)
                    shoot(x, args.xshot, help_window, os.path.join(args.out, name + "-help" + suffix + ".png"))
            finally:
                xsession.stop(process)
                deadline = time.monotonic() + 10
                while any(w in x.clients() for w in windows) and time.monotonic() < deadline:
                    time.sleep(0.1)


if __name__ == "__main__":
    main()
