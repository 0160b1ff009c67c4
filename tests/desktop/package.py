#!/usr/bin/python3
"""Builds the Debian package as `make package` does (tools/package: the source package from the
upstream tarball, the binaries from the source package) and checks it as Debian and a user's
machine meet it: the source package (.dsc, .orig.tar.xz without the packaging, .debian.tar.xz
with its watch file and upstream metadata), the .deb, its -dbgsym package and the .changes in the
one output folder and nothing left in the tree or beside it; lintian in its pedantic mode, info
and experimental tags shown, has nothing to say of source or binaries but the tags explained
below; the source package made with the addresses set names them, lintian as quiet; the
binaries are hardened (hardening-check, the build's
compiler flags), carry no search path and no .comment, and are stripped with their debug
information in the -dbgsym package; the Depends name every library the binaries load and the
fonts, and nothing the programs run without; the package holds each program with its desktop
entry, icons, AppStream file and manual page; each program, unpacked with dpkg-deb -x, starts
under a private X server with a window whose class names its desktop entry, and passes the
package's own autopkgtest; and the package, installed with apt-get into a fresh Debian 12 root
(mmdebstrap, from Debian's mirrors), shows each program's window there.

    package.py SOURCE_DIR BUILD_DIR PROGRAM=DESKTOP_ID...
"""

import glob
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import xsession  # noqa: E402

# What the programs cannot run without: Qt's libraries and the fonts the windows are drawn in.
DEPENDS = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "fonts-noto-ui-core", "fonts-hosny-amiri",
           "fonts-dejavu-core"]
# What improves them: the Wayland platform, Qt's own Arabic texts, Noto Sans for the Latin letters
# and signs. Not qt6-qpa-plugins: it holds only the VNC and uioTouch plugins. Not Liberation Sans:
# it would stand in for Noto Sans Arabic UI, which is a dependency.
RECOMMENDS = ["qt6-wayland", "qt6-translations-l10n", "fonts-noto-core"]
NOT_DEPENDS = ["qt6-qpa-plugins", "qt6-translations-l10n", "qt6-wayland", "fonts-noto-core", "fonts-liberation2"]
# The tags left, each for a reason that holds: the releases are annotated git tags, not signed
# ones, and the project has no OpenPGP key that a watch file could check them with.
EXPLAINED_TAGS = {"debian-watch-does-not-check-openpgp-signature"}
# Addresses for the source package made with them set; example.org is reserved for examples.
ADDRESSES = {"CALC_HOMEPAGE": "https://calculators.example.org/",
             "CALC_BUG_TRACKER": "https://calculators.example.org/issues",
             "CALC_REPOSITORY": "https://git.example.org/arabic-calculators.git",
             "CALC_MAINTAINER": "A. Maintainer <maintainer@example.org>"}
SIZES = (16, 24, 32, 48, 64, 128, 256)
VERSION = "1.0.0-1"
UPSTREAM = VERSION.rsplit("-", 1)[0]
# Debian 12's start files carry no IBT/SHSTK marks, so no program linked with them has control
# flow protection: hardening-check is told not to ask for it.
HARDENING_ARGS = ["--nocfprotection"]
BUILD_MINUTES = 15
FRESH_ROOT_MINUTES = 10


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def relation_names(field):
    return {alternative.strip().split(" ")[0] for part in field.split(",") for alternative in part.split("|")
            if alternative.strip()}


# What dpkg-buildpackage and debhelper write where they build.
BUILD_LEFTOVERS = ["obj-*", "debian/.debhelper", "debian/arabic-calculators", "debian/files", "debian/tmp",
                   "debian/debhelper-build-stamp", "debian/*.substvars", "debian/*.debhelper.log"]


def leftovers(source):
    return {os.path.relpath(path, source) for pattern in BUILD_LEFTOVERS
            for path in glob.glob(os.path.join(source, pattern))}


def build(source, build_dir, out, problems):
    # dpkg-buildpackage writes into the parent of the folder it builds in.
    parent = os.path.dirname(os.path.abspath(source))
    beside = {name for name in os.listdir(parent) if name.startswith("arabic-calculators")}
    tree_before = leftovers(source)
    jobs = os.environ.get("JOBS") or str(len(os.sched_getaffinity(0)))
    made = subprocess.run([os.path.join(source, "tools", "package"), build_dir, out, jobs],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=BUILD_MINUTES * 60)
    log = made.stdout
    if made.returncode != 0:
        raise RuntimeError("tools/package failed:\n" + log[-6000:])
    new = {name for name in os.listdir(parent) if name.startswith("arabic-calculators")} - beside
    if new:
        problems.append("the build left %s beside the tree" % sorted(new))
    left = leftovers(source) - tree_before
    if left:
        problems.append("the build left %s in the tree" % sorted(left))
    return log


