"""A private X server on which the real programs run, and a watch on their windows appearing.

Used by the real-window and screen-reader checks, the screenshots and the start-up benchmark.
Needs Xvfb (xvfb), xev and xwininfo (x11-utils) and stdbuf (coreutils).
"""

import os
import queue
import re
import select
import subprocess
import threading
import time


class XError(RuntimeError):
    pass


class XServer:
    """Xvfb on a free display, with a watch on the windows mapped on it."""

    def __init__(self, screen="1280x1024x24"):
        self.screen = screen
        self.display = None
        self.process = None
        self.watch = None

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
        self.watch = MapWatch(self.env())
        return self

    def __exit__(self, *exc):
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
