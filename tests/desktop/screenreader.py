#!/usr/bin/python3
"""Reads each real program as a screen reader does, through AT-SPI, on a private X server:
each window is read as a window (a frame, the help window a dialog), its controls in reading
order (from the top, each row from the right) and only those shown, with its note as its
description; every input, list and result control has a non-empty Arabic name and no name
carries an elongation character; signs and relations are named in words, as the Arabic voices
say none; a message box is read as an alert with its text; a number typed and the result button
pressed through AT-SPI show the result, and the screen reader is told that the result changed,
in a notice of the window's status bar; a list that takes the focus tells its chosen entry.
Run it inside its own D-Bus session:

    dbus-run-session -- screenreader.py name=PATH ...
"""

import os
import re
import shutil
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
from windowfacts import TITLES, accessible_app  # noqa: E402
from xsession import Failed  # noqa: E402

# How long a state may take to come about on a loaded machine: a wait runs this long only when
# the check is failing anyway.
TIMEOUT = 30


def wait_for(what, condition, timeout=TIMEOUT):
    return xsession.wait_for(what, condition, timeout)

ARABIC = re.compile("[\u0621-\u064A]")
ELONGATION = "\u0640"
# Roles of the controls that take input, offer a choice or show a result.
NAMED_ROLES = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.CHECK_BOX,
               Atspi.Role.RADIO_BUTTON, Atspi.Role.SPIN_BUTTON, Atspi.Role.COMBO_BOX}




def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


class Events:
    """What the programs tell a screen reader without being asked: text and name changes."""

    def __init__(self):
        self.seen = []
        self.renamed = []  # the sources of name changes, kept until read
        self.notifications = []  # the texts of the notifications that appeared
        self.focused = []  # (role, name) of what took the focus
        self.listener = Atspi.EventListener.new(self._record)
        for kind in ("object:text-changed", "object:property-change:accessible-name",
                     "object:property-change:accessible-description",
                     "object:property-change:accessible-value", "object:value-changed",
                     "object:state-changed:showing", "object:state-changed:focused"):
            self.listener.register(kind)

    def _record(self, event):
        try:
            name = event.source.get_name()
        except gi.repository.GLib.Error:
            name = None
        data = event.any_data if isinstance(event.any_data, str) else None
        self.seen.append((event.type, name, data))
        if event.type.startswith("object:property-change:accessible-name"):
            self.renamed.append(event.source)
        if event.type.startswith("object:state-changed:showing") and event.detail1:
            try:
                if event.source.get_role() == Atspi.Role.NOTIFICATION:
                    # Orca names the role of a notification, in English under every locale,
                    # unless it is a notice of a status bar.
                    parent = event.source.get_parent()
                    if parent is None or parent.get_role() != Atspi.Role.STATUS_BAR:
                        name = "(not in a status bar) %s" % name
                    self.notifications.append(name)
            except gi.repository.GLib.Error:
                pass
        if event.type.startswith("object:state-changed:focused") and event.detail1:
            try:
                self.focused.append((event.source.get_role(), name))
            except gi.repository.GLib.Error:
                pass

    def pump(self):
        context = gi.repository.GLib.MainContext.default()
        while context.iteration(False):
            pass

    def clear(self):
        self.pump()
        self.seen.clear()
        self.notifications.clear()
        self.focused.clear()

    def notified(self, text, timeout=TIMEOUT):
        """A notification with the text appeared, which a screen reader speaks wherever the
        focus is."""
        def found():
            self.pump()
            return text in self.notifications
        try:
            wait_for("a notification %r" % text, found, timeout)
        except Failed:
            raise Failed("no notification %r; the notifications were %r" % (text, self.notifications)) from None

    def wait(self, what, match, timeout=TIMEOUT):
        def found():
            self.pump()
            return any(match(*e) for e in self.seen)
        try:
            wait_for(what, found, timeout)
        except Failed:
            raise Failed("%s; the events were %r" % (what, self.seen)) from None


