#!/usr/bin/env python3
"""Draws assets/icons/pip_icon.png: a white picture-in-picture glyph on transparency, tinted by the app.

A screen outline with a small filled window in its lower right corner, 48 x 48, anti-aliased by
sampling each pixel 4 x 4 times. Standard library only.
"""
import struct
import sys
import zlib

SIZE = 48
SAMPLES = 4


def rounded_box_distance(x, y, left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    dx, dy = max(abs(x - cx) - hx, 0.0), max(abs(y - cy) - hy, 0.0)
    inside = min(max(abs(x - cx) - hx, abs(y - cy) - hy), 0.0)
    return (dx * dx + dy * dy) ** 0.5 + inside - radius


def coverage(x, y):
    u = SIZE / 24
    outline = abs(rounded_box_distance(x, y, 2.5 * u, 4.5 * u, 21.5 * u, 19.5 * u, 2.4 * u)) <= 0.95 * u
    window = rounded_box_distance(x, y, 11.5 * u, 11 * u, 19 * u, 16.5 * u, 1.1 * u) <= 0
    return outline or window


def main(path):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = sum(
                coverage(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                for sy in range(SAMPLES)
                for sx in range(SAMPLES)
            )
            row += bytes([255, 255, 255, round(255 * hits / SAMPLES**2)])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/icons/pip_icon.png")
