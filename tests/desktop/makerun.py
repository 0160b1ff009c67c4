#!/usr/bin/python3
"""`make run` as a new user meets it: where no display is reachable it stops at once with one
sentence saying how to run instead of Qt's platform-plugin abort, an unknown program name is
refused before anything is built, and what it would build (make -n) is the program it starts
alone, with only what building and running need installed.

    makerun.py SOURCE_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xsession import UnusedDisplay  # noqa: E402


def make(source, env_changes, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "DISPLAY",
                                                            "WAYLAND_DISPLAY")}
    env.update(env_changes)
    run = subprocess.run(["make", "--no-print-directory", "-C", source, "run", *args], env=env,
                         capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout + run.stderr


def main():
    with UnusedDisplay() as display:
        return check(sys.argv[1], display)


def check(source, display):
    problems = []
    cases = [
        ("no DISPLAY", {}, ()),
        ("a DISPLAY nobody answers", {"DISPLAY": display}, ("APP=skelvi",)),
    ]
    for what, env, args in cases:
        code, out = make(source, env, *args)
        print("%s: exit %d: %s" % (what, code, out.strip()))
        said = [line for line in out.splitlines() if line.startswith("make run:")]
        if code == 0 or len(said) != 1:
            problems.append("%s: no one sentence saying how to run" % what)
        elif "desktop session" not in said[0] or "xvfb-run" not in said[0]:
            problems.append("%s: %r does not say how to run" % (what, said[0]))
        if "qt.qpa" in out or "cmake" in out:
            problems.append("%s: it went on to build or start the program" % what)

    code, out = make(source, {"DISPLAY": display}, "APP=foo")
    print("APP=foo: exit %d: %s" % (code, out.strip()))
    if code == 0 or "unknown program 'foo'" not in out:
        problems.append("APP=foo is not called unknown")
    if "cmake" in out or "install-deps" in out:
        problems.append("APP=foo: something was built first")

    for program in ("varnok", "brunthe"):
        env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
        plan = subprocess.run(["make", "--no-print-directory", "-n", "-C", source, "run", "APP=" + program],
                              env=env, capture_output=True, text=True, timeout=60).stdout
        builds = [line for line in plan.splitlines() if line.startswith("cmake --build")]
        print("make -n run APP=%s: %s" % (program, "; ".join(builds)))
        if len(builds) != 1 or not builds[0].endswith("--target " + program):
            problems.append("make run APP=%s builds %s, not %s alone" % (program, builds, program))
        installs = [line for line in plan.splitlines() if "install-deps" in line]
        if installs != ["tools/install-deps run"]:
            problems.append("make run APP=%s installs with %s, not the run list alone" % (program, installs))

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
