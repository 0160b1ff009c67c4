#!/usr/bin/python3
"""Starts each real program natively on Wayland, on a headless compositor (weston, its
screenshooter enabled) in a runtime folder of its own, and checks what the program asks of the
compositor, read from the protocol itself (WAYLAND_DEBUG): each window's app_id is its desktop
entry's id, its title is exactly its caption, its least and greatest size are its client size,
and every message box and Skelvi's help window name their window as parent. From screenshots:
each window's captions are drawn, and the title bar Qt draws itself on weston lays the title
out in the title's own direction, as an X11 window manager does (Varnok's parentheses keep their
sides). Message boxes and the help window are opened and closed through AT-SPI, as the
compositor has no seat to click with. The compositor, the D-Bus session and the accessibility
bus all keep their sockets in one runtime folder made under TMPDIR, removed at the end.

    waylandwindow.py --xshot PATH --layouts PATH [--keep DIR] name=PATH ...
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402
from xsession import Failed, merged  # noqa: E402
from windowfacts import MESSAGE_TITLES, TITLES, accessible_app  # noqa: E402

# How each title reads on an X11 title bar, as its words (runs of ink between the spaces) from
# the left: "-" a word that stays on the baseline of the Latin words, "v" one that reaches below
# it (a parenthesis, an Arabic word), "?" a word of a title with no Latin letter, which has no
# such baseline and reads the same either way. Varnok's, laid out left to right from its first
# letter, starts with "Varnok" and ends with ")"; mirrored it would start with a parenthesis and
# end with "Varnok". Skelvi's reads from the right, which leaves "Skelvi" at the left end.
TITLE_READING = {
    ("varnok", "Form1"): "-vvv-v",
    ("skelvi", "Form1"): "-vv",
    ("skelvi", "Form2"): "???",
    ("brunthe", "Form1"): "???",
}

# Qt's own title bar on weston (the bradient decoration): 30 pixels above the client area and 3
# around it; the window icon at the left, three buttons at the right, the title between.
FRAME = (3, 30, 3, 3)  # left, top, right, bottom
TITLE_FROM_LEFT = 34
TITLE_FROM_RIGHT = 76

SCREEN = (1280, 1024)
DESKTOP_COLOUR = "#203040"
SOCKET = "calc-wayland"
TIMEOUT = 60


def wait_for(what, condition, timeout=TIMEOUT):
    return xsession.wait_for(what, condition, timeout)


class Compositor:
    """weston on its headless back end, in the runtime folder of this run."""

    def __init__(self):
        self.folder = os.environ["XDG_RUNTIME_DIR"]
        self.process = None

    def __enter__(self):
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as f:
            # A plain desktop, no panel and no fading: whatever is not the desktop's colour is a window.
            f.write("[core]\nidle-time=0\n[shell]\nbackground-image=\nbackground-color=0xff%s\n"
                    "panel-position=none\nlocking=false\nanimation=none\nclose-animation=none\n"
                    "startup-animation=none\nfocus-animation=none\n" % DESKTOP_COLOUR[1:])
        # --debug offers the screenshooter to every client.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--socket=" + SOCKET,
             "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1], "--config=" + config,
             "--log=" + os.path.join(self.folder, "weston.log")],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_for("weston's socket", lambda: self.process.poll() is not None
                     or os.path.exists(os.path.join(self.folder, SOCKET)))
            if self.process.poll() is not None:
                raise Failed("weston ended at start: %s" % self.log())
        except Failed:
            self.__exit__()
            raise
        return self

    def log(self):
        try:
            with open(os.path.join(self.folder, "weston.log")) as f:
                return " ".join(f.read().split()[-40:])
        except OSError:
            return "(no log)"

    def env(self, **extra):
        env = dict(os.environ)
        for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DEBUG"):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=self.folder, WAYLAND_DISPLAY=SOCKET)
        env.update(extra)
        return env

    def screenshot(self, path):
        """The whole output, as weston's screenshooter writes it, moved to `path`."""
        folder = tempfile.mkdtemp(dir=self.folder)
        try:
            subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env(), check=True, timeout=TIMEOUT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shots = os.listdir(folder)
            if len(shots) != 1:
                raise Failed("weston-screenshooter wrote %r" % shots)
            shutil.move(os.path.join(folder, shots[0]), path)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def __exit__(self, *exc):
        if self.process:
            xsession.stop(self.process)
            # weston's own clients (its shell, its keyboard) run in its session.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for name in (SOCKET, SOCKET + ".lock", "weston.ini", "weston.log"):
            try:
                os.remove(os.path.join(self.folder, name))
            except FileNotFoundError:
                pass


