"""The checker against crafted run folders: a clean one passes, and each fault is named."""

import struct
import tempfile
import unittest
import zlib
from pathlib import Path

from run_checks import Mode, Outcome, check_run

START = "=== Starting Sample Verification ==="
DONE = "=== Completed Sample Verification ==="
MODE = Mode(flag="--verify-sample", tag="SampleVerifier", start_line=START, completion_line=DONE,
            screenshots=["01_first.png", "02_second.png"])


def png(width, height, colour=None):
    """An RGB PNG: one colour, or a gradient when no colour is given."""
    def row(y):
        pixels = bytearray(3 * width)
        if colour:
            pixels[0::3], pixels[1::3], pixels[2::3] = (bytes([c]) * width for c in colour)
        else:
            pixels[0::3] = bytes(x % 256 for x in range(width))
            pixels[1::3] = bytes([y % 256]) * width
            pixels[2::3] = bytes([90]) * width
        return b"\x00" + bytes(pixels)

    rows = b"".join(row(y) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


PICTURE = png(1600, 1000)
ONE_COLOUR = png(1600, 1000, (11, 14, 19))
SMALL = png(1280, 800)


def log_line(tag, message, level="INFO"):
    return f"[2026-12-15T04:00:00.000000] [{level}] [{tag}] {message}"


class CheckRunTest(unittest.TestCase):
    def make_run(self, root: Path, log_lines, screenshots=None, extra_files=None) -> Outcome:
        work, shots = root / "work", root / "output" / "screenshots"
        work.mkdir(parents=True)
        shots.mkdir(parents=True)
        (work / "nimbral_runtime.log").write_text("\n".join(log_lines) + "\n", encoding="utf-8")
        for name, data in (screenshots if screenshots is not None else
                           {"01_first.png": PICTURE, "02_second.png": PICTURE}).items():
            (shots / name).write_bytes(data)
        for name, text in (extra_files or {}).items():
            (root / name).write_text(text, encoding="utf-8")
        return Outcome(exit_code=0, working_folder=work, screenshots_folder=shots)

    def test_each_fault_is_named(self):
        clean_log = [log_line("SampleVerifier", START), log_line("SampleVerifier", DONE)]
        cases = [
            ("a clean run", {}, []),
            ("a secret in the log",
             {"log": clean_log + [log_line("Xtream", "signed in with mock_guides_cipher_5813")]},
             ["fixture secret mock_guides_cipher_5813 in work/nimbral_runtime.log"]),
            ("a secret on standard error", {"extra": {"stderr.txt": "token hidden_tkn_414"}},
             ["fixture secret hidden_tkn_414 in stderr.txt"]),
            ("a missing screenshot", {"screenshots": {"01_first.png": PICTURE}}, ["screenshot missing: 02_second.png"]),
            ("a screenshot of the wrong size", {"screenshots": {"01_first.png": PICTURE, "02_second.png": SMALL}},
             ["screenshot 02_second.png is (1280, 800), expected (1600, 1000)"]),
            ("a screenshot of one colour", {"screenshots": {"01_first.png": ONE_COLOUR, "02_second.png": PICTURE}},
             ["screenshot 01_first.png is of one colour"]),
            ("a verifier error",
             {"log": clean_log[:1] + [log_line("SampleVerifier", "Verifier error: boom", "ERROR")] + clean_log[1:]},
             ["[SampleVerifier] Verifier error: boom"]),
            ("no completion line", {"log": clean_log[:1]}, [f"completion line missing: {DONE}"]),
            ("another run's completion line", {"log": clean_log[:1] + [log_line("OtherVerifier", DONE)]},
             [f"completion line missing: {DONE}"]),
            ("no start line", {"log": clean_log[1:]}, [f"start line missing: {START}"]),
            ("exit code 1", {"exit_code": 1}, ["exit code 1, expected 0"]),
            ("the time limit", {"timed_out": True}, ["the run did not reach its end within 300 s"]),
        ]
        for name, arrangement, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                outcome = self.make_run(Path(folder), arrangement.get("log", clean_log),
                                        arrangement.get("screenshots"), arrangement.get("extra"))
                outcome.exit_code = arrangement.get("exit_code", 0)
                outcome.timed_out = arrangement.get("timed_out", False)
                self.assertEqual(check_run(Path(folder), MODE, outcome), expected)

    def test_a_run_the_driver_ends_must_still_be_running(self):
        mode = Mode(flag="--verify-sample", tag="SampleVerifier", start_line=START, completion_line=DONE,
                    screenshots=[], ended_by_driver=True)
        log = [log_line("SampleVerifier", START), log_line("SampleVerifier", DONE)]
        for exit_code, expected in [(None, []), (0, ["the process ended by itself with exit code 0"])]:
            with self.subTest(exit_code=exit_code), tempfile.TemporaryDirectory() as folder:
                outcome = self.make_run(Path(folder), log, screenshots={})
                outcome.exit_code = exit_code
                self.assertEqual(check_run(Path(folder), mode, outcome), expected)


if __name__ == "__main__":
    unittest.main()
