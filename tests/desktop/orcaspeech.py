#!/usr/bin/python3
"""Runs Orca, the screen reader of Linux desktops, against each real program and checks from
Orca's own record of what it spoke that a blind user hears every result, step and message:
the keyboard alone drives each program (Tab to a control, type, Space or Enter on a button), as
a user who cannot see the window does. Orca speaks through speech-dispatcher and its espeak-ng
module, whose sound goes to ALSA's null device. Everything runs on a private X server with
openbox, on the D-Bus session this script is started in, with the session's own accessibility
bus, and everything started here or for this session ends with it. Run it inside its own D-Bus
session:

    dbus-run-session -- orcaspeech.py name=PATH ...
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402

# How long Orca may take to speak what a key or a press calls for, on a loaded two-core machine
# with the sanitized build: a wait only runs this long when the test is failing anyway.
SPEECH_TIMEOUT = 45
# Orca's "SPEECH OUTPUT: 'text'" lines; a text with a quote in it is written in double quotes.
SPOKEN = re.compile(r"SPEECH OUTPUT: (?:'(.*)'|\"(.*)\")\s*(?:\{.*\})?$")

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
    """What Orca spoke, read from its debug log as Orca writes it. Orca writes the log through a
    file that is line-buffered only when it is a terminal, so the log is a pseudo-terminal read
    here, and kept whole in a file for the failure reports."""

    def __init__(self, keep):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no echo, no added carriage returns
        self.path = os.ttyname(slave)
        self.slave = slave
        self.lines = []
        self.spoken = []  # (index into lines, text)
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
                    line = raw.decode("utf-8", "replace")
                    self.keep.write(line + "\n")
                    self.lines.append(line)
                    found = SPOKEN.search(line)
                    if found:
                        self.spoken.append((len(self.lines) - 1, found.group(1) or found.group(2) or ""))
                self.lock.notify_all()

    def mark(self):
        """A place in the record: what Orca speaks from now on comes after it."""
        with self.lock:
            return len(self.spoken)

    def since(self, mark):
        with self.lock:
            return [text for _, text in self.spoken[mark:]]

    def wait(self, what, match, mark, timeout=SPEECH_TIMEOUT):
        """Waits for Orca to speak, after the mark, a text that `match` accepts; returns the
        texts spoken after the mark up to and including it."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                texts = [text for _, text in self.spoken[mark:]]
                for i, text in enumerate(texts):
                    if match(text):
                        return texts[:i + 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failed("Orca did not speak %s within %d s; it spoke %r" % (what, timeout, texts))
                self.lock.wait(left)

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
        # Orca speaks the window as it becomes active, then the control with the focus.
        self.first = self.record.wait("the window of " + name, lambda t: t.endswith("frame."), mark)

    def key(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=self.session.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", "--", text], env=self.session.env, check=True)

    def tab_to(self, name, limit=25):
        """Presses Tab until Orca speaks the control of that name, as a user finds a control by
        ear; returns what Orca spoke on reaching it."""
        for _ in range(limit):
            mark = self.record.mark()
            self.key("Tab")
            # Each Tab is echoed, then the control reached is spoken, in a few utterances.
            self.record.wait("a control after Tab", lambda t: t != "tab ", mark)
            spoken = self.settle(mark)
            if any(names(t, name) for t in spoken):
                return spoken
        raise Failed("%s: Tab never reached %r" % (self.name, name))

    def settle(self, mark, quiet=0.5):
        """What Orca spoke after the mark, once it has said nothing new for a moment."""
        last = -1
        while True:
            now = self.record.mark()
            if now == last:
                return self.record.since(mark)
            last = now
            time.sleep(quiet)

    def press(self, key="space"):
        """Presses the focused button; returns the mark before the press."""
        mark = self.record.mark()
        self.key(key)
        return mark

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
    the window again, or another message box."""
    spoken = program.record.wait("%s: the message %r" % (program.name, text), lambda t: t.rstrip(".") == text, mark)
    if not any(t.startswith("alert") for t in spoken):
        raise Failed("%s: the message %r was not read as an alert: %r" % (program.name, text, spoken))
    print("  %s: Orca read the message %r" % (program.name, spoken[-2:]))
    closing = program.press("Return")
    program.record.wait("what comes after the message", lambda t: t.startswith(then) or t.endswith(then), closing)


def varnok(p):
    # The source list has the focus at start: the first unit, then the fourth of the target list.
    mark = p.press("Down")
    p.record.wait("a unit chosen", lambda t: "كيلو متر" in t, mark)
    p.tab_to("وحدة الطول المحول إليها")
    mark = p.press("Down")
    p.key("Down", "Down", "Down")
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
    after = p.settle(mark, quiet=1.5)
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
    message(p, "أدخل قيم المعطيات أولاً", mark, then="alert")
    message(p, "أدخل قيم المعطيات أولاً", p.record.mark() - 2)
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


def own_runtime_folder(folder):
    """Gives the services D-Bus starts for this session (the accessibility bus above all, whose
    socket lies in the runtime folder) a runtime folder of the session's own: another session
    sharing the folder, such as a test running beside this one, would take over that socket."""
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": folder},)),
                  None, Gio.DBusCallFlags.NONE, 10000, None)
    os.environ["XDG_RUNTIME_DIR"] = folder


def report_last_words(log):
    if os.path.exists(log):
        with open(log) as f:
            print("Orca's last words:\n" + "".join([line for line in f if "SPEECH OUTPUT" in line][-40:]))


def main():
    problems = []
    folder = tempfile.TemporaryDirectory(prefix="orca-speech-")
    # Sockets live in the runtime folder, and a socket's path holds at most 107 bytes.
    runtime = tempfile.mkdtemp(prefix="rt-", dir=None if len(tempfile.gettempdir()) < 50 else "/tmp")
    os.chmod(runtime, 0o700)
    try:
        own_runtime_folder(runtime)
        with xsession.XServer(window_manager=True) as x:
            # Each program meets an Orca of its own, so that one program's fault cannot silence
            # Orca for the next.
            for item in sys.argv[1:]:
                name, path = item.split("=", 1)
                print(name + ":")
                if name not in SCENARIOS:
                    print("  no Orca scenario written for it yet")
                    continue
                session = program = None
                failed = False
                try:
                    session = Session(x, os.path.join(folder.name, name))
                    program = Program(session, name, path)
                    SCENARIOS[name](program)
                except (Failed, xsession.XError, subprocess.CalledProcessError) as e:
                    problems.append("%s: %s" % (name, e))
                    failed = True
                finally:
                    if program:
                        program.close()
                    if session:
                        session.close()
                if failed:
                    report_last_words(os.path.join(folder.name, name, "orca.log"))
    finally:
        end_processes(session_processes())
        shutil.rmtree(runtime, ignore_errors=True)
    folder.cleanup()
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--orca"]:
        sys.exit(run_orca(*sys.argv[2:4]))
    sys.exit(main())
