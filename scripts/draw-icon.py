#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's icon for the desktop's icon theme, under data/icons/hicolor/:
scalable/apps/ID.svg and NxN/apps/ID.png for the usual sizes.

Up to 48 pixels it is the picture the window carries (drawn in code in
src/app/Glyphs.cpp): a sheet with a heading bar and three lines of a listing, on a
16 x 16 grid; at 16 pixels the PNG is that glyph pixel for pixel. From 64 pixels on,
and in the SVG, it is the same sheet drawn on a 256 x 256 grid with the detail that
room allows: a shadow, a folder in the heading, names of different lengths, times
and right-aligned sizes, and a total under a rule. Its edges fall on multiples of
4, so they are sharp at 64, 128 and 256 pixels. Both are filled with exact pixel
coverage at the edges.

    scripts/draw-icon.py
"""
import os
import struct
import zlib

APP_ID = "example.trelm.Pellex"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
LARGE_FROM = 64

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (40, 80, 170)
YELLOW = (230, 190, 60)
GREY = (128, 128, 128)

# (x, y, width, height, colour) on the 16 x 16 grid, painted in order.
SHAPES = [
    (2, 1, 12, 14, BLACK),   # the sheet's outline...
    (3, 2, 10, 12, WHITE),   # ...and the paper inside it
    (4, 3, 8, 2, YELLOW),    # heading
]
for row_y in (7, 9, 11):
    SHAPES.append((4, row_y, 3, 1, BLUE))   # name
    SHAPES.append((8, row_y, 4, 1, GREY))   # details

SHADOW = (0, 0, 0, 0.22)
OUTLINE = (48, 48, 48)
LIGHT_GREY = (200, 200, 200)
FOLDER = (200, 150, 40)

# The same sheet on a 256 x 256 grid: (x, y, width, height, colour[, alpha]).
LARGE = [
    (48, 20, 176, 224, SHADOW),              # shadow, down and to the right
    (36, 8, 176, 224, OUTLINE),              # the sheet's outline...
    (40, 12, 168, 216, WHITE),               # ...and the paper
    (56, 28, 136, 32, YELLOW),               # heading
    (64, 36, 24, 16, FOLDER),                # a folder in it
    (64, 32, 12, 4, FOLDER),                 # the folder's tab
    (96, 40, 84, 8, WHITE),                  # the folder's name
]
for i, name in enumerate((52, 36, 64, 44, 28, 56, 40)):
    y = 76 + i * 16
    LARGE.append((56, y, name, 8, BLUE))     # a name, as long as it is
    LARGE.append((124, y, 32, 8, GREY))      # its time
    size = (20, 28, 12, 24, 16, 28, 20)[i]
    LARGE.append((192 - size, y, size, 8, GREY))  # its size, right-aligned
LARGE += [
    (56, 196, 136, 4, LIGHT_GREY),           # a rule
    (152, 208, 40, 8, BLACK),                # the total under the sizes
]


def svg():
    def hex_colour(c):
        return "#%02x%02x%02x" % c[:3]
    parts = []
    for shape in LARGE:
        x, y, w, h, colour = shape
        opacity = ' fill-opacity="%g"' % colour[3] if len(colour) == 4 else ""
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"%s/>'
                     % (x, y, w, h, hex_colour(colour), opacity))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n  '
            + "\n  ".join(parts) + "\n</svg>\n")


def overlap(a0, a1, b0, b1):
    return max(0.0, min(a1, b1) - max(a0, b0))


def render(size):
    shapes, grid = (LARGE, 256.0) if size >= LARGE_FROM else (SHAPES, 16.0)
    scale = size / grid
    rgba = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    for x, y, w, h, colour in shapes:
        opacity = colour[3] if len(colour) == 4 else 1.0
        colour = colour[:3]
        x0, y0, x1, y1 = x * scale, y * scale, (x + w) * scale, (y + h) * scale
        for py in range(int(y0), min(size, int(y1 + 0.999999))):
            cover_y = overlap(py, py + 1, y0, y1)
            for px in range(int(x0), min(size, int(x1 + 0.999999))):
                a = cover_y * overlap(px, px + 1, x0, x1) * opacity
                if a <= 0:
                    continue
                r, g, b, da = rgba[py][px]
                oa = a + da * (1 - a)
                mix = [(s * a + d * da * (1 - a)) / oa for s, d in zip(colour, (r, g, b))]
                rgba[py][px] = (mix[0], mix[1], mix[2], oa)
    return [[(round(r), round(g), round(b), round(a * 255)) for r, g, b, a in row] for row in rgba]


def png(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    theme = os.path.join(root, "data", "icons", "hicolor")
    write(os.path.join(theme, "scalable", "apps", APP_ID + ".svg"), svg().encode())
    for size in SIZES:
        write(os.path.join(theme, "%dx%d" % (size, size), "apps", APP_ID + ".png"), png(render(size)))


if __name__ == "__main__":
    main()
