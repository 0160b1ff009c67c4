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
                shoot(x, args.xshot, window, os.path.join(args.out, name + suffix + ".png"))
                if name in HELP_BUTTON:
                    form, button = HELP_BUTTON[name]
                    bx, by, bw, bh = layouts[name][form]["controls"][button]["box"]
                    left, top = x.geometry(window)[:2]
                    subprocess.run(["xdotool", "mousemove", "--sync", str(left + bx + bw // 2),
                                    str(top + by + bh // 2), "click", "1"], env=x.env(), check=True)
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
