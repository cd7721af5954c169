"""Subtitle sources that ffmpeg cannot make from text: an image subtitle and cues far longer than any real one.

box.sup: a PGS stream on a 640x360 canvas, a white 200x40 box at the usual subtitle place (x 220, y 290),
shown anew every second from 0.5 s to 10 s as a live channel repeats its page, so a track chosen late shows it
too. ffmpeg turns it into DVD and DVB subtitles as well; a DVB page ends just before the next begins, and the
half second keeps that gap off the frames of a 25 fps picture.

long_cue.srt, long_cue_bytes.srt, long_cue.ass: one cue of 1,000,000 characters from 0 to 10 s (letters, bytes
that are not UTF-8, an ASS dialogue line), and a cue "Cue" from 0.5 s to 10 s.

Usage: subtitle_sources.py OUTPUT_FOLDER
"""
import os
import struct
import sys

CANVAS = (640, 360)
BOX = (220, 290, 200, 40)
LONG = 1_000_000


def segment(pts, kind, data):
    return b"PG" + struct.pack(">IIBH", pts, 0, kind, len(data)) + data


def display_set(seconds, number, box):
    pts = round(seconds * 90000)
    width, height = CANVAS
    objects = 1 if box else 0
    composition = struct.pack(">HHBHBBBB", width, height, 0x10, number, 0x80 if box else 0x00, 0, 0, objects)
    if not box:
        return segment(pts, 0x16, composition) + segment(pts, 0x17, b"\x00") + segment(pts, 0x80, b"")
    x, y, w, h = box
    composition += struct.pack(">HBBHH", 0, 0, 0, x, y)
    window = struct.pack(">BBHHHH", 1, 0, x, y, w, h)
    palette = bytes([0, 0, 1, 235, 128, 128, 255])  # entry 1: white (Y, Cr, Cb), opaque
    # Each row: one run of w pixels of entry 1, then the end of the row.
    rows = bytes([0, 0xC0 | (w >> 8), w & 0xFF, 1, 0, 0]) * h
    picture = struct.pack(">HH", w, h) + rows
    length = len(picture).to_bytes(3, "big")
    bitmap = struct.pack(">HBB", 0, 0, 0xC0) + length + picture
    return b"".join(
        [
            segment(pts, 0x16, composition),
            segment(pts, 0x17, window),
            segment(pts, 0x14, palette),
            segment(pts, 0x15, bitmap),
            segment(pts, 0x80, b""),
        ]
    )


def srt(first_cue):
    return (
        b"1\n00:00:00,000 --> 00:00:10,000\n" + first_cue + b"\n\n2\n00:00:00,500 --> 00:00:10,000\nCue\n"
    )


ASS_HEADER = b"""[Script Info]
ScriptType: v4.00+
PlayResX: 640
PlayResY: 360

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, \
Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, \
MarginV, Encoding
Style: Default,DejaVu Sans,24,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,16,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
"""


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    sets = [display_set(second + 0.5, second, BOX) for second in range(10)] + [display_set(10, 10, None)]
    outputs = {
        "box.sup": b"".join(sets),
        "long_cue.srt": srt(b"x" * LONG),
        "long_cue_bytes.srt": srt(b"\xff" * LONG),
        "long_cue.ass": ASS_HEADER
        + b"Dialogue: 0,0:00:00.00,0:00:10.00,Default,,0,0,0,," + b"x" * LONG + b"\n"
        + b"Dialogue: 0,0:00:00.50,0:00:10.00,Default,,0,0,0,,Cue\n",
    }
    for name, data in outputs.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
