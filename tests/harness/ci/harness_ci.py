#!/usr/bin/env python3
"""Runs the built player in one harness mode against loopback fixtures and checks what the run left.

Every run gets fresh working, data, temporary and output folders under the runs folder; a failed run keeps
its folder and prints each broken check, the log's last 40 lines and the standard error. Everything the
player reaches is on 127.0.0.1, so no network is needed.
"""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from datetime import datetime
from pathlib import Path

from companion_checks import qr_checks, restart_checks, sync_checks
from companion_portal import MockCompanionPortal
from judder_checks import judder_checks
from loopback_media import LoopbackFileServer, make_media, media_routes
from pip_resize_checks import pip_resize_checks
from run_checks import LOG_FILE_NAME, TIME_LIMIT_SECONDS, Mode, Outcome, check_run, read_log

RUNTIME_SCREENSHOTS = [
    "01_hls_playback_multitrack.png",
    "02_audio_subtitle_tracks_active.png",
    "03_theater_mode.png",
    "04_rapid_switch_live_stream.png",
    "07_xtream_live_tv_loaded.png",
    "05_error_and_bounded_retry.png",
    "06_10000_channel_benchmark.png",
]

RUNTIME_STEP_LINES = [
    'Step 1: Opening multi-track HLS channel "Loopback Multi-Track Clip"',
    "Step 3: Exercising volume, mute, pause/resume, theater mode, and fullscreen.",
    "Step 4: Testing rapid channel switching across channels 1..4 -> settling on Big Buck Bunny 1080p HLS.",
    "Step 5: Testing local M3U file import (samples/authorized_public_streams.m3u).",
    "Step 5b: Testing remote M3U URL download & credential redaction.",
    "Step 5c: Testing Xtream Codes Live TV login, category/channel loading & credential redaction via local "
    "loopback server.",
    "Step 6: Testing invalid URL rejection and HTTP 404 unavailable stream bounded retry.",
    "Step 7: Loading 10,000-entry synthetic playlist inside running desktop app.",
]


def screenshot_order_checks(lines, expected):
    captured = [Path(line.message.split(": ", 1)[1]).name for line in lines
                if line.tag == "Screenshot" and line.message.startswith("Captured runtime screenshot: ")]
    if captured != expected:
        return [f"screenshot lines in the order {captured}, expected {expected}"]
    return []


def runtime_checks(lines):
    broken = []
    own = [line.message for line in lines if line.tag == "RuntimeVerifier"]
    for expected in RUNTIME_STEP_LINES:
        if expected not in own:
            broken.append(f"step line missing: {expected}")
    if not any(m.startswith("Step 2: Active playback state: ") and m.endswith("audioTracks=2, subtitleTracks=1")
               for m in own):
        broken.append("step 2 does not report audioTracks=2, subtitleTracks=1: " +
                      str([m for m in own if m.startswith("Step 2")]))
    if not any(m.startswith('After rapid switch, active channel is "') for m in own):
        broken.append("the line after the rapid switch is missing")
    broken.extend(screenshot_order_checks(lines, RUNTIME_SCREENSHOTS))
    retries = [line.message for line in lines if line.message.startswith("Scheduling bounded retry ")]
    if any("Direct Stream" in message for message in retries):
        broken.append(f"the malformed direct stream was retried: {retries}")
    if not any(m.startswith('Scheduling bounded retry 1/3 for "[Fault Test] HTTP 404 Unavailable Stream"')
               for m in retries):
        broken.append(f"no first bounded retry of the HTTP 404 sample: {retries}")
    return broken


UI_UPGRADES_SCREENSHOTS = [
    "08_movies_poster_grid.png",
    "09_series_details_episodes.png",
    "10_fullscreen_playback_autohide.png",
]
HOME_SCREEN_SCREENSHOTS = ["11_welcome_screen_no_source.png", "12_home_screen_saved_source.png"]


def ui_upgrades_checks(lines):
    broken = screenshot_order_checks(lines, UI_UPGRADES_SCREENSHOTS)
    # The fullscreen screenshot is of the loopback stream playing, not of its retry card.
    retries = [line.message for line in lines if line.message.startswith("Scheduling bounded retry ")]
    if retries:
        broken.append(f"the direct stream was retried: {retries}")
    return broken


EPG_SCREENSHOTS = [
    "16_simplified_live_tv_now_next.png",
    "15_dedicated_tv_guide_tab.png",
    "17_tv_guide_epg_diagnostics.png",
]

