"""Checks of one finished harness run: its exit, its log, its screenshots and that no fixture secret leaked."""

import re
import struct
import subprocess
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional

LOG_FILE_NAME = "nimbral_runtime.log"
TIME_LIMIT_SECONDS = 300
SCREENSHOT_SIZE = (1600, 1000)
# The mock providers' passwords and the secrets of the remote playlist import: none may reach a file.
FIXTURE_SECRETS = [
    "panel_mega_hidden_cipherkeys_418",
    "fake_samples_cipher_7352",
    "mock_guides_cipher_5813",
    "mock_reviewers_cipher_4719",
    "hidden_keystone_586",
    "hidden_tkn_414",
    "cloud_m3u_cipher_2961",
]

_LOG_LINE = re.compile(r"\[(?P<level>[A-Z]+)\] \[(?P<tag>[^\]]+)\] (?P<message>.*)$")


@dataclass
class LogLine:
    level: str
    tag: str
    message: str


@dataclass
class Mode:
    """One harness mode as the driver runs it."""
    flag: str
    tag: str
    start_line: str
    completion_line: str
    screenshots: list
    # The process stays open after its completion line, so the driver ends it.
    ended_by_driver: bool = False
    needs_seeded_vault: bool = False
    # Screenshots that may be of one colour for now, each with the reason.
    blank_allowed: dict = field(default_factory=dict)
    own_checks: Callable[[list], list] = lambda lines: []
    # Loopback paths that replace the default stream settings of the run, by setting name.
    stream_paths: dict = field(default_factory=dict)
    # Checks of what the run wrote into its output folder, given the folder and the log lines.
    output_checks: Callable[[Path, list], list] = lambda folder, lines: []
    # Runs against the mock companion portal instead of a closed port.
    companion_portal: bool = False
    # A mode run first on the same data root, in a working folder of its own.
    runs_before: Optional[str] = None


@dataclass
class Outcome:
    """How the process ended: its exit code, None when the driver ended it after its completion line."""
    exit_code: Optional[int]
    timed_out: bool = False
    working_folder: Path = field(default_factory=Path)
    screenshots_folder: Path = field(default_factory=Path)
    output_folder: Path = field(default_factory=Path)
    # The run's temporary folder, where no temporary vault may stay behind.
    temporary_folder: Optional[Path] = None


def read_log(path: Path) -> list:
    if not path.exists():
        return []
    lines = []
    for text in path.read_text(encoding="utf-8", errors="replace").splitlines():
        match = _LOG_LINE.search(text)
        if match:
            lines.append(LogLine(match["level"], match["tag"], match["message"]))
    return lines


def png_size(path: Path) -> Optional[tuple]:
    header = path.read_bytes()[:24]
    if len(header) < 24 or header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def is_one_colour(path: Path) -> bool:
    """Shrinks the image with ffmpeg: a picture with anything on it keeps more than one colour."""
    pixels = subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", str(path), "-vf", "scale=32:20",
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
    return len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}) <= 1


def check_run(run_folder: Path, mode: Mode, outcome: Outcome) -> list:
    """Every broken check of the run, as one text each; empty when the run passed."""
    broken = []
    if outcome.timed_out:
        broken.append(f"the run did not reach its end within {TIME_LIMIT_SECONDS} s")
    elif mode.ended_by_driver:
        if outcome.exit_code is not None:
            broken.append(f"the process ended by itself with exit code {outcome.exit_code}")
    elif outcome.exit_code != 0:
        broken.append(f"exit code {outcome.exit_code}, expected 0")

    lines = read_log(outcome.working_folder / LOG_FILE_NAME)
    own = [line.message for line in lines if line.tag == mode.tag]
    if mode.start_line not in own:
        broken.append(f"start line missing: {mode.start_line}")
    if mode.completion_line not in own:
        broken.append(f"completion line missing: {mode.completion_line}")
    for line in lines:
        if line.message.startswith("Verifier error:"):
            broken.append(f"[{line.tag}] {line.message}")

    for name in mode.screenshots:
        path = outcome.screenshots_folder / name
        if not path.is_file():
            broken.append(f"screenshot missing: {name}")
            continue
        size = png_size(path)
        if size != SCREENSHOT_SIZE:
            broken.append(f"screenshot {name} is {size}, expected {SCREENSHOT_SIZE}")
        elif name not in mode.blank_allowed and is_one_colour(path):
            broken.append(f"screenshot {name} is of one colour")

    for file in sorted(run_folder.rglob("*")):
        if not file.is_file():
            continue
        content = file.read_bytes()
        for secret in FIXTURE_SECRETS:
            if secret.encode() in content:
                broken.append(f"fixture secret {secret} in {file.relative_to(run_folder)}")

    if outcome.temporary_folder is not None:
        for left in sorted(outcome.temporary_folder.glob("nimbral_verify_*")):
            broken.append(f"the temporary vault {left.name} was left behind")

    broken.extend(mode.own_checks(lines))
    broken.extend(mode.output_checks(outcome.output_folder, lines))
    return broken