def compile_lines(log):
    # Compiling an object, not moc's preprocessing of the compiler's own predefinitions (-E).
    return [line for line in log.splitlines()
            if re.search(r"(^|\s)(/usr/bin/)?(c\+\+|g\+\+)\s", line) and " -c " in line and " -E " not in line]


def check_results(out, problems):
    names = sorted(os.listdir(out))
    print("output folder: " + ", ".join(names))
    arch = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    wanted = ["arabic-calculators_%s_%s.deb" % (VERSION, arch),
              "arabic-calculators-dbgsym_%s_%s.deb" % (VERSION, arch),
              "arabic-calculators_%s_%s.changes" % (VERSION, arch),
              "arabic-calculators_%s.dsc" % VERSION,
              "arabic-calculators_%s.orig.tar.xz" % UPSTREAM,
              "arabic-calculators_%s.debian.tar.xz" % VERSION]
    for name in wanted:
        if name not in names:
            problems.append("%s is not in the output folder" % name)
    return [os.path.join(out, name) for name in wanted]


def check_lintian(what, scratch, problems):
    """lintian on a .changes or .dsc says nothing but the explained tags."""
    # lintian keeps its scratch files where TMPDIR says; some it does not remove.
    lint = run(["lintian", "--pedantic", "--display-info", "--display-experimental", what],
               env=dict(os.environ, TMPDIR=scratch))
    remarks = [line for line in (lint.stdout + lint.stderr).splitlines()
               if line.strip() and "running with root privileges" not in line]
    print("lintian %s: %s" % (os.path.basename(what), "; ".join(remarks) or "no remarks"))
    unexplained = [r for r in remarks if not re.match(r"X: [^:]+: (%s)(\s|$)" % "|".join(EXPLAINED_TAGS), r)]
    if lint.returncode != 0 or unexplained:
        problems.append("lintian: " + ("; ".join(unexplained) or "exit %d" % lint.returncode))


def tar_names(tarball):
    return run(["tar", "-tf", tarball], check=True).stdout.split()


def check_source(orig, debian, problems):
    """The upstream tarball is upstream's alone, the packaging in its own tarball."""
    top = "arabic-calculators-%s/" % UPSTREAM
    names = tar_names(orig)
    problems += ["the upstream tarball holds %s outside %s" % (n, top) for n in names if not n.startswith(top)]
    problems += ["the upstream tarball holds the packaging: %s" % n for n in names if n.startswith(top + "debian/")]
    problems += ["the upstream tarball lacks %s" % f for f in ("programs.list", "LICENSE", "NEWS", "CMakeLists.txt")
                 if top + f not in names]
    packaging = tar_names(debian)
    problems += ["the packaging lacks %s" % f for f in ("debian/watch", "debian/upstream/metadata",
                                                         "debian/source/format") if f not in packaging]


