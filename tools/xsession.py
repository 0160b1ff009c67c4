"""A private X server on which the real programs run, and a watch on their windows appearing.

Used by the real-window and screen-reader checks, the screenshots and the start-up benchmark.
Needs Xvfb (xvfb), xev, xprop and xwininfo (x11-utils), stdbuf (coreutils), and openbox where a
window manager is asked for.
"""

import os
import queue
import re
import select
import socket
import subprocess
import tempfile
import threading
import time

# Openbox with its stock theme and layout, its title font named so that a check knows it.
OPENBOX_TITLE_FONT = ("DejaVu Sans", 12)  # family, pixels at 96 dpi (9 points)
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name>
    <titleLayout>NLIMC</titleLayout>
    <font place="ActiveWindow"><name>%(family)s</name><size>9</size><weight>Bold</weight></font>
    <font place="InactiveWindow"><name>%(family)s</name><size>9</size><weight>Bold</weight></font>
  </theme>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
""" % {"family": OPENBOX_TITLE_FONT[0]}


class Failed(Exception):
    """A check that did not hold, said in a sentence."""


def wait_for(what, condition, timeout=10):
    """Polls the condition until it gives a true value, which it returns; fails after the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed("timed out waiting for " + what)
        time.sleep(0.1)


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


class XError(RuntimeError):
    pass


