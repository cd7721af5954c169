"""The checks of the picture-in-picture and judder runs against crafted outputs: clean ones pass, and each
fault is named."""

import json
import tempfile
import unittest
from pathlib import Path

from judder_checks import judder_checks
from pip_resize_checks import pip_resize_checks
from run_checks import LogLine
from run_checks_test import png

FRAME = png(1280, 800)
# What the simulated window reports for the 26 frames of a complete run.
RECTANGLES = [
    (1456, 768, 440, 248), (1428, 768, 468, 248), (1400, 768, 496, 248), (1372, 768, 524, 248),
    (1344, 768, 552, 248), (1316, 768, 580, 248), (1368, 790, 528, 226), (1420, 812, 476, 204),
    (1472, 834, 424, 182), (1524, 836, 372, 180), (1576, 836, 320, 180), (1576, 836, 320, 180),
    (1576, 836, 320, 180), (1536, 812, 360, 204), (1496, 788, 400, 228), (1456, 764, 440, 252),
    (1416, 740, 480, 276), (1376, 716, 520, 300), (1336, 692, 560, 324), (1336, 672, 560, 344),
    (1336, 652, 560, 364), (1336, 632, 560, 384), (1336, 612, 560, 404), (1336, 612, 560, 404),
    (1356, 712, 540, 304), (1256, 656, 640, 360),
]


def records(rectangles):
    return [{"frame": number, "phase": "Initial 440x248 (16:9)" if number == 0 else f"Phase {number}",
             "mode": "Live TV PiP", "left": left, "top": top, "width": width, "height": height}
            for number, (left, top, width, height) in enumerate(rectangles)]


def frame_lines(telemetry):
    return [LogLine("INFO", "PipResizeVerifier",
                    f"Frame {r['frame']:03d} [{r['mode']} | {r['phase']}]: bounds={r['left']},{r['top']} "
                    f"{r['width']}x{r['height']}") for r in telemetry]


class PipResizeChecksTest(unittest.TestCase):
    def run_checks(self, telemetry, lines=None, frame_count=26):
        with tempfile.TemporaryDirectory() as folder:
            frames = Path(folder) / "pip_frames"
            frames.mkdir()
            for number in range(frame_count):
                (frames / f"frame_{number:03d}.png").write_bytes(FRAME)
            (frames / "telemetry.json").write_text(json.dumps(telemetry, indent=2), encoding="utf-8")
            return pip_resize_checks(Path(folder), frame_lines(telemetry) if lines is None else lines)

    def test_each_fault_is_named(self):
        drifted = list(RECTANGLES)
        drifted[3] = (1372, 769, 524, 248)
        shrunk = list(RECTANGLES)
        shrunk[10] = (1578, 836, 318, 180)
        moved_step = list(RECTANGLES)
        moved_step[25] = (1256, 650, 640, 360)
        cases = [
            ("a clean run", records(RECTANGLES), None, 26, []),
            ("a top edge that follows the left edge", records(drifted), None, 26,
             ["left edge: frame 003 moved ['bottom', 'top'] from {'left': 1456, 'top': 768, 'right': 1896, "
              "'bottom': 1016} to {'left': 1372, 'top': 769, 'right': 1896, 'bottom': 1017}"]),
            ("a window below the minimum", records(shrunk), None, 26, ["frame 010 is 318x180, expected 320x180"]),
            ("a step that moves the corner", records(moved_step), None, 26,
             ["the step of frame 025 moved the bottom-right corner from {'left': 1356, 'top': 712, 'right': 1896, "
              "'bottom': 1016} to {'left': 1256, 'top': 650, 'right': 1896, 'bottom': 1010}"]),
            ("a missing frame", records(RECTANGLES), None, 25, None),
            ("lines that differ from the telemetry", records(RECTANGLES), frame_lines(records(RECTANGLES))[1:], 26,
             ["first frame line ['Frame 001 [Live TV PiP | Phase 1]: bounds=1428,768 468x248'], expected "
              "Frame 000 [Live TV PiP | Initial 440x248 (16:9)]: bounds=1456,768 440x248",
              "the frame lines do not match the telemetry"]),
        ]
        for name, telemetry, lines, count, expected in cases:
            with self.subTest(name):
                broken = self.run_checks(telemetry, lines, count)
                if expected is None:
                    self.assertEqual(len(broken), 1, broken)
                else:
                    self.assertEqual(broken, expected)


