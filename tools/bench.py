#!/usr/bin/python3
"""Start-up benchmark, against a bare Qt window with one Arabic label, a line edit and a button.

    bench.py --watch PATH [--runs N] [--instructions] floor=PATH name=PATH ...

The steady figures, which repeat from run to run: each program runs with the firstframe library
preloaded, which ends it as soon as its first frame is put on the X server; with --instructions,
callgrind counts its instructions from exec to that frame, once, and for what users wait for after
start-up (Skelvi's help window, Varnok's category switch) from the press to its frame; and its peak
resident memory at that frame, over the runs. The instructions are a diagnostic, to find where
the time goes; the memory goal is set on the peak.

By the clock: the time from starting each program to the first frame of its window drawn, and its
peak resident memory then, seen from outside; and the time from a press to the frame drawn. The
start-up goal is set on the time: the median over interleaved runs, against the floor's, as a user
meets it.
A frame is drawn when the window's boxes that hold text already show what they show once the
window has settled (drawwatch, built with the benchmark, sees the frames through XDamage).

A name may carry a tag after a colon (varnok:old=PATH) to set two builds of a program side by side.
Unless --no-session-bus, the run has a D-Bus session bus of its own, as a desktop session does;
without one, every Qt program waits at start for libdbus to launch a bus through X. Runs alternate
between the programs so that a slow spell of the machine hits all of them.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

# The goals, against the floor's: the median time to the first frame drawn, and the peak resident
# memory at the first frame put on the X server.
TIME_GOAL = 1.25
MEMORY_GOAL = 1.08
# Runs under callgrind are some fifty times slower than without it.
FRAME_WAIT = 300
ACTION_SETTLE = 3

# The captions that show each window drawn.
DRAWN = {
    "varnok": ("Form1", ["Label2", "Label3", "Command1"]),
    "skelvi": ("Form1", ["Label16", "Label1", "Command1"]),
    "brunthe": ("Form1", ["Label9", "Label1", "Label2"]),
}

# After start-up: the control pressed, whether a new window opens, and what shows it done.
ACTIONS = {
    "skelvi": ("help window", ("Form1", "Command3"), "new", ("Form2", ["Label1", "Label3"])),
    "varnok": ("category switch", ("Form1", "Option3"), "same", ("Form1", ["List7", "List8"])),
}

# Where the pointer waits, over no window, so that no hover repaints a window after its first frame.
AWAY = ("1270", "1010")


LAYOUTS = {}


def load_layouts(tool):
    """The windows as the runtime builds them, from layoutdump."""
    out = subprocess.run([tool], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                         text=True, check=True).stdout
    LAYOUTS.update(json.loads(out))


def control_box(program, window, control):
    """The box of a control in its window's pixels, as the program's layout places it."""
    return tuple(LAYOUTS[program][window]["controls"][control]["box"])


def boxes_argument(program, window, controls):
    return ";".join("%d,%d,%d,%d" % control_box(program, window, c) for c in controls)


class Watch:
    def __init__(self, path, x, extra):
        self.x = x
        self.process = subprocess.Popen([path], env=x.env(**extra), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def ask(self, line, expect="drawn"):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.answer(line, expect)

    def answer(self, line, expect="drawn"):
        answer = self.process.stdout.readline().split()
        if not answer:
            raise xsession.XError("drawwatch ended")
        if answer[0] != expect:
            raise xsession.XError("drawwatch, asked '%s': %s" % (line, " ".join(answer)))
        return answer[1:]

    def close(self):
        self.process.stdin.close()
        self.process.wait(10)


def xdotool(x, *args):
    subprocess.run(["xdotool"] + list(args), env=x.env(), check=True)


def session_bus():
    """A private D-Bus session bus: (process, address)."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        bus.kill()
        raise xsession.XError("dbus-daemon did not start")
    return bus, address


