"""Checks of the companion QR, cloud playlist sync and restart runs: their log lines and their reports."""

import json
from pathlib import Path

M3U_SOURCE_ID = "src_cloud_mock_m3u_family"
XTREAM_SOURCE_ID = "src_cloud_mock_xtream_sports"
SEEDED_SOURCE_ID = "src_harness_seed"
MOCK_SESSION_ID = "mock-session-7f3a"

QR_KEYS = ["verifiedAt", "deviceId", "portalBaseUrl", "isRegisteredOnServer", "lastSyncError", "pairingSessionError",
           "pairingSession", "savedSourcesCount", "savedSourceIds", "savedSourceNames"]
SESSION_KEYS = ["sessionId", "intent", "pairingCode", "matchingConfirmationCode", "qrTargetUrl", "expiresAt"]
SOURCE_KEYS = ["savedSourcesCount", "savedSources", "activeSourceId", "playlistLoaded", "playlistTitle",
               "totalChannels", "totalMovies", "totalSeries", "persistedCloudSourceIds"]
DISK_KEYS = ["diskIndexSourcesCount", "diskIndexSelectedSourceId"]
COMPANION_KEYS = ["deviceId", "portalBaseUrl", "isLinkedToAccount", "ownerEmailMasked", "syncedCloudPlaylistCount",
                  "lastSyncMessage", "lastSyncError"]
RESTART_KEYS = ["verifiedAt", "deviceId", "savedSourcesCount", "savedSources", "activeSourceId", "playlistLoaded",
                "playlistTitle", "persistedCloudSourceIds", "diskIndexSourcesCount", "diskIndexSelectedSourceId"]


def read_report(folder: Path, name: str):
    path = folder / "screenshots" / name
    if not path.is_file():
        return None
    return json.loads(path.read_text(encoding="utf-8"))


def disk_index_ids(output_folder: Path) -> list:
    """The source ids of the vault's index file, beside the run's output folder."""
    index = output_folder.parent / "data" / "ZozozavEROD" / "vault" / "sources_index.json"
    if not index.is_file():
        return []
    return [record.get("sourceId") for record in json.loads(index.read_text(encoding="utf-8")).get("sources", [])]


def keys_broken(where: str, value, expected: list) -> list:
    if not isinstance(value, dict):
        return [f"{where} is {value!r}, expected an object"]
    if list(value) != expected:
        return [f"{where} keys {list(value)}, expected {expected}"]
    return []


def qr_checks(folder: Path, lines) -> list:
    report = read_report(folder, "companion_qr_verification.json")
    if report is None:
        return ["companion_qr_verification.json missing"]
    broken = keys_broken("the QR report", report, QR_KEYS)
    if broken:
        return broken
    if report["isRegisteredOnServer"] is not True:
        broken.append(f"isRegisteredOnServer is {report['isRegisteredOnServer']}, lastSyncError "
                      f"{report['lastSyncError']!r}")
    session = report["pairingSession"]
    broken += keys_broken("pairingSession", session, SESSION_KEYS)
    if isinstance(session, dict) and session.get("sessionId") != MOCK_SESSION_ID:
        broken.append(f"the pairing session is {session}, expected the mock's {MOCK_SESSION_ID}")
    if report["pairingSessionError"] is not None:
        broken.append(f"pairingSessionError is {report['pairingSessionError']!r}")
    if report["savedSourcesCount"] != 0 or report["savedSourceIds"] != []:
        broken.append(f"a fresh data root reports sources {report['savedSourceIds']}")
    return broken


def sync_checks(folder: Path, lines) -> list:
    own = [line.message for line in lines if line.tag == "CloudPlaylistSyncVerifier"]
    broken = []
    if "Invoked home_cloud_reload_button on main screen: true" not in own:
        broken.append(f"no home reload press of true: {[m for m in own if m.startswith('Invoked')]}")
    if not any(m.startswith("Invoked dialog_reload_companion_button") and m.endswith(": true") for m in own):
        broken.append(f"no dialog reload press of true: {[m for m in own if m.startswith('Invoked')]}")

    report = read_report(folder, "cloud_playlist_sync_report.json")
    if report is None:
        return broken + ["cloud_playlist_sync_report.json missing"]
    broken += keys_broken("the sync report", report, ["verifiedAt", "beforeSync", "afterSync"])
    if broken:
        return broken
    before, after = report["beforeSync"], report["afterSync"]
    broken += keys_broken("beforeSync", before, SOURCE_KEYS)
    broken += keys_broken("afterSync", after, SOURCE_KEYS + DISK_KEYS + ["companionState"])
    if broken:
        return broken
    broken += keys_broken("afterSync.companionState", after["companionState"], COMPANION_KEYS)
    if broken:
        return broken
    if [s["sourceId"] for s in before["savedSources"]] != [SEEDED_SOURCE_ID] or before["playlistLoaded"] is not True:
        broken.append(f"before the sync: {before}")
    cloud = {M3U_SOURCE_ID, XTREAM_SOURCE_ID}
    saved = {s["sourceId"] for s in after["savedSources"]}
    if not cloud <= saved:
        broken.append(f"afterSync savedSources {sorted(saved)} lack {sorted(cloud - saved)}")
    kinds = {s["sourceId"]: s["kind"] for s in after["savedSources"]}
    if kinds.get(M3U_SOURCE_ID) != "m3uUrl" or kinds.get(XTREAM_SOURCE_ID) != "xtream":
        broken.append(f"afterSync kinds {kinds}")
    if set(after["persistedCloudSourceIds"]) != cloud:
        broken.append(f"afterSync persistedCloudSourceIds {after['persistedCloudSourceIds']}")
    on_disk = set(disk_index_ids(folder))
    if not cloud <= on_disk or after["diskIndexSourcesCount"] != len(on_disk):
        broken.append(f"the disk index holds {sorted(on_disk)}, reported {after['diskIndexSourcesCount']}")
    if after["companionState"]["syncedCloudPlaylistCount"] != 2 or after["companionState"]["lastSyncError"]:
        broken.append(f"afterSync companionState {after['companionState']}")
    return broken


def restart_checks(folder: Path, lines) -> list:
    report = read_report(folder, "cloud_playlist_restart_report.json")
    if report is None:
        return ["cloud_playlist_restart_report.json missing"]
    broken = keys_broken("the restart report", report, RESTART_KEYS)
    if broken:
        return broken
    if report["persistedCloudSourceIds"] != [XTREAM_SOURCE_ID]:
        broken.append(f"persistedCloudSourceIds {report['persistedCloudSourceIds']}, expected [{XTREAM_SOURCE_ID}]")
    if M3U_SOURCE_ID in report["savedSources"] or XTREAM_SOURCE_ID not in report["savedSources"]:
        broken.append(f"savedSources {report['savedSources']} after the portal dropped {M3U_SOURCE_ID}")
    on_disk = disk_index_ids(folder)
    if M3U_SOURCE_ID in on_disk or report["diskIndexSourcesCount"] != len(on_disk):
        broken.append(f"the disk index holds {on_disk}, reported {report['diskIndexSourcesCount']}")
    return broken