def judder_line(label, seconds, frames=120, gpu="unavailable"):
    return LogLine("INFO", "JudderDiag",
                   f"[{label}] ({seconds}s) | MPV: codec=h264 hwdecCfg=no | UI: controllerNotify=3 uiFrames={frames} "
                   f"buildAvg=1.00ms | SYS: RAM=300.0MB {gpu}")


class JudderChecksTest(unittest.TestCase):
    def test_each_fault_is_named(self):
        library = LogLine("INFO", "JudderDiag", "Loaded library: channels=0, movies=0, series=0, continueWatching=0")
        windows = [judder_line(label, seconds) for label, seconds in [
            ("1_LIVE_TV_NORMAL_WINDOW_STEADY", 8), ("2_LIVE_TV_FULLSCREEN", 8), ("3A_LIVE_TV_HWDEC_DISABLED_SW", 6),
            ("3B_LIVE_TV_HWDEC_D3D11VA", 6), ("3C_LIVE_TV_HWDEC_AUTOSAFE", 6), ("5_MOVIE_VOD_PLAYBACK", 8),
            ("6_SERIES_EPISODE_PLAYBACK", 8)]]
        refresh = judder_line("4_LIVE_TV_DURING_BACKGROUND_REFRESH", 14)
        cases = [
            ("a clean run", [library] + windows, []),
            ("no library line", windows, [
                "library line missing: Loaded library: channels=0, movies=0, series=0, continueWatching=0"]),
            ("a refresh window with nothing to refresh", [library] + windows[:5] + [refresh] + windows[5:], [
                "windows ['1_LIVE_TV_NORMAL_WINDOW_STEADY', '2_LIVE_TV_FULLSCREEN', '3A_LIVE_TV_HWDEC_DISABLED_SW', "
                "'3B_LIVE_TV_HWDEC_D3D11VA', '3C_LIVE_TV_HWDEC_AUTOSAFE', '4_LIVE_TV_DURING_BACKGROUND_REFRESH', "
                "'5_MOVIE_VOD_PLAYBACK', '6_SERIES_EPISODE_PLAYBACK'], expected ['1_LIVE_TV_NORMAL_WINDOW_STEADY', "
                "'2_LIVE_TV_FULLSCREEN', '3A_LIVE_TV_HWDEC_DISABLED_SW', '3B_LIVE_TV_HWDEC_D3D11VA', "
                "'3C_LIVE_TV_HWDEC_AUTOSAFE', '5_MOVIE_VOD_PLAYBACK', '6_SERIES_EPISODE_PLAYBACK']"]),
            ("a window without frames", [library] + windows[:1] + [judder_line("2_LIVE_TV_FULLSCREEN", 8, 0)]
             + windows[2:], [f"2_LIVE_TV_FULLSCREEN saw no UI frame: {judder_line('2_LIVE_TV_FULLSCREEN', 8, 0).message}"]),
            ("a window of the wrong length", [library] + [judder_line("1_LIVE_TV_NORMAL_WINDOW_STEADY", 6)] + windows[1:],
             ["1_LIVE_TV_NORMAL_WINDOW_STEADY does not begin with '[1_LIVE_TV_NORMAL_WINDOW_STEADY] (8s) | MPV: "
              f"codec=': {judder_line('1_LIVE_TV_NORMAL_WINDOW_STEADY', 6).message}"]),
        ]
        for name, lines, expected in cases:
            with self.subTest(name):
                self.assertEqual(judder_checks(lines), expected)


if __name__ == "__main__":
    unittest.main()
