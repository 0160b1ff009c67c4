#!/usr/bin/env python3
"""Draws the window icon of Brunthe at 16 x 16 and 32 x 32 pixels, in the classic 16-colour
palette, as palette PNG files beside this script. Run it again after changing a picture."""

import os
import struct
import zlib

# Index 0 is transparent (an icon's mask); the 16 colours follow in their classic order.
PALETTE = [
    (0, 0, 0),  # transparent
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# A grey sheet with a dark blue border bearing a red exclamation mark, and a yellow block laid
# across its left edge. Each picture is drawn from rectangles, later ones over earlier ones,
# as (left, top, right, bottom) inclusive.
NAVY, SILVER, GREY, WHITE, RED, YELLOW, OLIVE, BLACK = 5, 8, 9, 16, 10, 12, 4, 1

PICTURES = {
    16: [
        ((4, 1, 14, 14), NAVY),      # the sheet's border
        ((5, 2, 13, 13), SILVER),
        ((5, 2, 12, 2), WHITE), ((5, 2, 5, 12), WHITE),    # lit edges
        ((13, 3, 13, 13), GREY), ((6, 13, 13, 13), GREY),  # shaded edges
        ((9, 3, 10, 9), RED),        # the stroke of the mark
        ((9, 11, 10, 12), RED),      # its dot
        ((1, 5, 7, 10), BLACK),      # the block's outline
        ((2, 6, 6, 9), YELLOW),
        ((6, 6, 6, 9), OLIVE), ((2, 9, 6, 9), OLIVE),      # its shade
    ],
    32: [
        ((8, 1, 29, 30), NAVY),
        ((10, 3, 27, 28), SILVER),
        ((10, 3, 26, 3), WHITE), ((10, 3, 10, 27), WHITE),
        ((26, 4, 27, 28), GREY), ((11, 27, 27, 28), GREY),
        ((18, 6, 21, 17), RED), ((17, 7, 22, 13), RED), ((19, 18, 20, 19), RED),
        ((18, 22, 21, 25), RED),
        ((2, 11, 15, 20), BLACK),
        ((3, 12, 14, 19), YELLOW),
        ((13, 13, 14, 19), OLIVE), ((4, 18, 14, 19), OLIVE),
    ],
}


def draw(size):
    pixels = [bytearray(size) for _ in range(size)]
    for (left, top, right, bottom), colour in PICTURES[size]:
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                pixels[y][x] = colour
    return [bytes(row) for row in pixels]


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels):
    size = len(pixels)
    header = struct.pack('>IIBBBBB', size, size, 8, 3, 0, 0, 0)  # 8-bit palette indices
    palette = b''.join(bytes(c) for c in PALETTE)
    alpha = bytes([0])  # only index 0 is transparent
    data = zlib.compress(b''.join(b'\0' + row for row in pixels), 9)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', header) + chunk(b'PLTE', palette) + chunk(b'tRNS', alpha))
        f.write(chunk(b'IDAT', data) + chunk(b'IEND', b''))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    for size in PICTURES:
        write_png(os.path.join(here, f'brunthe-{size}.png'), draw(size))