def check_addresses_written(source, scratch, problems):
    """The source package made with every address set names them all, where each belongs, and
    lintian finds it as quiet: no override left standing for an address that is now there."""
    cache = tempfile.mkdtemp(prefix="cache-", dir=scratch)
    with open(os.path.join(cache, "CMakeCache.txt"), "w") as f:
        f.writelines("%s:STRING=%s\n" % item for item in ADDRESSES.items())
    out = tempfile.mkdtemp(prefix="source-", dir=scratch)
    made = run([os.path.join(source, "tools", "package"), "--source", cache, out])
    dsc = os.path.join(out, "arabic-calculators_%s.dsc" % VERSION)
    if made.returncode != 0 or not os.path.isfile(dsc):
        problems.append("tools/package --source with the addresses set failed: " + (made.stdout + made.stderr)[-1500:])
        return
    check_lintian(dsc, scratch, problems)
    fields = open(dsc, encoding="utf-8").read()
    for field, variable in (("Homepage", "CALC_HOMEPAGE"), ("Vcs-Git", "CALC_REPOSITORY"),
                            ("Maintainer", "CALC_MAINTAINER")):
        if "\n%s: %s\n" % (field, ADDRESSES[variable]) not in fields:
            problems.append("the .dsc does not give %s: %s" % (field, ADDRESSES[variable]))
    unpacked = os.path.join(out, "unpacked")
    subprocess.run(["dpkg-source", "-x", dsc, unpacked], check=True, capture_output=True)
    debian = os.path.join(unpacked, "debian")
    watch = open(os.path.join(debian, "watch"), encoding="utf-8").read()
    if not re.search(r"^version=4$", watch, re.M) or \
            not re.search(r"^opts=\"mode=git, pgpmode=none\" \\\n\s+%s \\\n\s+refs/tags/v@ANY_VERSION@$"
                          % re.escape(ADDRESSES["CALC_REPOSITORY"]), watch, re.M):
        problems.append("debian/watch does not watch the repository's tags:\n" + watch)
    metadata = open(os.path.join(debian, "upstream", "metadata"), encoding="utf-8").read()
    for field, variable in (("Repository", "CALC_REPOSITORY"), ("Bug-Database", "CALC_BUG_TRACKER")):
        if '\n%s: "%s"\n' % (field, ADDRESSES[variable]) not in metadata:
            problems.append("debian/upstream/metadata does not give %s: %s" % (field, ADDRESSES[variable]))
    copyright = open(os.path.join(debian, "copyright"), encoding="utf-8").read()
    if "\nSource: %s\n" % ADDRESSES["CALC_REPOSITORY"] not in copyright:
        problems.append("debian/copyright does not name the repository as the Source")
    print("source package with the addresses set: %s" % ", ".join(sorted(os.listdir(out))))


def check_tarball_repeats(source, scratch, problems):
    """tools/dist makes the same tarball of the same commit, byte for byte."""
    made = []
    for _ in range(2):
        folder = tempfile.mkdtemp(prefix="dist-", dir=scratch)
        made.append(run([os.path.join(source, "tools", "dist"), folder, "HEAD"], cwd=source))
    if any(m.returncode != 0 for m in made):
        problems.append("tools/dist failed: " + " ".join(m.stderr for m in made))
    elif open(made[0].stdout.strip(), "rb").read() != open(made[1].stdout.strip(), "rb").read():
        problems.append("tools/dist made two different tarballs of HEAD")


def cached(build_dir, variable):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith(variable + ":"):
                    return line.rstrip("\n").split("=", 1)[1]
    except FileNotFoundError:
        pass
    return ""


def check_addresses(deb, build_dir, problems):
    """The maintainer and the home page are the configured ones; while unset, no home page, and a
    maintainer address that cannot be mistaken for a real one."""
    maintainer = run(["dpkg-deb", "-f", deb, "Maintainer"], check=True).stdout.strip()
    homepage = run(["dpkg-deb", "-f", deb, "Homepage"], check=True).stdout.strip()
    print("Maintainer: %s; Homepage: %s" % (maintainer, homepage or "none"))
    wanted = cached(build_dir, "CALC_MAINTAINER")
    if wanted and maintainer != wanted:
        problems.append("Maintainer is %r, configured %r" % (maintainer, wanted))
    if not wanted and not re.search(r"@[^>]*\.invalid>$", maintainer):
        problems.append("Maintainer %r names an address nobody configured" % maintainer)
    if homepage != cached(build_dir, "CALC_HOMEPAGE"):
        problems.append("Homepage is %r, configured %r" % (homepage, cached(build_dir, "CALC_HOMEPAGE")))


def check_relations(deb, problems):
    fields = {}
    for field in ("Depends", "Recommends"):
        fields[field] = run(["dpkg-deb", "-f", deb, field], check=True).stdout.strip()
        print("%s: %s" % (field, fields[field]))
    depends, recommends = relation_names(fields["Depends"]), relation_names(fields["Recommends"])
    problems += ["Depends lacks %s" % p for p in DEPENDS if p not in depends]
    problems += ["Depends names %s, which the programs run without" % p for p in NOT_DEPENDS if p in depends]
    problems += ["Recommends lacks %s" % p for p in RECOMMENDS if p not in recommends]
    return depends


def needed_packages(binary, problems):
    """The packages holding the libraries a binary loads, as this machine has them installed."""
    dynamic = run(["objdump", "-p", binary], check=True).stdout
    packages = set()
    for library in re.findall(r"^\s*NEEDED\s+(\S+)$", dynamic, re.M):
        # dpkg knows some libraries by their path before /lib joined /usr/lib.
        owners = [run(["dpkg", "-S", path]) for path in glob.glob("/usr/lib/*/" + library) + glob.glob("/lib/*/" + library)]
        owners = [o.stdout.split(":")[0].strip() for o in owners if o.returncode == 0]
        if not owners:
            problems.append("%s: no installed package holds %s" % (os.path.basename(binary), library))
            continue
        packages.add(owners[0])
    return packages


