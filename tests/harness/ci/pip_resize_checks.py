"""Checks of the picture-in-picture resize run: its frames, its telemetry and its frame lines."""

import json
from pathlib import Path

from run_checks import is_one_colour, png_size

FRAME_COUNT = 26
# The window's logical size: the frames are rendered at a pixel ratio of 1.
FRAME_SIZE = (1280, 800)
FIRST_LINE = "Frame 000 [Live TV PiP | Initial 440x248 (16:9)]: bounds=1456,768 440x248"
# Each drag: the frame before it, its frames and the edges the grabbed handle moves.
DRAGS = [
    ("left edge", 0, range(1, 6), {"left"}),
    ("top-left corner inward", 5, range(6, 12), {"left", "top"}),
    ("top-left corner outward", 12, range(13, 19), {"left", "top"}),
    ("top edge", 18, range(19, 23), {"top"}),
]
SIZES = {10: (320, 180), 11: (320, 180), 22: (560, 404), 24: (540, 304), 25: (640, 360)}


def edges(record):
    return {"left": record["left"], "top": record["top"], "right": record["left"] + record["width"],
            "bottom": record["top"] + record["height"]}


def frame_line(record):
    return (f"Frame {record['frame']:03d} [{record['mode']} | {record['phase']}]: bounds={record['left']},"
            f"{record['top']} {record['width']}x{record['height']}")


def pip_resize_checks(folder: Path, lines) -> list:
    frames = folder / "pip_frames"
    expected_names = [f"frame_{number:03d}.png" for number in range(FRAME_COUNT)]
    written = sorted(path.name for path in frames.glob("frame_*.png"))
    if written != expected_names:
        return [f"frames {written}, expected frame_000.png to frame_025.png"]
    broken = []
    for name in expected_names:
        size = png_size(frames / name)
        if size != FRAME_SIZE:
            broken.append(f"frame {name} is {size}, expected {FRAME_SIZE}")
    if is_one_colour(frames / "frame_000.png"):
        broken.append("frame_000.png is of one colour")

    telemetry_path = frames / "telemetry.json"
    if not telemetry_path.is_file():
        return broken + ["telemetry.json missing"]
    records = json.loads(telemetry_path.read_text(encoding="utf-8"))
    if [record.get("frame") for record in records] != list(range(FRAME_COUNT)):
        return broken + [f"telemetry frames {[record.get('frame') for record in records]}, expected 0 to 25"]
    if list(records[0]) != ["frame", "phase", "mode", "left", "top", "width", "height"]:
        broken.append(f"telemetry keys {list(records[0])}")

    first = records[0]
    if (first["left"], first["top"], first["width"], first["height"]) != (1456, 768, 440, 248):
        broken.append(f"frame 000 is {frame_line(first)}")
    for name, before, numbers, moving in DRAGS:
        start = edges(records[before])
        for number in numbers:
            now = edges(records[number])
            drifted = sorted(edge for edge in now if edge not in moving and now[edge] != start[edge])
            if drifted:
                broken.append(f"{name}: frame {number:03d} moved {drifted} from {start} to {now}")
    for number, size in SIZES.items():
        if (records[number]["width"], records[number]["height"]) != size:
            broken.append(f"frame {number:03d} is {records[number]['width']}x{records[number]['height']}, "
                          f"expected {size[0]}x{size[1]}")
    for number in (24, 25):
        before, now = edges(records[number - 1]), edges(records[number])
        if (now["right"], now["bottom"]) != (before["right"], before["bottom"]):
            broken.append(f"the step of frame {number:03d} moved the bottom-right corner from {before} to {now}")

    frame_lines = [line.message for line in lines if line.tag == "PipResizeVerifier"
                   and line.message.startswith("Frame ")]
    if frame_lines[:1] != [FIRST_LINE]:
        broken.append(f"first frame line {frame_lines[:1]}, expected {FIRST_LINE}")
    if frame_lines != [frame_line(record) for record in records]:
        broken.append("the frame lines do not match the telemetry")
    return broken
