#!/usr/bin/python3
"""Installs the build into a staging folder and validates what a desktop reads from it: the
desktop entries with desktop-file-validate (which exits 0 on some errors, so any "error:" line
fails), the AppStream files with appstreamcli, and the icons each entry names.

    validate.py BUILD_DIR PROGRAM...
"""

import glob
import os
import subprocess
import sys
import tempfile


def main():
    build, expected = sys.argv[1], sys.argv[2:]
    stage = tempfile.mkdtemp(prefix="stage-")
    subprocess.run(["cmake", "--install", build, "--prefix", stage], check=True, stdout=subprocess.DEVNULL)
    problems = []

    for program in expected:
        if not os.access(os.path.join(stage, "bin", program), os.X_OK):
            problems.append("bin/%s is not installed" % program)

    entries = sorted(glob.glob(os.path.join(stage, "share", "applications", "*.desktop")))
    if len(entries) != len(expected):
        problems.append("%d desktop entries for %d programs" % (len(entries), len(expected)))
    for entry in entries:
        run = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        report = (run.stdout + run.stderr).strip()
        print("desktop-file-validate %s: %s" % (os.path.basename(entry), report or "no remarks"))
        if run.returncode != 0 or "error:" in report:
            problems.append("desktop-file-validate: " + (report or "exit %d" % run.returncode))
        fields = dict(line.split("=", 1) for line in open(entry, encoding="utf-8") if "=" in line)
        app_id = os.path.basename(entry)[: -len(".desktop")]
        if fields.get("Icon", "").strip() != app_id:
            problems.append("%s: Icon= is not its id" % app_id)
        for size in ("16x16", "32x32"):
            icon = os.path.join(stage, "share", "icons", "hicolor", size, "apps", app_id + ".png")
            if not os.path.isfile(icon):
                problems.append("%s: no %s icon" % (app_id, size))
        for key in ("Name[ar]", "GenericName[ar]", "Comment[ar]", "Keywords[ar]"):
            if not fields.get(key, "").strip():
                problems.append("%s: %s is empty" % (app_id, key))
        if fields.get("Categories", "").strip() != "Utility;Calculator;":
            problems.append("%s: Categories= is %r" % (app_id, fields.get("Categories")))

    run = subprocess.run(["appstreamcli", "validate-tree", "--no-net", stage], capture_output=True, text=True)
    print("appstreamcli validate-tree: " + (run.stdout + run.stderr).strip())
    if run.returncode != 0:
        problems.append("appstreamcli validate-tree failed")
    metainfo = glob.glob(os.path.join(stage, "share", "metainfo", "*.metainfo.xml"))
    if len(metainfo) != len(expected):
        problems.append("%d AppStream files for %d programs" % (len(metainfo), len(expected)))

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
