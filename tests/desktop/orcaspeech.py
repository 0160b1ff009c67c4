#!/usr/bin/python3
"""Runs Orca, the screen reader of Linux desktops, against each real program and checks from
Orca's own record of what it spoke that a blind user hears every result, step and message:
the keyboard alone drives each program (Tab to a control, type, Space or Enter on a button), as
a user who cannot see the window does. Orca speaks through speech-dispatcher and its espeak-ng
module, whose sound goes to ALSA's null device. Everything runs on a private X server with
openbox, on the D-Bus session this script is started in, with the session's own accessibility
bus, and everything started here or for this session ends with it. Run it inside its own D-Bus
session, one program or several (each then after the other):

    dbus-run-session -- orcaspeech.py name=PATH ...

Every wait is on state, never on time: where the focus is comes from AT-SPI (the focused
state), and what Orca answers to a key is what it speaks after its handling of that key (the key's
echo) has begun. Before each key Orca has handled every event it was sent and said nothing for a
moment; before the first, it has also announced the window and the control with the focus.
"""

import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402
from windowfacts import accessible_app  # noqa: E402

# How long Orca may take to speak what a key or a press calls for, on a loaded two-core machine
# with the sanitized build: a wait only runs this long when the test is failing anyway.
SPEECH_TIMEOUT = 45
# Orca's "SPEECH OUTPUT: 'text'" lines; a text with a quote in it is written in double quotes.
SPOKEN = re.compile(r"SPEECH OUTPUT: (?:'(.*)'|\"(.*)\")\s*(?:\{.*\})?$")
# Orca's handling of a key press begins with this line, which names the key by its keysym (a
# typed character by itself); the key's echo is spoken within it.
KEY_PRESS = re.compile(r"^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: '(.*)' \(\d+\) vvvvv$")
# Orca's event queue: each AT-SPI event it takes is queued, then dequeued (or pruned in a flood)
# and handled between a "vvvvv PROCESS" and a "^^^^^ PROCESS" line, as is each key.
QUEUED = "EVENT MANAGER: Queueing "
TAKEN = ("EVENT MANAGER: Dequeued ", "EVENT MANAGER: Pruning ")
# How long Orca must have written nothing, its queue empty, to count as quiet: Orca writes many
# lines for every event it handles, so a silence this long means it is waiting for the next.
QUIET = 0.3

ARABIC = re.compile("[\u0621-\u064A]")

SPEECHD_CONF = """LogLevel 3
LogDir "%(logs)s"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ar"
"""


class Failed(Exception):
    pass