SETTINGS_SCREENSHOTS = [
    "21_settings_01_sources_accounts_100pct.png",
    "22_settings_02_playback_100pct.png",
    "23_settings_03_audio_subtitles_100pct.png",
    "24_settings_04_appearance_100pct.png",
    "25_settings_05_about_100pct.png",
    "26_settings_06_advanced_100pct.png",
    "27_settings_playback_125pct_scale.png",
    "28_settings_audio_arabic_150pct_scale.png",
]


def settings_checks(lines):
    broken = []
    navigator = [line.message for line in lines
                 if line.tag == "SettingsVerifier" and line.message.startswith("Navigator ready: ")]
    if navigator != ["Navigator ready: navState=true, overlayCtx=true"]:
        broken.append(f"navigator lines {navigator}")
    return broken + screenshot_order_checks(lines, SETTINGS_SCREENSHOTS)


# One row per built mode; later modes add theirs.
MODES = {
    "verify-runtime": Mode(
        flag="--verify-runtime",
        tag="RuntimeVerifier",
        start_line="=== Starting Automated Windows Desktop Runtime Verification ===",
        completion_line="=== Completed Automated Windows Desktop Runtime Verification ===",
        screenshots=RUNTIME_SCREENSHOTS,
        ended_by_driver=True,
        needs_seeded_vault=True,
        own_checks=runtime_checks,
    ),
    "verify-ui-upgrades": Mode(
        flag="--verify-ui-upgrades",
        tag="UiUpgradeVerifier",
        start_line="=== Starting UI Upgrades & Fullscreen Auto-Hide Screenshot Verification ===",
        completion_line="=== Completed UI Upgrades & Fullscreen Auto-Hide Screenshot Verification ===",
        screenshots=UI_UPGRADES_SCREENSHOTS,
        own_checks=ui_upgrades_checks,
    ),
    "verify-home-screen": Mode(
        flag="--verify-home-screen",
        tag="HomeScreenVerifier",
        start_line="=== Starting Home Screen & Welcome Screen Screenshot Verification ===",
        completion_line="=== Completed Home Screen & Welcome Screen Screenshot Verification ===",
        screenshots=HOME_SCREEN_SCREENSHOTS,
        own_checks=lambda lines: screenshot_order_checks(lines, HOME_SCREEN_SCREENSHOTS),
    ),
    "verify-pip-resize": Mode(
        flag="--verify-pip-resize",
        tag="PipResizeVerifier",
        start_line="=== Starting Desktop PiP Smooth Resize Verification (Live, Movie, Series) ===",
        completion_line="=== Completed Desktop PiP Smooth Resize Verification ===",
        screenshots=[],
        output_checks=pip_resize_checks,
    ),
    "verify-epg": Mode(
        flag="--verify-epg",
        tag="EpgVerifier",
        start_line="=== Starting Live TV EPG / TV Guide Runtime & Screenshot Verification ===",
        completion_line="=== Completed Live TV EPG / TV Guide Runtime & Screenshot Verification ===",
        screenshots=EPG_SCREENSHOTS,
        own_checks=lambda lines: screenshot_order_checks(lines, EPG_SCREENSHOTS),
    ),
    "verify-settings-typography": Mode(
        flag="--verify-settings-typography",
        tag="SettingsVerifier",
        start_line="=== Starting Settings Typography & Scaling Screenshot Verification ===",
        completion_line="=== Completed Settings Typography & Scaling Screenshot Verification ===",
        screenshots=SETTINGS_SCREENSHOTS,
        own_checks=settings_checks,
    ),
    "diagnose-judder": Mode(
        flag="--diagnose-judder",
        tag="JudderDiag",
        start_line="=== STARTING EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ===",
        completion_line="=== COMPLETED EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ===",
        screenshots=[],
        # The windows watch one live stream for about 45 s and one movie for about 25 s.
        stream_paths={"NIMBRAL_HARNESS_TEST_STREAM_URL": "/hls-long/index.m3u8",
                      "NIMBRAL_HARNESS_TEST_PLAYLIST_URL": "/hls-long/master.m3u8"},
        own_checks=judder_checks,
    ),
    "verify-companion-qr": Mode(
        flag="--verify-companion-qr",
        tag="CompanionQrVerifier",
        start_line="=== Starting Live Companion Account & Device QR UI Verification ===",
        completion_line="=== Completed Live Companion Account & Device QR UI Verification ===",
        screenshots=["91_live_windows_companion_qr_verified.png"],
        companion_portal=True,
        output_checks=qr_checks,
    ),
    "verify-cloud-playlist-sync": Mode(
        flag="--verify-cloud-playlist-sync",
        tag="CloudPlaylistSyncVerifier",
        start_line="=== Starting Live Account & Device -> Reload Cloud Playlists UI Verification ===",
        completion_line="=== Completed Live Account & Device -> Reload Cloud Playlists UI Verification ===",
        screenshots=["cloud_sync_01_before_workspace.png", "cloud_sync_02_dialog_opened.png",
                     "cloud_sync_03_dialog_after_reload.png", "cloud_sync_04_workspace_after_reload.png"],
        needs_seeded_vault=True,
        companion_portal=True,
        output_checks=sync_checks,
    ),
    # Restarts on the sync run's data root after the portal dropped one of its two playlists.
    "verify-cloud-playlist-restart": Mode(
        flag="--verify-cloud-playlist-restart",
        tag="CloudPlaylistRestartVerifier",
        start_line="=== Starting Post-Delete Restart Verification ===",
        completion_line="=== Completed Post-Delete Restart Verification ===",
        screenshots=["cloud_sync_05_workspace_after_restart.png"],
        needs_seeded_vault=True,
        companion_portal=True,
        runs_before="verify-cloud-playlist-sync",
        output_checks=restart_checks,
    ),
}


