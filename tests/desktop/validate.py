#!/usr/bin/python3
"""Installs the build into a staging folder and validates what a desktop and a software centre
read from it: the desktop entries with desktop-file-validate (which exits 0 on some errors, so
any remark fails), the AppStream files with appstreamcli in its pedantic mode (any remark
fails), the icons each entry names at every size a desktop asks for, and what the AppStream
files say: licences, the same categories as the entry, the Arabic interface, developer, input,
display size and release notes; and the addresses: only those the build was configured with
(homepage, bug tracker, screenshots), each tag left out while its address is unset, and the
AppStream files written with sample addresses validate too.

    validate.py BUILD_DIR PROGRAM...
"""

import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.normpath(os.path.join(HERE, "..", ".."))
SIZES = (16, 24, 32, 48, 64, 128, 256)
LANG = "{http://www.w3.org/XML/1998/namespace}lang"

# What each menu entry says beyond its names: where menus file it and what an Arabic user types.
CATEGORIES = {"varnok": "Utility;Calculator;", "skelvi": "Education;Math;", "brunthe": "Education;Math;"}
ADDRESSES = ("CALC_HOMEPAGE", "CALC_BUG_TRACKER", "CALC_SCREENSHOTS")
# Addresses reserved for examples (RFC 2606), for writing the AppStream files as once published.
SAMPLE = {"CALC_HOMEPAGE": "https://example.org/calculators",
          "CALC_BUG_TRACKER": "https://example.org/calculators/issues?state=open&sort=new",
          "CALC_SCREENSHOTS": "https://example.org/calculators/screenshots/"}
KEYWORDS_AR = {"varnok": {"حاسبة", "تحويل", "وحدات"}, "skelvi": {"حاسبة", "معادلة"},
               "brunthe": {"حاسبة", "مربع", "مساحة"}}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_entry(stage, entry, problems):
    run = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    report = (run.stdout + run.stderr).strip()
    print("desktop-file-validate %s: %s" % (os.path.basename(entry), report or "no remarks"))
    if run.returncode != 0 or report:
        problems.append("desktop-file-validate: " + (report or "exit %d" % run.returncode))
    fields = dict(line.rstrip("\n").split("=", 1) for line in open(entry, encoding="utf-8") if "=" in line)
    app_id = os.path.basename(entry)[: -len(".desktop")]
    program = fields.get("Exec", "").split()[0] if fields.get("Exec") else ""
    if app_id != app_id.lower():
        problems.append("%s: the id is not in lower case" % app_id)
    if fields.get("Icon", "") != app_id:
        problems.append("%s: Icon= is not its id" % app_id)
    # The running window's class is the program's name (checked on the screen by the package test).
    if fields.get("StartupWMClass") != program:
        problems.append("%s: StartupWMClass=%r, the program is %r" % (app_id, fields.get("StartupWMClass"), program))
    icons = os.path.join(stage, "share", "icons", "hicolor")
    for size in SIZES:
        icon = os.path.join(icons, "%dx%d" % (size, size), "apps", app_id + ".png")
        if not os.path.isfile(icon):
            problems.append("%s: no %d px icon" % (app_id, size))
        elif png_size(icon) != (size, size):
            problems.append("%s: the %d px icon is %s" % (app_id, size, png_size(icon)))
    svg = os.path.join(icons, "scalable", "apps", app_id + ".svg")
    if not os.path.isfile(svg):
        problems.append("%s: no scalable icon" % app_id)
    else:
        try:
            if not ET.parse(svg).getroot().tag.endswith("svg"):
                problems.append("%s: the scalable icon is not SVG" % app_id)
        except ET.ParseError as e:
            problems.append("%s: the scalable icon does not parse: %s" % (app_id, e))
    for key in ("Name[ar]", "GenericName[ar]", "Comment[ar]", "Keywords[ar]"):
        if not fields.get(key, "").strip():
            problems.append("%s: %s is empty" % (app_id, key))
    # A program whose menu place is not written here yet must at least name one.
    wanted = CATEGORIES.get(program)
    if fields.get("Categories") != wanted and (wanted or not fields.get("Categories", "").strip(";")):
        problems.append("%s: Categories= is %r" % (app_id, fields.get("Categories")))
    missing = KEYWORDS_AR.get(program, set()) - set(fields.get("Keywords[ar]", "").split(";"))
    if missing:
        problems.append("%s: Keywords[ar] lacks %s" % (app_id, ", ".join(sorted(missing))))
    if "Arabic interface" not in fields.get("Comment", ""):
        problems.append("%s: the English Comment does not say the interface is Arabic" % app_id)
    return fields