class Program:
    def __init__(self, x, name, path):
        self.name = name
        self.told = {}  # the texts' names as a screen reader holds them
        self.env = x.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([path], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = wait_for(name + " on the accessibility bus", self._find)
        wait_for(name + "'s window", lambda: any(showing(w) for w in self.windows()))

    def _find(self):
        return accessible_app(Atspi, self.process.pid)

    def windows(self):
        return [self.app.get_child_at_index(i) for i in range(self.app.get_child_count())]

    def control(self, name):
        """The showing control of that accessible name or caption."""
        for window in self.windows():
            for node in descendants(window):
                if node.get_name() == name and showing(node):
                    return node
        raise Failed("%s: no control named %r" % (self.name, name))

    def tree_problems(self):
        """Faults in what a screen reader reads of every window on screen: a window not read as
        a window, a name with elongation characters, a control that is not shown, and siblings
        out of reading order."""
        found = []
        for window in self.windows():
            if not showing(window):
                continue
            if window.get_role() not in (Atspi.Role.FRAME, Atspi.Role.ALERT, Atspi.Role.DIALOG):
                found.append("window %r is read as %s" % (window.get_name(), window.get_role_name()))
            found += self._node_problems(window)
        return found

    def _node_problems(self, node):
        found = []
        name = node.get_name() or ""
        if ELONGATION in name:
            found.append("%s %r carries elongation characters" % (node.get_role_name(), name))
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
        children = [c for c in children if c is not None]
        for child in children:
            # Entries scrolled out of a list are in the tree, as a list's rows always are.
            if child.get_role() != Atspi.Role.LIST_ITEM and not showing(child):
                found.append("%s %r is in the tree but not shown" % (child.get_role_name(), child.get_name()))
        if node.get_role() in (Atspi.Role.FRAME, Atspi.Role.PANEL):
            for before, after in zip(children, children[1:]):
                if not reads_before(extents(before), extents(after)):
                    found.append("%r %s is read before %r %s" % (before.get_name(), extents(before),
                                                                  after.get_name(), extents(after)))
        for child in children:
            if child.get_role() != Atspi.Role.LIST:
                found += self._node_problems(child)
        return found

    def reading(self):
        """What a screen reader reads of the main window, child by child: (role, name)."""
        window = next(w for w in self.windows() if showing(w) and w.get_role() == Atspi.Role.FRAME)
        return [(c.get_role(), c.get_name()) for c in (window.get_child_at_index(i)
                                                        for i in range(window.get_child_count()))]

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

    def read_alert(self, expected, while_open=None):
        """Reads the alert on screen, checks that it says the text, runs the check while_open, and
        closes the alert with its button."""
        window = wait_for("an alert", self.alert)
        if while_open:
            while_open()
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

    def stale_names(self, events):
        """The texts whose name, as a screen reader holds it, is not what the text reads on screen
        now. A screen reader reads a name once and reads it again only when told that it changed,
        as Orca does: here too, a name is read anew only after a name change of its text."""
        events.pump()
        for source in events.renamed:
            if source in self.told:
                self.told[source] = source.get_name()
        events.renamed.clear()
        found = []
        for window in self.windows():
            if not showing(window):
                continue
            for node in descendants(window):
                if node.get_role() not in (Atspi.Role.LABEL, Atspi.Role.STATIC) or not showing(node):
                    continue
                if "Text" not in node.get_interfaces():
                    continue
                text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
                held = self.told.setdefault(node, node.get_name())
                if held != text:
                    found.append("named %r but reads %r" % (held, text))
        return found

    def close(self):
        xsession.stop(self.process)


def no_stale_names(p, events, when):
    stale = p.stale_names(events)
    if stale:
        raise Failed("%s: %s" % (when, "; ".join(stale)))


def described(p, box, wanted):
    """The result box is described by what it holds: its number as a voice says it, where that
    differs from the text, and what relates to it, such as the unit of its number."""
    got = p.control(box).get_description()
    print("  %s: %r is described as %r" % (p.name, box, got))
    if got != wanted:
        raise Failed("%s: %r is described as %r, not %r" % (p.name, box, got, wanted))


def window_reads(p, title, role, description):
    """The window of that title is read as that role, with its note as its description."""
    window = wait_for("the window %r" % title, lambda: next((w for w in p.windows() if w.get_name() == title
                                                             and showing(w)), None))
    got = (window.get_role(), window.get_description())
    print("  %s: %r is read as %s, described as %r" % (p.name, title, window.get_role_name(), got[1]))
    if got != (role, description):
        raise Failed("%s: %r is read as %r, not %r" % (p.name, title, got, (role, description)))


def description_told_when_left(p, events, box, text, spoken, other):
    """A screen reader speaks the description of the control with the focus when it changes: the
    description of a box typed into is told once the focus has left it, not as the user types
    nor when a handler runs meanwhile."""
    if not Atspi.Component.grab_focus(p.control(box)):
        raise Failed("%s: %r takes no focus" % (p.name, box))
    wait_for("the focus in %r" % box, lambda: p.control(box).get_state_set().contains(Atspi.StateType.FOCUSED))
    events.clear()
    p.type_into(box, text)
    p.press("تحويل")
    events.notified("ناتج التحويل فارغ")

    def told():
        return [d for kind, name, d in events.seen
                if kind.startswith("object:property-change:accessible-description") and name == box]
    if told():
        raise Failed("%s: %r told its description %r while it had the focus" % (p.name, box, told()))
    if not Atspi.Component.grab_focus(p.control(other)):
        raise Failed("%s: %r takes no focus" % (p.name, other))
    # Qt sends the change without its text: a screen reader reads the description anew.
    try:
        wait_for("the description of %r told" % box, lambda: events.pump() or told(), timeout=5)
    except Failed:
        raise Failed("%s: %r left, and its description was not told" % (p.name, box)) from None
    described(p, box, spoken)


def focus_tells_chosen(p, events, before, list_name, entry):
    """Shift+Tab from the control before it brings the focus to the list, and the screen reader
    is told which entry is chosen in it."""
    if not Atspi.Component.grab_focus(p.control(before)):
        raise Failed("%s: %r takes no focus" % (p.name, before))
    wait_for("the focus in %r" % before,
             lambda: p.control(before).get_state_set().contains(Atspi.StateType.FOCUSED))
    events.clear()
    subprocess.run(["xdotool", "key", "--clearmodifiers", "shift+Tab"], env=p.env, check=True)
    # A screen reader goes by the latest focus: the entry's comes after the list's own.
    told = (Atspi.Role.LIST, list_name)

    def entry_after_list():
        events.pump()
        return told in events.focused and (Atspi.Role.LIST_ITEM, entry) in events.focused[
            len(events.focused) - events.focused[::-1].index(told):]
    try:
        wait_for("the chosen entry %r told" % entry, entry_after_list, timeout=5)
    except Failed:
        raise Failed("%s: %r took the focus, and the focus went to %r, not to its entry %r after it"
                     % (p.name, list_name, events.focused, entry)) from None
    print("  %s: the focus went to %r" % (p.name, [n for _, n in events.focused]))


def reads_before(a, b):
    """Whether a sighted reader of a right-to-left window reads box a before box b: a row above,
    or the same row further right. Boxes are (x, y, width, height) on the screen."""
    (ax, ay, aw, ah), (bx, by, bw, bh) = a, b
    if by >= ay + ah / 2:
        return True  # b starts below the upper half of a: a later row
    if ay >= by + bh / 2:
        return False
    return bx + bw <= ax + aw


def expect(program, box, wanted):
    got = wait_for("%r in %s" % (wanted, box), lambda: program.text_of(box) == wanted and wanted) \
        if wanted else program.text_of(box)
    print("  %s result %r: %r" % (program.name, box, got))


def check_tree(p, when):
    problems = p.tree_problems()
    if problems:
        raise Failed("%s: %s" % (when, "; ".join(problems)))


def result_told(events, box, text):
    """The screen reader was told that the result box now holds the text."""
    events.wait("the screen reader told of %r in %s" % (text, box),
                lambda kind, name, data: kind.startswith("object:text-changed:insert") and name == box
                and data == text)


def varnok(p, events):
    check_tree(p, "at start")
    window_reads(p, TITLES[("varnok", "Form1")], Atspi.Role.FRAME, "")
    p.choose("وحدة الطول المحول منها", 0)  # كيلو متر
    p.choose("وحدة الطول المحول إليها", 3)  # متر
    p.type_into("المقدار المراد تحويله", "3")
    described(p, "ناتج التحويل", "")
    events.clear()
    p.press("تحويل")
    expect(p, "ناتج التحويل", "3000")
    result_told(events, "ناتج التحويل", "3000")
    events.notified("ناتج التحويل 3000 متر")
    described(p, "ناتج التحويل", "متر")
    # A negative result: the box shows its sign, and a voice hears it in words.
    p.type_into("المقدار المراد تحويله", "-3")
    events.clear()
    p.press("تحويل")
    expect(p, "ناتج التحويل", "-3000")
    events.notified("ناتج التحويل سالب 3000 متر")
    described(p, "ناتج التحويل", "سالب 3000، متر")
    described(p, "المقدار المراد تحويله", "سالب 3")
    focus_tells_chosen(p, events, "المقسوم عليه", "وحدة الطول المحول إليها", "متر")
    # A letter in the amount: nothing to convert, and the result emptied.
    description_told_when_left(p, events, "المقدار المراد تحويله", "-5x", "سالب 5x", "المقسوم عليه")
    # Another category: its lists take the place of the others in the tree, and what it empties
    # is told.
    events.clear()
    p.press("الأوزان")
    weights = ["وحدة الوزن المحول منها", "وحدة الوزن المحول إليها"]
    wait_for("the weight lists in the tree",
             lambda: [n for r, n in p.reading() if r == Atspi.Role.LIST] == weights)
    # The result is empty already: only the units are said to be emptied.
    events.notified("لا وحدة مختارة")
    check_tree(p, "with the weights chosen")


# The signs between the boxes are named in words.
SKELVI_EQUATION = ["المربع الأول: معامل س قبل علامة المساواة", "س", "زائد",
                   "المربع الثاني: العدد الثابت قبل علامة المساواة", "يساوي",
                   "المربع الثالث: معامل س بعد علامة المساواة", "س", "زائد",
                   "المربع الرابع: العدد الثابت بعد علامة المساواة"]
SKELVI_NOTE = ("عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد "
               "أحياناً وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب")


def skelvi_reading(steps):
    return (["طريقة الأستخدام", SKELVI_NOTE] + SKELVI_EQUATION + steps
            + ["النتيجة", "يساوي س", "الناتج: قيمة س", "خروج", "من جديد", "Orvenko"])


def read_as(p, wanted):
    try:
        wait_for("the window read in order", lambda: [n for _, n in p.reading()] == wanted, timeout=TIMEOUT)
    except Failed:
        raise Failed("the window reads %r, not %r" % ([n for _, n in p.reading()], wanted)) from None


def skelvi(p, events):
    check_tree(p, "at start")
    window_reads(p, TITLES[("skelvi", "Form1")], Atspi.Role.FRAME, SKELVI_NOTE)
    read_as(p, skelvi_reading([]))
    for box, value in (("المربع الأول: معامل س قبل علامة المساواة", "1"),
                       ("المربع الثاني: العدد الثابت قبل علامة المساواة", "3"),
                       ("المربع الثالث: معامل س بعد علامة المساواة", "1"),
                       ("المربع الرابع: العدد الثابت بعد علامة المساواة", "5")):
        p.type_into(box, value)
    p.press("النتيجة")
    p.read_alert("لا يوجد حل لهذه المعادلة", lambda: no_stale_names(p, events, "with the message open"))
    # The note was read as the window first opened; it is not read again as the window comes back.
    window_reads(p, TITLES[("skelvi", "Form1")], Atspi.Role.FRAME, "")
    # No fraction: the first step alone.
    read_as(p, skelvi_reading(["الخطوة الأولى: 0 س يساوي 2"]))
    no_stale_names(p, events, "with the first step")
    p.type_into("المربع الأول: معامل س قبل علامة المساواة", "2")
    events.clear()
    p.press("النتيجة")
    expect(p, "الناتج: قيمة س", "2")
    result_told(events, "الناتج: قيمة س", "2")
    events.notified("الخطوة الأولى: 1 س يساوي 2، الخطوة الثانية: س يساوي 2 على 1، الناتج: قيمة س 2")
    steps = ["الخطوة الأولى: 1 س يساوي 2", "الخطوة الثانية: س يساوي 2 على 1"]
    read_as(p, skelvi_reading(steps))
    for step in steps:
        node = p.control(step)
        if node.get_role() != Atspi.Role.LABEL or p.text_of(step) != step:
            raise Failed("%r is read as %s %r" % (step, node.get_role_name(), p.text_of(step)))
    events.wait("the screen reader told of the new first step",
                lambda kind, name, data: kind == "object:property-change:accessible-name" and name == steps[0])
    check_tree(p, "with both steps")
    no_stale_names(p, events, "with both steps")
    # Back to a − c = 0 from a shown first step: while the message is open, the step reads anew.
    p.type_into("المربع الأول: معامل س قبل علامة المساواة", "1")
    p.press("النتيجة")
    p.read_alert("لا يوجد حل لهذه المعادلة", lambda: no_stale_names(p, events, "with the message open again"))
    read_as(p, skelvi_reading(["الخطوة الأولى: 0 س يساوي 2"]))
    no_stale_names(p, events, "with the first step again")
    # A negative x, and negative steps: said in words.
    p.type_into("المربع الأول: معامل س قبل علامة المساواة", "-2")
    events.clear()
    p.press("النتيجة")
    expect(p, "الناتج: قيمة س", "-0.666666666666667")
    events.notified("الخطوة الأولى: سالب 3 س يساوي 2، الخطوة الثانية: س يساوي 2 على سالب 3، "
                    "الناتج: قيمة س سالب 0.666666666666667")
    described(p, "الناتج: قيمة س", "سالب 0.666666666666667")
    # What the reset empties is told.
    events.clear()
    p.press("من جديد")
    expect(p, "الناتج: قيمة س", "")
    events.notified("المربعات الأربعة فارغة، الناتج فارغ، الخطوات مخفية")
    # The help window, and back: it reads as a dialog, whose texts a screen reader reads as it opens.
    p.press("طريقة الأستخدام")
    window_reads(p, TITLES[("skelvi", "Form2")], Atspi.Role.DIALOG, "")
    check_tree(p, "in the help window")
    p.press("البرنامج")
    wait_for("the solver window again", lambda: any(w.get_name() == "برنامج لحل Skelvi" and showing(w)
                                                     for w in p.windows()))


def brunthe(p, events):
    check_tree(p, "at start")
    window_reads(p, TITLES[("brunthe", "Form1")], Atspi.Role.FRAME, "ملاحظة : يجب أن تكون وحدات القياس المستخدمة موحدة")
    # Required before any given: the message, then again from the box clearing itself.
    p.press("الطول هو المطلوب")
    p.read_alert("أدخل قيم المعطيات أولاً")
    p.read_alert("أدخل قيم المعطيات أولاً")
    p.press("المحيط من المعطيات")
    p.type_into("المحيط المعطى", "10")
    described(p, "الناتج المطلوب", "")
    p.press("الطول هو المطلوب")
    events.clear()
    p.press("الناتج المطلوب هو")
    expect(p, "الناتج المطلوب", "2.5")
    result_told(events, "الناتج المطلوب", "2.5")
    events.notified("طول ضلع المربع يساوي محيط المربع مقسوماً على 4، الناتج المطلوب 2.5")
    described(p, "الناتج المطلوب", "طول ضلع المربع يساوي محيط المربع مقسوماً على 4")
    check_tree(p, "with a result")
    # Another quantity required: the answer does not stay beside its formula, and both are told.
    events.clear()
    p.press("المساحة هي المطلوبة")
    events.notified("مساحة المربع يساوي (محيط المربع مقسوماً على 4)في نفسه، الناتج المطلوب فارغ")
    expect(p, "الناتج المطلوب", "")
    # A given's box comes and goes several Tabs away from its check box: told.
    events.clear()
    p.press("المحيط من المعطيات")
    events.notified("اختفى مربع المحيط المعطى")
    events.clear()
    p.press("المحيط من المعطيات")
    events.notified("ظهر مربع المحيط المعطى وفيه 10")


SCENARIOS = {"varnok": varnok, "skelvi": skelvi, "brunthe": brunthe}


def main():
    runtime = xsession.short_folder("sr-")
    try:
        with xsession.XServer() as x:
            xsession.own_runtime_folder(runtime, x.display)
            problems = read_each(x)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


def read_each(x):
    problems = []
    Atspi.init()
    Atspi.get_desktop(0).get_child_count()  # starts the registry before the programs look for it
    events = Events()
    for item in sys.argv[1:]:
        name, path = item.split("=", 1)
        print(name + ":")
        program = None
        try:
            program = Program(x, name, path)
            problems += ["%s: unnamed %s" % (name, c) for c in program.unnamed_controls()]
            if name in SCENARIOS:
                SCENARIOS[name](program, events)
            else:  # a program with no scenario yet: what a screen reader reads of its windows
                problems += ["%s: %s" % (name, t) for t in program.tree_problems()]
        except (Failed, gi.repository.GLib.Error) as e:
            problems.append("%s: %s" % (name, e))
        finally:
            if program:
                program.close()
    return problems


if __name__ == "__main__":
    sys.exit(main())
