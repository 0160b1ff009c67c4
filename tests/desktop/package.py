#!/usr/bin/python3
"""Builds the Debian package from a build folder, as `make package` does, and checks it as a
user's machine meets it: lintian finds nothing to say, the control file depends on the Qt
libraries the binaries need and on the fonts and translations the windows need, the package
holds each program stripped with its desktop entry, icons, AppStream file and manual page,
and each program, unpacked with dpkg-deb -x, starts under a private X server with a window
whose class names its desktop entry (StartupWMClass).

    package.py BUILD_DIR PROGRAM...
"""

import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402

NEEDED = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "qt6-qpa-plugins", "fonts-noto-ui-core",
          "fonts-hosny-amiri", "fonts-dejavu-core", "qt6-translations-l10n"]
SIZES = (16, 24, 32, 48, 64, 128, 256)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def build(build_dir, out):
    made = run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out])
    if made.returncode != 0:
        raise RuntimeError("cpack failed: " + made.stdout + made.stderr)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        raise RuntimeError("cpack made %d packages" % len(debs))
    return debs[0]


def stripped(path):
    sections = run(["readelf", "-S", "-W", path], check=True).stdout
    return ".symtab" not in sections and ".debug_info" not in sections


def window_class(x, window):
    out = run(["xprop", "-id", window, "WM_CLASS"], env=x.env(), check=True).stdout
    # WM_CLASS(STRING) = "instance", "class"
    return [part.strip().strip('"') for part in out.split("=", 1)[1].split(",")]


def main():
    build_dir, programs = sys.argv[1], sys.argv[2:]
    problems = []
    with tempfile.TemporaryDirectory(prefix="package-") as work:
        deb = build(build_dir, os.path.join(work, "out"))
        print("package: %s, %d bytes" % (os.path.basename(deb), os.path.getsize(deb)))

        # lintian keeps its scratch files where TMPDIR says; some it does not remove.
        lint = run(["lintian", "--fail-on", "error,warning", deb], env=dict(os.environ, TMPDIR=work))
        remarks = [line for line in (lint.stdout + lint.stderr).splitlines()
                   if line.strip() and "running with root privileges" not in line]
        print("lintian: " + ("; ".join(remarks) or "no remarks"))
        if lint.returncode != 0 or remarks:
            problems.append("lintian: " + ("; ".join(remarks) or "exit %d" % lint.returncode))

        depends = run(["dpkg-deb", "-f", deb, "Depends"], check=True).stdout.strip()
        print("Depends: " + depends)
        named = {d.strip().split(" ")[0] for d in depends.split(",")}
        for package in NEEDED:
            if package not in named:
                problems.append("Depends lacks %s" % package)

        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        share = os.path.join(root, "usr", "share")
        with xsession.XServer() as x:
            for program in programs:
                binary = os.path.join(root, "usr", "bin", program)
                app_id = "org.arabiccalc." + program
                if not os.access(binary, os.X_OK):
                    problems.append("%s is not in the package" % program)
                    continue
                if not stripped(binary):
                    problems.append("%s is not stripped" % program)
                wanted = [os.path.join(share, "applications", app_id + ".desktop"),
                          os.path.join(share, "metainfo", app_id + ".metainfo.xml"),
                          os.path.join(share, "icons", "hicolor", "scalable", "apps", app_id + ".svg"),
                          os.path.join(share, "man", "man1", program + ".1.gz")]
                wanted += [os.path.join(share, "icons", "hicolor", "%dx%d" % (s, s), "apps", app_id + ".png")
                           for s in SIZES]
                problems += ["%s: %s is not in the package" % (program, os.path.relpath(w, root))
                             for w in wanted if not os.path.isfile(w)]
                entry = wanted[0]
                fields = dict(line.rstrip("\n").split("=", 1) for line in open(entry, encoding="utf-8")
                              if "=" in line) if os.path.isfile(entry) else {}

                x.watch.drain()
                process = subprocess.Popen([binary], env=x.env(), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, text=True)
                try:
                    _, window = x.watch.next_window()
                    classes = window_class(x, window)
                    print("%s: window %s of class %s" % (program, window, classes))
                    if fields.get("StartupWMClass") not in classes[1:]:
                        problems.append("%s: the window's class %s is not StartupWMClass=%s"
                                        % (program, classes, fields.get("StartupWMClass")))
                    if process.poll() is not None:
                        problems.append("%s ended by itself: %s" % (program, process.stderr.read()))
                except xsession.XError as e:
                    problems.append("%s: %s" % (program, e))
                finally:
                    xsession.stop(process)

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
