#!/usr/bin/python3
"""Runs Orca, the screen reader of Linux desktops, against each real program and checks from
Orca's own record of what it spoke that a blind user hears every result, step and message:
the keyboard alone drives each program (Tab to a control, type, Space or Enter on a button), as
a user who cannot see the window does. Orca speaks through speech-dispatcher and its espeak-ng
module, whose sound goes to ALSA's null device. Everything runs on a private X server with
openbox, on the D-Bus session this script is started in, with the session's own accessibility
bus, and everything started here or for this session ends with it. Orca, the programs and
speech-dispatcher run in one locale, C or Arabic (ar_EG.UTF-8, made from Debian's locale sources
where the machine lacks it), so that Orca says its own words in English or in Arabic. Run it
inside its own D-Bus session, one program or several (each then after the other):

    dbus-run-session -- orcaspeech.py [--keep FOLDER] [--locale ar_EG.UTF-8] name=PATH ...

Beside what a user hears of every result, step and message, it checks what a user must not miss
or need not hear: a negative number and every relation said as espeak-ng's Arabic voice says
them, not heard as the positive one or not at all; Brunthe's answer box emptied when another
quantity is required or an answer fails; a unit list's chosen unit; what a category switch, a
reset or a given shown changes, said once, the focus staying where it is; a window's note, the
help window's examples and the values of boxes in flat review; no role word before a notice and
a box's value said once, after its name.

Every wait is on state, never on time: where the focus is comes from AT-SPI (the focused
state), and what Orca answers to a key is what it speaks after its handling of that key (the key's
echo) has begun. Before each key Orca has handled every event it was sent and said nothing for a
moment; before the first, it has also announced the window and the control with the focus.
"""

import gettext
import os
import pty
import re
import select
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
from windowfacts import accessible_app, focused_in  # noqa: E402

# How long Orca may take to speak what a key or a press calls for, on a loaded two-core machine
# with the sanitized build: a wait only runs this long when the test is failing anyway.
SPEECH_TIMEOUT = 45
# Orca's "SPEECH OUTPUT: 'text'" lines; a text with a quote in it is written in double quotes.
# The voice follows, or a list of voices where Orca speaks a line of its flat review.
SPOKEN = re.compile(r"SPEECH OUTPUT: (?:'(.*)'|\"(.*)\")\s*(?:\{.*\}|\[\{.*\}\])?$")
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
# The keysyms Orca's log names a key by, where xdotool's name differs.
KEYSYMS = {"shift+Tab": "Backtab", "KP_Enter": "Return"}


class Words:
    """Orca's own words in a locale, as Orca finds them: the role names from at-spi2-core's
    translations, its messages from its own; Debian's Arabic Orca leaves some in English."""

    def __init__(self, locale):
        languages = [locale.split(".")[0]] if locale not in ("C", "C.UTF-8") else ["C"]
        roles = gettext.translation("at-spi2-core", "/usr/share/locale", languages=languages, fallback=True)
        orca = gettext.translation("orca", "/usr/share/locale", languages=languages, fallback=True)
        self.frame = roles.gettext("frame")
        self.alert = roles.gettext("alert")
        self.notification = roles.gettext("notification")
        self.on = orca.gettext("Screen reader on.").rstrip(".")