class Toplevel:
    def __init__(self, index, object_id):
        self.index = index  # its place among the client's toplevels: the protocol reuses ids
        self.object_id = object_id
        self.title = None
        self.app_id = None
        self.least = None
        self.most = None
        self.parent = None
        self.surface = None
        self.committed = False  # its surface committed since: what it asked for at start is all there
        self.gone = False

    def __repr__(self):
        return "xdg_toplevel@%d %r" % (self.object_id, self.title)


# One message of WAYLAND_DEBUG: "[time]  -> interface@id.message(arguments)" for a request.
MESSAGE = re.compile(r"^\[\s*[\d.]+\]\s+(-> )?\s*(\w+)@(\d+)\.(\w+)\((.*)\)\s*$")


def toplevels(log):
    """Every xdg_toplevel the client made, in order, from its protocol log."""
    made = []
    live = {}
    surfaces = {}  # xdg_surface id: its wl_surface id
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = MESSAGE.match(line.rstrip("\n"))
            if not found or not found.group(1):
                continue
            interface, number, message, arguments = found.group(2), int(found.group(3)), found.group(4), \
                found.group(5)
            if interface == "xdg_wm_base" and message == "get_xdg_surface":
                ids = re.search(r"xdg_surface@(\d+), wl_surface@(\d+)", arguments)
                surfaces[int(ids.group(1))] = int(ids.group(2))
                continue
            if interface == "xdg_surface" and message == "get_toplevel":
                made_id = int(re.search(r"xdg_toplevel@(\d+)", arguments).group(1))
                live[made_id] = Toplevel(len(made), made_id)
                live[made_id].surface = surfaces.get(number)
                made.append(live[made_id])
                continue
            if interface == "wl_surface" and message == "commit":
                for t in live.values():
                    if t.surface == number:
                        t.committed = True
                continue
            if interface != "xdg_toplevel" or number not in live:
                continue
            t = live[number]
            if message == "set_title":
                t.title = arguments[1:-1]
            elif message == "set_app_id":
                t.app_id = arguments[1:-1]
            elif message in ("set_min_size", "set_max_size"):
                size = tuple(int(v) for v in arguments.split(","))
                if message == "set_min_size":
                    t.least = size
                else:
                    t.most = size
            elif message == "set_parent":
                parent = re.match(r"xdg_toplevel@(\d+)", arguments)
                t.parent = live.get(int(parent.group(1))) if parent else None
            elif message == "destroy":
                t.gone = True
                del live[number]
    return made


