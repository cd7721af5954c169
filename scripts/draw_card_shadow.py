#!/usr/bin/env python3
"""Draws assets/images/card_shadow.png: the soft shadow a lit poster card casts, for a nine-part image.

A black rounded box of 48 x 48 (corner radius 12) in a 128 x 128 image with 40 px of transparent room
around it, blurred as a blur radius of 16 blurs (sigma 16 * 0.57735 + 0.5), at most 45 % opaque. Each
border of the nine parts is 56 px (room plus the rounded corner), so the middle stretches.
Standard library only.
"""
import math
import struct
import sys
import zlib

SIZE = 128
ROOM = 40
RADIUS = 12
SIGMA = 16 * 0.57735 + 0.5
OPACITY = 0.45


def inside(x, y):
    left, top, right, bottom = ROOM, ROOM, SIZE - ROOM, SIZE - ROOM
    cx = min(max(x, left + RADIUS), right - RADIUS)
    cy = min(max(y, top + RADIUS), bottom - RADIUS)
    if not (left <= x <= right and top <= y <= bottom):
        return 0.0
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2 else 0.0


def blur_rows(grid):
    reach = int(math.ceil(3 * SIGMA))
    kernel = [math.exp(-(k * k) / (2 * SIGMA * SIGMA)) for k in range(-reach, reach + 1)]
    total = sum(kernel)
    kernel = [k / total for k in kernel]
    out = []
    for row in grid:
        line = []
        for x in range(SIZE):
            acc = 0.0
            for i, k in enumerate(kernel):
                xx = x + i - reach
                if 0 <= xx < SIZE:
                    acc += row[xx] * k
            line.append(acc)
        out.append(line)
    return out


def transpose(grid):
    return [list(column) for column in zip(*grid)]


def main(path):
    grid = [[inside(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    grid = transpose(blur_rows(transpose(blur_rows(grid))))
    raw = b""
    for row in grid:
        raw += b"\x00" + b"".join(bytes((0, 0, 0, round(255 * OPACITY * a))) for a in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/images/card_shadow.png")