class Record:
    """What Orca spoke, the keys it handled and the state of its event queue, read from its debug
    log as Orca writes it. Orca writes the log through a file that is line-buffered only when it
    is a terminal, so the log is a pseudo-terminal read here, and kept whole in a file for the
    failure reports. A place in the record is a line of the log."""

    def __init__(self, keep):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no echo, no added carriage returns
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = 0
        self.spoken = []  # (line, text)
        self.keys = []  # (line, key) of each key press Orca began to handle
        self.queued = self.taken = 0  # events Orca queued, and took off its queue
        self.begun = self.ended = 0  # events and keys Orca began, and finished, handling
        self.gone = lambda: None  # what has ended that Orca's speech needs, once something has
        self.last = time.monotonic()  # when Orca last wrote
        self.lock = threading.Condition()
        self.keep = open(keep, "w")
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.lock:
                for raw in complete:
                    self._line(raw.decode("utf-8", "replace"))
                self.last = time.monotonic()
                self.lock.notify_all()

    def _line(self, line):
        self.keep.write(line + "\n")
        at = self.lines
        self.lines += 1
        found = SPOKEN.search(line)
        if found:
            self.spoken.append((at, found.group(1) or found.group(2) or ""))
        elif line.startswith("vvvvv PROCESS "):
            self.begun += 1
            key = KEY_PRESS.match(line)
            if key:
                self.keys.append((at, key.group(1)))
        elif line.startswith("^^^^^ PROCESS "):
            self.ended += 1
        elif QUEUED in line:
            self.queued += 1
        elif any(t in line for t in TAKEN):
            self.taken += 1

    def mark(self):
        """A place in the record: what Orca writes from now on comes after it."""
        with self.lock:
            return self.lines

    def since(self, mark):
        with self.lock:
            return [text for at, text in self.spoken if at >= mark]

    def _until(self, what, found, timeout):
        """Waits, holding the lock, until found() gives a value, which it returns."""
        deadline = time.monotonic() + timeout
        while True:
            value = found()
            if value is not None:
                return value
            gone = self.gone()
            if gone:
                raise Failed("%s: %s" % (what, gone))
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failed("%s within %d s" % (what, timeout))
            self.lock.wait(min(left, QUIET))

    def wait(self, what, match, mark, timeout=SPEECH_TIMEOUT):
        """Waits for Orca to speak, after the mark, a text that `match` accepts; returns the
        texts spoken after the mark up to and including it."""
        def found():
            texts = [text for at, text in self.spoken if at >= mark]
            for i, text in enumerate(texts):
                if match(text):
                    return texts[:i + 1]
            return None
        with self.lock:
            try:
                return self._until("Orca did not speak " + what, found, timeout)
            except Failed as e:
                raise Failed("%s; it spoke %r" % (e, [t for a, t in self.spoken if a >= mark])) from None

    def handled(self, keys, mark, timeout=SPEECH_TIMEOUT):
        """Waits for Orca to begin handling these key presses, in this order, after the mark (a
        Shift between them is the shift of a capital); returns the place where it began the last,
        from which on Orca's answer to it comes."""
        def found():
            wanted = list(keys)
            for at, key in self.keys:
                if at >= mark and wanted and key == wanted[0]:
                    wanted.pop(0)
                    if not wanted:
                        return at
            return None
        with self.lock:
            try:
                return self._until("Orca did not handle the keys %r" % (keys,), found, timeout)
            except Failed as e:
                raise Failed("%s; it handled %r" % (e, [k for a, k in self.keys if a >= mark])) from None

    def busy(self):
        """What Orca has still to do: events queued and not taken, and events and keys begun and
        not finished; nothing when it has handled all it was sent."""
        with self.lock:
            return self.queued - self.taken, self.begun - self.ended

    def quiet(self, timeout=SPEECH_TIMEOUT):
        """Waits until Orca has handled every event it was sent and has then written nothing for a
        moment."""
        def found():
            if self.busy() == (0, 0) and time.monotonic() - self.last >= QUIET:
                return True
            return None
        with self.lock:
            try:
                self._until("Orca was not quiet", found, timeout)
            except Failed as e:
                queued, handling = self.busy()
                raise Failed("%s: %d events queued, %d in hand" % (e, queued, handling)) from None

    def close(self):
        os.close(self.slave)
        self.thread.join(5)
        os.close(self.master)
        self.keep.close()


def session_processes():
    """Processes started for this D-Bus session, such as those D-Bus activated (the accessibility
    bus and its registry, dconf): they carry the session's address, which nothing else on the
    machine does."""
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"].encode()
    own = {os.getpid(), os.getppid()}
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in own:
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"DBUS_SESSION_BUS_ADDRESS=" + address in environ:
            found.append(int(entry))
    return found


def end_processes(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 5
    for pid in pids:
        while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if os.path.exists("/proc/%d" % pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class Session:
    """Orca and speech-dispatcher on the private X server, each started and ended here."""

    def __init__(self, x, folder):
        self.x = x
        os.makedirs(folder)
        # speech-dispatcher's socket lies in the runtime folder: one for each Orca.
        self.run = tempfile.mkdtemp(prefix="sd-", dir=os.environ["XDG_RUNTIME_DIR"])
        run = self.run
        config = os.path.join(folder, "config")
        speechd = os.path.join(config, "speech-dispatcher")
        logs = os.path.join(folder, "logs")
        os.makedirs(speechd)
        os.makedirs(logs)
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF % {"logs": logs})
        # English messages from Orca, whatever the machine's locale: the checks read its words.
        self.env = x.env(XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(folder, "data"),
                         XDG_CACHE_HOME=os.path.join(folder, "cache"), HOME=folder, LANG="C.UTF-8",
                         LC_ALL="C.UTF-8", LANGUAGE="")
        self.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.speechd = self.orca = self.record = None
        try:
            self._start(speechd, logs, run, folder)
        except BaseException:
            self.close()
            raise

    def _start(self, speechd, logs, run, folder):
        self.speechd = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir",
                                         speechd, "--log-dir", logs], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        socket = os.path.join(run, "speech-dispatcher", "speechd.sock")
        deadline = time.monotonic() + 20
        while not os.path.exists(socket):
            if self.speechd.poll() is not None or time.monotonic() > deadline:
                raise Failed("speech-dispatcher did not start (see %s)" % logs)
            time.sleep(0.05)
        self.record = Record(os.path.join(folder, "orca.log"))
        # Where speech-dispatcher ends under it, Orca starts one of its own and may never finish
        # the key it was handling: a wait says so at once.
        self.record.gone = lambda: (None if self.speechd.poll() is None else
                                    "speech-dispatcher ended with status %d (see %s)" % (self.speechd.returncode, logs))
        mark = self.record.mark()
        output = os.path.join(folder, "orca.out")
        with open(output, "w") as out:
            self.orca = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--orca",
                                          os.path.join(folder, "orca"), self.record.path], env=self.env,
                                         stdout=out, stderr=subprocess.STDOUT)
        try:
            self.record.wait("that it is on", lambda t: t.startswith("Screen reader on"), mark, timeout=60)
        except Failed as e:
            with open(output) as out:
                raise Failed("%s; Orca's output: %s" % (e, out.read()[-2000:] or "none")) from None

    def close(self):
        if self.orca:
            xsession.stop(self.orca)
        if self.speechd:
            xsession.stop(self.speechd)
        if self.record:
            self.record.close()
        shutil.rmtree(self.run, ignore_errors=True)