def closed_loopback_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def playlist(origin: str, entries) -> str:
    text = "#EXTM3U\n"
    for tvg_id, name, path in entries:
        text += f'#EXTINF:-1 tvg-id="{tvg_id}" group-title="Loopback",{name}\n{origin}{path}\n'
    return text


def seed_vault(seeder: Path, folders: dict, origin: str, env: dict):
    seeded = folders["data"] / "remembered.m3u"
    seeded.write_text(playlist(origin, [
        ("ci.multitrack", "Loopback Multi-Track Clip", "/media/clip.mkv"),
        ("ci.hls", "Loopback HLS", "/hls/index.m3u8"),
        ("ci.mpegts", "Loopback MPEG-TS", "/media/clip.ts"),
        ("ci.hls.second", "Loopback HLS Again", "/hls/index.m3u8"),
    ]), encoding="utf-8")
    subprocess.run([str(seeder), str(seeded), "Loopback Channels"], env=env, check=True, timeout=60,
                   stdout=subprocess.DEVNULL)


def wait_for_end(process, log_path: Path, mode: Mode) -> Outcome:
    deadline = time.monotonic() + TIME_LIMIT_SECONDS
    while time.monotonic() < deadline:
        code = process.poll()
        if code is not None:
            return Outcome(exit_code=code)
        if mode.ended_by_driver and any(line.tag == mode.tag and line.message == mode.completion_line
                                        for line in read_log(log_path)):
            stop(process)
            return Outcome(exit_code=None)
        time.sleep(0.5)
    stop(process)
    return Outcome(exit_code=None, timed_out=True)


