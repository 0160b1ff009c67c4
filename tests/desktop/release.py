#!/usr/bin/python3
"""Checks tools/dist, which makes a release's upstream tarball, on a small repository holding the
files that state the version, copied from the tree: as they stand they agree, and the tarball is
the commit exported under arabic-calculators-VERSION/ without the packaging; each file made to
state another version or date, or the commit tagged as another release, and it refuses.

    release.py SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# The files the version is stated in, besides the Debian change log it is read from.
STATING = ["debian/changelog", "CMakeLists.txt", "NEWS", "converter/desktop/org.arabiccalc.varnok.metainfo.xml.in",
           "solver/desktop/org.arabiccalc.skelvi.metainfo.xml.in",
           "square/desktop/org.arabiccalc.brunthe.metainfo.xml.in", ".gitattributes"]
VERSION = "1.0.0"
IDENTITY = {"GIT_AUTHOR_NAME": "release check", "GIT_AUTHOR_EMAIL": "release@check.invalid",
            "GIT_COMMITTER_NAME": "release check", "GIT_COMMITTER_EMAIL": "release@check.invalid"}


def git(repo, *args):
    return subprocess.run(["git", "-C", repo] + list(args), env=dict(os.environ, **IDENTITY), check=True,
                          capture_output=True, text=True).stdout.strip()


def edit(path, pattern, replacement):
    text = open(path, encoding="utf-8").read()
    changed = re.sub(pattern, replacement, text, count=1, flags=re.M)
    assert changed != text, "%s: %s matches nothing" % (path, pattern)
    with open(path, "w", encoding="utf-8") as f:
        f.write(changed)


# name: how the commit is made to disagree, and what the refusal names.
REFUSED = {
    "CMake's version": (lambda r: edit(os.path.join(r, "CMakeLists.txt"), r"VERSION 1\.0\.0", "VERSION 1.0.1"),
                        "CMakeLists.txt"),
    "NEWS' version": (lambda r: edit(os.path.join(r, "NEWS"), r"^Arabic calculators 1\.0\.0",
                                     "Arabic calculators 1.1.0"), "NEWS"),
    "a release of an AppStream file": (
        lambda r: edit(os.path.join(r, STATING[4]), r'<release version="1\.0\.0"', '<release version="0.9.0"'),
        "org.arabiccalc.skelvi.metainfo.xml.in"),
    "NEWS' date": (lambda r: edit(os.path.join(r, "NEWS"), r"\(\d{4}-\d\d-\d\d\)", "(2001-02-03)"), "NEWS dates"),
    "another release's tag": (lambda r: git(r, "tag", "-a", "v1.0.1", "-m", "1.0.1"), "tagged v1.0.1"),
}


def repository(source, folder):
    repo = os.path.join(folder, "repo")
    for path in STATING + ["tools/dist"]:
        os.makedirs(os.path.dirname(os.path.join(repo, path)), exist_ok=True)
        shutil.copy2(os.path.join(source, path), os.path.join(repo, path))
    git(repo, "init", "-q")
    git(repo, "add", "-A")
    git(repo, "commit", "-q", "-m", "release")
    return repo


def dist(repo, out):
    return subprocess.run([os.path.join(repo, "tools", "dist"), out], capture_output=True, text=True)


def main():
    source = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory(prefix="release-") as folder:
        base = repository(source, folder)
        made = dist(base, os.path.join(folder, "out"))
        tarball = os.path.join(folder, "out", "arabic-calculators-%s.tar.xz" % VERSION)
        print("as the tree stands: exit %d, %s %s" % (made.returncode, made.stdout.strip(), made.stderr.strip()))
        if made.returncode != 0 or made.stdout.strip() != tarball:
            problems.append("the tree's own files: tools/dist failed or wrote elsewhere: " + made.stderr)
        else:
            names = subprocess.run(["tar", "-tf", tarball], capture_output=True, text=True, check=True).stdout.split()
            wanted = sorted("arabic-calculators-%s/%s" % (VERSION, p) for p in STATING + ["tools/dist"]
                            if not p.startswith(("debian/", ".gitattributes")))
            if sorted(n for n in names if not n.endswith("/")) != wanted:
                problems.append("the tarball holds %s, not %s" % (names, wanted))

        # Tagged as this release, on the commit or on an earlier one.
        for name, tagged_before in (("tagged v1.0.0", False), ("v1.0.0 an earlier commit", True)):
            repo = os.path.join(folder, name.replace(" ", "-"))
            shutil.copytree(base, repo)
            git(repo, "tag", "-a", "v%s" % VERSION, "-m", VERSION)
            if tagged_before:
                git(repo, "commit", "-q", "--allow-empty", "-m", "after the release")
            made = dist(repo, os.path.join(folder, "out-" + name.replace(" ", "-")))
            print("%s: exit %d %s" % (name, made.returncode, made.stderr.strip()))
            if made.returncode != 0:
                problems.append("%s: tools/dist refused: %s" % (name, made.stderr))
            if tagged_before != ("not that release" in made.stderr):
                problems.append("%s: tools/dist %s that the tarball is not the tagged release" %
                                (name, "did not say" if tagged_before else "said"))

        for name, (change, named) in REFUSED.items():
            repo = os.path.join(folder, name.replace(" ", "-").replace("'", ""))
            out = repo + "-out"
            shutil.copytree(base, repo)
            change(repo)
            if git(repo, "status", "--porcelain"):
                git(repo, "commit", "-q", "-am", name)
            made = dist(repo, out)
            print("%s: exit %d %s" % (name, made.returncode, made.stderr.strip()))
            if made.returncode == 0 or named not in made.stderr:
                problems.append("%s: tools/dist did not refuse, naming %s: %s" % (name, named, made.stderr))
            if os.path.exists(out) and os.listdir(out):
                problems.append("%s: tools/dist left %s" % (name, os.listdir(out)))

    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
