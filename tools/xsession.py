"""A private X server on which the real programs run, and a watch on their windows appearing.

Used by the real-window and screen-reader checks, the screenshots and the start-up benchmark.
Needs Xvfb (xvfb), xev, xprop and xwininfo (x11-utils), stdbuf (coreutils), and openbox where a
window manager is asked for.
"""

import os
import queue
import re
import select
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


class MapWatch:
    """Reports every top-level window mapped on the display, with the moment it was seen."""

    def __init__(self, env):
        self.events = queue.Queue()
        # stdbuf: xev writes through stdio, which a pipe would otherwise hold back.
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        time.sleep(0.5)  # xev says nothing when it is ready; give it time to select its events

    def _read(self):
        mapping = False
        for line in self.process.stdout:
            if line.startswith("MapNotify event"):
                mapping = True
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