def stop(process):
    if process.poll() is not None:
        return
    os.kill(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()


def run_player(arguments, mode: Mode, run_folder: Path, folders: dict, work: Path, env: dict) -> list:
    """Runs the player once in `work` and gives the broken checks of that run."""
    work.mkdir(exist_ok=True)
    log_path = work / LOG_FILE_NAME
    stem = "" if work == folders["work"] else f"{work.name}-"
    with open(run_folder / f"{stem}stdout.txt", "wb") as stdout, \
            open(run_folder / f"{stem}stderr.txt", "wb") as stderr:
        process = subprocess.Popen([arguments.player, mode.flag], cwd=work, env=env, stdout=stdout, stderr=stderr)
        try:
            outcome = wait_for_end(process, log_path, mode)
        finally:
            stop(process)
    outcome.working_folder = work
    outcome.screenshots_folder = folders["output"] / "screenshots"
    outcome.output_folder = folders["output"]
    outcome.temporary_folder = folders["tmp"]
    return [f"{mode.flag}: {check}" for check in check_run(run_folder, mode, outcome)]


def leaked_device_secrets(run_folder: Path, secrets: list) -> list:
    if not secrets:
        return ["the mock companion portal received no device key"]
    broken = []
    for file in sorted(run_folder.rglob("*")):
        if file.is_file():
            content = file.read_bytes()
            broken += [f"a device secret in {file.relative_to(run_folder)}" for secret in secrets
                       if secret.encode() in content]
    return broken


def run_mode(name: str, arguments) -> int:
    mode = MODES[name]
    run_folder = Path(arguments.runs_dir) / f"{name}-{datetime.now():%Y%m%d-%H%M%S}-{os.getpid()}"
    folders = {key: run_folder / key for key in ("work", "data", "tmp", "output")}
    for folder in folders.values():
        folder.mkdir(parents=True)
    media = make_media(Path(arguments.media_dir))

    portal = MockCompanionPortal(Path(arguments.portal)) if mode.companion_portal else None
    broken = []
    with LoopbackFileServer(media_routes(media)) as server:
        origin = server.origin
        sample_playlist = folders["work"] / "samples" / "authorized_public_streams.m3u"
        sample_playlist.parent.mkdir()
        sample_playlist.write_text(playlist(origin, [
            ("ci.sample.hls", "Sample Loopback HLS", "/hls/index.m3u8"),
            ("ci.sample.ts", "Sample Loopback MPEG-TS", "/media/clip.ts"),
        ]), encoding="utf-8")
        # A sound device that takes everything: without one the player reports an audio error on every
        # open, and the controller retries channels that play.
        alsa_config = run_folder / "asound.conf"
        alsa_config.write_text("pcm.!default { type null }\nctl.!default { type hw card 0 }\n", encoding="utf-8")
        env = dict(os.environ)
        env.update({
            "ALSA_CONFIG_PATH": str(alsa_config),
            "LOCALAPPDATA": str(folders["data"]),
            "TMPDIR": str(folders["tmp"]),
            "NIMBRAL_UI_TEST_RUNNER": "",
            "NIMBRAL_PORTAL_URL": portal.base_url if portal else f"http://127.0.0.1:{closed_loopback_port()}",
            "NIMBRAL_HARNESS_SCREENSHOTS_DIR": str(folders["output"] / "screenshots"),
            "NIMBRAL_HARNESS_SAMPLE_PLAYLIST": str(sample_playlist),
            "NIMBRAL_HARNESS_PIP_FRAMES_DIR": str(folders["output"] / "pip_frames"),
            "NIMBRAL_HARNESS_TEST_STREAM_URL": f"{origin}/hls/index.m3u8",
            "NIMBRAL_HARNESS_TEST_PLAYLIST_URL": f"{origin}/hls/master.m3u8",
            "NIMBRAL_HARNESS_SAMPLE_ORIGIN": origin,
        })
        env.update({setting: f"{origin}{path}" for setting, path in mode.stream_paths.items()})
        if mode.needs_seeded_vault:
            seed_vault(Path(arguments.seeder), folders, origin, env)

        try:
            if mode.runs_before:
                broken += run_player(arguments, MODES[mode.runs_before], run_folder, folders,
                                     run_folder / f"work-{mode.runs_before}", env)
                portal.drop_m3u_playlist()
            broken += run_player(arguments, mode, run_folder, folders, folders["work"], env)
            if portal:
                broken += leaked_device_secrets(run_folder, portal.received_device_secrets())
        finally:
            if portal:
                portal.close()

    log_path = folders["work"] / LOG_FILE_NAME
    if not broken:
        print(f"{name}: passed")
        if arguments.keep_run:
            print(f"the run is kept in {run_folder}")
        else:
            shutil.rmtree(run_folder, ignore_errors=True)
        return 0
    print(f"{name}: FAILED, the run is kept in {run_folder}")
    for check in broken:
        print(f"  broken: {check}")
    log_lines = log_path.read_text(encoding="utf-8", errors="replace").splitlines() if log_path.exists() else []
    print("--- last 40 lines of the log ---")
    print("\n".join(log_lines[-40:]))
    print("--- standard error ---")
    print((run_folder / "stderr.txt").read_text(encoding="utf-8", errors="replace")[-20000:])
    return 1


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--mode", required=True, choices=sorted(MODES))
    parser.add_argument("--player", required=True)
    parser.add_argument("--seeder", required=True)
    parser.add_argument("--portal", help="the mock companion portal program, for the companion modes")
    parser.add_argument("--runs-dir", required=True)
    parser.add_argument("--media-dir", required=True)
    parser.add_argument("--keep-run", action="store_true", help="keep the run folder of a passed run to look at")
    arguments = parser.parse_args()
    for path in ("player", "seeder", "portal", "runs_dir", "media_dir"):
        if getattr(arguments, path):
            setattr(arguments, path, str(Path(getattr(arguments, path)).resolve()))
    return run_mode(arguments.mode, arguments)


if __name__ == "__main__":
    sys.exit(main())
