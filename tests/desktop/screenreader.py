#!/usr/bin/python3
"""Reads each real program as a screen reader does, through AT-SPI, on a private X server:
every input, list and result control has a non-empty Arabic name, a message box is read as
an alert with its text, and a number typed and the result button pressed through AT-SPI show
the result. Run it inside its own D-Bus session:

    dbus-run-session -- screenreader.py name=PATH ...
"""

import os
import re
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402

ARABIC = re.compile("[\u0621-\u064A]")
# Roles of the controls that take input, offer a choice or show a result.
NAMED_ROLES = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.CHECK_BOX,
               Atspi.Role.RADIO_BUTTON, Atspi.Role.SPIN_BUTTON, Atspi.Role.COMBO_BOX}


class Failed(Exception):
    pass


def wait_for(what, condition, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed("timed out waiting for " + what)
        time.sleep(0.1)


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


class Program:
    def __init__(self, x, name, path):
        self.name = name
        self.process = subprocess.Popen([path], env=x.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = wait_for(name + " on the accessibility bus", self._find)
        wait_for(name + "'s window", lambda: any(showing(w) for w in self.windows()))

    def _find(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def windows(self):
        return [self.app.get_child_at_index(i) for i in range(self.app.get_child_count())]

    def control(self, name):
        """The showing control of that accessible name or caption."""
        for window in self.windows():
            for node in descendants(window):
                if node.get_name() == name and showing(node):
                    return node
        raise Failed("%s: no control named %r" % (self.name, name))

    def unnamed_controls(self):
        found = []
        for window in self.windows():
            for node in descendants(window):
                if node.get_role() in NAMED_ROLES and showing(node):
                    name = node.get_name() or ""
                    print("  %s %s: %r" % (self.name, node.get_role_name(), name))
                    if not ARABIC.search(name):
                        found.append("%s %r" % (node.get_role_name(), name))
        return found

    def type_into(self, name, text):
        box = self.control(name)
        if not Atspi.EditableText.set_text_contents(box, text):
            raise Failed("%s: could not type into %r" % (self.name, name))

    def text_of(self, name):
        box = self.control(name)
        return Atspi.Text.get_text(box, 0, Atspi.Text.get_character_count(box))

    def press(self, name):
        """Presses a button or a check box as a click would. Qt's "Toggle" of a check box runs its
        handler inside the D-Bus call, and a message box there would hold the reply back."""
        node = self.control(name)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
        Atspi.Action.do_action(node, names.index("Press") if "Press" in names else 0)

    def choose(self, list_name, row):
        """Chooses an entry of a list by its own action, as a screen reader user does."""
        entry = self.control(list_name).get_child_at_index(row)
        Atspi.Action.do_action(entry, 0)
        wait_for("entry %d of %r chosen" % (row, list_name),
                 lambda: entry.get_state_set().contains(Atspi.StateType.SELECTED))

    def alert(self):
        """The message box on screen, read as an alert, or None."""
        for window in self.windows():
            if window.get_role() == Atspi.Role.ALERT and showing(window):
                return window
        return None

    def read_alert(self, expected):
        """Reads the alert on screen, checks that it says the text, and closes it with its button."""
        window = wait_for("an alert", self.alert)
        texts = [window.get_name() or "", window.get_description() or ""]
        texts += [n.get_name() or "" for n in descendants(window) if n.get_role() == Atspi.Role.LABEL]
        print("  %s alert reads: %r" % (self.name, [t for t in texts if t]))
        if not any(expected in t for t in texts):
            raise Failed("%s: the alert does not say %r: %r" % (self.name, expected, texts))
        buttons = [n for n in descendants(window) if n.get_role() == Atspi.Role.PUSH_BUTTON]
        if len(buttons) != 1:
            raise Failed("%s: the alert has %d buttons" % (self.name, len(buttons)))
        Atspi.Action.do_action(buttons[0], 0)

        def gone():
            try:
                return window not in self.windows() or not showing(window)
            except gi.repository.GLib.Error:
                return True

        wait_for("the alert to close", gone)

    def close(self):
        xsession.stop(self.process)


def expect(program, box, wanted):
    got = wait_for("%r in %s" % (wanted, box), lambda: program.text_of(box) == wanted and wanted, timeout=5) \
        if wanted else program.text_of(box)
    print("  %s result %r: %r" % (program.name, box, got))


def varnok(p):
    p.choose("وحدة الطول المحول منها", 0)  # كيلو متر
    p.choose("وحدة الطول المحول إليها", 3)  # متر
    p.type_into("المقدار المراد تحويله", "3")
    p.press("تحويل")
    expect(p, "ناتج التحويل", "3000")


def skelvi(p):
    for box, value in (("المربع الأول: معامل س قبل علامة المساواة", "1"),
                       ("المربع الثاني: العدد الثابت قبل علامة المساواة", "3"),
                       ("المربع الثالث: معامل س بعد علامة المساواة", "1"),
                       ("المربع الرابع: العدد الثابت بعد علامة المساواة", "5")):
        p.type_into(box, value)
    p.press("النتيجة")
    p.read_alert("لا يوجد حل لهذه المعادلة")
    p.type_into("المربع الأول: معامل س قبل علامة المساواة", "2")
    p.press("النتيجة")
    expect(p, "الناتج: قيمة س", "2")


def brunthe(p):
    # Required before any given: the message, then again from the box clearing itself.
    p.press("الطول هو المطلوب")
    p.read_alert("أدخل قيم المعطيات أولاً")
    p.read_alert("أدخل قيم المعطيات أولاً")
    p.press("المحيط من المعطيات")
    p.type_into("المحيط المعطى", "10")
    p.press("الطول هو المطلوب")
    p.press("الناتج المطلوب هو")
    expect(p, "الناتج المطلوب", "2.5")


SCENARIOS = {"varnok": varnok, "skelvi": skelvi, "brunthe": brunthe}


def main():
    problems = []
    with xsession.XServer() as x:
        os.environ["DISPLAY"] = x.display
        Atspi.init()
        Atspi.get_desktop(0).get_child_count()  # starts the registry before the programs look for it
        for item in sys.argv[1:]:
            name, path = item.split("=", 1)
            print(name + ":")
            program = None
            try:
                program = Program(x, name, path)
                problems += ["%s: unnamed %s" % (name, c) for c in program.unnamed_controls()]
                SCENARIOS[name](program)
            except (Failed, gi.repository.GLib.Error) as e:
                problems.append("%s: %s" % (name, e))
            finally:
                if program:
                    program.close()
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
