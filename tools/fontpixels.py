#!/usr/bin/python3
"""What each font package draws of the windows, in pixels: each program's window pictured at
start and once used (a conversion, an equation solved, a square's perimeter found; Skelvi's help
window too), with the fonts of the named packages alone, then without each package in turn; for
each picture, the pixels that differ from the one with all the packages.

    fontpixels.py --xshot PATH --out DIR --packages PACKAGE... -- name=PATH ...

The packages are taken away through fontconfig, by a configuration that accepts the font files of
the packages kept and rejects every other font; nothing is removed from the machine. Their
fontconfig rules stay in force, as a package's do not when it is removed: they only name faces.
The pictures stay in DIR, one folder for each set of fonts.
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

# What fontconfig loads fonts from, by their names' endings: a rejection by name would reject the
# folders too, and fontconfig would not look into them.
FONT_FILES = (".ttf", ".otf", ".ttc", ".pfb", ".pfa", ".t1", ".pcf", ".pcf.gz", ".bdf", ".bdf.gz", ".otb",
              ".woff", ".woff2")


def font_files(package):
    listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=True).stdout
    return sorted(path for path in listed.splitlines() if path.endswith(FONT_FILES) and os.path.isfile(path))


def configuration(path, files):
    accepted = "".join("      <glob>%s</glob>\n" % f for f in files)
    rejected = "".join("      <glob>*%s</glob>\n" % ending for ending in FONT_FILES)
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n'
                '  <include ignore_missing="no">/etc/fonts/fonts.conf</include>\n  <selectfont>\n'
                '    <rejectfont>\n%s    </rejectfont>\n'
                '    <acceptfont>\n%s    </acceptfont>\n  </selectfont>\n</fontconfig>\n' % (rejected, accepted))


def read_png(path):
    """The picture's size and its pixels, a row of bytes a line, as Qt writes PNG files: 8 bits a
    channel, not interlaced."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    assert depth == 8 and interlace == 0, path
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def differing(a, b):
    """Pixels that differ between two pictures; every pixel where their sizes differ."""
    wa, ha, ca, rows_a = read_png(a)
    wb, hb, cb, rows_b = read_png(b)
    if (wa, ha, ca) != (wb, hb, cb):
        return max(wa * ha, wb * hb)
    return sum(1 for ra, rb in zip(rows_a, rows_b) for x in range(wa) if ra[x * ca:(x + 1) * ca] != rb[x * ca:(x + 1) * ca])


# What each program is led through for its second picture, by the controls' names: a click on
# a control (near its top, for the first entry of a list; near its right end, for the box of a
# right-to-left check box), keys pressed and text typed where the focus is. Each ends on a button,
# so that no text cursor blinks in the picture.
STEPS = {
    "varnok": [("click", "List1", "top"), ("click", "List2", "top"), ("key", "Down"), ("click", "Text1", ""),
               ("type", "1234.5"), ("click", "Command1", "")],
    "skelvi": [("click", "Text1", ""), ("type", "-12345.678"), ("click", "Text4", ""), ("type", "54321.5"),
               ("click", "Text5", ""), ("type", "4.25"), ("click", "Text7", ""), ("type", "-9876.54321"),
               ("click", "Command1", "")],
    "brunthe": [("click", "Check1", "right"), ("click", "Text1", ""), ("type", "12.5"), ("click", "Check6", "right"),
                ("click", "Command1", "")],
}
HELP = {"skelvi": "Command3"}


def act(x, layout, window, step):
    what, target, where = step if len(step) == 3 else step + ("",)
    if what == "click":
        bx, by, bw, bh = layout["Form1"]["controls"][target]["box"]
        left, top = x.geometry(window)[:2]
        px = left + (bx + bw - 6 if where == "right" else bx + bw // 2)
        py = top + (by + 6 if where == "top" else by + bh // 2)
        subprocess.run(["xdotool", "mousemove", "--sync", str(px), str(py), "click", "1"], env=x.env(), check=True)
    elif what == "key":
        subprocess.run(["xdotool", "key", target], env=x.env(), check=True)
    else:
        subprocess.run(["xdotool", "type", "--delay", "10", "--", target], env=x.env(), check=True)


def shoot(x, xshot, window, path):
    time.sleep(0.5)  # the paint follows the mapping or the last event
    subprocess.run([xshot, window, path], env=x.env(), check=True, stdout=subprocess.DEVNULL)


def picture(args, layouts, name, files):
    """Each program's windows, pictured with only the given font files installed."""
    folder = os.path.join(args.out, name)
    os.makedirs(folder, exist_ok=True)
    conf = os.path.join(folder, "fonts.conf")
    configuration(conf, files)
    with xsession.XServer(window_manager=True) as x:
        for item in args.programs:
            program, path = item.split("=", 1)
            known = set(x.clients())
            process = subprocess.Popen([path], env=x.env(FONTCONFIG_FILE=conf),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                window = x.next_client(known)
                shoot(x, args.xshot, window, os.path.join(folder, program + ".png"))
                for step in STEPS.get(program, []):
                    act(x, layouts[program], window, step)
                shoot(x, args.xshot, window, os.path.join(folder, program + "-used.png"))
                if program in HELP:
                    act(x, layouts[program], window, ("click", HELP[program]))
                    shoot(x, args.xshot, x.next_client(known | {window}), os.path.join(folder, program + "-help.png"))
            finally:
                xsession.stop(process)
                deadline = time.monotonic() + 10
                while set(x.clients()) - known and time.monotonic() < deadline:
                    time.sleep(0.1)
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xshot", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--packages", nargs="+", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    runtime = tempfile.TemporaryDirectory(prefix="runtime-")
    os.environ["XDG_RUNTIME_DIR"] = runtime.name  # Qt's, for the programs and xshot
    dump = os.path.join(os.path.dirname(os.path.abspath(args.xshot)), "layoutdump")
    layouts = json.loads(subprocess.run([dump], capture_output=True, text=True, check=True,
                                        env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout)
    files = {package: font_files(package) for package in args.packages}
    every = [f for package in args.packages for f in files[package]]
    sets = {"all": every, "all again": every}
    for package in args.packages:
        sets["without " + package] = [f for f in every if f not in files[package]]
    folders = {name: picture(args, layouts, name.replace(" ", "-"), kept) for name, kept in sets.items()}
    pictures = sorted(f for f in os.listdir(folders["all"]) if f.endswith(".png"))
    print("pixels that differ from the pictures with the fonts of %s (%s):" % (", ".join(args.packages),
                                                                              ", ".join(p[:-4] for p in pictures)))
    for name, folder in folders.items():
        if name == "all":
            continue
        counts = [differing(os.path.join(folders["all"], p), os.path.join(folder, p)) for p in pictures]
        print("  %-32s %s" % (name, "  ".join("%7d" % c for c in counts)))


if __name__ == "__main__":
    main()
