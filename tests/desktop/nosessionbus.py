#!/usr/bin/python3
"""Each program started on a private X server where no session bus is named, with a scratch HOME,
leaves nothing behind once it has ended: nothing written under HOME (libdbus's autolaunch writes
~/.dbus/session-bus/) and no dbus-launch or dbus-daemon of its making still running.

    nosessionbus.py NAME=PATH...
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import xsession  # noqa: E402

BUS_PROGRAMS = ("dbus-launch", "dbus-daemon")


def bus_processes(home):
    """The pids of bus processes started with this HOME: only a run of this check gives it."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if f.read().strip() not in BUS_PROGRAMS:
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if ("HOME=" + home).encode() in environ:
            found.append(int(entry))
    return found


def written(home):
    return sorted(os.path.relpath(os.path.join(folder, name), home)
                  for folder, folders, files in os.walk(home) for name in folders + files)


def main():
    programs = [arg.split("=", 1) for arg in sys.argv[1:]]
    problems = []
    for name, path in programs:
        # An X server for each: a launched bus leaves its address on the server's root window,
        # where the next program would find it and launch none of its own.
        with xsession.XServer() as x, tempfile.TemporaryDirectory(prefix="nobus-home-") as home, \
                tempfile.TemporaryDirectory(prefix="nobus-runtime-") as runtime:
            os.chmod(runtime, 0o700)
            env = x.env(HOME=home, XDG_RUNTIME_DIR=runtime)
            for variable in ("DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
                env.pop(variable, None)
            x.watch.drain()
            program = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                # Qt's accessibility bridge asks for the session bus while the application is
                # made, before any window: by the time the window is mapped a bus launched
                # for it has been launched, and its file written.
                x.watch.next_window()
                ran = program.poll() is None
            finally:
                xsession.stop(program)
            err = program.stderr.read().decode(errors="replace")
            program.stderr.close()
            left = written(home)
            buses = bus_processes(home)
            print("%s: ran %s, wrote %s, left %s" % (name, ran, left or "nothing", buses or "no bus"))
            if not ran:
                problems.append("%s ended on its own: %s" % (name, err.strip()))
            if left:
                problems.append("%s wrote under HOME: %s" % (name, ", ".join(left)))
            for pid in buses:
                problems.append("%s left a bus process running: %d" % (name, pid))
                os.kill(pid, signal.SIGTERM)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
