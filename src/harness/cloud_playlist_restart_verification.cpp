/*
 * Records what the application holds after a restart, as a picture and a JSON report. It waits,
 * takes the screenshot, reads the vault and then combines both vault results with the controller's
 * state. It presses nothing and starts no reload itself, so the report shows what start-up alone
 * restored.
 */
#include "harness/cloud_playlist_restart_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/companion_report_parts.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/json_output.h"
#include "infrastructure/storage/source_vault_storage.h"

namespace nimbral {

QCoro::Task<> runCloudPlaylistRestartVerification(CompanionVerificationTools tools) {
    const HarnessCategory category = harnessCategory(HarnessEntry::cloudPlaylistRestartRuntimeVerification);
    tools.logger.info(category.tag, category.startLine);
    co_await harnessWait(tools.timers, std::chrono::milliseconds(900));
    // Named first: GCC 12 mishandles temporaries inside a co_await operand.
    QCoro::Task<> screenshot = tools.screenshot(QStringLiteral("cloud_sync_05_workspace_after_restart.png"));
    co_await screenshot;

    SourceSnapshot snapshot;
    // Both vault reads finish before the report is begun; if one throws, no report is written.
    snapshot.persistedCloudSourceIds = co_await tools.vault.listPersistedCloudSourceIds();
    snapshot.diskIndex = co_await tools.vault.loadIndex();
    json::Json report = timedJsonReport(tools.clock->now());
    report["deviceId"] = json::fromText(tools.controller.companionState().deviceId());
    appendSourceSummary(report, tools.controller, SavedSourcesForm::ids, false, snapshot);
    writeJsonOutput(tools.reportsDirectory, QStringLiteral("cloud_playlist_restart_report.json"), report);
}

} // namespace nimbral
