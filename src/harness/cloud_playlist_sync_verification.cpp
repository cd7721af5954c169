/*
 * Drives a cloud playlist reload through the user interface and reports the sources before and
 * after it. run summarises the sources, tries the reload from the home screen and then from the
 * account dialog, and summarises again. Either path may be skipped, and the report is still
 * written with both summaries. The fixed pauses give the interface time to settle before it is
 * pressed or photographed.
 */
#include "harness/cloud_playlist_sync_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/companion_report_parts.h"
#include "harness/companion_waits.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/json_output.h"
#include "infrastructure/storage/source_vault_storage.h"

namespace nimbral {

namespace {

using std::chrono::milliseconds;

const QString kHomeReloadKey = QStringLiteral("home_cloud_reload_button");
const QString kDialogReloadKey = QStringLiteral("dialog_reload_companion_button");
const QString kWorkspaceAfterReload = QStringLiteral("cloud_sync_04_workspace_after_reload.png");

QString flagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps the tools and log tag together for the steps. The steps are coroutines that use this
// object, so it must live until run has finished.
class CloudPlaylistSyncVerification {
public:
    explicit CloudPlaylistSyncVerification(CompanionVerificationTools tools)
        : m_tools(std::move(tools)), m_tag(harnessCategory(HarnessEntry::cloudPlaylistSyncRuntimeVerification).tag) {}

    QCoro::Task<> run() {
        PlayerController &controller = m_tools.controller;
        m_tools.logger.info(m_tag, harnessCategory(HarnessEntry::cloudPlaylistSyncRuntimeVerification).startLine);
        co_await _wait(milliseconds(900));

        json::Json before = json::Json::object();
        SourceSnapshot beforeSnapshot;
        // Only the cloud ids are read for the first summary; the disk index is loaded just for the
        // second.
        beforeSnapshot.persistedCloudSourceIds = co_await m_tools.vault.listPersistedCloudSourceIds();
        appendSourceSummary(before, controller, SavedSourcesForm::records, true, beforeSnapshot);
        co_await _screenshot(QStringLiteral("cloud_sync_01_before_workspace.png"));

        // The order matters for the pictures: both paths use the same name for the workspace after
        // the reload, and the dialog's comes last.
        co_await _reloadFromHome();
        co_await _reloadFromDialog();

        SourceSnapshot afterSnapshot;
        afterSnapshot.persistedCloudSourceIds = co_await m_tools.vault.listPersistedCloudSourceIds();
        afterSnapshot.diskIndex = co_await m_tools.vault.loadIndex();
        json::Json after = json::Json::object();
        appendSourceSummary(after, controller, SavedSourcesForm::records, true, afterSnapshot);
        after["companionState"] = companionSummary(controller.companionState());

        json::Json report = timedJsonReport(m_tools.clock->now());
        report["beforeSync"] = std::move(before);
        report["afterSync"] = std::move(after);
        writeJsonOutput(m_tools.reportsDirectory, QStringLiteral("cloud_playlist_sync_report.json"), report);
    }

private:
    // Only a dashboard that shows a playlist carries the button, so nothing is pressed or logged otherwise.
    QCoro::Task<> _reloadFromHome() {
        const PlayerController &controller = m_tools.controller;
        if (!controller.playlist() || !controller.isHomeOpen() || controller.isDedicatedPlaybackOpen() ||
            !m_tools.windowBuilt())
            co_return;
        const bool pressed = m_tools.pressButton(kHomeReloadKey);
        m_tools.logger.info(m_tag, QStringLiteral("Invoked ") + kHomeReloadKey + QStringLiteral(" on main screen: ") +
                                       flagText(pressed));
        // A press that found no button has started nothing, so there is no sync to wait for and no
        // picture to take.
        if (!pressed) co_return;
        // Without this pause the wait could look at the controller before the press has had any
        // effect.
        co_await _wait(milliseconds(100));
        co_await waitForCompanionSync(controller, m_tools.timers);
        co_await _wait(milliseconds(500));
        co_await _screenshot(kWorkspaceAfterReload);
    }

    QCoro::Task<> _reloadFromDialog() {
        PlayerController &controller = m_tools.controller;
        // If the dialog does not open, this path ends here, without pictures and without the
        // direct reload below.
        if (!m_tools.openAccountDialog()) co_return;
        co_await _wait(milliseconds(400));
        co_await waitForPairingSession(controller, m_tools.timers, FirstPairingCheck::beforeWait);
        co_await _wait(milliseconds(300));
        co_await _screenshot(QStringLiteral("cloud_sync_02_dialog_opened.png"));

        // The button is looked for only when the window is built; a missing window and a missing
        // button are both logged as false.
        const bool pressed = m_tools.windowBuilt() && m_tools.pressButton(kDialogReloadKey);
        m_tools.logger.info(m_tag, QStringLiteral("Invoked ") + kDialogReloadKey +
                                       QStringLiteral(" (searched the tree of built controls): ") + flagText(pressed));
        if (pressed) {
            co_await _wait(milliseconds(100));
            co_await waitForCompanionSync(controller, m_tools.timers);
        } else {
            // A reload happens whenever the dialog could be opened, button or not.
            co_await controller.reloadCompanionAndPlaylists();
        }
        co_await _wait(milliseconds(500));
        co_await _screenshot(QStringLiteral("cloud_sync_03_dialog_after_reload.png"));
        // Closed before the last picture, so that the picture shows the workspace and not the
        // dialog.
        m_tools.closeTopDialog();
        co_await _wait(milliseconds(500));
        co_await _screenshot(kWorkspaceAfterReload);
    }

    // Not a coroutine itself: it passes on the task it gets, and the name is moved into the call.
    QCoro::Task<> _screenshot(QString fileName) { return m_tools.screenshot(std::move(fileName)); }
    QCoro::Task<> _wait(milliseconds duration) { return harnessWait(m_tools.timers, duration); }

    CompanionVerificationTools m_tools;
    QString m_tag;
};

} // namespace

QCoro::Task<> runCloudPlaylistSyncVerification(CompanionVerificationTools tools) {
    CloudPlaylistSyncVerification verification(std::move(tools));
    // Awaited here rather than returned, because `verification` is a local that run still uses
    // after each suspension.
    co_await verification.run();
}

} // namespace nimbral
