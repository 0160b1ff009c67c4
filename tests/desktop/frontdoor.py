#!/usr/bin/python3
"""The commands a user types name the programs of programs.list, exactly: `make -n run` builds
and starts the first alone, `make -n run APP=name` each one alone, `make -n bench` and
`make -n screenshots` take each program once, in the list's order; and `tools/install-deps run`
installs every package debian/control's Depends and Recommends name.

    frontdoor.py SOURCE_DIR
"""

import os
import re
import subprocess
import sys


def listed_programs(source):
    """The names in programs.list, read here on their own: the first field of each line that is
    not a comment or blank."""
    names = []
    with open(os.path.join(source, "programs.list"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                names.append(fields[0])
    return names


def plan(source, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    run = subprocess.run(["make", "--no-print-directory", "-n", "-C", source, *args], env=env,
                         capture_output=True, text=True, timeout=120)
    # A recipe's line continued over several lines is one command.
    return run.returncode, run.stdout.replace("\\\n", " ")


def relations(source, *fields):
    """The packages the binary package's fields name: the first of each alternative, no version,
    no substitution variable."""
    control = open(os.path.join(source, "debian", "control"), encoding="utf-8").read()
    binary = control.split("\nPackage:", 1)[1]
    names = []
    for field in fields:
        match = re.search(r"^%s:(.*(?:\n[ \t].*)*)" % field, binary, re.M)
        if not match:
            continue
        for relation in re.sub(r"#.*", "", match.group(1)).split(","):
            name = relation.split("|")[0].split("(")[0].strip()
            if name and not name.startswith("$"):
                names.append(name)
    return names


def main():
    source = sys.argv[1]
    problems = []
    programs = listed_programs(source)
    if not programs:
        problems.append("programs.list names no program")

    for app, expected in [(None, programs[:1])] + [(p, [p]) for p in programs]:
        code, out = plan(source, "run", *(["APP=" + app] if app else []))
        builds = re.findall(r"^cmake --build .*--target (\S+)$", out, re.M)
        starts = re.findall(r"^build/default/bin/(\S+)$", out, re.M)
        what = "make -n run" + (" APP=" + app if app else "")
        print("%s: exit %d, builds %s, starts %s" % (what, code, builds, starts))
        if code != 0 or builds != expected or starts != expected:
            problems.append("%s builds %s and starts %s, not %s" % (what, builds, starts, expected))

    for target, tool in (("bench", "tools/bench.py"), ("screenshots", "tools/screenshots.py")):
        code, out = plan(source, target)
        lines = [line for line in out.splitlines() if tool in line]
        # Every program the command is given, whatever its name: a stray "#" is one too.
        named = re.findall(r"(?<=\s)([^\s=]+)=build/default/bin/(\S+)", lines[0]) if len(lines) == 1 else []
        programs_named = [name for name, path in named if name != "floor"]
        print("make -n %s: exit %d, programs %s" % (target, code, programs_named))
        if code != 0 or programs_named != programs or any(name != path for name, path in named if name != "floor"):
            problems.append("make -n %s takes %s, not the programs of programs.list %s" % (target, named, programs))

    listed = subprocess.run([os.path.join(source, "tools", "install-deps"), "--list", "run"], capture_output=True,
                            text=True, timeout=60)
    installs = set(listed.stdout.split())
    for field in ("Depends", "Recommends"):
        wanted = relations(source, field)
        if not wanted:
            problems.append("debian/control's %s names nothing" % field)
        missing = [name for name in wanted if name not in installs]
        print("install-deps run, of %s %s: %s" % (field, wanted, "all" if not missing else "missing %s" % missing))
        if listed.returncode != 0 or missing:
            problems.append("install-deps run leaves out %s of %s" % (missing, field))

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
