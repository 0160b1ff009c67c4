#!/usr/bin/python3
"""Runs each real program under the window manager of a desktop users run and checks what a user
meets there. On a private X server: openbox, mutter (GNOME on X11) or kwin with Breeze (KDE on
X11); on Wayland: mutter as a compositor nested in a window of a private X server, whose pixels
and input are the X server's.

Under each: every window's title and fixed size, with no maximise offered or obeyed; the first
focus drawn from the first frame; Qt's own context menu opening to the left of the pointer, as a
right-to-left menu does, in every window with a text box. On X11 besides: every message box
transient for its window, stacked above it, centred over it and not minimisable apart from it;
Skelvi's solver and help windows back where they stood after each round trip. openbox and kwin
let the user minimise any dialog, whatever the program asks: there minimising a message box must
take its window with it and bring both back together. On Wayland: the
app_id, title, sizes and parent of every window and message box as the protocol carries them
(WAYLAND_DEBUG); mutter places a Wayland child window where it places any window, so there the
message box's place is shown, not held to the centre.

    desktops.py --desktop openbox|mutter-x11|kwin-x11|mutter-wayland --xshot PATH --layouts PATH
                [--keep DIR] name=PATH ...
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402
from xsession import Failed  # noqa: E402
from windowfacts import MESSAGE_TITLES, TITLES, focus_held  # noqa: E402
import waylandwindow  # noqa: E402

TIMEOUT = 30

# The first two stops of each window's tab order, as the layouts number them: the first takes the
# focus as the window first shows.
FIRST_STOPS = {
    ("varnok", "Form1"): ("List1", "List2"),
    ("skelvi", "Form1"): ("Text1", "Text4"),
    ("skelvi", "Form2"): ("Command1", None),  # its one stop
    ("brunthe", "Form1"): ("Check7", "Check6"),
}
# A text box of each window that has one, where Qt's own context menu opens.
MENU_BOXES = {("varnok", "Form1"): "Text1", ("skelvi", "Form1"): "Text1", ("brunthe", "Form1"): "Text5"}
# Qt's own title bar on Wayland (the bradient decoration): 3 pixels around the client area and
# 30 above it; the maximise button's centre 40 pixels from the frame's right edge, 15 down.
FRAME = (3, 30, 3, 3)
MAXIMISE_FROM_RIGHT = 40

# openbox and kwin decide themselves which windows the user may minimise, whatever the Motif hints
# a client gives (kwin's source calls them "bogus"): a dialog, and a utility window transient for
# no window they manage (Qt makes every tool window transient for the program's hidden leader).
KWIN = "kwin-x11"


def wait_for(what, condition, timeout=TIMEOUT):
    return xsession.wait_for(what, condition, timeout)


def run(args, env, **kw):
    return subprocess.run([str(a) for a in args], env=env, capture_output=True, text=True, **kw)


class Desktop:
    """A private X server, and on it the window manager or the nested compositor asked for."""

    def __init__(self, name, keep):
        self.name = name
        self.keep = keep
        self.x = None
        self.manager = None
        self.folder = None

    def __enter__(self):
        self.folder = xsession.short_folder("desktop-")
        self.x = xsession.XServer(screen="1280x1024x24", window_manager=self.name == "openbox").__enter__()
        try:
            # The services the session bus starts (the accessibility bus, kwin's shortcuts) in this
            # session's runtime folder and on its display, not in those of a check beside it.
            xsession.own_runtime_folder(self.folder, self.x.display)
            # The programs tell where their focus is on the accessibility bus of this session.
            Atspi.init()
            Atspi.get_desktop(0).get_child_count()  # starts the registry before the programs look for it
            if self.name != "openbox":
                self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def env(self, **extra):
        return self.x.env(XDG_RUNTIME_DIR=self.folder, **extra)

    def _start(self):
        env = self.env()
        log = open(os.path.join(self.keep, "%s.log" % self.name), "w")
        if self.name == "mutter-x11":
            command = ["mutter", "--x11", "--replace", "--sm-disable"]
        elif self.name == KWIN:
            command = ["kwin_x11", "--replace"]
        else:
            command = ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=" + SOCKET]
            env = dict(env, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % NESTED)
        self.manager = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        if self.name == "mutter-wayland":
            wait_for("mutter's Wayland socket", lambda: self._ended() or os.path.exists(
                os.path.join(self.folder, SOCKET)))
        else:
            wait_for("%s to manage the screen" % self.name, lambda: self._ended() or "(WINDOW)" in
                     self.x.root_property("_NET_SUPPORTING_WM_CHECK"))
        if self.manager.poll() is not None:
            raise Failed("%s ended at start (see %s)" % (self.name, log.name))

    def _ended(self):
        return self.manager.poll() is not None

    def __exit__(self, *exc):
        if self.manager:
            xsession.stop(self.manager)
        if self.x:
            self.x.__exit__(None, None, None)
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def xdotool(self, *args):
        run(["xdotool"] + list(args), self.env(), check=True)

    def root(self):
        return re.search(r"Window id: (0x[0-9a-f]+)", run(["xwininfo", "-root"], self.env()).stdout).group(1)


SOCKET = "calc-mutter"
NESTED = (1024, 768)
# The square at the nested output's corner where the parked pointer may draw a busy cursor.
PARKED_POINTER = 48


class Check:
    def __init__(self, desktop, args, layouts):
        self.desktop = desktop
        self.x = desktop.x
        self.xshot = args.xshot
        self.layouts = layouts
        self.keep = args.keep
        self.problems = []
        self.shots = 0

    def expect(self, condition, what):
        if not condition:
            self.problems.append("%s: %s" % (self.desktop.name, what))
        return condition

    def box(self, program, form, name):
        return tuple(self.layouts[program][form]["controls"][name]["box"])

    def png(self, what):
        self.shots += 1
        return os.path.join(self.keep, "%s-%02d-%s.png" % (self.desktop.name, self.shots, what))

    def grab(self, window, png, boxes, own=False):
        """What the screen shows of the window, or with own, what its program drew in it."""
        out = run([self.xshot] + (["--own"] if own else []) + [window, png] +
                  ["%d,%d,%d,%d" % tuple(b) for b in boxes], self.x.env(), check=True)
        return json.loads(out.stdout)

    def look(self, window, png, boxes):
        return self.grab(window, png, boxes)["boxes"]

    def look_at(self, png, boxes):
        out = run([self.xshot, "--image", png] + ["%d,%d,%d,%d" % tuple(b) for b in boxes], self.x.env(), check=True)
        return json.loads(out.stdout)["boxes"]

    def diff(self, a, b, leaving_out=None):
        box = ["%d,%d,%d,%d" % leaving_out] if leaving_out else []
        return json.loads(run([self.xshot, "--diff", a, b] + box, self.x.env(), check=True).stdout)["changed"]

    def pointer(self):
        out = run(["xdotool", "getmouselocation", "--shell"], self.desktop.env(), check=True).stdout
        where = dict(line.split("=", 1) for line in out.split())
        return int(where["X"]), int(where["Y"])

    def move_pointer(self, x, y):
        """The pointer at (x, y), once the server has it there. Not xdotool's --sync, which waits
        for the pointer to move and, where it stands there already, stalls 15 s before it gives up."""
        if self.pointer() != (x, y):
            self.desktop.xdotool("mousemove", x, y)
        wait_for("the pointer at (%d, %d)" % (x, y), lambda: self.pointer() == (x, y))

    def settled(self, shoot, what):
        """Shoots until two shots running show the same: the window has drawn what it was asked to.
        A shot whose hashes are None shows nothing drawn yet, and matches none."""
        last = [None]

        def same():
            png, hashes = shoot()
            if hashes is not None and hashes == last[0]:
                return png
            last[0] = hashes
            return None
        return wait_for(what + " to settle", same)

    @staticmethod
    def focus_held(program, form, what):
        """Waits until the program holds the focus in that window, as it tells the accessibility
        bus: until it has handled its activation, what it draws shows no focus, however long the
        window manager has had the window active."""
        title = TITLES[(program, form)]
        wait_for("%s to hold the focus in its program" % what, lambda: focus_held(Atspi, title))

    @staticmethod
    def grown(box, by=3):
        return (box[0] - by, box[1] - by, box[2] + 2 * by, box[3] + 2 * by)


class X11Check(Check):
    """Under an X11 window manager: what the server and the window manager hold."""

    def start(self, path):
        known = set(self.x.clients())
        process = subprocess.Popen([path], env=self.desktop.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        window = self.x.next_client(known, timeout=2 * TIMEOUT)
        wait_for("the new window to be active", lambda: window in self.x.root_property("_NET_ACTIVE_WINDOW"))
        return process, window

    def stop(self, process, windows):
        """Ends the program, and waits until the window manager has let go of its windows: the
        server gives the next program the same window ids, which would read as known ones."""
        xsession.stop(process)
        wait_for("the program's windows to go", lambda: not set(windows) & set(self.x.clients()))

    def viewable(self, window):
        return "IsViewable" in run(["xwininfo", "-id", window], self.x.env()).stdout

    def click(self, window, point, button=1):
        left, top = self.x.geometry(window)[:2]
        self.move_pointer(left + point[0], top + point[1])
        self.desktop.xdotool("click", button)

    def press(self, window, program, form, name):
        b = self.box(program, form, name)
        self.click(window, (b[0] + b[2] // 2, b[1] + b[3] // 2))

    def park_pointer(self):
        """The pointer where it lights up no control."""
        self.move_pointer(1279, 1023)

    def states(self, window):
        return self.x.property(window, "_NET_WM_STATE")

    def actions(self, window):
        return self.x.property(window, "_NET_WM_ALLOWED_ACTIONS")

    def wm_state(self, window):
        found = re.search(r"window state: (\w+)", self.x.property(window, "WM_STATE"))
        return found.group(1) if found else None

    def wmctrl(self, window, *args):
        run(["wmctrl", "-i", "-r", window] + list(args), self.x.env(), check=True)

    def after_requests(self, window):
        """Waits until the window manager has handled every request sent for the window so far: it
        handles them in order, and the last one, keep above, shows in the window's state."""
        self.wmctrl(window, "-b", "add,above")
        wait_for("%s to handle the requests" % self.desktop.name, lambda: "ABOVE" in self.states(window))
        self.wmctrl(window, "-b", "remove,above")
        wait_for("%s to handle the requests" % self.desktop.name, lambda: "ABOVE" not in self.states(window))

    # --- each window ------------------------------------------------------------------------------

    def window(self, window, program, form, what):
        layout = self.layouts[program][form]
        wanted = TITLES[(program, form)]
        title = re.search(r'= "(.*)"$', self.x.property(window, "_NET_WM_NAME").strip())
        self.expect(title and title.group(1) == wanted, "%s is titled %r, not %r"
                    % (what, title and title.group(1), wanted))
        size = tuple(layout["client"][2:])
        hints = self.x.property(window, "WM_NORMAL_HINTS")
        least = re.search(r"minimum size: (\d+) by (\d+)", hints)
        most = re.search(r"maximum size: (\d+) by (\d+)", hints)
        self.expect(least and most and tuple(map(int, least.groups())) == size == tuple(map(int, most.groups())),
                    "%s has no fixed size %s (%s)" % (what, size, " ".join(hints.split())))
        self.expect("MAXIMIZE" not in self.actions(window), "%s offers maximise" % what)
        # Asked to maximise all the same, it stays as it is.
        before = self.x.geometry(window)
        self.wmctrl(window, "-b", "add,maximized_vert,maximized_horz")
        self.after_requests(window)
        self.expect(self.x.geometry(window) == before and "MAXIMIZED" not in self.states(window),
                    "%s at %s is maximised on request to %s" % (what, before, self.x.geometry(window)))
        self.focus_shown(window, program, form, what)

    def focus_shown(self, window, program, form, what):
        """The control that has the first focus shows it in the window's first look: it looks
        otherwise once the focus has left it, or, as a window's one stop, as it does after a Tab."""
        first, second = FIRST_STOPS[(program, form)]
        boxes = [self.grown(self.box(program, form, first))] + (
            [self.grown(self.box(program, form, second))] if second else [])
        self.park_pointer()

        # The window's own pixels: what the program drew, whenever the compositor shows it
        # (mutter on X11 under load was seen to show a window's last frame seconds late).
        def shoot(name):
            png = self.png("%s-%s-%s" % (program, form, name))
            seen = self.grab(window, png, boxes, own=True)
            # Mapped and active, a window Qt has not painted yet is all black on the X server.
            return png, [b["hash"] for b in seen["boxes"]] if seen["colours"] > 1 else None
        self.focus_held(program, form, what)
        first_look = self.settled(lambda: shoot("first-look"), what)
        at_start = self.look_at(first_look, boxes)
        self.desktop.xdotool("key", "Tab")
        if second:
            # The focus has moved once the second stop shows it.
            moved = wait_for("the focus to reach %s's %s" % (what, second), lambda: (
                lambda p: p if self.look_at(p, boxes)[1]["hash"] != at_start[1]["hash"] else None)(
                shoot("after-tab")[0]))
            after = self.look_at(self.settled(lambda: shoot("after-tab"), what), boxes)
            self.expect(after[0]["hash"] != at_start[0]["hash"],
                        "%s's first focus, %s, is not drawn in its first look (%s, %s)"
                        % (what, first, first_look, moved))
            self.desktop.xdotool("key", "shift+Tab")
        else:
            after = self.look_at(self.settled(lambda: shoot("after-tab"), what), boxes)
            self.expect(after[0]["hash"] == at_start[0]["hash"],
                        "%s's one stop, %s, looks otherwise once a Tab showed its focus (%s)" % (what, first,
                                                                                                first_look))

    def menu(self, window, program, form, what):
        """Qt's own context menu of a text box, opened by a right click: to the left of the pointer."""
        name = MENU_BOXES.get((program, form))
        if not name:
            return
        b = self.box(program, form, name)
        point = (b[0] + b[2] // 2, b[1] + b[3] // 2)
        before = set(self.popups())
        self.click(window, point, 3)
        menu = wait_for("the context menu of %s's %s" % (what, name),
                        lambda: next((w for w in self.popups() if w not in before), None))
        left, top = self.x.geometry(window)[:2]
        mx, my, mw, mh = self.x.geometry(menu)
        shot = self.png("%s-%s-menu" % (program, form))
        self.settled(lambda: (shot, [b["hash"] for b in self.look(menu, shot, [(0, 0, mw, mh)])]), "the menu")
        print("%s: the context menu of %s at %s, the pointer at %s (%s)" % (self.desktop.name, name,
                                                                            (mx, my, mw, mh),
                                                                            (left + point[0], top + point[1]), shot))
        self.expect(abs(mx + mw - (left + point[0])) <= 2,
                    "%s's context menu at %s does not open to the left of the pointer at %d: laid out left to "
                    "right (%s)" % (what, (mx, my, mw, mh), left + point[0], shot))
        self.desktop.xdotool("key", "Escape")
        wait_for("the menu to close", lambda: not self.viewable(menu))

    def popups(self):
        out = run(["xwininfo", "-root", "-children"], self.x.env()).stdout
        found = []
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M):
            info = run(["xwininfo", "-id", window], self.x.env()).stdout
            if "IsViewable" in info and "Override Redirect State: yes" in info and \
                    int(re.search(r"Width: (\d+)", info).group(1)) > 20:
                found.append(window)
        return found

    def message_box(self, owner, program, known):
        box = self.x.next_client(known, timeout=2 * TIMEOUT)
        what = "%s's message box" % program
        title = re.search(r'= "(.*)"$', self.x.property(box, "_NET_WM_NAME").strip())
        self.expect(title and title.group(1) == MESSAGE_TITLES[program], "%s is titled %r" % (what, title and
                                                                                            title.group(1)))
        self.expect(owner in self.x.property(box, "WM_TRANSIENT_FOR"), "%s is not transient for its window" % what)
        stacking = re.findall(r"0x[0-9a-f]+", self.x.root_property("_NET_CLIENT_LIST_STACKING").split("#")[-1])
        self.expect(owner in stacking and box in stacking and stacking.index(box) > stacking.index(owner),
                    "%s is not stacked above its window (%s)" % (what, stacking))
        bx, by, bw, bh = self.x.geometry(box)
        wx, wy, ww, wh = self.x.geometry(owner)
        off = (bx + bw / 2 - (wx + ww / 2), by + bh / 2 - (wy + wh / 2))
        shot = self.png("%s-message" % program)
        self.look(self.desktop.root(), shot, [])
        print("%s: %s at %s over its window at %s: off centre by %s (%s)" % (self.desktop.name, what,
                                                                            (bx, by, bw, bh), (wx, wy, ww, wh), off,
                                                                            shot))
        self.expect(max(abs(v) for v in off) <= 1, "%s at %s is not centred over its window at %s (%s)"
                    % (what, (bx, by, bw, bh), (wx, wy, ww, wh), shot))
        self.expect("MAXIMIZE" not in self.actions(box), "%s offers maximise" % what)
        if "MINIMIZE" in self.actions(box):
            # The window manager's own rule (openbox, kwin): minimised, the box goes with its window,
            # and comes back with it.
            self.desktop.xdotool("windowminimize", box)
            wait_for("the box to be minimised", lambda: self.wm_state(box) == "Iconic")
            self.expect(self.wm_state(owner) == "Iconic", "%s is minimised apart from its window" % what)
            run(["wmctrl", "-i", "-a", owner], self.x.env(), check=True)
            wait_for("the window to come back", lambda: self.wm_state(owner) == "Normal")
            wait_for("the box to come back with it", lambda: self.wm_state(box) == "Normal")
            wait_for("the box to be active", lambda: box in self.x.root_property("_NET_ACTIVE_WINDOW"))
            # Normal again before openbox's animation has brought it back: the next box is measured
            # against the window once it stands where it stood.
            wait_for("the window to stand where it stood", lambda: self.x.geometry(owner) == (wx, wy, ww, wh))
        self.desktop.xdotool("key", "Return")
        wait_for("the box to close", lambda: box not in self.x.clients())
        return box

    # --- the programs -------------------------------------------------------------------------------

    def varnok(self, path):
        process, window = self.start(path)
        try:
            self.window(window, "varnok", "Form1", "Varnok's window")
            self.menu(window, "varnok", "Form1", "Varnok's window")
            # A window with a close box only: where the window manager lets it be minimised all the
            # same (openbox, kwin), a taskbar entry must bring it back.
            self.expect("MINIMIZE" not in self.actions(window) or "SKIP_TASKBAR" not in self.states(window),
                        "Varnok's window can be minimised and has no taskbar entry to bring it back")
        finally:
            self.stop(process, [window])

    def skelvi(self, path):
        process, solver = self.start(path)
        help_window = None
        try:
            self.window(solver, "skelvi", "Form1", "Skelvi's solver window")
            self.menu(solver, "skelvi", "Form1", "Skelvi's solver window")
            for n, v in zip(("Text1", "Text4", "Text5", "Text7"), ("1", "0", "1", "3")):
                self.press(solver, "skelvi", "Form1", n)
                self.desktop.xdotool("key", "ctrl+a", "BackSpace", v)
            known = set(self.x.clients())
            self.press(solver, "skelvi", "Form1", "Command1")
            self.message_box(solver, "skelvi", known)

            place = self.x.geometry(solver)
            help_place = None
            for visit in (1, 2):
                known = set(self.x.clients())
                self.press(solver, "skelvi", "Form1", "Command3")
                help_window = self.x.next_client(known, timeout=2 * TIMEOUT) if visit == 1 else help_window
                wait_for("the help window", lambda: self.viewable(help_window) and not self.viewable(solver))
                wait_for("the help window to be active",
                         lambda: help_window in self.x.root_property("_NET_ACTIVE_WINDOW"))
                if visit == 1:
                    self.window(help_window, "skelvi", "Form2", "Skelvi's help window")
                    help_place = self.x.geometry(help_window)
                self.expect(self.x.geometry(help_window) == help_place, "Skelvi's help window at %s on visit %d, "
                            "at %s on the first" % (self.x.geometry(help_window), visit, help_place))
                self.press(help_window, "skelvi", "Form2", "Command1")
                wait_for("the solver window", lambda: self.viewable(solver) and not self.viewable(help_window))
                wait_for("the solver window to be active", lambda: solver in self.x.root_property(
                    "_NET_ACTIVE_WINDOW"))
                self.expect(self.x.geometry(solver) == place, "Skelvi's solver window at %s after %d visits to "
                            "help, at %s before" % (self.x.geometry(solver), visit, place))
        finally:
            self.stop(process, [w for w in (solver, help_window) if w])

    def brunthe(self, path):
        process, window = self.start(path)
        try:
            self.window(window, "brunthe", "Form1", "Brunthe's window")
            self.menu(window, "brunthe", "Form1", "Brunthe's window")
            # The side required with no given: the message, and again from the nested click.
            known = set(self.x.clients())
            x, y, w, h = self.box("brunthe", "Form1", "Check5")
            self.click(window, (x + 7, y + h // 2))
            first = self.message_box(window, "brunthe", known)
            self.message_box(window, "brunthe", known | {first})
        finally:
            self.stop(process, [window])


def popups(log):
    """(left, width) of every popup the client asked for, in its parent's coordinates: the anchor
    point and the size of its positioner, placed with its top left corner at the point."""
    out = []
    positioners = {}
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = waylandwindow.MESSAGE.match(line.rstrip("\n"))
            if not found or not found.group(1):
                continue
            interface, number, message, arguments = found.group(2), found.group(3), found.group(4), found.group(5)
            if interface == "xdg_positioner":
                p = positioners.setdefault(number, {})
                p[message] = arguments
            elif interface == "xdg_surface" and message == "get_popup":
                p = positioners.get(re.search(r"xdg_positioner@(\d+)", arguments).group(1), {})
                anchor = [int(v) for v in p.get("set_anchor_rect", "0, 0, 0, 0").split(",")]
                size = [int(v) for v in p.get("set_size", "0, 0").split(",")]
                out.append((anchor[0], size[0]))
    return out


class WaylandCheck(Check):
    """Under mutter as a Wayland compositor nested in an X window: the protocol and the pixels."""

    def __init__(self, desktop, args, layouts):
        super().__init__(desktop, args, layouts)
        self.programs = {}
        self.output = wait_for("mutter's window", self.output_window)
        self.park_pointer()
        # mutter draws its desktop a while after its window is mapped black.
        self.desktop_shot = self.settled(lambda: (lambda p: (p, self.colours(p) > 1 and self.whole(p)))(
            self.shoot("desktop")), "mutter's desktop")

    def colours(self, png):
        return json.loads(run([self.xshot, "--image", png], self.x.env(), check=True).stdout)["colours"]

    def whole(self, png):
        return self.look_at(png, [(0, 0) + NESTED])[0]["hash"]

    def output_window(self):
        out = run(["xwininfo", "-root", "-children"], self.x.env()).stdout
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M):
            if "IsViewable" in run(["xwininfo", "-id", window], self.x.env()).stdout:
                return window
        return None

    def shoot(self, what):
        png = self.png(what)
        self.look(self.output, png, [])
        return png

    def frame_of(self, size, against, what):
        """The frame Qt draws around a client area of that size, once it stands alone over what
        `against` shows: the bounds of what changed."""
        wanted = (size[0] + FRAME[0] + FRAME[2], size[1] + FRAME[1] + FRAME[3])

        def found():
            png = self.shoot(what)
            changed = self.diff(against, png)
            return (tuple(changed), png) if changed and tuple(changed[2:]) == wanted else None
        return wait_for("%s framed by Qt's title bar" % what, found)

    def start(self, name, path):
        log = os.path.join(self.keep, "%s-%s-protocol.log" % (self.desktop.name, name))
        with open(log, "w") as err:
            process = subprocess.Popen([path], env=self.wayland_env(), stdout=subprocess.DEVNULL, stderr=err)
        self.programs[log] = process
        return process, log

    def still_running(self, log):
        """Fails at once, saying why, where mutter or the program has ended: no window will come."""
        if self.desktop.manager.poll() is not None:
            raise Failed("mutter ended with status %d (see %s)" % (self.desktop.manager.returncode,
                                                                  os.path.join(self.keep, "mutter-wayland.log")))
        process = self.programs.get(log)
        if process is not None and process.poll() is not None:
            with open(log, encoding="utf-8", errors="replace") as f:
                said = [line for line in f.read().splitlines() if not line.startswith("[")][-3:]
            raise Failed("the program ended with status %d: %s" % (process.returncode, " / ".join(said)))

    def wayland_env(self):
        env = self.desktop.env(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=SOCKET, WAYLAND_DEBUG="1",
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for name in ("DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        return env

    def toplevel(self, log, title, known=()):
        def found():
            self.still_running(log)
            for t in waylandwindow.toplevels(log):
                if t.title == title and not t.gone and t.index not in known:
                    return t
            return None
        return wait_for("a window titled %r" % title, found)

    def asked(self, program, form, t, what):
        size = tuple(self.layouts[program][form]["client"][2:])
        desktop_id = self.layouts["programs"][program]["desktopId"]
        self.expect(t.app_id == desktop_id, "%s has the app_id %r" % (what, t.app_id))
        self.expect(t.least == size and t.most == size, "%s asks for sizes %s to %s, not %s" % (what, t.least,
                                                                                               t.most, size))

    def click(self, frame, point, button=1):
        left, top = self.x.geometry(self.output)[:2]
        self.move_pointer(left + frame[0] + point[0], top + frame[1] + point[1])
        self.desktop.xdotool("click", button)

    def client_point(self, program, form, name):
        b = self.box(program, form, name)
        return (FRAME[0] + b[0] + b[2] // 2, FRAME[1] + b[1] + b[3] // 2)

    def park_pointer(self):
        left, top, width, height = self.x.geometry(self.output)
        self.move_pointer(left + width - 2, top + height - 2)

    def diff(self, a, b):
        """What changed, leaving out the corner where the pointer is parked: after a click mutter
        shows its busy pointer there until the activation it started times out, 15 s later."""
        return super().diff(a, b, (NESTED[0] - PARKED_POINTER, NESTED[1] - PARKED_POINTER, PARKED_POINTER,
                                   PARKED_POINTER))

    def window(self, program, form, log, known=(), against=None):
        what = "%s's %s" % (program, form)
        t = self.toplevel(log, TITLES[(program, form)], known)
        self.asked(program, form, t, what)
        size = self.layouts[program][form]["client"][2:]
        self.park_pointer()
        frame, png = self.frame_of(size, against or self.desktop_shot, what)
        print("%s: %s framed at %s (%s)" % (self.desktop.name, what, frame, png))
        self.focus_shown(frame, program, form, what)
        # Qt's title bar offers maximise on every window; pressed, the window stays as it is.
        self.click(frame, (frame[2] - MAXIMISE_FROM_RIGHT, 15))
        self.park_pointer()
        try:
            again, png = self.frame_of(size, against or self.desktop_shot, what + " after maximise")
            self.expect(again == frame, "%s at %s moved to %s when maximise was pressed (%s)" % (what, frame, again,
                                                                                              png))
        except Failed:
            self.expect(False, "%s was maximised (%s)" % (what, self.shoot("%s-%s-maximised" % (program, form))))
        return t, frame

    def focus_shown(self, frame, program, form, what):
        first, second = FIRST_STOPS[(program, form)]
        client = (frame[0] + FRAME[0], frame[1] + FRAME[1])
        boxes = [self.grown(self.box(program, form, n)) for n in (first, second) if n]
        boxes = [(b[0] + client[0], b[1] + client[1], b[2], b[3]) for b in boxes]

        def shoot(name):
            png = self.shoot("%s-%s-%s" % (program, form, name))
            return png, [b["hash"] for b in self.look_at(png, boxes)]
        self.focus_held(program, form, what)
        first_look = self.settled(lambda: shoot("first-look"), what)
        at_start = self.look_at(first_look, boxes)
        self.desktop.xdotool("key", "Tab")
        if second:
            wait_for("the focus to reach %s's %s" % (what, second),
                     lambda: self.look_at(shoot("after-tab")[0], boxes)[1]["hash"] != at_start[1]["hash"])
            after = self.look_at(self.settled(lambda: shoot("after-tab"), what), boxes)
            self.expect(after[0]["hash"] != at_start[0]["hash"],
                        "%s's first focus, %s, is not drawn in its first look (%s)" % (what, first, first_look))
            self.desktop.xdotool("key", "shift+Tab")
        else:
            after = self.look_at(self.settled(lambda: shoot("after-tab"), what), boxes)
            self.expect(after[0]["hash"] == at_start[0]["hash"],
                        "%s's one stop, %s, looks otherwise once a Tab showed its focus (%s)" % (what, first,
                                                                                                first_look))

    def menu(self, frame, program, form, what, log):
        """Qt's own context menu of a text box, opened by a right click: where the protocol places
        it beside the pointer, in the window's own coordinates, which take in Qt's title bar."""
        name = MENU_BOXES.get((program, form))
        if not name:
            return
        before = len(popups(log))
        point = self.client_point(program, form, name)
        self.click(frame, point, 3)
        self.park_pointer()
        left, width = wait_for("the context menu of %s" % what, lambda: (lambda p: p[before] if len(p) > before
                                                                          else None)(popups(log)))
        png = self.settled(lambda: (lambda p: (p, self.whole(p)))(self.shoot("%s-%s-menu" % (program, form))),
                           "the menu")
        print("%s: the context menu of %s from x %d to %d, the pointer at x %d (%s)"
              % (self.desktop.name, what, left, left + width, point[0], png))
        self.expect(abs(left + width - point[0]) <= 2,
                    "%s's context menu from x %d to %d does not open to the left of the pointer at x %d (%s)"
                    % (what, left, left + width, point[0], png))
        self.desktop.xdotool("key", "Escape")

    def message_box(self, program, log, owner, frame, known, against):
        box = self.toplevel(log, MESSAGE_TITLES[program], known)
        what = "%s's message box" % program
        self.expect(box.parent is not None and box.parent.index == owner.index,
                    "%s names %r as parent, not its window %r" % (what, box.parent, owner))
        self.expect(box.app_id == self.layouts["programs"][program]["desktopId"], "%s has the app_id %r"
                    % (what, box.app_id))

        def shown():
            png = self.shoot("%s-message" % program)
            changed = self.diff(against, png)
            return (changed, png) if changed and changed[3] > 60 else None
        changed, png = wait_for("%s on the screen" % what, shown)
        png = self.settled(lambda: (lambda p: (p, self.whole(p)))(
            self.shoot("%s-message" % program)), what)
        changed = self.diff(against, png)
        off = (changed[0] + changed[2] / 2 - (frame[0] + frame[2] / 2),
               changed[1] + changed[3] / 2 - (frame[1] + frame[3] / 2))
        print("%s: %s at %s, its window at %s: off centre by %s (%s)" % (self.desktop.name, what, changed, frame,
                                                                        off, png))
        self.desktop.xdotool("key", "Return")
        wait_for("%s to close" % what, lambda: waylandwindow.toplevels(log)[box.index].gone)
        return box

    def type_into(self, frame, program, form, name, text):
        self.click(frame, self.client_point(program, form, name))
        self.desktop.xdotool("key", "ctrl+a", "BackSpace", *text)

    # --- the programs -------------------------------------------------------------------------------

    def varnok(self, path):
        process, log = self.start("varnok", path)
        try:
            t, frame = self.window("varnok", "Form1", log)
            self.menu(frame, "varnok", "Form1", "Varnok's window", log)
        finally:
            xsession.stop(process)

    def skelvi(self, path):
        process, log = self.start("skelvi", path)
        try:
            solver, frame = self.window("skelvi", "Form1", log)
            self.menu(frame, "skelvi", "Form1", "Skelvi's solver window", log)
            for n, v in zip(("Text1", "Text4", "Text5", "Text7"), ("1", "0", "1", "3")):
                self.type_into(frame, "skelvi", "Form1", n, v)
            self.park_pointer()
            against = self.settled(lambda: (lambda p: (p, self.whole(p)))(
                self.shoot("skelvi-typed")), "the solver window")
            known = {t.index for t in waylandwindow.toplevels(log)}
            self.click(frame, self.client_point("skelvi", "Form1", "Command1"))
            self.message_box("skelvi", log, solver, frame, known, against)

            self.click(frame, self.client_point("skelvi", "Form1", "Command3"))
            known = {t.index for t in waylandwindow.toplevels(log)}
            help_window = self.toplevel(log, TITLES[("skelvi", "Form2")])
            self.expect(help_window.parent is not None and help_window.parent.index == solver.index,
                        "Skelvi's help window names %r as parent, not the solver window" % help_window.parent)
            wait_for("the solver window to step aside", lambda: waylandwindow.toplevels(log)[solver.index].gone)
            _, help_frame = self.window("skelvi", "Form2", log)
            self.click(help_frame, self.client_point("skelvi", "Form2", "Command1"))
            wait_for("the help window to close", lambda: waylandwindow.toplevels(log)[help_window.index].gone)
            back = self.toplevel(log, TITLES[("skelvi", "Form1")], known)
            self.asked("skelvi", "Form1", back, "Skelvi's solver window, back from help")
            self.park_pointer()
            again, png = self.frame_of(self.layouts["skelvi"]["Form1"]["client"][2:], self.desktop_shot,
                                       "the solver window back from help")
            print("%s: Skelvi's solver window back from help at %s, at %s before (%s)" % (self.desktop.name, again,
                                                                                        frame, png))
        finally:
            xsession.stop(process)

    def brunthe(self, path):
        process, log = self.start("brunthe", path)
        try:
            window, frame = self.window("brunthe", "Form1", log)
            self.menu(frame, "brunthe", "Form1", "Brunthe's window", log)
            self.park_pointer()
            against = self.settled(lambda: (lambda p: (p, self.whole(p)))(
                self.shoot("brunthe-before")), "Brunthe's window")
            known = {t.index for t in waylandwindow.toplevels(log)}
            x, y, w, h = self.box("brunthe", "Form1", "Check5")
            self.click(frame, (FRAME[0] + x + 7, FRAME[1] + y + h // 2))
            first = self.message_box("brunthe", log, window, frame, known, against)
            self.message_box("brunthe", log, window, frame, known | {first.index}, against)
        finally:
            xsession.stop(process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True, choices=["openbox", "mutter-x11", KWIN, "mutter-wayland"])
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--layouts", required=True, help="the layoutdump tool")
    parser.add_argument("--keep", help="folder for the screenshots, the logs and the protocol logs")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    args.keep = args.keep or tempfile.mkdtemp(prefix="desktops-")
    os.makedirs(args.keep, exist_ok=True)
    layouts = json.loads(run([args.layouts], dict(os.environ, QT_QPA_PLATFORM="offscreen"), check=True).stdout)
    problems = []
    try:
        with Desktop(args.desktop, args.keep) as desktop:
            check = (WaylandCheck if args.desktop == "mutter-wayland" else X11Check)(desktop, args, layouts)
            for item in args.programs:
                name, path = item.split("=", 1)
                try:
                    getattr(check, name)(path)
                except (Failed, xsession.XError, subprocess.CalledProcessError) as e:
                    check.problems.append("%s: %s: %s" % (args.desktop, name, e))
            problems += check.problems
    except (Failed, xsession.XError) as e:
        problems.append("%s: %s" % (args.desktop, e))
    for p in problems:
        print("FAIL " + p)
    print("screenshots in " + args.keep)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