def check_binary(binary, depends, dbgsym_files, problems):
    program = os.path.basename(binary)
    hardening = run(["hardening-check", "--lintian"] + HARDENING_ARGS + [binary])
    failed = [line.split(":")[0] for line in hardening.stdout.splitlines() if line.strip()]
    # A binary whose every memcpy has a size known only at run time has no __*_chk call to show;
    # the build's compiler flags are checked for fortification instead.
    failed = [f for f in failed if f != "no-fortify-functions"]
    if failed:
        problems.append("%s: hardening-check: %s" % (program, ", ".join(failed)))

    dynamic = run(["readelf", "-d", "-W", binary], check=True).stdout
    if "RUNPATH" in dynamic or "(RPATH)" in dynamic:
        problems.append("%s carries a library search path" % program)
    if not re.search(r"\(FLAGS\)\s+BIND_NOW", dynamic) and not re.search(r"FLAGS_1\).*\bNOW\b", dynamic):
        problems.append("%s is not linked with BIND_NOW" % program)
    sections = run(["readelf", "-S", "-W", binary], check=True).stdout
    for section in (".comment", ".symtab", ".debug_info"):
        if re.search(r"\s%s\s" % re.escape(section), sections):
            problems.append("%s keeps its %s section" % (program, section))

    notes = run(["readelf", "-n", binary], check=True).stdout
    build_id = re.search(r"Build ID: ([0-9a-f]+)", notes)
    if not build_id:
        problems.append("%s has no build id" % program)
    else:
        debug = "./usr/lib/debug/.build-id/%s/%s.debug" % (build_id.group(1)[:2], build_id.group(1)[2:])
        if debug not in dbgsym_files:
            problems.append("%s: its debug information %s is not in the -dbgsym package" % (program, debug))

    for package in sorted(needed_packages(binary, problems)):
        if package not in depends:
            problems.append("%s loads a library of %s, which Depends does not name" % (program, package))


def check_compiler_flags(log, problems):
    lines = compile_lines(log)
    print("compile commands in the build log: %d" % len(lines))
    if not lines:
        problems.append("the build log shows no compile command")
    for flag in ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-O2"):
        lacking = [line for line in lines if flag not in line.split()]
        if lacking:
            problems.append("%d compile commands lack %s, as %s" % (len(lacking), flag, lacking[0][-200:]))


def window_class(x, window):
    out = run(["xprop", "-id", window, "WM_CLASS"], env=x.env(), check=True).stdout
    # WM_CLASS(STRING) = "instance", "class"
    return [part.strip().strip('"') for part in out.split("=", 1)[1].split(",")]


def check_contents(root, programs, problems):
    share = os.path.join(root, "usr", "share")
    entries = {}
    for program, app_id in programs.items():
        wanted = [os.path.join(share, "applications", app_id + ".desktop"),
                  os.path.join(share, "metainfo", app_id + ".metainfo.xml"),
                  os.path.join(share, "icons", "hicolor", "scalable", "apps", app_id + ".svg"),
                  os.path.join(share, "man", "man1", program + ".1.gz")]
        wanted += [os.path.join(share, "icons", "hicolor", "%dx%d" % (s, s), "apps", app_id + ".png")
                   for s in SIZES]
        if not os.access(os.path.join(root, "usr", "bin", program), os.X_OK):
            problems.append("%s: usr/bin/%s is not in the package" % (program, program))
        problems += ["%s: %s is not in the package" % (program, os.path.relpath(w, root))
                     for w in wanted if not os.path.isfile(w)]
        entry = wanted[0]
        entries[program] = dict(line.rstrip("\n").split("=", 1) for line in open(entry, encoding="utf-8")
                                if "=" in line) if os.path.isfile(entry) else {}
    for doc in ("copyright", "changelog.Debian.gz"):
        if not os.path.isfile(os.path.join(share, "doc", "arabic-calculators", doc)):
            problems.append("usr/share/doc/arabic-calculators/%s is not in the package" % doc)
    return entries


def check_windows(root, entries, problems):
    with xsession.XServer() as x:
        for program, fields in entries.items():
            binary = os.path.join(root, "usr", "bin", program)
            if not os.access(binary, os.X_OK):
                continue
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