def check_metainfo(path, entries, addresses, problems):
    app_id = os.path.basename(path)[: -len(".metainfo.xml")]
    root = ET.parse(path).getroot()

    def fail(what):
        problems.append("%s: %s" % (app_id, what))

    summary = [e.text for e in root.findall("summary") if e.get(LANG) is None]
    if not summary or "Arabic interface" not in (summary[0] or ""):
        fail("the English summary %r does not say the interface is Arabic" % summary)
    if [lang.text for lang in root.findall("languages/lang")] != ["ar"]:
        fail("<languages> is %s, not Arabic alone" % [lang.text for lang in root.findall("languages/lang")])
    categories = sorted(c.text for c in root.findall("categories/category"))
    entry = entries.get(app_id, {})
    if categories != sorted(c for c in entry.get("Categories", "").split(";") if c):
        fail("<categories> %s disagree with the desktop entry's Categories=%s" % (categories, entry.get("Categories")))
    check_addresses(app_id, root, addresses, problems)

    if root.findtext("id") != app_id:
        fail("<id> is %r" % root.findtext("id"))
    if root.findtext("project_license") != "GPL-3.0-or-later":
        fail("<project_license> is %r" % root.findtext("project_license"))
    if root.findtext("metadata_license") not in ("FSFAP", "CC0-1.0"):
        fail("<metadata_license> is %r" % root.findtext("metadata_license"))
    if not (root.findtext("developer_name") or root.findtext("developer/name")):
        fail("no developer")
    controls = {c.text for c in root.findall("supports/control")}
    if not {"keyboard", "pointing"} <= controls:
        fail("<supports> names %s" % sorted(controls))
    if not root.findall("requires/display_length"):
        fail("no display size in <requires>")
    releases = root.findall("releases/release")
    if not releases or not releases[0].findall("description/p"):
        fail("no release with notes")


def check_addresses(app_id, root, addresses, problems):
    """Each address tag names exactly what the build was configured with, and is left out while
    that is unset; the screenshots are the README's pictures at their real size."""
    def fail(what):
        problems.append("%s: %s" % (app_id, what))

    for kind, variable in (("homepage", "CALC_HOMEPAGE"), ("bugtracker", "CALC_BUG_TRACKER")):
        urls = [u.text for u in root.findall("url[@type='%s']" % kind)]
        wanted = [addresses[variable]] if addresses[variable] else []
        if urls != wanted:
            fail("<url type=%r> is %s, configured %r" % (kind, urls, addresses[variable]))
    shots = root.findall("screenshots/screenshot")
    base = addresses["CALC_SCREENSHOTS"].rstrip("/")
    if not base and root.find("screenshots") is not None:
        fail("screenshots without a configured address")
    if base and not shots:
        fail("no screenshots")
    for shot in shots:
        if not any(ARABIC(c.text) for c in shot.findall("caption") if c.get(LANG) == "ar"):
            fail("a screenshot without an Arabic caption")
        image = shot.find("image")
        if image is None:
            fail("a screenshot without an image")
            continue
        url = image.text or ""
        if os.path.dirname(url) != base:
            fail("the screenshot %r is not under %r" % (url, base))
        # The README's pictures, at their real size.
        picture = os.path.join(TREE, "docs", "screenshots", os.path.basename(url))
        if not os.path.isfile(picture):
            fail("the screenshot %r is not one of docs/screenshots" % url)
        elif png_size(picture) != (int(image.get("width", 0)), int(image.get("height", 0))):
            fail("the screenshot %r is %s, not %sx%s" % (url, png_size(picture), image.get("width"),
                                                        image.get("height")))
    # Nothing names an address the build was not given.
    text = ET.tostring(root, encoding="unicode")
    given = [a.rstrip("/") for a in addresses.values() if a]
    for url in re.findall(r"[a-z]+://[^\s<\"]+", text):
        if not any(url.replace("&amp;", "&").startswith(a) for a in given):
            fail("names %s, an address it was not configured with" % url)