def locale_settings(locale, folder):
    """The environment that gives Orca, speech-dispatcher and the programs the locale: the
    machine's own where it has it, otherwise one made from Debian's locale sources (the
    locales package) into the folder."""
    if locale in ("C", "C.UTF-8"):
        return {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LANGUAGE": ""}
    settings = {"LANG": locale, "LC_ALL": locale, "LANGUAGE": ""}
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    normal = locale.replace("UTF-8", "utf8")
    if normal not in have and locale not in have:
        name, charmap = locale.split(".")
        made = subprocess.run(["localedef", "-i", name, "-f", charmap, os.path.join(folder, locale)],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise Failed("the locale %s could not be made (%s); tools/install-deps test installs locales"
                         % (locale, made.stderr.strip() or made.stdout.strip()))
        settings["LOCPATH"] = folder
    return settings

SPEECHD_CONF = """LogLevel 3
LogDir "%(logs)s"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ar"
"""

# The espeak-ng module's settings as the system gives them, at a faster rate: the module hands
# speech-dispatcher every sample it makes through a pipe read a byte at a time, which at the
# normal rate costs a session some 60 % of its processor time. What Orca says is its own words
# either way, and the check reads them from Orca's record, not from the sound.
ESPEAK_RATES = {"EspeakNormalRate": 3000, "EspeakMaxRate": 3090}


def espeak_module_conf(system="/etc/speech-dispatcher/modules/espeak-ng.conf"):
    try:
        with open(system, encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines() if (line.split() or [""])[0] not in ESPEAK_RATES]
    except FileNotFoundError:
        lines = []
    return "\n".join(lines + ["%s %d" % item for item in ESPEAK_RATES.items()]) + "\n"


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
    machine does. Each is a pidfd, which names that one process even once its pid, freed, is
    another's: pids come round again within seconds while other checks start many processes."""
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"].encode()
    own = {os.getpid(), os.getppid()}
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in own:
            continue
        try:
            pidfd = os.pidfd_open(int(entry))
        except OSError:
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            environ = []
        # While the pidfd's process has not ended, the pid read from is its own.
        if b"DBUS_SESSION_BUS_ADDRESS=" + address in environ and not ended(pidfd):
            found.append(pidfd)
        else:
            os.close(pidfd)
    return found


def ended(pidfd, timeout=0):
    """Whether the pidfd's process has ended, waiting up to `timeout` seconds for it."""
    return bool(select.select([pidfd], [], [], timeout)[0])


def end_processes(pidfds):
    for pidfd in pidfds:
        try:
            signal.pidfd_send_signal(pidfd, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 5
    for pidfd in pidfds:
        if not ended(pidfd, max(0, deadline - time.monotonic())):
            try:
                signal.pidfd_send_signal(pidfd, signal.SIGKILL)
            except ProcessLookupError:
                pass
        os.close(pidfd)


class Session:
    """Orca and speech-dispatcher on the private X server, each started and ended here, in the
    locale."""

    def __init__(self, x, folder, locale="C.UTF-8"):
        self.x = x
        os.makedirs(folder)
        self.words = Words(locale)
        places = os.path.join(folder, "locale")
        os.makedirs(places)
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
        modules = os.path.join(speechd, "modules")
        os.makedirs(modules)
        with open(os.path.join(modules, "espeak-ng.conf"), "w") as f:
            f.write(espeak_module_conf())
        # Orca's words in the locale: the checks read them as Words gives them.
        self.env = x.env(XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(folder, "data"),
                         XDG_CACHE_HOME=os.path.join(folder, "cache"), HOME=folder,
                         **locale_settings(locale, places))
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
            self.record.wait("that it is on", lambda t: t.startswith(self.words.on), mark, timeout=60)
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


def names(utterance, name, known=()):
    """Whether Orca's utterance names that control: its name, then its role and state words
    ("text", "push button", "check box not checked", or in Arabic "نص", "زر ضغط"), and not a
    longer name of another control ("الناتج المطلوب هو" is not "الناتج المطلوب"). Without the
    names of the window's controls, the role and state words are taken to be in English."""
    if not utterance.startswith(name):
        return False
    if not known:
        return not ARABIC.search(utterance[len(name):])
    return not any(len(other) > len(name) and other.startswith(name) and utterance.startswith(other)
                   for other in known)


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
        self.words = session.words
        self.first = self.record.wait("the window of " + name, lambda t: t.endswith(self.words.frame + "."), mark)
        focus = self.focused_control()
        self.record.wait("%s: the control with the focus, %r" % (name, focus.get_name()),
                         lambda t: names(t, focus.get_name(), self.known_names()), mark)
        self.record.quiet()
        self.start = mark

    def _find(self):
        return accessible_app(Atspi, self.process.pid)

    def known_names(self):
        """The names of the controls of the program's windows shown now."""
        found = set()

        def walk(node):
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is not None and child.get_role() not in (Atspi.Role.LIST_ITEM,):
                    found.add(child.get_name() or "")
                    walk(child)
        for i in range(self.app.get_child_count()):
            window = self.app.get_child_at_index(i)
            if window is not None:
                walk(window)
        found.discard("")
        return found

    def focused(self):
        """The control that holds the focus, as AT-SPI tells it now, or None."""
        self.app.clear_cache()  # states as the program holds them, not as this process last read them
        for i in range(self.app.get_child_count()):
            window = self.app.get_child_at_index(i)
            if window is not None and window.get_state_set().contains(Atspi.StateType.ACTIVE):
                return focused_in(Atspi, window)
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
        return self.record.handled([KEYSYMS.get(key, key)], mark)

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

    def tab_to(self, name, limit=25, key="Tab"):
        """Presses Tab (or Shift+Tab) until the control of that name holds the focus, as AT-SPI
        tells it, and Orca has named it after the key's echo, as a user finds a control by ear;
        returns what Orca spoke on reaching it."""
        for _ in range(limit):
            # A control holds the focus before the key (a closing message box hands it back).
            before = self.focused_control()
            echo = self.key(key)
            reached = self.focused_control(other_than=before)
            known = self.known_names()
            self.record.wait("%s: the control reached by %s, %r" % (self.name, key, reached.get_name()),
                             lambda t: names(t, reached.get_name(), known), echo)
            spoken = self.settle(echo)
            if reached.get_name() == name:
                return spoken
        raise Failed("%s: %s never reached %r" % (self.name, key, name))

    def press(self, key="space"):
        """Presses the focused button; returns the place in the record after which Orca answers."""
        return self.key(key)

    def close(self):
        xsession.stop(self.process)


def message(program, text, mark, then="frame"):
    """Orca reads the message box with its text; Enter closes it, and Orca reads what comes then:
    the window again ("frame"), or another message box ("alert"). Returns the place where Orca
    began to handle the Enter."""
    words = program.words
    spoken = program.record.wait("%s: the message %r" % (program.name, text), lambda t: t.rstrip(".") == text, mark)
    if not any(t.startswith(words.alert) for t in spoken):
        raise Failed("%s: the message %r was not read as an alert: %r" % (program.name, text, spoken))
    print("  %s: Orca read the message %r" % (program.name, spoken[-2:]))
    closing = program.press("Return")
    after = words.frame + "." if then == "frame" else words.alert
    program.record.wait("what comes after the message", lambda t: t.startswith(after) or t.endswith(after), closing)
    return closing


def espeak_words(text):
    """What espeak-ng's Arabic voice makes of the text, word by word, as its phoneme listing
    gives it."""
    listing = subprocess.run(["espeak-ng", "-q", "-x", "-v", "ar"], input=text, capture_output=True, text=True,
                             check=True).stdout
    return listing.split()


# Every run of digits, as the comparison of what espeak-ng says reads it.
DIGITS = re.compile(r"[0-9\u0660-\u0669]+")


def heard_apart(program, what, spoken, other):
    """espeak-ng's Arabic voice says the two texts differently, as a listener hears them: what is
    said around their numbers differs. Its phoneme listing of a number's digits holds stray bytes
    that change from run to run, so every run of digits is read as 1 on both sides."""
    said, otherwise = espeak_words(DIGITS.sub("1", spoken)), espeak_words(DIGITS.sub("1", other))
    if said == otherwise:
        raise Failed("%s: %s is heard as %r, as %r is: %r" % (program.name, what, spoken, other, " ".join(said)))
    print("  %s: %s, %r, is heard %r" % (program.name, what, spoken, " ".join(espeak_words(spoken))))


def relations_said(program, what, spoken, shown):
    """Each sign and relation the screen shows is heard: what Orca says differs, for espeak-ng's
    Arabic voice, from the shown text with that sign or relation left out."""
    for sign in "-=÷×+":
        if sign in shown:
            heard_apart(program, "%s without its %r" % (what, sign), spoken, shown.replace(sign, " "))


def announced(program, what, parts, mark):
    """Orca speaks, once, a notice that holds every part in order, with no role word before it;
    returns it."""
    def match(text):
        at = 0
        for part in parts:
            at = text.find(part, at)
            if at < 0:
                return False
            at += len(part)
        return True
    spoken = program.record.wait("%s: %s %r" % (program.name, what, parts), match, mark)
    notice = spoken[-1]
    if notice.startswith(program.words.notification):
        raise Failed("%s: %s was read with a role word: %r" % (program.name, what, notice))
    said = [t for t in program.settle(mark) if match(t)]
    if len(said) != 1:
        raise Failed("%s: %s was said %d times: %r" % (program.name, what, len(said), said))
    print("  %s: Orca spoke %r" % (program.name, notice))
    return notice


def shown_value(value):
    """A number as the box shows it, standing alone in an utterance."""
    return re.compile(r"(?<![0-9.\-])%s(?![0-9])" % re.escape(value))


def read_once(program, name, value, then=(), key="Tab"):
    """Tab reaches the box: Orca names it, then says its value once (not before its name too),
    then what relates to it; returns what it said from the box's name on."""
    spoken = program.tab_to(name, key=key)
    known = program.known_names()
    named = next((i for i, t in enumerate(spoken) if names(t, name, known)), None)
    if named is None:
        raise Failed("%s: on reaching %r Orca spoke %r, not its name" % (program.name, name, spoken))
    values = [i for i, t in enumerate(spoken) if shown_value(value).search(t)]
    if len(values) != 1 or values[0] < named:
        raise Failed("%s: on reaching %r Orca spoke %r: its value %r not once after its name"
                     % (program.name, name, spoken, value))
    joined = " ".join(spoken[named:])
    at = 0
    for part in then:
        found = joined.find(part, at)
        if found < 0:
            raise Failed("%s: on reaching %r Orca spoke %r, not %r" % (program.name, name, spoken, part))
        at = found + len(part)
    print("  %s: on %r Orca spoke %r" % (program.name, name, spoken[named:]))
    return joined


def not_read(program, name, value):
    """Tab reaches the box, and Orca says nothing of that earlier value."""
    spoken = program.tab_to(name)
    if any(shown_value(value).search(t) for t in spoken):
        raise Failed("%s: on reaching %r Orca still spoke %r: %r" % (program.name, name, value, spoken))
    print("  %s: on %r Orca spoke %r" % (program.name, name, spoken))
    return spoken


def focus_stays(program, name):
    """The focus is still on the control of that name, as AT-SPI tells it."""
    focus = program.focused()
    if focus is None or focus.get_name() != name:
        raise Failed("%s: the focus moved from %r to %r" % (program.name, name, focus and focus.get_name()))


def review_line(program, wanted, unwanted=()):
    """Orca's flat review reads the line the focus is on: every wanted text in it, and none of
    the unwanted (a box's name in place of its value)."""
    mark = program.key("KP_Up")
    line = program.record.wait("%s: the flat review of the line" % program.name, lambda t: bool(t.strip()), mark)[-1]
    missing = [w for w in wanted if not shown_value(w).search(line) and w not in line]
    there = [u for u in unwanted if u in line]
    if missing or there:
        raise Failed("%s: flat review read %r: %r missing, %r there" % (program.name, line, missing, there))
    print("  %s: flat review read %r" % (program.name, line))


def note_at_start(program, note, first):
    """Orca read the window's note as the window opened, after its name and before the control
    with the focus."""
    spoken = program.record.since(program.start)
    window = next((i for i, t in enumerate(spoken) if t.endswith(program.words.frame + ".")), None)
    control = next((i for i, t in enumerate(spoken) if names(t, first, program.known_names())), None)
    said = [i for i, t in enumerate(spoken) if note in t]
    if window is None or control is None or not said or not window < said[0] < control:
        raise Failed("%s: as the window opened Orca spoke %r, not its note %r between its name and %r"
                     % (program.name, spoken, note, first))
    print("  %s: as the window opened Orca spoke %r" % (program.name, spoken[said[0]]))


def never_spoken(program, what, text, mark):
    said = [t for t in program.record.since(mark) if text in t]
    if said:
        raise Failed("%s: %s: %r" % (program.name, what, said))


def no_role_word_before_a_notice(program):
    """Orca never said the role word of a notification, which Debian's Arabic Orca says in
    English."""
    said = [t for t in program.record.since(program.start) if t.startswith(program.words.notification)]
    if said:
        raise Failed("%s: Orca named notices' role: %r" % (program.name, said))


def varnok(p):
    # The source list has the focus at start: the first unit, then the fourth of the target list.
    mark = p.press("Down")
    p.record.wait("a unit chosen", lambda t: "كيلو متر" in t, mark)
    p.tab_to("وحدة الطول المحول إليها")
    for _ in range(3):
        p.key("Down")
    mark = p.press("Down")
    p.record.wait("the target unit", lambda t: t.startswith("متر"), mark)
    # Back to a list: Orca says its chosen unit, after the list's name.
    for name, key, unit in (("وحدة الطول المحول منها", "shift+Tab", "كيلو متر"),
                            ("وحدة الطول المحول إليها", "Tab", "متر")):
        spoken = p.tab_to(name, key=key)
        known = p.known_names()
        named = next((i for i, t in enumerate(spoken) if names(t, name, known)), None)
        if named is None or not any(t.rstrip(".") == unit or t.startswith(unit + " ") for t in spoken[named:]):
            raise Failed("varnok: back on %r Orca spoke %r, not its chosen unit %r" % (name, spoken, unit))
        print("  varnok: back on %r Orca spoke %r" % (name, spoken))
        # Orca's where-am-I says it too.
        mark = p.key("KP_Enter")
        spoken = p.settle(mark)
        if not any(t.rstrip(".") == unit for t in spoken):
            raise Failed("varnok: where-am-I on %r spoke %r, not its chosen unit %r" % (name, spoken, unit))
        print("  varnok: where-am-I on %r spoke %r" % (name, spoken))
    # A result, then its negative: heard apart, as the notice and on the result box; the value
    # said once, after the box's name.
    heard = {}
    for amount, result in (("21", "21000"), ("-21", "-21000")):
        p.tab_to("المقدار المراد تحويله")
        p.type(amount)
        p.tab_to("تحويل")
        mark = p.press("space")
        notice = announced(p, "the result with its unit", ["ناتج التحويل", result.lstrip("-"), "متر"], mark)
        box = read_once(p, "ناتج التحويل", result, then=["متر"])
        heard[result] = notice, box
    heard_apart(p, "the negative result", heard["-21000"][0], heard["21000"][0])
    heard_apart(p, "the negative result in its box", heard["-21000"][1], heard["21000"][1])
    # Another category: what it empties is said once, the focus staying on the option buttons.
    p.tab_to("الأطوال")
    mark = p.press("Down")
    announced(p, "what the category switch emptied", ["ناتج التحويل فارغ", "لا وحدة مختارة"], mark)
    focus = p.focused()
    if focus is None or focus.get_role() != Atspi.Role.RADIO_BUTTON:
        raise Failed("varnok: the category switch moved the focus to %r" % (focus and focus.get_name()))
    mark = p.press("Up")
    p.settle(mark)
    # A divisor of 0: the conversion fails, and no result is spoken for it.
    p.tab_to("وحدة الطول المحول منها")
    p.press("Down")
    p.tab_to("وحدة الطول المحول إليها")
    p.press("Down")
    p.tab_to("المقسوم عليه")
    p.type("0")
    p.tab_to("تحويل")
    mark = p.press("space")
    after = p.settle(mark)
    told = [t for t in after if re.search(r"ناتج التحويل [0-9]", t)]
    if told:
        raise Failed("varnok: a failed conversion was spoken as a result: %r" % told)
    print("  varnok: after the failed conversion Orca spoke %r" % after)
    no_role_word_before_a_notice(p)


SKELVI_BOXES = ["المربع الأول: معامل س قبل علامة المساواة", "المربع الثاني: العدد الثابت قبل علامة المساواة",
                "المربع الثالث: معامل س بعد علامة المساواة", "المربع الرابع: العدد الثابت بعد علامة المساواة"]
SKELVI_NOTE = ("عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد "
               "أحياناً وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب")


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
    note_at_start(p, SKELVI_NOTE, SKELVI_BOXES[0])
    # The first box has the focus at start; Tab selects a box's text, so typing replaces it.
    skelvi_equation(p, ["1", "3", "1", "5"])
    p.tab_to("النتيجة")
    mark = p.press("space")
    closing = message(p, "لا يوجد حل لهذه المعادلة", mark)
    announced(p, "the first step", ["الخطوة الأولى: 0 س", "2"], mark)
    never_spoken(p, "the note was read again as the window came back", SKELVI_NOTE, closing)
    # An equation, then its mirror with a negative x: each step and x heard apart, every
    # relation heard; x said once on its box, after its name.
    heard = {}
    for values, x, steps in ((["10", "1", "3", "4"], "0.428571428571429",
                              ["الخطوة الأولى: 7 س = 3", "الخطوة الثانية: س = 3 على 7"]),
                             (["3", "1", "10", "4"], "-0.428571428571429",
                              ["الخطوة الأولى: -7 س = 3", "الخطوة الثانية: س = 3 على -7"])):
        skelvi_equation(p, values)
        p.tab_to("النتيجة")
        mark = p.press("space")
        notice = announced(p, "both steps and x", ["الخطوة الأولى:", "الخطوة الثانية:", "الناتج: قيمة س",
                                                    x.lstrip("-")], mark)
        parts = notice.rstrip(".").split("، ")
        for part, shown in zip(parts, steps):
            relations_said(p, "the step %r" % shown, part, shown)
        heard[x] = parts, read_once(p, "الناتج: قيمة س", x)
    for positive, negative in zip(heard["0.428571428571429"][0], heard["-0.428571428571429"][0]):
        heard_apart(p, "the negative %r" % negative, negative, positive)
    heard_apart(p, "the negative x in its box", heard["-0.428571428571429"][1], heard["0.428571428571429"][1])
    # Flat review of the equation row reads the numbers, not the boxes' names.
    p.tab_to(SKELVI_BOXES[0])
    review_line(p, ["3", "1", "10", "4"], unwanted=SKELVI_BOXES)
    # The reset: what it empties is said once, the focus staying on its button.
    p.tab_to("من جديد")
    mark = p.press("space")
    announced(p, "what the reset emptied", ["المربعات الأربعة فارغة", "الناتج فارغ", "الخطوات مخفية"], mark)
    focus_stays(p, "من جديد")
    skelvi_equation(p, ["", "", "", ""])
    p.tab_to("النتيجة")
    mark = p.press("space")
    message(p, "كل عدد حل لهذه المعادلة", mark)
    skelvi_equation(p, ["1.5E308", "", "-1.5E308", ""])
    p.tab_to("النتيجة")
    mark = p.press("space")
    message(p, "الناتج أكبر من أن يُحسب", mark)
    # The help window: Orca reads its six examples as it opens, then its button.
    p.tab_to("طريقة الأستخدام")
    mark = p.press("space")
    p.record.wait("skelvi: the help window's button", lambda t: names(t, "البرنامج", p.known_names()), mark)
    spoken = " ".join(p.settle(mark))
    examples = spoken.count("لحل معادلة على الصورة")
    if "شرح طريقة عمل البرنامج" not in spoken or examples != 6 or spoken.count("في المربع الرابع") != 6:
        raise Failed("skelvi: the help window opened with %r, not its heading and six examples" % spoken)
    print("  skelvi: the help window opened with %r" % spoken)
    mark = p.press("space")
    p.record.wait("skelvi: the solver window again", lambda t: t.startswith("برنامج لحل Skelvi"), mark)
    never_spoken(p, "the note was read again as the window came back", SKELVI_NOTE, mark)
    no_role_word_before_a_notice(p)


BRUNTHE_NOTE = "ملاحظة : يجب أن تكون وحدات القياس المستخدمة موحدة"
SIDE_FROM_PERIMETER = "طول ضلع المربع =محيط المربع÷4"


def brunthe(p):
    note_at_start(p, BRUNTHE_NOTE, p.focused().get_name())
    # Required before any given: the warning, twice (the box clearing itself asks again).
    p.tab_to("الطول هو المطلوب")
    mark = p.press("space")
    closing = message(p, "أدخل قيم المعطيات أولاً", mark, then="alert")
    closing = message(p, "أدخل قيم المعطيات أولاً", closing)
    never_spoken(p, "the note was read again as the window came back", BRUNTHE_NOTE, closing)
    # A given's box shows five Tabs away: said once, the focus staying on the check box.
    p.tab_to("المحيط من المعطيات")
    mark = p.press("space")
    announced(p, "the given's box shown", ["ظهر مربع المحيط المعطى"], mark)
    focus_stays(p, "المحيط من المعطيات")
    p.tab_to("الطول هو المطلوب")
    p.press("space")
    # A side, then its negative: heard apart, the formula's relations heard.
    heard = {}
    for perimeter, side in (("8", "2"), ("-8", "-2")):
        p.tab_to("المحيط المعطى")
        p.type(perimeter)
        p.tab_to("الناتج المطلوب هو")
        mark = p.press("space")
        notice = announced(p, "the formula and the answer", ["طول ضلع المربع", "الناتج المطلوب", side.lstrip("-")],
                           mark)
        formula, answer = notice.rstrip(".").split("، ")
        relations_said(p, "the formula", formula, SIDE_FROM_PERIMETER)
        heard[side] = answer, read_once(p, "الناتج المطلوب", side)
    heard_apart(p, "the negative answer", heard["-2"][0], heard["2"][0])
    heard_apart(p, "the negative answer in its box", heard["-2"][1], heard["2"][1])
    # The issue's own numbers.
    p.tab_to("المحيط المعطى")
    p.type("35199.03764")
    p.tab_to("الناتج المطلوب هو")
    mark = p.press("space")
    announced(p, "the formula and the answer", ["طول ضلع المربع", "8799.75941"], mark)
    read_once(p, "الناتج المطلوب", "8799.75941", then=["طول ضلع المربع"])
    read_once(p, "المحيط المعطى", "35199.03764")
    # Another quantity required: the answer is gone from beside its formula, which is said.
    p.tab_to("المساحة هي المطلوبة")
    mark = p.press("space")
    announced(p, "the area's formula, the answer emptied", ["مساحة المربع", "في نفسه", "الناتج المطلوب فارغ"], mark)
    spoken = not_read(p, "الناتج المطلوب", "8799.75941")
    if not any("مساحة المربع" in t for t in spoken):
        raise Failed("brunthe: the empty answer box read %r, not the area's formula" % spoken)
    # The area answered, under its own formula.
    p.tab_to("الطول هو المطلوب")
    p.press("space")
    p.tab_to("الناتج المطلوب هو")
    mark = p.press("space")
    announced(p, "the area's formula and the answer", ["مساحة المربع", "في نفسه", "77435765.6738836"], mark)
    # Flat review of the answer row reads the answer beside its formula, not the box's name.
    p.tab_to("الناتج المطلوب")
    review_line(p, ["77435765.6738836", "مساحة المربع"])
    # An answer that fails empties the box: the earlier answer is not read as its own.
    p.tab_to("المحيط المعطى")
    p.type("1e200")
    p.tab_to("الناتج المطلوب هو")
    mark = p.press("space")
    message(p, "الناتج أكبر من أن يُحسب", mark)
    not_read(p, "الناتج المطلوب", "77435765.6738836")
    no_role_word_before_a_notice(p)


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
    locale = "C.UTF-8"
    if args[:1] == ["--locale"]:
        locale, args = args[1], args[2:]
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
                problems += speak_with(x, keep, args, locale)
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


def speak_with(x, keep, args, locale="C.UTF-8"):
    """Runs each program's scenario against Orca in the locale; returns the problems found."""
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
            session = Session(x, os.path.join(keep, name), locale)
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
