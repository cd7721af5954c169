"""The checks of the companion runs against crafted reports: clean ones pass, and each fault is named."""

import copy
import json
import tempfile
import unittest
from pathlib import Path

from companion_checks import M3U_SOURCE_ID, SEEDED_SOURCE_ID, XTREAM_SOURCE_ID, qr_checks, restart_checks, sync_checks
from run_checks import LogLine

QR_REPORT = {
    "verifiedAt": "2026-12-15T11:03:10.702764Z", "deviceId": "ZIV-AAAA-BBBB-CCCC",
    "portalBaseUrl": "http://127.0.0.1:4000", "isRegisteredOnServer": True, "lastSyncError": None,
    "pairingSessionError": None,
    "pairingSession": {"sessionId": "mock-session-7f3a", "intent": "playlists", "pairingCode": "PAIR",
                       "matchingConfirmationCode": "K7M2Q9XD", "qrTargetUrl": "http://127.0.0.1:4000/pair/x",
                       "expiresAt": "2026-12-15T11:13:09.347106Z"},
    "savedSourcesCount": 0, "savedSourceIds": [], "savedSourceNames": [],
}


def source(source_id, kind):
    return {"sourceId": source_id, "playlistName": source_id, "kind": kind, "wasAutoDetectedXtream": False}


def summary(sources, cloud_ids):
    return {"savedSourcesCount": len(sources), "savedSources": sources, "activeSourceId": sources[-1]["sourceId"],
            "playlistLoaded": True, "playlistTitle": "Title", "totalChannels": 2, "totalMovies": 1,
            "totalSeries": 1, "persistedCloudSourceIds": cloud_ids}


ALL_SOURCES = [source(SEEDED_SOURCE_ID, "m3uFile"), source(M3U_SOURCE_ID, "m3uUrl"),
               source(XTREAM_SOURCE_ID, "xtream")]
SYNC_REPORT = {
    "verifiedAt": "2026-12-15T11:03:47.346246Z",
    "beforeSync": summary(ALL_SOURCES[:1], []),
    "afterSync": dict(summary(ALL_SOURCES, [M3U_SOURCE_ID, XTREAM_SOURCE_ID]), diskIndexSourcesCount=3,
                      diskIndexSelectedSourceId=XTREAM_SOURCE_ID,
                      companionState={"deviceId": "ZIV-AAAA-BBBB-CCCC", "portalBaseUrl": "http://127.0.0.1:4000",
                                      "isLinkedToAccount": True, "ownerEmailMasked": "vi***@mock-portal.test",
                                      "syncedCloudPlaylistCount": 2, "lastSyncMessage": "Synced 2 cloud playlists.",
                                      "lastSyncError": None}),
}
SYNC_LINES = [LogLine("INFO", "CloudPlaylistSyncVerifier", "Invoked home_cloud_reload_button on main screen: true"),
              LogLine("INFO", "CloudPlaylistSyncVerifier",
                      "Invoked dialog_reload_companion_button (searched the tree of built controls): true")]
RESTART_REPORT = {
    "verifiedAt": "2026-12-15T11:03:55.624677Z", "deviceId": "ZIV-AAAA-BBBB-CCCC", "savedSourcesCount": 2,
    "savedSources": [SEEDED_SOURCE_ID, XTREAM_SOURCE_ID], "activeSourceId": XTREAM_SOURCE_ID,
    "playlistLoaded": True, "playlistTitle": "Cloud Sports Xtream", "persistedCloudSourceIds": [XTREAM_SOURCE_ID],
    "diskIndexSourcesCount": 2, "diskIndexSelectedSourceId": XTREAM_SOURCE_ID,
}


def changed(report, path, value):
    """A copy of the report with the value at `path` replaced, or removed when value is ...; the key order stays."""
    report = copy.deepcopy(report)
    target = report
    for key in path[:-1]:
        target = target[key]
    if value is ...:
        del target[path[-1]]
    else:
        target[path[-1]] = value
    return report


class CompanionChecksTest(unittest.TestCase):
    def run_check(self, check, file_name, report, lines=(), index_ids=None):
        with tempfile.TemporaryDirectory() as folder:
            output = Path(folder) / "output"
            (output / "screenshots").mkdir(parents=True)
            (output / "screenshots" / file_name).write_text(json.dumps(report, indent=2), encoding="utf-8")
            if index_ids is not None:
                vault = Path(folder) / "data" / "ZozozavEROD" / "vault"
                vault.mkdir(parents=True)
                index = {"version": 1, "selectedSourceId": None, "sources": [{"sourceId": i} for i in index_ids]}
                (vault / "sources_index.json").write_text(json.dumps(index), encoding="utf-8")
            return check(output, list(lines))

    def test_clean_reports_pass(self):
        self.assertEqual(self.run_check(qr_checks, "companion_qr_verification.json", QR_REPORT), [])
        self.assertEqual(self.run_check(sync_checks, "cloud_playlist_sync_report.json", SYNC_REPORT, SYNC_LINES,
                                        [s["sourceId"] for s in ALL_SOURCES]), [])
        self.assertEqual(self.run_check(restart_checks, "cloud_playlist_restart_report.json", RESTART_REPORT,
                                        index_ids=[SEEDED_SOURCE_ID, XTREAM_SOURCE_ID]), [])

    def test_each_fault_is_named(self):
        all_ids = [s["sourceId"] for s in ALL_SOURCES]
        reordered = {key: QR_REPORT[key] for key in ["deviceId", "verifiedAt"] + list(QR_REPORT)[2:]}
        cases = [
            ("QR keys out of order", qr_checks, "companion_qr_verification.json", reordered, (), None, "keys"),
            ("no session", qr_checks, "companion_qr_verification.json",
             changed(QR_REPORT, ["pairingSession"], None), (), None, "pairingSession is None"),
            ("not registered", qr_checks, "companion_qr_verification.json",
             changed(QR_REPORT, ["isRegisteredOnServer"], False), (), None, "isRegisteredOnServer"),
            ("home button not pressed", sync_checks, "cloud_playlist_sync_report.json", SYNC_REPORT,
             SYNC_LINES[1:], all_ids, "no home reload press"),
            ("a cloud source missing after the sync", sync_checks, "cloud_playlist_sync_report.json",
             changed(SYNC_REPORT, ["afterSync", "persistedCloudSourceIds"], [XTREAM_SOURCE_ID]), SYNC_LINES, all_ids,
             "persistedCloudSourceIds"),
            ("the disk index lacks a cloud source", sync_checks, "cloud_playlist_sync_report.json", SYNC_REPORT,
             SYNC_LINES, all_ids[:2], "disk index"),
            ("absent key instead of null", sync_checks, "cloud_playlist_sync_report.json",
             changed(SYNC_REPORT, ["afterSync", "companionState", "lastSyncError"], ...), SYNC_LINES, all_ids,
             "companionState keys"),
            ("the dropped source survives the restart", restart_checks, "cloud_playlist_restart_report.json",
             changed(RESTART_REPORT, ["persistedCloudSourceIds"], [M3U_SOURCE_ID, XTREAM_SOURCE_ID]), (),
             [SEEDED_SOURCE_ID, XTREAM_SOURCE_ID], "persistedCloudSourceIds"),
        ]
        for name, check, file_name, report, lines, index_ids, expected in cases:
            with self.subTest(name):
                broken = self.run_check(check, file_name, report, lines, index_ids)
                self.assertTrue(any(expected in text for text in broken), broken)


if __name__ == "__main__":
    unittest.main()
