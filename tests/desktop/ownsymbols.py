#!/usr/bin/python3
"""No program defines a function of another library: none of the functions a program defines
(nm --defined-only) is one that a shared library it loads exports (nm -D), so that every caller in
the process, Qt and its plugins among them, reaches the library's own.

    ownsymbols.py name=PATH ...

A strong definition counts, and a weak one of a C name; a weak definition of a C++ name is a
template's or an inline function's, which every object that uses it instantiates alike. _init and
_fini are each ELF object's own entry points, not a library's functions.
"""

import re
import subprocess
import sys

OWN_ENTRY_POINTS = {"_init", "_fini"}


def functions(path, dynamic):
    """The functions the file defines, by name: their nm type."""
    out = subprocess.run(["nm", "--defined-only"] + (["-D"] if dynamic else []) + [path], capture_output=True,
                         text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] in ("T", "W", "i"):
            found[parts[2].split("@")[0]] = parts[1]
    return found


def libraries(path):
    """The shared libraries the program loads, as the dynamic loader finds them."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"=> (/\S+)", out)


def main():
    problems = []
    for argument in sys.argv[1:]:
        name, path = argument.split("=", 1)
        own = {symbol: kind for symbol, kind in functions(path, False).items()
               if symbol not in OWN_ENTRY_POINTS and (kind == "T" or not symbol.startswith("_Z"))}
        loaded = libraries(path)
        clashes = []
        for library in loaded:
            exported = functions(library, True)
            clashes += ["%s (%s)" % (symbol, library) for symbol in own if symbol in exported]
        print("%s: %d functions of its own, %d libraries: %s" % (name, len(own), len(loaded),
                                                                 ", ".join(clashes) or "none defined twice"))
        if not own or not loaded:
            problems.append("%s: nothing read (%d functions, %d libraries)" % (name, len(own), len(loaded)))
        problems += ["%s defines %s" % (name, clash) for clash in clashes]
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
