"""Checks of the judder probe's log on a fresh data root: one line per measured window, in order."""

import re

LIBRARY_LINE = "Loaded library: channels=0, movies=0, series=0, continueWatching=0"
# Nothing to refresh on a fresh data root, so the background refresh window is skipped.
WINDOWS = [
    ("1_LIVE_TV_NORMAL_WINDOW_STEADY", 8),
    ("2_LIVE_TV_FULLSCREEN", 8),
    ("3A_LIVE_TV_HWDEC_DISABLED_SW", 6),
    ("3B_LIVE_TV_HWDEC_D3D11VA", 6),
    ("3C_LIVE_TV_HWDEC_AUTOSAFE", 6),
    ("5_MOVIE_VOD_PLAYBACK", 8),
    ("6_SERIES_EPISODE_PLAYBACK", 8),
]
_UI_FRAMES = re.compile(r" uiFrames=(\d+) ")


def judder_checks(lines) -> list:
    own = [line.message for line in lines if line.tag == "JudderDiag"]
    broken = []
    if LIBRARY_LINE not in own:
        broken.append(f"library line missing: {LIBRARY_LINE}")
    window_lines = [message for message in own if message.startswith("[")]
    labels = [message[1:message.find("]")] for message in window_lines]
    expected_labels = [label for label, _ in WINDOWS]
    if labels != expected_labels:
        return broken + [f"windows {labels}, expected {expected_labels}"]
    for (label, seconds), message in zip(WINDOWS, window_lines):
        opening = f"[{label}] ({seconds}s) | MPV: codec="
        if not message.startswith(opening):
            broken.append(f"{label} does not begin with {opening!r}: {message}")
        frames = _UI_FRAMES.search(message)
        if not frames or int(frames.group(1)) == 0:
            broken.append(f"{label} saw no UI frame: {message}")
        if not message.endswith("MB unavailable"):
            broken.append(f"{label} does not end with the missing GPU tool: {message}")
    return broken
