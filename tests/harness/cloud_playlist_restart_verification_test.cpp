/*
 * Runs the check made after a restart against a vault that holds a secret for a source missing
 * from its index. The test writes the secret, lets the verification run to its end, then reads
 * back the screenshot names and the JSON report. The leftover id must be reported apart from the
 * saved sources, which stay empty.
 */
#include "harness/cloud_playlist_restart_verification.h"

#include "companion_run.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::CompanionRun;
using testing::keysOf;
using testing::runTask;

TEST(CloudPlaylistRestartVerificationTest, ReportsCloudSourcesLeftAsVaultFilesThatTheIndexNoLongerHolds) {
    CompanionRun run;
    const QString orphan = QStringLiteral("src_cloud_portal_deleted");
    // Only the secret is saved and the index is left alone, which makes the source an orphan. It
    // must be on disk before the run starts.
    runTask(run.rig.vault->storage().saveSecret(SavedSourceSecret({.sourceId = orphan})));

    runTask(runCloudPlaylistRestartVerification(run.tools()), nimbral::testing::kPatientWait);

    EXPECT_EQ(run.screenshots, QStringList{"cloud_sync_05_workspace_after_restart.png"});
    const json::Json report = run.report(QStringLiteral("cloud_playlist_restart_report.json"));
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(keysOf(report),
              (std::vector<std::string>{"verifiedAt", "deviceId", "savedSourcesCount", "savedSources", "activeSourceId",
                                        "playlistLoaded", "playlistTitle", "persistedCloudSourceIds",
                                        "diskIndexSourcesCount", "diskIndexSelectedSourceId"}));
    EXPECT_EQ(report["persistedCloudSourceIds"], json::Json::array({orphan.toStdString()}));
    EXPECT_EQ(report["savedSources"], json::Json::array());
    EXPECT_EQ(report["diskIndexSourcesCount"], 0);
    // The key list above already requires these keys, so a missing value is written as null, not
    // left out.
    for (const char *absent : {"activeSourceId", "playlistTitle", "diskIndexSelectedSourceId"})
        EXPECT_TRUE(report[absent].is_null()) << absent;
    EXPECT_EQ(report["playlistLoaded"], false);
}

} // namespace
} // namespace nimbral
