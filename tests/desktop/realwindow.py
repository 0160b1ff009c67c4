#!/usr/bin/python3
"""Starts each real program on a private X server with a window manager (openbox) and checks
what only the server and the window manager carry, once under the default palette and once
under a dark one (qt6ct's "darker" scheme): each window's title (_NET_WM_NAME) and fixed size
(WM_NORMAL_HINTS, no maximise), its place and size, whole boxes taking a click under a real
pointer, and message boxes transient for and centred over their window, with their title whole
on the title bar. What a window draws, read from its pixels, its own test program checks
offscreen. Fails when a font package is missing.

    realwindow.py --xshot PATH --layouts PATH [--keep DIR] name=PATH ...
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402
from xsession import merged  # noqa: E402
from windowfacts import MESSAGE_TITLES, TITLES  # noqa: E402

# The faces the windows are drawn in; a missing one means a missing package.
FONTS = ["Noto Sans Arabic UI", "Noto Naskh Arabic UI", "Amiri", "DejaVu Sans"]


# Beyond a double, then in range: the press fails on the quotient.
QUOTIENT_BEYOND = ["1E-300", "0", "0", "1E300"]


def missing_fonts():
    families = subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True, check=True).stdout
    installed = {name.strip() for line in families.splitlines() for name in line.split(",")}
    return [f for f in FONTS if f not in installed]


class Layouts:
    """The windows as the runtime builds them, from layoutdump."""

    def __init__(self, tool, env):
        self.tool = tool
        self.env = env
        self.base = self.after()

    def after(self, *steps):
        out = subprocess.run([self.tool] + list(steps), env=self.env, capture_output=True, text=True, check=True)
        return json.loads(out.stdout)

    def control(self, program, window, name, dump=None):
        return (dump or self.base)[program][window]["controls"][name]

    def box(self, program, window, name, dump=None):
        return tuple(self.control(program, window, name, dump)["box"])



class Check:
    def __init__(self, x, args, layouts, palette, extra_env, keep):
        self.x = x
        self.xshot = args.xshot
        self.layouts = layouts
        self.palette = palette
        self.extra_env = extra_env
        self.keep = keep
        self.problems = []

    def fail(self, what):
        self.problems.append("%s palette: %s" % (self.palette, what))

    def expect(self, condition, what):
        if not condition:
            self.fail(what)
        return condition

    # --- the X server -------------------------------------------------------------------

    def start(self, path):
        known = set(self.x.clients())
        process = subprocess.Popen([path], env=self.x.env(**self.extra_env), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        return process, self.x.next_client(known)

    def stop(self, process, windows):
        xsession.stop(process)
        deadline = time.monotonic() + 10
        while any(w in self.x.clients() for w in windows) and time.monotonic() < deadline:
            time.sleep(0.1)

    def shoot(self, window, name, boxes, until=None):
        """Screenshot of the window's client area, and what the boxes in it show; taken again until
        `until` accepts it (by default, until every box shows ink: the window is drawn), or, where
        it never does, the last one taken within the time, for the check to judge."""
        png = os.path.join(self.keep, "%s-%s.png" % (name, self.palette))
        args = [self.xshot, window, png] + ["%d,%d,%d,%d" % tuple(b) for b in boxes]
        until = until or (lambda shot: all(ink >= 25 for ink in shot["ink"]))
        deadline = time.monotonic() + 20
        while True:
            shot = json.loads(subprocess.run(args, env=self.x.env(), capture_output=True, text=True,
                                             check=True).stdout)
            if until(shot) or time.monotonic() > deadline:
                return shot
            time.sleep(0.1)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.x.env(), check=True)

    def click(self, window, point):
        left, top = self.x.geometry(window)[:2]
        # The server hands the press and the keys after it to the program in order: nothing to wait for.
        self.xdotool("mousemove", "--sync", left + point[0], top + point[1], "click", "1")

    def centre_of(self, box):
        return (box[0] + box[2] // 2, box[1] + box[3] // 2)

    def type_into(self, window, box, text):
        self.click(window, self.centre_of(box))
        self.xdotool("key", "ctrl+a", "BackSpace")
        if text:
            self.xdotool("type", "--delay", "10", "--", text)

    # --- what the window manager holds -----------------------------------------------------

    def title(self, window):
        found = re.search(r'= "(.*)"$', self.x.property(window, "_NET_WM_NAME").strip())
        return found.group(1) if found else None

    def check_window(self, window, program, form, what):
        layout = self.layouts.base[program][form]
        # A program whose titles are not written here yet is held to its own layout.
        wanted = TITLES.get((program, form), layout["caption"])
        self.expect(self.title(window) == wanted, "%s is titled %r, not %r" % (what, self.title(window), wanted))
        hints = self.x.property(window, "WM_NORMAL_HINTS")
        least = re.search(r"minimum size: (\d+) by (\d+)", hints)
        most = re.search(r"maximum size: (\d+) by (\d+)", hints)
        size = tuple(layout["client"][2:])
        fixed = least and most and tuple(map(int, least.groups())) == size == tuple(map(int, most.groups()))
        self.expect(fixed, "%s has no fixed size %s (WM_NORMAL_HINTS: %s)" % (what, size, " ".join(hints.split())))
        actions = self.x.property(window, "_NET_WM_ALLOWED_ACTIONS")
        self.expect("MAXIMIZE" not in actions, "%s can be maximised" % what)
        geometry = self.x.geometry(window)
        self.expect(geometry == tuple(layout["client"]),
                    "%s at %s, its layout says %s" % (what, geometry, tuple(layout["client"])))

    def title_bar_text_width(self, window):
        """Width of the widest run of ink on the window manager's title bar of the window."""
        extents = re.findall(r"\d+", self.x.property(window, "_NET_FRAME_EXTENTS").split("=")[-1])
        left, right, top, _ = map(int, extents)
        x, y, w, _ = self.x.geometry(window)
        root = re.search(r"Window id: (0x[0-9a-f]+)", subprocess.run(
            ["xwininfo", "-root"], env=self.x.env(), capture_output=True, text=True).stdout).group(1)
        bar = (x - left, y - top + 4, w + left + right, top - 8)  # the rows of the text, not the bar's edges
        png = os.path.join(self.keep, "titlebar-%s.png" % self.palette)
        shot = json.loads(subprocess.run([self.xshot, root, png, "%d,%d,%d,%d,light" % bar], env=self.x.env(),
                                         capture_output=True, text=True, check=True).stdout)
        runs = merged(shot["boxes"][0]["columns"], gap=4)
        return max((r[1] - r[0] + 1 for r in runs), default=0)

    def message_box(self, owner, program, known):
        """Checks the message box a press raised over `owner`, then closes it."""
        box = self.x.next_client(known)
        name = self.title(box)
        wanted = MESSAGE_TITLES.get(program, self.layouts.base["programs"][program]["title"])
        self.expect(name == wanted, "%s's message box is titled %r, not %r" % (program, name, wanted))
        transient = self.x.property(box, "WM_TRANSIENT_FOR")
        self.expect(owner in transient, "%s's message box is not transient for its window (%s)"
                    % (program, transient.strip()))
        bx, by, bw, bh = self.x.geometry(box)
        wx, wy, ww, wh = self.x.geometry(owner)
        off = (abs(bx + bw / 2 - (wx + ww / 2)), abs(by + bh / 2 - (wy + wh / 2)))
        self.expect(max(off) <= 25, "%s's message box at %s is not centred over its window at %s"
                    % (program, (bx, by, bw, bh), (wx, wy, ww, wh)))
        family, pixels = xsession.OPENBOX_TITLE_FONT
        whole = int(subprocess.run([self.xshot, "--advance", family, str(pixels), name or ""], env=self.x.env(),
                                   capture_output=True, text=True, check=True).stdout)
        # The window manager draws the title bar after it maps the box: looked at until it shows the
        # whole title, or the time is up.
        deadline = time.monotonic() + 20
        shown = self.title_bar_text_width(box)
        while shown < whole - 6 and time.monotonic() < deadline:
            time.sleep(0.1)
            shown = self.title_bar_text_width(box)
        self.expect(shown >= whole - 6, "%s's message box shows %d pixels of its %d pixel title: cut short"
                    % (program, shown, whole))
        # Return goes to the window with the focus: the box's, once the window manager gave it.
        self.x.wait_active(box)
        self.xdotool("key", "Return")
        deadline = time.monotonic() + 10
        while box in self.x.clients() and time.monotonic() < deadline:
            time.sleep(0.1)
        return box

    # --- the programs ----------------------------------------------------------------------

    def any_program(self, program, path):
        """What every program's start window carries; a program's own method checks more."""
        process, window = self.start(path)
        try:
            self.check_window(window, program, "Form1", "%s's window" % program)
        finally:
            self.stop(process, [window])

    def varnok(self, path):
        process, window = self.start(path)
        try:
            self.check_window(window, "varnok", "Form1", "Varnok's window")
            box = lambda n: self.layouts.box("varnok", "Form1", n)  # noqa: E731

            # A click beside the caption, inside the layout box, chooses the category: the target
            # list, which never had the focus, shows other units.
            for n in ("Option2", "Option3"):
                before = self.shoot(window, "varnok-before-" + n, [box("List2")])["boxes"][0]["hash"]
                x, y, w, h = box(n)
                self.click(window, (x + 3, y + h // 2))
                after = self.shoot(window, "varnok-after-" + n, [box("List2")],
                                   until=lambda shot: shot["boxes"][0]["hash"] != before)["boxes"][0]["hash"]
                self.expect(before != after, "Varnok's %s does not take a click beside its caption" % n)
        finally:
            self.stop(process, [window])

    def skelvi(self, path):
        process, window = self.start(path)
        windows = [window]
        try:
            self.skelvi_solver(window)
            self.click(window, self.centre_of(self.layouts.box("skelvi", "Form1", "Command3")))
            help_window = self.x.next_client({window})
            windows.append(help_window)
            self.skelvi_help(help_window)
        finally:
            self.stop(process, windows)

    def skelvi_solver(self, window):
        box = lambda n: self.layouts.box("skelvi", "Form1", n)  # noqa: E731
        self.check_window(window, "skelvi", "Form1", "Skelvi's solver window")

        def press(values):
            for n, v in zip(("Text1", "Text4", "Text5", "Text7"), values):
                self.type_into(window, box(n), v)
            known = set(self.x.clients())
            self.click(window, self.centre_of(box("Command1")))
            return known

        # The reports of a press that finds no single solution and of one that fails.
        self.message_box(window, "skelvi", press(["1", "0", "1", "3"]))
        self.message_box(window, "skelvi", press(QUOTIENT_BEYOND))

    def skelvi_help(self, window):
        self.check_window(window, "skelvi", "Form2", "Skelvi's help window")

    def brunthe(self, path):
        process, window = self.start(path)
        try:
            box = lambda n: self.layouts.box("brunthe", "Form1", n)  # noqa: E731
            self.check_window(window, "brunthe", "Form1", "Brunthe's window")

            # A click beside Check5's caption ticks it: with no given, the message comes twice,
            # the second from the nested click; both over the window.
            x, y, w, h = box("Check5")
            known = set(self.x.clients())
            self.click(window, (x + w - 3, y + h // 2))
            try:
                self.x.next_client(known)
            except xsession.XError:
                self.fail("Brunthe's Check5 does not take a click beside its caption")
                self.click(window, (x + 7, y + h // 2))  # on the indicator, to go on
            first = self.message_box(window, "brunthe", known)
            self.message_box(window, "brunthe", known | {first})
        finally:
            self.stop(process, [window])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--layouts", required=True, help="the layoutdump tool")
    parser.add_argument("--keep", help="folder for the screenshots")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="realwindow-")
    os.makedirs(keep, exist_ok=True)

    problems = ["font missing: %s" % f for f in missing_fonts()]
    with tempfile.TemporaryDirectory(prefix="palette-") as folder:
        palettes = [("default", {}), ("dark", xsession.dark_palette(folder))]
        with xsession.XServer(window_manager=True) as x:
            for palette, extra in palettes:
                env = dict(os.environ, **extra)
                check = Check(x, args, Layouts(args.layouts, env), palette, extra, keep)
                for item in args.programs:
                    name, path = item.split("=", 1)
                    try:
                        if hasattr(check, name):
                            getattr(check, name)(path)
                        else:
                            check.any_program(name, path)
                    except xsession.XError as e:
                        check.fail("%s: %s" % (name, e))
                problems += check.problems
    for p in problems:
        print("FAIL " + p)
    print("screenshots in " + keep)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
