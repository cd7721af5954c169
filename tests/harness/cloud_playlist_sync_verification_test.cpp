/*
 * Runs the cloud playlist sync verification with and without something to press, and compares its
 * presses, log lines, screenshots, sync count and report. Each case sets up its own run, whose
 * callbacks stand in for the dashboard and the account dialog. The callbacks and the device
 * registration have to be in place before the verification starts, because it uses them as it
 * goes.
 */
#include "harness/cloud_playlist_sync_verification.h"

#include "companion_run.h"
#include "core/async/run_detached.h"
#include "support/controller/companion_fixtures.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::CompanionRun;
using testing::keysOf;
using testing::runTask;

const QString kSyncVerifierTag = QStringLiteral("CloudPlaylistSyncVerifier");
const QString kHomeKey = QStringLiteral("home_cloud_reload_button");
const QString kDialogKey = QStringLiteral("dialog_reload_companion_button");

// The summary after the sync has the nine keys of the one before plus three at the end, twelve in
// all. The lists are compared as vectors, so the order of the keys counts too.
std::vector<std::string> summaryKeys(bool after) {
    std::vector<std::string> keys{"savedSourcesCount", "savedSources",  "activeSourceId",
                                  "playlistLoaded",    "playlistTitle", "totalChannels",
                                  "totalMovies",       "totalSeries",   "persistedCloudSourceIds"};
    if (after) keys.insert(keys.end(), {"diskIndexSourcesCount", "diskIndexSelectedSourceId", "companionState"});
    return keys;
}

// Picks out the lines about presses, so other messages of the verifier can change without breaking
// the comparison.
QStringList pressLines(const QStringList &lines) {
    QStringList presses;
    for (const QString &line : lines)
        if (line.startsWith(u"Invoked ")) presses.append(line);
    return presses;
}

TEST(CloudPlaylistSyncVerificationTest, PressesWhatIsShownAndReloadsDirectlyWhenTheDialogHasNoButton) {
    struct Case {
        const char *name;
        bool playlist;
        bool dialogHost;
        QStringList presses;
        QStringList pressLines;
        QStringList screenshots;
        int syncs;
    };
    // The first case makes two syncs: one started by the dashboard button, and one made directly
    // after the dialog's button was not found. The workspace picture 04 is therefore taken twice,
    // once after each reload. In the second case the press is refused and the dialog does not
    // open, so only the first picture remains and nothing is synced.
    const Case cases[] = {
        {"a dashboard with a playlist, a dialog without the reload button",
         true,
         true,
         {kHomeKey, kDialogKey},
         {"Invoked home_cloud_reload_button on main screen: true",
          "Invoked dialog_reload_companion_button (searched the tree of built controls): false"},
         {"cloud_sync_01_before_workspace.png", "cloud_sync_04_workspace_after_reload.png",
          "cloud_sync_02_dialog_opened.png", "cloud_sync_03_dialog_after_reload.png",
          "cloud_sync_04_workspace_after_reload.png"},
         2},
        // No dashboard button, no line for it; no dialog, no reload at all.
        {"no playlist and no dialog host", false, false, {}, {}, {"cloud_sync_01_before_workspace.png"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case starts the recorded presses, pictures and counts from nothing.
        CompanionRun run;
        PlayerController &controller = run.rig.controller();
        if (c.playlist) {
            testing::DocumentBuilder document;
            document.channel(QStringLiteral("c1"), QStringLiteral("News"), QStringLiteral("Channel 1"));
            // The loader's result is queued before the load that takes it.
            run.rig.playlistLoader->results.push(document.build());
            ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(QStringLiteral("http://127.0.0.1:9/start.m3u"))));
        }
        testing::registerCompanionDevice(run.rig, run.rig.controller());
        run.rig.companionPortal->syncs.push(testing::syncReply({}));
        run.dialogHost = c.dialogHost;
        // The dashboard's button starts a reload without waiting for it; the dialog has no button.
        run.onPress = [&controller](const QString &key) {
            // Any key but the dashboard's is answered with false, which is how the run learns that
            // the dialog has no reload button.
            if (key != kHomeKey) return false;
            // The controller is a parameter of the coroutine, not a capture. The inner lambda is a
            // temporary that is gone once this statement ends, while the coroutine may still be
            // suspended; its parameters live on in its own frame.
            async::runDetached(
                [](PlayerController &controller) -> QCoro::Task<> {
                    co_await controller.reloadCompanionAndPlaylists();
                }(controller),
                {});
            // True says only that the button was found and pressed; the reload may still be going
            // on.
            return true;
        };

        runTask(runCloudPlaylistSyncVerification(run.tools()), nimbral::testing::kPatientWait);

        EXPECT_EQ(run.presses, c.presses);
        EXPECT_EQ(pressLines(run.lines(kSyncVerifierTag)), c.pressLines);
        EXPECT_EQ(run.screenshots, c.screenshots);
        EXPECT_EQ(run.rig.companionPortal->script.count(QStringLiteral("syncDeviceAndPlaylists")), c.syncs);
        // The dialog is closed once if it was opened, and no close is attempted when there was
        // none.
        EXPECT_EQ(run.dialogsClosed, c.dialogHost ? 1 : 0);

        const json::Json report = run.report(QStringLiteral("cloud_playlist_sync_report.json"));
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(keysOf(report), (std::vector<std::string>{"verifiedAt", "beforeSync", "afterSync"}));
        EXPECT_EQ(keysOf(report["beforeSync"]), summaryKeys(false));
        EXPECT_EQ(keysOf(report["afterSync"]), summaryKeys(true));
        EXPECT_EQ(keysOf(report["afterSync"]["companionState"]),
                  (std::vector<std::string>{"deviceId", "portalBaseUrl", "isLinkedToAccount", "ownerEmailMasked",
                                            "syncedCloudPlaylistCount", "lastSyncMessage", "lastSyncError"}));
        EXPECT_EQ(report["beforeSync"]["playlistLoaded"], c.playlist);
        if (!c.playlist) {
            // These keys have passed the key checks above, so they are present and hold null when
            // no playlist is loaded.
            for (const char *absent : {"activeSourceId", "playlistTitle", "diskIndexSelectedSourceId"})
                EXPECT_TRUE(report["afterSync"][absent].is_null()) << absent;
            EXPECT_TRUE(report["afterSync"]["companionState"]["lastSyncMessage"].is_null());
        }
    }
}

} // namespace
} // namespace nimbral
