#!/usr/bin/python3
"""The tests' scratch folder (their TMPDIR): `prepare` empties it before the first test, `check`
after the last fails on anything a test left there.

    scratch.py prepare|check DIR
"""

import os
import shutil
import sys


def main():
    action, folder = sys.argv[1], sys.argv[2]
    if action == "prepare":
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        return 0
    left = sorted(os.listdir(folder)) if os.path.isdir(folder) else None
    if left is None:
        print("FAIL the scratch folder %s is gone" % folder)
        return 1
    for name in left:
        print("FAIL left behind: " + os.path.join(folder, name))
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