def check_autopkgtest(source, root, programs, scratch, problems):
    control = open(os.path.join(source, "debian", "tests", "control"), encoding="utf-8").read()
    tests = re.findall(r"^Tests:\s*(.+)$", control, re.M)
    if not tests:
        problems.append("debian/tests/control names no test")
    for name in " ".join(tests).replace(",", " ").split():
        folder = tempfile.mkdtemp(prefix="autopkgtest-", dir=scratch)
        env = dict(os.environ, PATH=os.path.join(root, "usr", "bin") + ":" + os.environ["PATH"],
                   AUTOPKGTEST_TMP=folder)
        env.pop("DISPLAY", None)
        # autopkgtest runs each test in the source tree.
        test = run([os.path.join(source, "debian", "tests", name)], env=env, cwd=source, timeout=300)
        print("autopkgtest %s: exit %d: %s" % (name, test.returncode, (test.stdout + test.stderr).strip()))
        if test.returncode != 0:
            problems.append("autopkgtest %s failed: %s" % (name, (test.stdout + test.stderr).strip()[-800:]))
        problems += ["autopkgtest %s did not show %s" % (name, program) for program in programs
                     if "%s: window shown" % program not in test.stdout]


FRESH_ROOT = """set -u
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends /tmp/%(deb)s || exit 1
mkdir -m 700 /tmp/runtime
"""


# Run by mmdebstrap once the root is made: it waits, without polling, for the check to say whether
# the package was built, installs it in the root and starts each program there. The programs show
# their windows on the check's X server, which they reach through its abstract socket; once the
# check has seen every window it says so, and the programs are ended.
FRESH_ROOT_HOOK = """set -eu
read -r built <"%(fifo)s"
[ "$built" = built ] || { echo "fresh root: no package was built"; exit 1; }
cp "%(deb)s" "%(script)s" "$1/tmp/"
chroot "$1" sh /tmp/fresh-root.sh
for program in %(programs)s; do
    (
        chroot "$1" env DISPLAY=%(display)s QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp/runtime \\
            /usr/bin/$program >"$1/tmp/$program.log" 2>&1 &
        echo $! >"$1/tmp/$program.pid"
        wait $! && status=0 || status=$?
        echo "$program $status" >>"%(ended)s"
    ) &
done
read -r seen <"%(fifo)s"
for program in %(programs)s; do
    kill "$(cat "$1/tmp/$program.pid")" 2>/dev/null || true
done
wait
for program in %(programs)s; do
    sed "s/^/fresh root: $program said: /" "$1/tmp/$program.log"
done
"""


