#!/usr/bin/python3
"""Start-up benchmark: the time from starting each program to the first frame of its window
drawn on a private X server, and its peak resident memory at that frame, against a bare Qt
window; then the time from a press to the frame drawn for what users wait for after start-up.

    bench.py --watch PATH [--runs N] floor=PATH name=PATH ...

A name may carry a tag after a colon (varnok:old=PATH) to set two builds of a program side by side.
Unless --no-session-bus, the run has a D-Bus session bus of its own, as a desktop session does;
without one, every Qt program waits at start for libdbus to launch a bus through X.

A frame is drawn when the window's boxes that hold text already show what they show once the
window has settled (drawwatch, built with the benchmark, sees the frames through XDamage). Runs
alternate between the programs so that a slow spell of the machine hits all of them.
"""

import argparse
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

TIME_GOAL = 1.1
MEMORY_GOAL = 1.05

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


def count_instructions(watch, tagged, path, folder):
    """The instructions the program runs from its start to its window drawn, counted by callgrind:
    the same from run to run, where the clock of a shared machine is not."""
    name = tagged.split(":", 1)[0]
    stem = os.path.join(folder, tagged.replace(":", "-"))
    wrapper = stem + ".sh"
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\nexec valgrind --tool=callgrind --callgrind-out-file=%s -- %s\n"
                % (shlex.quote(stem + ".callgrind"), shlex.quote(os.path.abspath(path))))
    os.chmod(wrapper, 0o755)
    xdotool(watch.x, "mousemove", *AWAY)
    boxes = boxes_argument(name, *DRAWN[name]) if name in DRAWN else "all"
    try:
        watch.ask("start %s %s" % (boxes, wrapper))
    finally:
        watch.ask("stop", expect="stopped")  # callgrind writes its counts as the program ends
    with open(stem + ".callgrind") as counts:
        for line in counts:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise xsession.XError("callgrind counted nothing for " + tagged)


def spread(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--watch", required=True, help="the drawwatch helper")
    parser.add_argument("--layouts", help="the layoutdump tool; by default the one beside drawwatch")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--no-session-bus", action="store_true", help="run without a D-Bus session bus")
    parser.add_argument("--instructions", action="store_true",
                        help="also count each program's instructions to drawn, once, under callgrind")
    parser.add_argument("programs", nargs="+", help="name=path; the first is the floor")
    args = parser.parse_args()
    load_layouts(args.layouts or os.path.join(os.path.dirname(os.path.abspath(args.watch)), "layoutdump"))
    programs_run = [p.split("=", 1) for p in args.programs]

    times = {name: [] for name, _ in programs_run}
    memories = {name: [] for name, _ in programs_run}
    actions = {name: [] for name, _ in programs_run}
    cpus = {name: [] for name, _ in programs_run}
    instructions = {}
    counting = args.instructions and shutil.which("valgrind")
    bus = None
    extra = {}
    try:
        if not args.no_session_bus:
            bus, extra["DBUS_SESSION_BUS_ADDRESS"] = session_bus()
        with xsession.XServer() as x:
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
                if counting:
                    with tempfile.TemporaryDirectory() as folder:
                        for name, path in programs_run:
                            instructions[name] = count_instructions(watch, name, path, folder)
            finally:
                watch.close()
    finally:
        if bus:
            bus.terminate()
            bus.wait(5)

    floor = programs_run[0][0]
    floor_time = statistics.median(times[floor])
    floor_memory = statistics.median(memories[floor])
    bus_note = "without a session bus" if args.no_session_bus else "with a session bus"
    print("%d runs each, alternating, %s; from start to the window drawn; goal: time within %.2f and memory "
          "within %.2f of %s (medians)" % (args.runs, bus_note, TIME_GOAL, MEMORY_GOAL, floor))
    print()
    print("| program | time median (ms) | min | max | ratio | peak RSS median (MiB) | min | max | ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    missed = []
    for name, _ in programs_run:
        t = spread(times[name])
        m = spread(memories[name])
        time_ratio = t[0] / floor_time
        memory_ratio = m[0] / floor_memory
        print("| %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.2f |" % ((name,) + t + (time_ratio,) + m
                                                                             + (memory_ratio,)))
        if name != floor and (time_ratio > TIME_GOAL or memory_ratio > MEMORY_GOAL):
            missed.append(name)
    print()
    print("goal missed by: " + ", ".join(missed) if missed else "every program meets the goal")
    print()
    print("| program | processor time to drawn, all threads: median (ms) | min | max | ratio |")
    print("|---|---|---|---|---|")
    floor_cpu = statistics.median(cpus[floor])
    for name, _ in programs_run:
        c = spread(cpus[name])
        print("| %s | %.1f | %.1f | %.1f | %.2f |" % ((name,) + c + (c[0] / floor_cpu,)))
    if args.instructions and not counting:
        print()
        print("instructions not counted: valgrind is not installed")
    if instructions:
        print()
        print("| program | instructions to drawn, one run under callgrind (millions) | ratio |")
        print("|---|---|---|")
        for name, _ in programs_run:
            print("| %s | %.1f | %.2f |" % (name, instructions[name] / 1e6, instructions[name] / instructions[floor]))
    shown = [name for name, _ in programs_run if actions[name]]
    if shown:
        print()
        print("| after start-up: from the press to drawn | median (ms) | min | max |")
        print("|---|---|---|---|")
        for name in shown:
            print("| %s: %s | %.1f | %.1f | %.1f |" % ((name, ACTIONS[name.split(":", 1)[0]][0]) + spread(actions[name])))


if __name__ == "__main__":
    main()
