#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws data/bookopen.bmp and data/bookshut.bmp, the format button's two pictures.

Each file holds two 16x16 images side by side: the normal one on the left and the
disabled one (grey with a white relief, as tool buttons show it) on the right. The
colour of the bottom-left pixel is the see-through colour.

    scripts/draw-book-pictures.py [--preview DIR]

--preview also writes 8x enlarged PNG copies into DIR for a look.
"""
import os
import struct
import sys
import zlib

CLEAR = (255, 0, 255)
PALETTE = {
    ".": CLEAR,
    "k": (0, 0, 0),
    "w": (255, 255, 255),
    "g": (192, 192, 192),
    "d": (128, 128, 128),
    "b": (0, 0, 128),
    "B": (0, 64, 192),
    "y": (255, 255, 0),
}

BOOK_SHUT = [
    "................",
    "...kkkkkkkkkkk..",
    "..kbbBBBBBBBBkk.",
    "..kbbBBBBBBBBkwk",
    "..kbbBkkkkkBBkwk",
    "..kbbBkyyykBBkwk",
    "..kbbBkkkkkBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkwk",
    "..kbbBBBBBBBBkk.",
    "...kkkkkkkkkkk..",
    "................",
]

BOOK_OPEN = [
    "................",
    "................",
    "................",
    ".kkkk......kkkk.",
    "kwwwwkk..kkwwwwk",
    "kwddwwwkkwwwddwk",
    "kwwwwddwkwddwwwk",
    "kwddwwwwkwwwddwk",
    "kwwwwddwkwddwwwk",
    "kwddwwwwkwwwddwk",
    "kwwwwwwwkwwwwwwk",
    "kwwwwwwwkwwwwwwk",
    "kkkkkwwwkwwwkkkk",
    "bBBBBkkkkkkkBBBb",
    ".bbbbbbbbbbbbbb.",
    "................",
]


def normal(art):
    assert len(art) == 16 and all(len(row) == 16 for row in art)
    return [[PALETTE[c] for c in row] for row in art]


def disabled(art):
    # The outlines and dark parts turn dark grey, the rest lets the button show
    # through; a white copy one pixel down and right gives the relief.
    img = [[CLEAR] * 16 for _ in range(16)]
    drawn = [[c in "kdb" for c in row] for row in art]
    for y in range(16):
        for x in range(16):
            if drawn[y][x] and x + 1 < 16 and y + 1 < 16:
                img[y + 1][x + 1] = PALETTE["w"]
    for y in range(16):
        for x in range(16):
            if drawn[y][x]:
                img[y][x] = PALETTE["d"]
    return img


def side_by_side(left, right):
    return [l + r for l, r in zip(left, right)]


def bmp_bytes(img):
    height, width = len(img), len(img[0])
    row_size = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(img):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(row_size - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def png_bytes(img, scale):
    height, width = len(img) * scale, len(img[0]) * scale
    raw = bytearray()
    for row in img:
        line = bytearray(b"\0")
        for px in row:
            line += bytes(px) * scale
        raw += line * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    preview = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--preview" else None
    for name, art in (("bookopen", BOOK_OPEN), ("bookshut", BOOK_SHUT)):
        img = side_by_side(normal(art), disabled(art))
        with open(os.path.join(root, "data", name + ".bmp"), "wb") as f:
            f.write(bmp_bytes(img))
        if preview:
            with open(os.path.join(preview, name + ".png"), "wb") as f:
                f.write(png_bytes(img, 8))


if __name__ == "__main__":
    main()
