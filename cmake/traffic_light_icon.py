#!/usr/bin/env python3
"""Writes the executable's icon for the Windows build: the traffic light with its green lamp lit,
as a 16-colour icon with a 32 by 32 and a 16 by 16 image. The layout is the one the program draws
at run time (a 16-pixel grid, doubled for the large image): the body from column 5 to 10 with a
dark grey outline, the lamps red, yellow and green from the top, the lit one bright with a glint.

Usage: traffic_light_icon.py OUTPUT.ico
"""

import struct
import sys

# The classic 16-colour palette, in the order of its indexes.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREY, WHITE = 0, 8, 15
LAMPS = [(1, 9), (3, 11), (2, 10)]  # (dim, bright) for red, yellow, green, top to bottom
LIT = 2


def draw(size):
    """Rows of (palette index or None for transparent), top row first."""
    unit = size // 16
    pixels = [[None] * size for _ in range(size)]
    for y in range(16 * unit):
        for x in range(5 * unit, 11 * unit):
            edge = x in (5 * unit, 11 * unit - 1) or y in (0, 16 * unit - 1)
            pixels[y][x] = DARK_GREY if edge else BLACK
    for row, (dim, bright) in enumerate(LAMPS):
        left, top, side = 6 * unit, (1 + 5 * row) * unit, 4 * unit
        radius = side / 2
        for y in range(top, top + side + 1):
            for x in range(left, left + side + 1):
                dx, dy = x + 0.5 - (left + radius + 0.5), y + 0.5 - (top + radius + 0.5)
                if dx * dx + dy * dy <= radius * radius:
                    pixels[y][x] = bright if row == LIT else dim
        if row == LIT and unit > 1:
            for y in range(top + 2, top + 2 + unit):
                for x in range(left + 2, left + 2 + unit):
                    pixels[y][x] = WHITE
    return pixels


def image(size):
    """One icon image: a BITMAPINFOHEADER of twice the height, the palette, the colour rows and
    the mask rows, each bottom row first."""
    pixels = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(pixels):
        packed = bytearray()
        for x in range(0, size, 2):
            high = row[x] if row[x] is not None else BLACK
            low = row[x + 1] if row[x + 1] is not None else BLACK
            packed.append(high << 4 | low)
        colour += packed + bytes((-len(packed)) % 4)
        bits = bytearray(mask_stride)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + palette + bytes(colour) + bytes(mask)


def main():
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as target:
        target.write(out + b"".join(images))


if __name__ == "__main__":
    main()