def measure(watch, tagged, path):
    """(start-up ms, peak KiB, processor ms, action ms or None) for one start of the program."""
    name = tagged.split(":", 1)[0]
    x = watch.x
    xdotool(x, "mousemove", *AWAY)  # no --sync: it waits for a move, and the pointer may be there
    boxes = boxes_argument(name, *DRAWN[name]) if name in DRAWN else "all"
    try:
        ms, kib, window, cpu = watch.ask("start %s %s" % (boxes, path))
        action = None
        if name in ACTIONS:
            _, (form, button), which, (target_form, targets) = ACTIONS[name]
            left, top, _, _ = x.geometry(window)
            bx, by, bw, bh = control_box(name, form, button)
            xdotool(x, "mousemove", "--sync", str(left + bx + bw // 2), str(top + by + bh // 2))
            time.sleep(0.3)  # the hover repaint passes
            press = "press %s %s" % (which, boxes_argument(name, target_form, targets))
            watch.ask(press, expect="armed")
            xdotool(x, "mousedown", "1", "mouseup", "1")
            action = float(watch.answer(press)[0])
        return float(ms), int(kib), float(cpu), action
    finally:
        watch.ask("stop", expect="stopped")


class FirstFrame:
    """Runs a program with the firstframe library preloaded, which ends it as soon as the frame
    measured is put on the X server: the count of its instructions under callgrind, and its peak
    memory then, are those of the way to that frame, the same from run to run where the clock of a
    shared machine is not."""

    def __init__(self, shim, x, extra, folder):
        self.shim = os.path.abspath(shim)
        self.x = x
        self.extra = extra
        self.folder = folder
        self.serial = 0

    def _start(self, path, end, callgrind):
        self.serial += 1
        stem = os.path.join(self.folder, "run%d" % self.serial)
        report = stem + ".frames"
        open(report, "w").close()
        env = self.x.env(**self.extra)
        env.update(LD_PRELOAD=self.shim, FIRSTFRAME_END=end, FIRSTFRAME_REPORT=report)
        # A sanitized build wants its runtime first among the libraries; the preloaded one comes first.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        command = [os.path.abspath(path)]
        if callgrind:
            command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + stem + ".callgrind"] + command
        xdotool(self.x, "mousemove", *AWAY)
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        return process, stem, report

    @staticmethod
    def _lines(report):
        with open(report) as f:
            return f.readlines()

    def _wait(self, report, lines, seconds):
        """Waits for the report to hold more than that many lines, at most so long."""
        deadline = time.monotonic() + seconds
        while len(self._lines(report)) <= lines and time.monotonic() < deadline:
            time.sleep(0.1)

    @staticmethod
    def _frames(report):
        with open(report) as f:
            return [line.split() for line in f if line.startswith("frame ")]

    def _end(self, process, report, what):
        try:
            status = process.wait(FRAME_WAIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise xsession.XError("%s: no frame ended it" % what)
        ending = [f for f in self._frames(report) if f[3] == "1"]
        if status != 0 or not ending:
            raise xsession.XError("%s ended without its frame (status %d)" % (what, status))
        return ending[-1]

    @staticmethod
    def _counted(stem, what):
        # "summary:" counts the whole run; "totals:" what came since the counts started again.
        found = {}
        with open(stem + ".callgrind") as counts:
            for line in counts:
                if line.startswith(("summary:", "totals:")):
                    found[line.split(":")[0]] = int(line.split()[1])
        if not found:
            raise xsession.XError("callgrind counted nothing for " + what)
        return found.get("totals", found.get("summary"))

    def memory(self, path):
        """Peak resident memory at the first frame, in KiB."""
        process, _, report = self._start(path, "first", callgrind=False)
        return int(self._end(process, report, path)[2])

    def instructions(self, path):
        """Instructions from exec to the first frame."""
        process, stem, report = self._start(path, "first", callgrind=True)
        self._end(process, report, path)
        return self._counted(stem, path)

    def action_instructions(self, name, path):
        """Instructions from the press of the action's control to the frame that shows it done."""
        _, (form, button), which, (target_form, targets) = ACTIONS[name]
        if which == "new":
            end = "new"
        else:  # the frame that spans every box that shows the action done
            boxes = [control_box(name, target_form, t) for t in targets]
            left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
            right, bottom = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
            end = "%d,%d,%d,%d" % (left, top, right - left, bottom - top)
        process, stem, report = self._start(path, end, callgrind=True)
        try:
            deadline = time.monotonic() + FRAME_WAIT
            while not self._frames(report):
                if process.poll() is not None or time.monotonic() > deadline:
                    raise xsession.XError("%s: its window was never drawn" % name)
                time.sleep(0.2)
            left, top, _, _ = self.x.geometry(self._frames(report)[0][1])
            bx, by, bw, bh = control_box(name, form, button)
            time.sleep(ACTION_SETTLE)  # the window takes its focus
            seen = len(self._lines(report))
            xdotool(self.x, "mousemove", "--sync", str(left + bx + bw // 2), str(top + by + bh // 2))
            self._wait(report, seen, ACTION_SETTLE)  # the hover repaint, before the press
            time.sleep(ACTION_SETTLE)
            # The press drawn before the release is sent: whether the program took both in one pass
            # would otherwise depend on the machine's load, and so would the count.
            seen = len(self._lines(report))
            xdotool(self.x, "mousedown", "1")
            self._wait(report, seen + 1, FRAME_WAIT)
            xdotool(self.x, "mouseup", "1")
        except BaseException:
            process.kill()
            process.wait()
            raise
        self._end(process, report, name)
        return self._counted(stem, name)


def spread(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--watch", required=True, help="the drawwatch helper")
    parser.add_argument("--layouts", help="the layoutdump tool; by default the one beside drawwatch")
    parser.add_argument("--first-frame", help="the firstframe library; by default the one beside drawwatch")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--no-session-bus", action="store_true", help="run without a D-Bus session bus")
    parser.add_argument("--instructions", action="store_true",
                        help="also count the instructions to each first frame, once, under callgrind")
    parser.add_argument("programs", nargs="+", help="name=path; the first is the floor")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(args.watch))
    load_layouts(args.layouts or os.path.join(here, "layoutdump"))
    shim = args.first_frame or os.path.join(here, "libfirstframe.so")
    programs_run = [p.split("=", 1) for p in args.programs]

    times = {name: [] for name, _ in programs_run}
    memories = {name: [] for name, _ in programs_run}
    actions = {name: [] for name, _ in programs_run}
    cpus = {name: [] for name, _ in programs_run}
    steady_memories = {name: [] for name, _ in programs_run}
    instructions = {}
    action_instructions = {}
    counting = args.instructions and shutil.which("valgrind")
    bus = None
    extra = {}
    try:
        if not args.no_session_bus:
            bus, extra["DBUS_SESSION_BUS_ADDRESS"] = session_bus()
        with xsession.XServer() as x, tempfile.TemporaryDirectory() as folder:
            first = FirstFrame(shim, x, extra, folder)
            watch = Watch(args.watch, x, extra)
            try:
                for name, path in programs_run:  # one unmeasured start each warms the disk cache
                    measure(watch, name, path)
                for _ in range(args.runs):
                    for name, path in programs_run:
                        ms, kib, cpu, action = measure(watch, name, path)
                        times[name].append(ms)
                        cpus[name].append(cpu)
                        memories[name].append(kib / 1024)
                        if action is not None:
                            actions[name].append(action)
                        time.sleep(0.1)
                        steady_memories[name].append(first.memory(path) / 1024)
            finally:
                watch.close()
            if counting:
                for name, path in programs_run:
                    instructions[name] = first.instructions(path)
                    if name.split(":", 1)[0] in ACTIONS:
                        action_instructions[name] = first.action_instructions(name.split(":", 1)[0], path)
    finally:
        if bus:
            bus.terminate()
            bus.wait(5)

    floor = programs_run[0][0]
    floor_time = statistics.median(times[floor])
    floor_memory = statistics.median(memories[floor])
    bus_note = "without a session bus" if args.no_session_bus else "with a session bus"
    print("%d runs each, alternating, %s." % (args.runs, bus_note))
    print()
    print("Steady: instructions from exec to the first frame put on the X server (one run under callgrind; "
          "a diagnostic), and peak resident memory at that frame (median), the program ending at that frame; "
          "memory goal: within %.2f of %s" % (MEMORY_GOAL, floor))
    print()
    print("| program | instructions (millions) | ratio | peak RSS median (MiB) | min | max | ratio |")
    print("|---|---|---|---|---|---|---|")
    missed = []
    steady_floor = statistics.median(steady_memories[floor])
    for name, _ in programs_run:
        m = spread(steady_memories[name])
        memory_ratio = m[0] / steady_floor
        if name in instructions:
            count = "%.1f | %.3f" % (instructions[name] / 1e6, instructions[name] / instructions[floor])
        else:
            count = "not counted | -"
        print("| %s | %s | %.2f | %.2f | %.2f | %.3f |" % ((name, count) + m + (memory_ratio,)))
        if name != floor and memory_ratio > MEMORY_GOAL:
            missed.append("%s (memory)" % name)
    print()
    if not instructions:
        print("instructions not counted: %s" % ("valgrind is not installed" if args.instructions else
                                               "run with --instructions"))
    if action_instructions:
        print()
        print("| after start-up: from the press to its frame | instructions (millions) |")
        print("|---|---|")
        for name, count in action_instructions.items():
            print("| %s: %s | %.1f |" % (name, ACTIONS[name.split(":", 1)[0]][0], count / 1e6))
    print()
    print("By the clock: from start to the first frame whose boxes show what the window settles on "
          "(drawwatch, from outside; medians); goal: within %.2f of %s" % (TIME_GOAL, floor))
    print()
    print("| program | time median (ms) | min | max | ratio | peak RSS median (MiB) | min | max | ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, _ in programs_run:
        t = spread(times[name])
        m = spread(memories[name])
        print("| %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.2f |"
              % ((name,) + t + (t[0] / floor_time,) + m + (m[0] / floor_memory,)))
        if name != floor and t[0] / floor_time > TIME_GOAL:
            missed.append("%s (time)" % name)
    print()
    print("goal missed by: " + ", ".join(missed) if missed else "every program meets the goal")
    print()
    print("| program | processor time to drawn, all threads: median (ms) | min | max | ratio |")
    print("|---|---|---|---|---|")
    floor_cpu = statistics.median(cpus[floor])
    for name, _ in programs_run:
        c = spread(cpus[name])
        print("| %s | %.1f | %.1f | %.1f | %.2f |" % ((name,) + c + (c[0] / floor_cpu,)))
    shown = [name for name, _ in programs_run if actions[name]]
    if shown:
        print()
        print("| after start-up: from the press to drawn | median (ms) | min | max |")
        print("|---|---|---|---|")
        for name in shown:
            print("| %s: %s | %.1f | %.1f | %.1f |" % ((name, ACTIONS[name.split(":", 1)[0]][0]) + spread(actions[name])))


if __name__ == "__main__":
    main()
