#!/usr/bin/python3
"""Starts each real program on a private X server with a window manager (openbox) and checks
what the server and the screen carry, once under the default palette and once under a dark one
(qt6ct's "darker" scheme): each window's title (_NET_WM_NAME) and fixed size (WM_NORMAL_HINTS,
no maximise), its place and size, its Arabic captions drawn; and, by the ink of screenshots,
the reading order of Skelvi's result row, the edges of its help labels, whole step captions,
no answer left after a failed press, glyphs clear of the boxes beside them, rounded shapes,
Brunthe's frame line through its caption, whole boxes taking the click, no highlighted entry in
a list with none chosen, message boxes over their window with their title whole, and a
contrast of 4.5:1 for text on every fixed background. Fails when a font package is missing.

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

# The faces the runtime maps the layouts' fonts to; a missing one means a missing package.
FONTS = ["Noto Sans Arabic UI", "Noto Naskh Arabic UI", "Noto Kufi Arabic", "Amiri", "Liberation Sans",
         "DejaVu Sans"]

# WCAG's least contrast for text.
LEAST_CONTRAST = 4.5

# The titles the windows must carry, as their layouts caption them, and their programs' message
# boxes: written here, not read from the tables that build the windows.
TITLES = {
    ("varnok", "Form1"): "Varnok ( تصميم وبرمجة Dastrelo )",
    ("skelvi", "Form1"): "برنامج لحل Skelvi",
    ("skelvi", "Form2"): "طريقة أستخدام البرنامج",
    ("brunthe", "Form1"): "تطبيقات على المربع",
}
MESSAGE_TITLES = {"varnok": "Varnok", "skelvi": "Skelvi", "brunthe": "Brunthe"}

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


def inner(box, by=3):
    x, y, w, h = box
    return (x + by, y + by, w - 2 * by, h - 2 * by)


def merged(bands, gap=2):
    """Bands of ink that lie closer than `gap` pixels, joined: [first, last, least, most]."""
    out = []
    for b in bands:
        if out and b[0] - out[-1][1] <= gap + 1:
            last = out[-1]
            out[-1] = [last[0], b[1], min(last[2], b[2]), max(last[3], b[3])]
        else:
            out.append(list(b))
    return out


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

    def shoot(self, window, name, boxes, wait_for_ink=True):
        """Screenshot of the window's client area, and what the boxes in it show."""
        png = os.path.join(self.keep, "%s-%s.png" % (name, self.palette))
        args = [self.xshot, window, png] + ["%d,%d,%d,%d" % tuple(b) for b in boxes]
        deadline = time.monotonic() + 10
        while True:
            time.sleep(0.3)  # a paint follows every change
            shot = json.loads(subprocess.run(args, env=self.x.env(), capture_output=True, text=True,
                                             check=True).stdout)
            if not wait_for_ink or all(ink >= 25 for ink in shot["ink"]) or time.monotonic() > deadline:
                return shot

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.x.env(), check=True)

    def click(self, window, point):
        left, top = self.x.geometry(window)[:2]
        self.xdotool("mousemove", "--sync", left + point[0], top + point[1], "click", "1")
        time.sleep(0.2)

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
        shown = self.title_bar_text_width(box)
        self.expect(shown >= whole - 6, "%s's message box shows %d pixels of its %d pixel title: cut short"
                    % (program, shown, whole))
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

    def captions_drawn(self, program, window, names):
        boxes = [self.layouts.box(program, "Form1", n) for n in names]
        shot = self.shoot(window, program, boxes)
        self.expect(shot["colours"] >= 8, "%s: screenshot is blank (%d colours)" % (program, shot["colours"]))
        for name, ink in zip(names, shot["ink"]):
            self.expect(ink >= 25, "%s: no caption drawn in %s (%d pixels of ink)" % (program, name, ink))
        print("%s (%s): window %s, %d colours, ink %s" % (program, self.palette, window, shot["colours"], shot["ink"]))

    def contrast(self, program, form, window, names, what):
        boxes = []
        for n in names:
            c = self.layouts.control(program, form, n)
            boxes.append(inner(c["box"]) if c["kind"] == "TextBox" else c["box"])
        shot = self.shoot(window, "%s-%s-contrast" % (program, what), boxes)
        for name, look in zip(names, shot["boxes"]):
            self.expect(look["contrast"] >= LEAST_CONTRAST, "%s: text on the fixed background of %s has a "
                        "contrast of %.2f:1 (%s)" % (program, name, look["contrast"], look["background"]))

    def varnok(self, path):
        process, window = self.start(path)
        try:
            self.check_window(window, "varnok", "Form1", "Varnok's window")
            self.captions_drawn("varnok", window, ["Label2", "Label3", "Command1"])
            box = lambda n: self.layouts.box("varnok", "Form1", n)  # noqa: E731

            # The focused source list and the target list show the same entries, none chosen:
            # inside their frames they look alike, pixel for pixel.
            shot = self.shoot(window, "varnok-lists", [inner(box("List1")), inner(box("List2"))])
            focused, other = shot["boxes"]
            self.expect(focused["hash"] == other["hash"], "Varnok's focused list draws an entry highlighted with "
                        "none chosen (%d colours against %d)" % (focused["colours"], other["colours"]))

            # Shape2 has the rounded corners of Shape1: its very corner is left blank.
            corners = []
            for n in ("Shape1", "Shape2"):
                x, y, w, h = box(n)
                corners += [(x, y, 2, 2), (x + w // 2 - 1, y, 3, 3)]
            shot = self.shoot(window, "varnok-shapes", corners, wait_for_ink=False)
            for i, n in enumerate(("Shape1", "Shape2")):
                corner, edge = shot["boxes"][2 * i:2 * i + 2]
                self.expect(edge["ink"] > 0, "Varnok's %s draws no border" % n)
                self.expect(corner["ink"] == 0, "Varnok's %s has a square corner" % n)

            # A click beside the caption, inside the layout box, chooses the category: the target
            # list, which never had the focus, shows other units.
            for n in ("Option2", "Option3"):
                before = self.shoot(window, "varnok-before-" + n, [box("List2")])["boxes"][0]["hash"]
                x, y, w, h = box(n)
                self.click(window, (x + 3, y + h // 2))
                after = self.shoot(window, "varnok-after-" + n, [box("List2")])["boxes"][0]["hash"]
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
        layouts = self.layouts
        box = lambda n, dump=None: layouts.box("skelvi", "Form1", n, dump)  # noqa: E731
        self.check_window(window, "skelvi", "Form1", "Skelvi's solver window")
        self.captions_drawn("skelvi", window, ["Label16", "Label1", "Command1"])

        # Each "س" is seen whole, clear of the green box stacked over its box.
        checks = [("Label1", "Text1"), ("Label3", "Text5")]
        boxes = []
        for label, cover in checks:
            x, y, w, h = box(label)
            boxes.append((x, y, box(cover)[0] - x, h))
        shot = self.shoot(window, "skelvi-glyphs", boxes)
        for (label, cover), look in zip(checks, shot["boxes"]):
            runs = merged(look["columns"])
            edge = box(cover)[0]
            right = max((r[1] for r in runs), default=-1)
            width = right - min((r[0] for r in runs), default=right) + 1
            advance = layouts.control("skelvi", "Form1", label)["advance"]
            self.expect(right <= edge - 2 and width >= advance - 6,
                        "Skelvi's %s runs under %s (ink %d px wide up to x %d, the box starts at %d)"
                        % (label, cover, width, right, edge))

        # The result row reads "س", "=", x from the right: the seen, whose bowl reaches lowest,
        # stands right of the equals sign.
        look = self.shoot(window, "skelvi-result-row", [box("Label6")])["boxes"][0]
        runs = merged(look["columns"], gap=3)
        if self.expect(len(runs) == 2, "Skelvi's Label6 shows %d runs of ink, not \"س\" and \"=\"" % len(runs)):
            seen = max(runs, key=lambda r: r[3])
            equals = min(runs, key=lambda r: r[3])
            self.expect(seen[0] > equals[1], "Skelvi's result row reads \"=\" before \"س\" from the right")

        coefficient_boxes = [box(n) for n in ("Text1", "Text4", "Text5", "Text7")]

        def press(values):
            for b, v in zip(coefficient_boxes, values):
                self.type_into(window, b, v)
            known = set(self.x.clients())
            self.click(window, self.centre_of(box("Command1")))
            return known

        # Whole numbers in the step display: never wrapped, never cut at their start.
        steps = ["Label8", "Label11", "Label14", "Label15"]
        bar = layouts.control("skelvi", "Form1", "Line1")["box"][1]
        long_negative = ["-1.23456789012346E+32", "0", "0", "-0.000123456789012345"]
        for values in (["-1234.5", "0", "0", "-98765.25"], ["2", "0", "1", "123456789012345678"], long_negative):
            dump = layouts.after(*["skelvi.Form1.%s=%s" % (n, v) for n, v in
                                   zip(("Text1", "Text4", "Text5", "Text7"), values)], "skelvi.Form1.Command1!")
            press(values)
            boxes = []
            for n in steps:
                x, y, w, h = box(n, dump)
                if y <= bar < y + h:  # the fraction bar is no part of the caption
                    y, h = (y, bar - y) if bar - y > y + h - bar else (bar + 1, y + h - bar - 1)
                boxes.append((x, y, w, h))
            shot = self.shoot(window, "skelvi-steps-" + values[3], boxes)
            for n, look in zip(steps, shot["boxes"]):
                control = layouts.control("skelvi", "Form1", n, dump)
                lines = merged(look["rows"], gap=1)
                runs = merged(look["columns"], gap=4)
                width = runs[-1][1] - runs[0][0] + 1 if runs else 0
                self.expect(len(lines) == 1, "Skelvi's %s shows %r on %d lines" % (n, control["text"], len(lines)))
                self.expect(width >= control["advance"] - 5, "Skelvi's %s shows %d of the %d pixels of %r: cut"
                            % (n, width, control["advance"], control["text"]))

            if values is long_negative:
                self.skelvi_first_row(window, dump)

        # A failed press leaves nothing of an earlier answer: no result, no steps.
        display = [box(n) for n in steps + ["Label9", "Label10", "Label12", "Label13", "Line1"]]
        left = min(b[0] for b in display)
        top = min(b[1] for b in display)
        region = (left, top, max(b[0] + b[2] for b in display) - left, max(b[1] + b[3] for b in display) - top)
        answer = inner(box("Text9"), 4)
        shot = self.shoot(window, "skelvi-answered", [region, answer])
        self.expect(min(shot["ink"]) > 0, "Skelvi shows no answer to check against (ink %s)" % shot["ink"])
        for before, what in ((None, "a solution"), (["1", "0", "1", "3"], "no solution")):
            if before:
                self.message_box(window, "skelvi", press(before))
            self.message_box(window, "skelvi", press(QUOTIENT_BEYOND))
            shot = self.shoot(window, "skelvi-failed-after-" + what.replace(" ", "-"), [region, answer],
                              wait_for_ink=False)
            self.expect(shot["ink"] == [0, 0], "after %s, a failed press leaves ink in the step display and the "
                        "result box (%s)" % (what, shot["ink"]))

        self.contrast("skelvi", "Form1", window, ["Text1", "Text4", "Text5", "Text7", "Label7"], "solver")

    def skelvi_first_row(self, window, dump):
        """Long negative differences: on the screen the first row shows a − c, "س", "=" and d − b,
        each with ink, from the right in that order, apart and inside the window."""
        row = ["Label8", "Label9", "Label10", "Label11"]
        boxes = [self.layouts.box("skelvi", "Form1", n, dump) for n in row]
        width = self.layouts.base["skelvi"]["Form1"]["client"][2]
        # The layout's boxes of "=" and "س" share a column: each is read a pixel inside its edges.
        shot = self.shoot(window, "skelvi-long-first-row", [(x + 1, y, w - 2, h) for x, y, w, h in boxes])
        extents = []
        for n, b, look in zip(row, boxes, shot["boxes"]):
            self.expect(b[0] >= 0 and b[0] + b[2] <= width, "Skelvi's %s lies at %s, beyond the window %d pixels wide"
                        % (n, b, width))
            runs = merged(look["columns"], gap=4)
            if self.expect(runs, "Skelvi's %s draws nothing beside long negative differences" % n):
                extents.append((n, runs[0][0], runs[-1][1]))
        for (right_name, left_edge, _), (left_name, _, right_edge) in zip(extents, extents[1:]):
            self.expect(right_edge + 1 < left_edge, "Skelvi's %s (ink to x %d) is not apart from and left of %s "
                        "(ink from x %d)" % (left_name, right_edge, right_name, left_edge))

    def skelvi_help(self, window):
        self.check_window(window, "skelvi", "Form2", "Skelvi's help window")
        labels = ["Label%d" % i for i in range(1, 14)]
        boxes = [self.layouts.box("skelvi", "Form2", n) for n in labels]
        shot = self.shoot(window, "skelvi-help", boxes)
        for name, b, look in zip(labels, boxes, shot["boxes"]):
            lines = merged(look["rows"], gap=1)
            if not self.expect(lines, "Skelvi's help %s draws nothing" % name):
                continue
            for line in lines:
                if name == "Label1":
                    self.expect(line[2] <= b[0] + 3, "Skelvi's help heading is not flush left (ink from x %d, "
                                "its box from %d)" % (line[2], b[0]))
                else:
                    self.expect(line[3] >= b[0] + b[2] - 4, "Skelvi's help %s is not flush right (ink to x %d, its "
                                "box to %d)" % (name, line[3], b[0] + b[2] - 1))
        self.contrast("skelvi", "Form2", window, ["Label%d" % i for i in range(2, 14, 2)], "help")

    def brunthe(self, path):
        process, window = self.start(path)
        try:
            layouts = self.layouts
            box = lambda n: layouts.box("brunthe", "Form1", n)  # noqa: E731
            self.check_window(window, "brunthe", "Form1", "Brunthe's window")
            self.captions_drawn("brunthe", window, ["Label9", "Label1", "Label2"])

            # The frame's line runs through the middle of its caption.
            fx, fy, fw, fh = box("Frame1")
            caption = layouts.control("brunthe", "Form1", "Frame1")["advance"]
            strip = (fx + 4, fy, 60, 45)
            around = (fx + fw - caption - 40, fy, caption + 36, 45)
            shot = self.shoot(window, "brunthe-frame", [strip, around])
            lines = [r for r in shot["boxes"][0]["rows"] if r[3] - r[2] >= 50]
            letters = [c for c in shot["boxes"][1]["columns"] if c[1] - c[0] >= 0 and c[3] - c[2] > 3]
            if self.expect(lines and letters, "Brunthe's frame shows no line and caption at its top"):
                line = lines[0][0]
                top = min(c[2] for c in letters)
                bottom = max(c[3] for c in letters)
                self.expect(top < line < bottom, "Brunthe's frame line at y %d misses its caption (y %d to %d)"
                            % (line, top, bottom))

            # A click beside Check5's caption ticks it: with no given, the message comes twice,
            # the second from the nested click; both over the window.
            x, y, w, h = box("Check5")
            known = set(self.x.clients())
            self.click(window, (x + w - 3, y + h // 2))
            try:
                self.x.next_client(known, timeout=5)
            except xsession.XError:
                self.fail("Brunthe's Check5 does not take a click beside its caption")
                self.click(window, (x + 7, y + h // 2))  # on the indicator, to go on
            first = self.message_box(window, "brunthe", known)
            self.message_box(window, "brunthe", known | {first})

            self.contrast("brunthe", "Form1", window, ["Label9", "Label10"], "notes")
            for n in ("Check1", "Check6"):
                x, y, w, h = box(n)
                self.click(window, (x + 7, y + h // 2))
            self.contrast("brunthe", "Form1", window, ["Label5"], "formula")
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