class XServer:
    """Xvfb on a free display, with a watch on the windows mapped on it."""

    def __init__(self, screen="1280x1024x24", window_manager=False):
        self.screen = screen
        self.window_manager = window_manager
        self.display = None
        self.process = None
        self.watch = None
        self.wm = None
        self.wm_folder = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.process.kill()
                raise XError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise XError("Xvfb ended before naming its display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            self._start_window_manager()
        self.watch = MapWatch(self.env())
        return self

    def _start_window_manager(self):
        self.wm_folder = tempfile.TemporaryDirectory(prefix="openbox-")
        config = os.path.join(self.wm_folder.name, "rc.xml")
        with open(config, "w") as f:
            f.write(OPENBOX_CONFIG)
        self.wm = subprocess.Popen(["openbox", "--config-file", config], env=self.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.root_property("_NET_SUPPORTING_WM_CHECK"):
            if time.monotonic() > deadline or self.wm.poll() is not None:
                raise XError("openbox did not start")
            time.sleep(0.1)

    def root_property(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env(), capture_output=True, text=True).stdout

    def property(self, window, name):
        """The text xprop prints for one property of a window."""
        return subprocess.run(["xprop", "-id", window, name], env=self.env(), capture_output=True,
                              text=True).stdout

    def clients(self):
        """The top-level windows the window manager manages, oldest first."""
        return re.findall(r"0x[0-9a-f]+", self.root_property("_NET_CLIENT_LIST").split("#", 1)[-1])

    def next_client(self, known, timeout=20):
        """The id of the first managed window not in `known`, once it is mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.clients():
                if window not in known and "IsViewable" in subprocess.run(
                        ["xwininfo", "-id", window], env=self.env(), capture_output=True, text=True).stdout:
                    return window
            time.sleep(0.1)
        raise XError("no new window within %d s" % timeout)

    def active(self):
        """The window the window manager holds active, or None."""
        found = re.search(r"window id # (0x[0-9a-f]+)", self.root_property("_NET_ACTIVE_WINDOW"))
        return found.group(1) if found else None

    def wait_active(self, window, timeout=20):
        """Waits until the window manager holds the window active, so that keys go to it."""
        deadline = time.monotonic() + timeout
        while self.active() is None or int(self.active(), 16) != int(window, 16):
            if time.monotonic() > deadline:
                raise XError("window %s not active within %d s (the active one is %s)"
                             % (window, timeout, self.active()))
            time.sleep(0.05)

    def __exit__(self, *exc):
        if self.wm:
            stop(self.wm)
        if self.wm_folder:
            self.wm_folder.cleanup()
        if self.watch:
            self.watch.close()
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.update(extra)
        return env

    def geometry(self, window):
        """The window's place and size on the screen: (x, y, width, height)."""
        out = subprocess.run(["xwininfo", "-id", window], env=self.env(), capture_output=True, text=True,
                             check=True).stdout

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", out).group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))


# The root window's property that tells the watch xev has selected its events.
WATCH_READY = "_CALC_MAP_WATCH_READY"


class MapWatch:
    """Reports every top-level window mapped on the display, with the moment it was seen."""

    def __init__(self, env, timeout=20):
        self.events = queue.Queue()
        self.ready = threading.Event()
        # stdbuf: xev writes through stdio, which a pipe would otherwise hold back.
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event",
                                         "property"], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        # xev says nothing when it has selected its events: a change of a root property it then
        # reports says so.
        deadline = time.monotonic() + timeout
        while not self.ready.is_set():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise XError("xev did not start watching the display")
            subprocess.run(["xprop", "-root", "-f", WATCH_READY, "8s", "-set", WATCH_READY, "yes"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.ready.wait(0.1)

    def _read(self):
        mapping = False
        for line in self.process.stdout:
            if line.startswith("MapNotify event"):
                mapping = True
                continue
            if "(%s)" % WATCH_READY in line:
                self.ready.set()
                continue
            if mapping:
                mapping = False
                found = re.search(r"window (0x[0-9a-f]+), override (YES|NO)", line)
                if found and found.group(2) == "NO":
                    self.events.put((time.monotonic(), found.group(1)))

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def next_window(self, timeout=20):
        """(moment, window id) of the next window mapped."""
        try:
            return self.events.get(timeout=timeout)
        except queue.Empty:
            raise XError("no window was mapped within %d s" % timeout) from None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()


def _served(number):
    """Whether an X server answers on that display number, at its socket's path or in the abstract
    namespace, where a server in another mount namespace may have it without a file here."""
    for address in ("/tmp/.X11-unix/X%d" % number, "\0/tmp/.X11-unix/X%d" % number):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(address)
                return True
            except OSError:
                pass
    return False


class UnusedDisplay:
    """An X display that no server serves, held for the length of a with-block: its number's lock
    file, which an X server reads before it takes a number, is made here and names this process,
    so that no server started meanwhile takes it.

        with UnusedDisplay() as display:   # ":9999"
    """

    def __init__(self):
        self.lock = None

    def __enter__(self):
        for number in range(9999, 9000, -1):
            lock = "/tmp/.X%d-lock" % number
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except OSError:
                continue
            with os.fdopen(fd, "w") as f:
                f.write("%10d\n" % os.getpid())
            if _served(number):
                os.remove(lock)
                continue
            self.lock = lock
            return ":%d" % number
        raise XError("no unused X display number")

    def __exit__(self, *exc):
        if self.lock:
            os.remove(self.lock)
            self.lock = None


def own_runtime_folder(folder, display=None):
    """Gives the services D-Bus starts for the session this process runs in (the accessibility
    bus above all, whose socket lies at a fixed place in the runtime folder) a runtime folder of
    the session's own, and the X server where one is named: another session sharing the folder,
    such as a check running beside this one, would take over that socket. Needs python3-gi."""
    from gi.repository import Gio, GLib

    environment = {"XDG_RUNTIME_DIR": folder}
    if display:
        environment["DISPLAY"] = display
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", GLib.Variant("(a{ss})", (environment,)),
                  None, Gio.DBusCallFlags.NONE, 10000, None)
    os.environ.update(environment)


def short_folder(prefix):
    """A new folder for sockets, readable by this user alone: a socket's path holds at most 107
    bytes, so it lies in /tmp where TMPDIR is long."""
    folder = tempfile.mkdtemp(prefix=prefix, dir=None if len(tempfile.gettempdir()) < 50 else "/tmp")
    os.chmod(folder, 0o700)
    return folder


def dark_palette(folder):
    """Environment that gives the programs qt6ct's dark scheme, through its platform theme."""
    config = os.path.join(folder, "qt6ct")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\n"
                "style=Fusion\n")
    return {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": folder}


def peak_memory_kib(pid):
    """Peak resident memory of a running process, in KiB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise XError("no VmHWM for process %d" % pid)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
