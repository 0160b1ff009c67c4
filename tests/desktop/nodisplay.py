#!/usr/bin/python3
"""Each program started where no display can be reached says so in one sentence and exits with
status 1: no abort, no core, none of Qt's plugin report.

    nodisplay.py NAME=PATH...
"""

import os
import sys
import subprocess
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xsession import UnusedDisplay  # noqa: E402


def run(path, env):
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    base.update(env)
    # A core, were one dumped, would land in the scratch folder the run is started in.
    with tempfile.TemporaryDirectory(prefix="nodisplay-") as folder:
        done = subprocess.run([os.path.abspath(path)], env=base, cwd=folder, capture_output=True, text=True, timeout=60)
        left = os.listdir(folder)
    return done.returncode, done.stdout, done.stderr, left


def main():
    programs = [arg.split("=", 1) for arg in sys.argv[1:]]
    problems = []
    with UnusedDisplay() as display, tempfile.TemporaryDirectory(prefix="nodisplay-runtime-") as runtime:
        os.chmod(runtime, 0o700)
        cases = [
            ("X11", {"DISPLAY": display},
             'cannot open a window, because the X display "%s" cannot be reached; '
             'start it from a desktop session.' % display),
            ("X11 asked for", {"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"},
             'cannot open a window, because the X display "%s" cannot be reached; '
             'start it from a desktop session.' % display),
            ("no DISPLAY", {},
             'cannot open a window, because no display is set (DISPLAY is empty); '
             'start it from a desktop session.'),
            ("Wayland", {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "no-compositor",
                         "XDG_RUNTIME_DIR": runtime},
             'cannot open a window, because the Wayland display "no-compositor" cannot be reached; '
             'start it from a desktop session.'),
        ]
        for name, path in programs:
            for what, env, sentence in cases:
                code, out, err, left = run(path, env)
                print("%s, %s: exit %d: %s" % (name, what, code, err.strip()))
                if code < 0:
                    problems.append("%s, %s: ended by signal %d" % (name, what, -code))
                elif code != 1:
                    problems.append("%s, %s: exit status %d, not 1" % (name, what, code))
                if err != "%s: %s\n" % (name, sentence):
                    problems.append("%s, %s: said %r, not the one sentence" % (name, what, err))
                if out:
                    problems.append("%s, %s: wrote %r on its output" % (name, what, out))
                if left:
                    problems.append("%s, %s: left %s behind" % (name, what, left))
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