class Program:
    def __init__(self, compositor, name, path, keep):
        self.compositor = compositor
        self.name = name
        self.log = os.path.join(keep, "%s-protocol.log" % name)
        with open(self.log, "w") as err:
            self.process = subprocess.Popen(
                [path], env=compositor.env(QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1",
                                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                stdout=subprocess.DEVNULL, stderr=err)
        self.app = None

    def toplevels(self):
        return toplevels(self.log)

    def window(self, title, known=()):
        """The live toplevel of that title that is not among `known`, once it has asked for one."""
        def found():
            if self.process.poll() is not None:
                raise Failed("%s ended (%d); see %s" % (self.name, self.process.returncode, self.log))
            # A toplevel's first state (title, app_id, sizes, parent) is whole once its surface
            # commits: before that the log may hold only part of it.
            for t in self.toplevels():
                if t.title == title and t.committed and not t.gone and t.index not in known:
                    return t
            return None
        try:
            return wait_for("%s's window %r" % (self.name, title), found)
        except Failed:
            raise Failed("%s asked for no window titled %r; it asked for %r" % (self.name, title,
                                                                                 self.toplevels())) from None

    def gone(self, toplevel):
        wait_for("%s's %r to close" % (self.name, toplevel), lambda: self.toplevels()[toplevel.index].gone)

    # --- AT-SPI: the compositor has no seat, so presses go the way a screen reader's do ---------

    def accessible(self):
        def find():
            # The registry tells of new programs by events, which wait in the main context.
            context = gi.repository.GLib.MainContext.default()
            while context.iteration(False):
                pass
            return accessible_app(Atspi, self.process.pid)
        if self.app is None:
            self.app = wait_for("%s on the accessibility bus" % self.name, find)
        return self.app

    def nodes(self):
        app = self.accessible()
        stack = [app.get_child_at_index(i) for i in range(app.get_child_count())]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            yield node
            stack += [node.get_child_at_index(i) for i in range(node.get_child_count())]

    def press(self, name):
        def find():
            for node in self.nodes():
                if node.get_name() == name and node.get_state_set().contains(Atspi.StateType.SHOWING):
                    return node
            return None
        node = wait_for("%s's control %r" % (self.name, name), find)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
        Atspi.Action.do_action(node, names.index("Press") if "Press" in names else 0)

    def type_into(self, name, text):
        for node in self.nodes():
            if node.get_name() == name:
                if Atspi.EditableText.set_text_contents(node, text):
                    return
        raise Failed("%s: could not type into %r" % (self.name, name))

    def close_alert(self):
        """Presses the one button of the message box on screen."""
        def find():
            for node in self.nodes():
                if node.get_role() == Atspi.Role.ALERT and node.get_state_set().contains(Atspi.StateType.SHOWING):
                    buttons = [n for n in descend(node) if n.get_role() == Atspi.Role.PUSH_BUTTON]
                    if len(buttons) == 1:
                        return buttons[0]
            return None
        Atspi.Action.do_action(wait_for("%s's message box on the accessibility bus" % self.name, find), 0)

    def stop(self):
        xsession.stop(self.process)


def descend(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descend(child)


class Check:
    def __init__(self, compositor, args, layouts, keep):
        self.compositor = compositor
        self.xshot = args.xshot
        self.layouts = layouts
        self.keep = keep
        self.problems = []

    def expect(self, condition, what):
        if not condition:
            self.problems.append(what)
        return condition

    def look(self, png, boxes):
        out = subprocess.run([self.xshot, "--image", png] + [",".join(str(v) for v in b) for b in boxes],
                             capture_output=True, text=True, check=True).stdout
        return json.loads(out)["boxes"]

    def toplevel(self, program, form, toplevel, what):
        """What the window asked of the compositor: app_id, title, fixed size."""
        layout = self.layouts[program.name][form]
        size = tuple(layout["client"][2:])
        desktop_id = self.layouts["programs"][program.name]["desktopId"]
        # A Wayland desktop finds a program's entry and icon by its app_id.
        self.expect(toplevel.app_id == desktop_id,
                    "%s has the app_id %r, not its desktop id %r" % (what, toplevel.app_id, desktop_id))
        self.expect(toplevel.least == size and toplevel.most == size,
                    "%s asks for sizes from %s to %s, not fixed at its client size %s"
                    % (what, toplevel.least, toplevel.most, size))
        print("%s: %r app_id %s, size %s to %s" % (what, toplevel.title, toplevel.app_id, toplevel.least,
                                                    toplevel.most))

    def shown(self, program, form, captions, what):
        """The window on the screen alone: its frame, its captions drawn, its title's reading."""
        layout = self.layouts[program.name][form]
        width, height = layout["client"][2:]
        frame_size = (width + FRAME[0] + FRAME[2], height + FRAME[1] + FRAME[3])
        png = os.path.join(self.keep, "%s-%s.png" % (program.name, form))

        def drawn():
            self.compositor.screenshot(png)
            screen = self.look(png, [(0, 0) + SCREEN])[0]
            if screen["background"] != DESKTOP_COLOUR:
                return None
            rows, columns = merged(screen["rows"], 0), merged(screen["columns"], 0)
            if len(rows) != 1 or len(columns) != 1:
                return None
            frame = (columns[0][0], rows[0][0], columns[0][1] - columns[0][0] + 1, rows[0][1] - rows[0][0] + 1)
            if frame[2:] != frame_size:
                return None
            client = (frame[0] + FRAME[0], frame[1] + FRAME[1])
            boxes = [tuple(a + b for a, b in zip(client + (0, 0), layout["controls"][n]["box"])) for n in captions]
            inks = [b["ink"] for b in self.look(png, boxes)]
            return (frame, inks) if all(ink >= 25 for ink in inks) else None

        try:
            frame, inks = wait_for("%s drawn alone, framed by Qt's title bar" % what, drawn)
        except Failed as e:
            self.problems.append("%s (%s)" % (e, png))
            return
        print("%s: frame %s, ink of %s: %s" % (what, frame, captions, inks))
        bar = (frame[0] + TITLE_FROM_LEFT, frame[1] + 2, frame[2] - TITLE_FROM_LEFT - TITLE_FROM_RIGHT, FRAME[1] - 4,
               "faint")
        look = self.look(png, [bar])[0]
        runs = merged(look["columns"], gap=2)
        if not self.expect(runs, "%s's title bar shows no title (%s)" % (what, png)):
            return
        wanted = TITLE_READING[(program.name, form)]
        baseline = min(r[3] for r in runs)
        reading = "".join("?" if "?" in wanted else "-" if r[3] <= baseline + 1 else "v" for r in runs)
        print("%s: title runs %s read %r" % (what, [r[:2] for r in runs], reading))
        self.expect(reading == wanted, "%s's title bar reads %r from the left, not %r as on X11: laid out in the "
                    "wrong direction (%s)" % (what, reading, wanted, png))

    def message_box(self, program, owner, known):
        """The message box a press raised: titled with the program's name, its window its parent;
        then closed."""
        title = MESSAGE_TITLES.get(program.name, self.layouts["programs"][program.name]["title"])
        box = program.window(title, known)
        self.expect(box.parent is not None and box.parent.index == owner.index, "%s's message box %r names %r as parent, not its window %r"
                    % (program.name, box, box.parent, owner))
        self.expect(box.app_id == self.layouts["programs"][program.name]["desktopId"],
                    "%s's message box has the app_id %r" % (program.name, box.app_id))
        # A picture of it for whoever reads the log.
        self.compositor.screenshot(os.path.join(self.keep, "%s-message-%d.png" % (program.name, box.index)))
        program.close_alert()
        program.gone(box)
        return box

    # --- the programs ----------------------------------------------------------------------

    def any_program(self, program):
        """What every program's start window asks for; a program's own method checks more."""
        caption = self.layouts[program.name]["Form1"]["caption"]
        window = program.window(TITLES.get((program.name, "Form1"), caption))
        self.toplevel(program, "Form1", window, "%s's window" % program.name)

    def varnok(self, program):
        window = program.window(TITLES[("varnok", "Form1")])
        self.toplevel(program, "Form1", window, "Varnok's window")
        self.shown(program, "Form1", ["Label2", "Label3", "Command1"], "Varnok's window")

    def skelvi(self, program):
        solver = program.window(TITLES[("skelvi", "Form1")])
        self.toplevel(program, "Form1", solver, "Skelvi's solver window")
        self.shown(program, "Form1", ["Label16", "Label1", "Command1"], "Skelvi's solver window")
        for box, value in (("المربع الأول: معامل س قبل علامة المساواة", "1"),
                           ("المربع الثاني: العدد الثابت قبل علامة المساواة", "3"),
                           ("المربع الثالث: معامل س بعد علامة المساواة", "1"),
                           ("المربع الرابع: العدد الثابت بعد علامة المساواة", "5")):
            program.type_into(box, value)
        known = {t.index for t in program.toplevels()}
        program.press("النتيجة")  # no solution: a message
        self.message_box(program, solver, known)

        program.press("طريقة الأستخدام")
        help_window = program.window(TITLES[("skelvi", "Form2")])
        self.expect(help_window.parent is not None and help_window.parent.index == solver.index, "Skelvi's help window names %r as parent, not the solver window %r"
                    % (help_window.parent, solver))
        self.toplevel(program, "Form2", help_window, "Skelvi's help window")
        program.gone(solver)  # the solver window steps aside for it
        self.shown(program, "Form2", ["Label1", "Label2", "Label3"], "Skelvi's help window")
        program.press("البرنامج")
        program.gone(help_window)
        again = program.window(TITLES[("skelvi", "Form1")])
        self.toplevel(program, "Form1", again, "Skelvi's solver window, back from help")

    def brunthe(self, program):
        window = program.window(TITLES[("brunthe", "Form1")])
        self.toplevel(program, "Form1", window, "Brunthe's window")
        self.shown(program, "Form1", ["Label9", "Label1", "Label2"], "Brunthe's window")
        # The side required before any given: the message, and again from the nested click.
        known = {t.index for t in program.toplevels()}
        program.press("الطول هو المطلوب")
        first = self.message_box(program, window, known)
        self.message_box(program, window, known | {first.index})


def in_own_session():
    """Runs this check again inside a D-Bus session of its own whose runtime folder is fresh: the
    accessibility bus keeps its socket at a fixed place there, which another check's session
    in the same folder would take away."""
    folder = tempfile.mkdtemp(prefix="wayland-")
    try:
        os.chmod(folder, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, CALC_OWN_SESSION="1")
        return subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                              env=env).returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if os.environ.get("CALC_OWN_SESSION") != "1":
        return in_own_session()
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--layouts", required=True, help="the layoutdump tool")
    parser.add_argument("--keep", help="folder for the screenshots and protocol logs")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="waylandwindow-")
    os.makedirs(keep, exist_ok=True)
    layouts = json.loads(subprocess.run([args.layouts], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                                        capture_output=True, text=True, check=True).stdout)
    problems = []
    for (name, form), title in TITLES.items():
        if layouts[name][form]["caption"] != title:
            problems.append("%s's %s is captioned %r in its layout, not %r" % (name, form,
                                                                              layouts[name][form]["caption"], title))
    Atspi.init()
    Atspi.get_desktop(0).get_child_count()  # starts the registry before the programs look for it
    try:
        with Compositor() as compositor:
            check = Check(compositor, args, layouts, keep)
            for item in args.programs:
                name, path = item.split("=", 1)
                program = Program(compositor, name, path, keep)
                try:
                    if hasattr(check, name):
                        getattr(check, name)(program)
                    else:
                        check.any_program(program)
                except (Failed, gi.repository.GLib.Error) as e:
                    check.problems.append("%s: %s" % (name, e))
                finally:
                    program.stop()
            problems += check.problems
    except Failed as e:
        problems.append(str(e))
    for p in problems:
        print("FAIL " + p)
    print("screenshots and protocol logs in " + keep)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