def names(utterance, name):
    """Whether Orca's utterance names that control: its name, then only its role and state words
    ("text", "push button", "check box not checked"), not a longer Arabic name."""
    return utterance.startswith(name) and not ARABIC.search(utterance[len(name):])


def focused_in(node):
    """The first control, in reading order, that holds the focused state under the node; a list's
    entries are not looked into."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_state_set().contains(Atspi.StateType.FOCUSED):
            return child
        if child.get_role() not in (Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TABLE):
            found = focused_in(child)
            if found is not None:
                return found
    return None


class Program:
    """A program started for the screen reader, driven by keyboard alone."""

    def __init__(self, session, name, path):
        self.session = session
        self.record = session.record
        self.name = name
        known = session.x.clients()
        mark = self.record.mark()
        self.process = subprocess.Popen([path], env=session.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.window = session.x.next_client(known)
        self.app = xsession.wait_for(name + " on the accessibility bus", self._find, timeout=SPEECH_TIMEOUT)
        # Orca speaks the window as it becomes active, then the control with the focus; the first
        # key waits for both, or Orca's late word on the focus would be taken for its answer.
        self.first = self.record.wait("the window of " + name, lambda t: t.endswith("frame."), mark)
        focus = self.focused_control()
        self.record.wait("%s: the control with the focus, %r" % (name, focus.get_name()),
                         lambda t: names(t, focus.get_name()), mark)
        self.record.quiet()

    def _find(self):
        return accessible_app(Atspi, self.process.pid)

    def focused(self):
        """The control that holds the focus, as AT-SPI tells it now, or None."""
        self.app.clear_cache()  # states as the program holds them, not as this process last read them
        for i in range(self.app.get_child_count()):
            window = self.app.get_child_at_index(i)
            if window is not None and window.get_state_set().contains(Atspi.StateType.ACTIVE):
                return focused_in(window)
        return None

    def focused_control(self, other_than=None):
        """Waits for a control other than `other_than` to hold the focus; returns it."""
        def found():
            node = self.focused()
            return node if node is not None and node != other_than else None
        try:
            return xsession.wait_for("the focus", found, timeout=SPEECH_TIMEOUT)
        except xsession.Failed:
            raise Failed("%s: no control %s holds the focus" % (
                self.name, "but %r" % other_than.get_name() if other_than else "")) from None

    def key(self, key):
        """Presses a key once Orca is quiet; returns the place in the record where Orca began to
        handle it, after which its answer comes."""
        self.record.quiet()
        mark = self.record.mark()
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=self.session.env, check=True)
        return self.record.handled([key], mark)

    def type(self, text):
        """Types the text once Orca is quiet, and waits for Orca to have handled its last key."""
        self.record.quiet()
        mark = self.record.mark()
        subprocess.run(["xdotool", "type", "--delay", "60", "--", text], env=self.session.env, check=True)
        self.record.handled(list(text), mark)

    def settle(self, mark):
        """What Orca spoke after the mark, once it is quiet."""
        self.record.quiet()
        return self.record.since(mark)

    def tab_to(self, name, limit=25):
        """Presses Tab until the control of that name holds the focus, as AT-SPI tells it, and Orca
        has named it after the Tab's echo, as a user finds a control by ear; returns what Orca
        spoke on reaching it."""
        for _ in range(limit):
            # A control holds the focus before the Tab (a closing message box hands it back).
            before = self.focused_control()
            echo = self.key("Tab")
            reached = self.focused_control(other_than=before)
            self.record.wait("%s: the control reached by Tab, %r" % (self.name, reached.get_name()),
                             lambda t: names(t, reached.get_name()), echo)
            spoken = self.settle(echo)
            if reached.get_name() == name:
                return spoken
        raise Failed("%s: Tab never reached %r" % (self.name, name))

    def press(self, key="space"):
        """Presses the focused button; returns the place in the record after which Orca answers."""
        return self.key(key)

    def close(self):
        xsession.stop(self.process)


def heard(program, what, wanted, mark):
    """Orca spoke, after the mark, a text that holds every part of `wanted` in order."""
    def match(text):
        at = 0
        for part in wanted:
            at = text.find(part, at)
            if at < 0:
                return False
            at += len(part)
        return True
    spoken = program.record.wait("%s: %s %r" % (program.name, what, wanted), match, mark)
    print("  %s: Orca spoke %r" % (program.name, spoken[-1]))


def read_on_focus(program, name, parts):
    """Tab reaches the box and Orca reads its whole text (and what it relates to) in order."""
    spoken = program.tab_to(name)
    joined = " ".join(spoken)
    at = 0
    for part in parts:
        found = joined.find(part, at)
        if found < 0:
            raise Failed("%s: on reaching %r Orca spoke %r, not %r in that order" % (program.name, name, spoken,
                                                                                   parts))
        at = found + len(part)
        # A number read whole: no digit follows the last one read.
        if part[-1:].isdigit() and joined[at:at + 1].isdigit():
            raise Failed("%s: %r read as %r" % (program.name, part, spoken))
    print("  %s: on %r Orca spoke %r" % (program.name, name, spoken))


def message(program, text, mark, then="frame."):
    """Orca reads the message box with its text; Enter closes it, and Orca reads what comes then:
    the window again, or another message box. Returns the place where Orca began to handle the
    Enter."""
    spoken = program.record.wait("%s: the message %r" % (program.name, text), lambda t: t.rstrip(".") == text, mark)
    if not any(t.startswith("alert") for t in spoken):
        raise Failed("%s: the message %r was not read as an alert: %r" % (program.name, text, spoken))
    print("  %s: Orca read the message %r" % (program.name, spoken[-2:]))
    closing = program.press("Return")
    program.record.wait("what comes after the message", lambda t: t.startswith(then) or t.endswith(then), closing)
    return closing


def varnok(p):
    # The source list has the focus at start: the first unit, then the fourth of the target list.
    mark = p.press("Down")
    p.record.wait("a unit chosen", lambda t: "كيلو متر" in t, mark)
    p.tab_to("وحدة الطول المحول إليها")
    for _ in range(3):
        p.key("Down")
    mark = p.press("Down")
    p.record.wait("the target unit", lambda t: t.startswith("متر"), mark)
    p.tab_to("المقدار المراد تحويله")
    p.type("21")
    p.tab_to("تحويل")
    mark = p.press("space")
    heard(p, "the result with its unit", ["ناتج التحويل", "21000", "متر"], mark)
    read_on_focus(p, "ناتج التحويل", ["ناتج التحويل", "21000", "متر"])
    read_on_focus(p, "المقدار المراد تحويله", ["المقدار المراد تحويله", "21"])
    # A divisor of 0: the conversion fails, and no result is spoken for it.
    p.tab_to("المقسوم عليه")
    p.type("0")
    p.tab_to("تحويل")
    mark = p.press("space")
    after = p.settle(mark)
    told = [t for t in after if re.search(r"ناتج التحويل [0-9]", t)]
    if told:
        raise Failed("varnok: a failed conversion was spoken as a result: %r" % told)
    print("  varnok: after the failed conversion Orca spoke %r" % after)


SKELVI_BOXES = ["المربع الأول: معامل س قبل علامة المساواة", "المربع الثاني: العدد الثابت قبل علامة المساواة",
                "المربع الثالث: معامل س بعد علامة المساواة", "المربع الرابع: العدد الثابت بعد علامة المساواة"]


def skelvi_equation(p, values):
    """Types the four numbers, Tab from box to box, from the first box on."""
    p.tab_to(SKELVI_BOXES[0])
    for i, value in enumerate(values):
        if i:
            p.tab_to(SKELVI_BOXES[i])
        if value:
            p.type(value)
        else:
            p.key("BackSpace")


def skelvi(p):
    # The first box has the focus at start; Tab selects a box's text, so typing replaces it.
    skelvi_equation(p, ["1", "3", "1", "5"])
    p.tab_to("النتيجة")
    mark = p.press("space")
    message(p, "لا يوجد حل لهذه المعادلة", mark)
    heard(p, "the first step", ["الخطوة الأولى: 0 س = 2"], mark)
    skelvi_equation(p, ["3", "1", "10", "4"])
    p.tab_to("النتيجة")
    mark = p.press("space")
    heard(p, "both steps and x", ["الخطوة الأولى: -7 س = 3", "الخطوة الثانية: س = 3 على -7",
                                   "-0.428571428571429"], mark)
    read_on_focus(p, "الناتج: قيمة س", ["الناتج: قيمة س", "-0.428571428571429"])
    skelvi_equation(p, ["", "", "", ""])
    p.tab_to("النتيجة")
    mark = p.press("space")
    message(p, "كل عدد حل لهذه المعادلة", mark)
    skelvi_equation(p, ["1.5E308", "", "-1.5E308", ""])
    p.tab_to("النتيجة")
    mark = p.press("space")
    message(p, "الناتج أكبر من أن يُحسب", mark)


def brunthe(p):
    # Required before any given: the warning, twice (the box clearing itself asks again).
    p.tab_to("الطول هو المطلوب")
    mark = p.press("space")
    closing = message(p, "أدخل قيم المعطيات أولاً", mark, then="alert")
    message(p, "أدخل قيم المعطيات أولاً", closing)
    p.tab_to("المحيط من المعطيات")
    p.press("space")
    p.tab_to("المحيط المعطى")
    p.type("35199.03764")
    p.tab_to("الطول هو المطلوب")
    p.press("space")
    p.tab_to("الناتج المطلوب هو")
    mark = p.press("space")
    heard(p, "the formula and the answer", ["طول ضلع المربع =محيط المربع÷4", "8799.75941"], mark)
    read_on_focus(p, "الناتج المطلوب", ["الناتج المطلوب", "8799.75941", "طول ضلع المربع =محيط المربع÷4"])
    read_on_focus(p, "المحيط المعطى", ["المحيط المعطى", "35199.03764"])


SCENARIOS = {"varnok": varnok, "skelvi": skelvi, "brunthe": brunthe}


def run_orca(prefs, log):
    """Orca's own start, as its command does it with --user-prefs and --debug-file, less the
    command's single-instance rule: the command looks for processes named orca among all of the
    user's on the machine, and with --replace kills them, without it refuses to start beside
    them. A check on a shared machine must neither end another session's Orca nor be stopped by
    one; this Orca runs as a python3 process of its own."""
    from orca import debug, orca

    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w")
    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


def report_last_words(log):
    if os.path.exists(log):
        with open(log) as f:
            print("Orca's last words:\n" + "".join([line for line in f if "SPEECH OUTPUT" in line
                                                    or KEY_PRESS.match(line)][-40:]))
        print("Orca's whole log: " + log)


def main():
    args = sys.argv[1:]
    keep = None
    if args[:1] == ["--keep"]:
        keep, args = args[1], args[2:]
    problems = []
    scratch = None
    if keep:
        # Orca's logs of the last run, for whoever reads a failure.
        shutil.rmtree(keep, ignore_errors=True)
        os.makedirs(keep)
    else:
        scratch = tempfile.TemporaryDirectory(prefix="orca-speech-")
        keep = scratch.name
    runtime = xsession.short_folder("rt-")
    try:
        with xsession.XServer(window_manager=True) as x:
            try:
                xsession.own_runtime_folder(runtime, x.display)
                Atspi.init()
                problems += speak_with(x, keep, args)
            finally:
                # What D-Bus started for this session ends while the X server it uses is there.
                end_processes(session_processes())
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    if scratch:
        scratch.cleanup()
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


def speak_with(x, keep, args):
    """Runs each program's scenario against Orca; returns the problems found."""
    problems = []
    # Each program meets an Orca of its own, so that one program's fault cannot silence Orca for
    # the next.
    for item in args:
        name, path = item.split("=", 1)
        print(name + ":")
        if name not in SCENARIOS:
            print("  no Orca scenario written for it yet")
            continue
        session = program = None
        failed = False
        try:
            session = Session(x, os.path.join(keep, name))
            program = Program(session, name, path)
            SCENARIOS[name](program)
        except (Failed, xsession.XError, subprocess.CalledProcessError, gi.repository.GLib.Error) as e:
            problems.append("%s: %s" % (name, e))
            failed = True
        finally:
            if program:
                program.close()
            if session:
                session.close()
        if failed:
            report_last_words(os.path.join(keep, name, "orca.log"))
    return problems


if __name__ == "__main__":
    if sys.argv[1:2] == ["--orca"]:
        sys.exit(run_orca(*sys.argv[2:4]))
    sys.exit(main())