class FreshRoot:
    """A fresh Debian 12 root from Debian's mirrors, made by mmdebstrap while the package builds
    (the download and unpacking of the root is half of it); the package is installed with
    apt-get, without its recommendations, once built: its Depends bring everything each program
    needs to start and show its window."""

    def __init__(self, deb, programs, scratch, x):
        self.deb = deb
        self.programs = list(programs)
        self.x = x
        self.fifo = os.path.join(scratch, "fresh-root.fifo")
        os.mkfifo(self.fifo)
        # Each program that ended, as the hook saw it end: "program status" lines.
        self.ended_file = os.path.join(scratch, "fresh-root.ended")
        script = os.path.join(scratch, "fresh-root.sh")
        with open(script, "w") as f:
            f.write(FRESH_ROOT % {"deb": os.path.basename(deb)})
        hook = os.path.join(scratch, "fresh-root-hook.sh")
        with open(hook, "w") as f:
            f.write(FRESH_ROOT_HOOK % {"fifo": self.fifo, "deb": deb, "script": script,
                                       "programs": " ".join(self.programs), "display": self.x.display,
                                       "ended": self.ended_file})
        self.output = open(os.path.join(scratch, "mmdebstrap.log"), "w+")
        self.process = subprocess.Popen(
            ["mmdebstrap", "--variant=apt", "--quiet", '--customize-hook=sh %s "$1"' % hook, "bookworm", "/dev/null"],
            env=dict(os.environ, TMPDIR=scratch), stdout=self.output, stderr=subprocess.STDOUT, text=True)
        self.told_built = False

    def tell(self, word, wait=True):
        """Tells the hook the word once it waits for one (or mmdebstrap has ended); without
        `wait`, only if it waits already. Returns whether it was told."""
        deadline = time.monotonic() + FRESH_ROOT_MINUTES * 60
        while self.process.poll() is None:
            try:
                # Without a reader, a write end opens with ENXIO: the hook is not waiting yet.
                fd = os.open(self.fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                if not wait or time.monotonic() > deadline:
                    return False
                time.sleep(0.2)
                continue
            with os.fdopen(fd, "w") as f:
                f.write(word + "\n")
            return True
        return False

    def tell_built(self, built, wait=True):
        if not self.told_built:
            self.told_built = self.tell("built" if built else "not built", wait)

    def ended(self):
        """{program: exit status} of the programs the hook started that have ended."""
        try:
            with open(self.ended_file) as f:
                return dict(line.split() for line in f if line.strip())
        except FileNotFoundError:
            return {}

    def windows(self):
        """Each program's window, as it is mapped, until every program has one or has ended, or
        mmdebstrap ends."""
        seen = {}
        deadline = time.monotonic() + FRESH_ROOT_MINUTES * 60
        while self.process.poll() is None and time.monotonic() < deadline:
            if not set(self.programs) - set(seen) - set(self.ended()):
                break
            try:
                _, window = self.x.watch.next_window(timeout=1)
                classes = window_class(self.x, window)
            except (xsession.XError, subprocess.CalledProcessError):
                # No window yet, or one gone before it could be read.
                continue
            seen.update({program: window for program in self.programs if program in classes})
        return seen

    def check(self, programs, problems):
        self.tell_built(os.path.isfile(self.deb))
        seen = self.windows()
        ended = self.ended()
        running = [program for program in seen if program not in ended]
        self.tell("seen")
        try:
            self.process.wait(FRESH_ROOT_MINUTES * 60)
        except subprocess.TimeoutExpired:
            xsession.stop(self.process)
        self.output.seek(0)
        said = self.output.read()
        lines = [line for line in said.splitlines() if line.startswith("fresh root:")]
        print("mmdebstrap: exit %d; %s" % (self.process.returncode, "; ".join(
            lines + ["fresh root: %s shows its window" % program for program in running])))
        if self.process.returncode != 0:
            problems.append("the package does not install and start in a fresh root: " + said.strip()[-1500:])
        problems += ["fresh root: %s showed no window" % program for program in programs if program not in seen]
        problems += ["fresh root: %s ended by itself with status %s" % item for item in sorted(ended.items())]

    def close(self):
        self.tell_built(False)
        if self.process.poll() is None:
            xsession.stop(self.process)
        self.output.close()


def main():
    source, build_dir = sys.argv[1], sys.argv[2]
    programs = dict(arg.split("=", 1) for arg in sys.argv[3:])
    problems = []
    # The fresh root's programs show their windows on this X server.
    with tempfile.TemporaryDirectory(prefix="package-") as work, xsession.XServer() as x:
        out = os.path.join(work, "out")
        arch = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
        fresh_root = FreshRoot(os.path.join(out, "arabic-calculators_%s_%s.deb" % (VERSION, arch)), programs,
                               work, x)
        try:
            return check_package(source, build_dir, out, work, programs, fresh_root, problems)
        finally:
            fresh_root.close()


def check_package(source, build_dir, out, work, programs, fresh_root, problems):
    log = build(source, build_dir, out, problems)
    deb, dbgsym, changes, dsc, orig, debian = check_results(out, problems)
    fresh_root.tell_built(os.path.isfile(deb), wait=False)
    if not os.path.isfile(deb):
        for p in problems:
            print("FAIL " + p)
        return 1
    print("package: %s, %d bytes" % (os.path.basename(deb), os.path.getsize(deb)))
    if os.path.isfile(changes):
        check_lintian(changes, work, problems)
    if os.path.isfile(orig) and os.path.isfile(debian):
        check_source(orig, debian, problems)
    check_addresses_written(source, work, problems)
    check_tarball_repeats(source, work, problems)
    check_compiler_flags(log, problems)
    depends = check_relations(deb, problems)
    check_addresses(deb, build_dir, problems)

    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    dbgsym_files = set()
    if os.path.isfile(dbgsym):
        dbgsym_files = {line.split()[-1] for line in run(["dpkg-deb", "-c", dbgsym], check=True).stdout.splitlines()}
    for program in programs:
        binary = os.path.join(root, "usr", "bin", program)
        if os.path.isfile(binary):
            check_binary(binary, depends, dbgsym_files, problems)
    entries = check_contents(root, programs, problems)
    check_windows(root, entries, problems)
    check_autopkgtest(source, root, programs, work, problems)
    fresh_root.check(programs, problems)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