def cached(build, variable):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(variable + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return ""


def validate_appstream(paths, problems):
    run = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net"] + paths, capture_output=True, text=True)
    report = (run.stdout + run.stderr).strip()
    print("appstreamcli validate --pedantic: " + report)
    remarks = [line for line in report.splitlines() if line.strip() and "Validation was successful" not in line]
    if run.returncode != 0 or remarks:
        problems.append("appstreamcli validate: " + "; ".join(remarks or ["exit %d" % run.returncode]))


def check_published(entries, scratch, problems):
    """The AppStream files as they are written once the project has its addresses."""
    paths = []
    templates = sorted(glob.glob(os.path.join(TREE, "*", "desktop", "*.metainfo.xml.in")))
    if len(templates) != len(entries):
        problems.append("%d AppStream templates for %d desktop entries" % (len(templates), len(entries)))
    for template in templates:
        out = os.path.join(scratch, os.path.basename(template)[: -len(".in")])
        subprocess.run(["cmake", "-DTEMPLATE=" + template, "-DOUTPUT=" + out]
                       + ["-D%s=%s" % item for item in SAMPLE.items()]
                       + ["-P", os.path.join(TREE, "desktop", "metainfo.cmake")], check=True)
        paths.append(out)
        check_metainfo(out, entries, SAMPLE, problems)
    validate_appstream(paths, problems)


def ARABIC(text):
    return bool(text) and any("\u0621" <= ch <= "\u064A" for ch in text)


def main():
    build, expected = sys.argv[1], sys.argv[2:]
    problems = []
    with tempfile.TemporaryDirectory(prefix="stage-") as stage:
        subprocess.run(["cmake", "--install", build, "--prefix", stage], check=True, stdout=subprocess.DEVNULL)

        for program in expected:
            if not os.access(os.path.join(stage, "bin", program), os.X_OK):
                problems.append("bin/%s is not installed" % program)

        paths = sorted(glob.glob(os.path.join(stage, "share", "applications", "*.desktop")))
        if len(paths) != len(expected):
            problems.append("%d desktop entries for %d programs" % (len(paths), len(expected)))
        entries = {os.path.basename(p)[: -len(".desktop")]: check_entry(stage, p, problems) for p in paths}

        run = subprocess.run(["appstreamcli", "validate-tree", "--pedantic", "--no-net", stage],
                             capture_output=True, text=True)
        report = (run.stdout + run.stderr).strip()
        print("appstreamcli validate-tree --pedantic: " + report)
        remarks = [line for line in report.splitlines() if line.strip() and "Validation was successful" not in line]
        if run.returncode != 0 or remarks:
            problems.append("appstreamcli validate-tree: " + "; ".join(remarks or ["exit %d" % run.returncode]))
        metainfo = sorted(glob.glob(os.path.join(stage, "share", "metainfo", "*.metainfo.xml")))
        if len(metainfo) != len(expected):
            problems.append("%d AppStream files for %d programs" % (len(metainfo), len(expected)))
        addresses = {variable: cached(build, variable) for variable in ADDRESSES}
        print("configured addresses: %s" % addresses)
        for path in metainfo:
            check_metainfo(path, entries, addresses, problems)
        published = os.path.join(stage, "published")
        os.mkdir(published)
        check_published(entries, published, problems)

    licence = os.path.join(TREE, "LICENSE")
    if not os.path.isfile(licence) or "GNU GENERAL PUBLIC LICENSE" not in open(licence).read(200) \
            or "Version 3" not in open(licence).read(200):
        problems.append("LICENSE does not hold the GPL version 3")

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
