#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws data/logo.png, the 185x185 picture of the About window.

A folder on a blue tile with a listing sheet in it and a magnifying glass in front:
the program lists what is in a folder. Shapes are tested at 4x4 points per pixel
for smooth edges; the corners outside the rounded tile are see-through.

    scripts/draw-logo.py [OUTPUT]
"""
import os
import struct
import sys
import zlib

SIZE = 185
SUB = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def ring(cx, cy, r_in, r_out):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d <= r_out * r_out
    return inside


def disc(cx, cy, r):
    return ring(cx, cy, 0, r)


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width
    return inside


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    return colour


def flat(rgb, alpha=255):
    return lambda x, y: tuple(rgb) + (alpha,)


def listing_lines():
    # Rows of a directory listing: a heading, then indented names of different lengths.
    rows = [(60, 118), (68, 112), (68, 100), (76, 120), (76, 106), (68, 116)]
    shapes = []
    for i, (x0, x1) in enumerate(rows):
        y = 52 + i * 10
        shapes.append((rounded_rect(x0, y, x1, y + 4, 2),
                       flat((40, 70, 120) if i == 0 else (138, 160, 192))))
    return shapes


LAYERS = (
    [
        # The tile.
        (rounded_rect(2, 2, 182, 182, 26), vertical((52, 110, 190), (16, 42, 90), 2, 182)),
        (rounded_rect(8, 8, 176, 60, 20), flat((255, 255, 255), 28)),
        # The back of the folder with its tab.
        (rounded_rect(34, 36, 84, 58, 6), vertical((214, 142, 20), (190, 120, 10), 36, 58)),
        (rounded_rect(34, 46, 150, 136, 7), vertical((214, 142, 20), (176, 108, 8), 46, 136)),
        # The listing sheet standing in it.
        (rounded_rect(50, 40, 134, 124, 3), flat((250, 250, 246))),
    ]
    + listing_lines()
    + [
        # The front of the folder, leaning out a little.
        (polygon([(30, 84), (154, 84), (146, 140), (38, 140)]),
         vertical((255, 214, 92), (232, 160, 30), 84, 140)),
        (polygon([(33, 86), (151, 86), (150.3, 91), (33.7, 91)]), flat((255, 240, 180), 160)),
        # The magnifying glass.
        (segment(144, 142, 164, 162, 6.5), flat((36, 36, 44))),
        (disc(128, 126, 20), flat((190, 225, 255), 110)),
        (ring(128, 126, 19, 26), vertical((250, 252, 255), (170, 185, 205), 100, 152)),
        (ring(128, 126, 25, 27), flat((30, 40, 60), 200)),
        (ring(128, 126, 17.5, 19), flat((30, 40, 60), 120)),
        (segment(117, 114, 124, 110, 2.2), flat((255, 255, 255), 210)),
    ]
)


def over(dst, src):
    sa = src[3] / 255.0
    da = dst[3] / 255.0
    oa = sa + da * (1 - sa)
    if oa == 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(s * sa + d * da * (1 - sa)) / oa for s, d in zip(src[:3], dst[:3])]
    return (rgb[0], rgb[1], rgb[2], oa * 255)


def pixel(px, py):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SUB):
        for sx in range(SUB):
            x = px + (sx + 0.5) / SUB
            y = py + (sy + 0.5) / SUB
            c = (0.0, 0.0, 0.0, 0.0)
            for inside, colour in LAYERS:
                if inside(x, y):
                    c = over(c, colour(x, y))
            # Premultiplied, so edges against see-through stay clean.
            a = c[3] / 255.0
            acc[0] += c[0] * a
            acc[1] += c[1] * a
            acc[2] += c[2] * a
            acc[3] += c[3]
    n = SUB * SUB
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    scale = 255.0 / alpha / n
    return tuple(min(255, round(v * scale)) for v in acc[:3]) + (round(alpha),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "logo.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
    print(out)


if __name__ == "__main__":
    main()
