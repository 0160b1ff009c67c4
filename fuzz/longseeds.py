#!/usr/bin/python3
"""Writes the long seed inputs of the numeric text fuzz targets into a folder: texts that fill a
text box to its bound, each kept here as what it is made of, where a file of its own would be one
line of 32 KiB.

    longseeds.py FOLDER
"""

import os
import sys

# Qt's line edit takes this many characters at most, and so do the programs' boxes.
BOX = 32767
# The first byte of a seed picks how the targets read the rest; 0 reads it as UTF-8 text.
AS_UTF8 = 0
# name: the text's first characters, the piece repeated after them, and its last characters.
SEEDS = {
    "box-full-arabic-digits": ("\u0661\u066b", "\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660\u0661", ""),
    "box-full-beyond-double": ("", "9182736450", ""),
    "box-full-blanks": ("", " ", "5"),
    "box-full-exponent": ("1E", "0", "7"),
    "box-full-no-number": ("", "1234567890", "x"),
    "box-full-number": ("1.", "2345678901", ""),
    "box-full-tiny": ("0.", "0", "1"),
}


def text(first, piece, last):
    middle = BOX - len(first) - len(last)
    return first + (piece * (middle // len(piece) + 1))[:middle] + last


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, parts in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(bytes([AS_UTF8]) + text(*parts).encode("utf-8"))


if __name__ == "__main__":
    main()
