/*
 * Captures the companion pairing dialog as a picture and a JSON report in one coroutine. The steps
 * depend on their order: the dialog must be open before the pairing wait, and the report is built
 * after the screenshot and before the dialog is closed. The report reads the controller afresh, so
 * it gives the state just after the picture, not the state the wait ended on.
 */
#include "harness/companion_qr_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/companion_report_parts.h"
#include "harness/companion_waits.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/json_output.h"

namespace nimbral {

namespace {

using std::chrono::milliseconds;

json::Json qrReport(const PlayerController &controller, const Instant &now) {
    const CompanionDeviceState &state = controller.companionState();
    json::Json report = timedJsonReport(now);
    report["deviceId"] = json::fromText(state.deviceId());
    report["portalBaseUrl"] = json::fromText(state.portalBaseUrl());
    report["isRegisteredOnServer"] = state.isRegisteredOnServer();
    report["lastSyncError"] = jsonOrNull(state.lastSyncError());
    report["pairingSessionError"] = jsonOrNull(controller.pairingSessionError());
    report["pairingSession"] = pairingSessionSummary(controller);
    // One list serves the count and both arrays, so entry i of the ids and entry i of the names
    // belong to the same source; no sources gives 0 and two empty arrays.
    const std::vector<SavedSourceRecord> sources = controller.savedSources();
    report["savedSourcesCount"] = sources.size();
    json::Json ids = json::Json::array();
    json::Json names = json::Json::array();
    for (const SavedSourceRecord &record : sources) {
        ids.push_back(json::fromText(record.sourceId()));
        names.push_back(json::fromText(record.playlistName()));
    }
    report["savedSourceIds"] = std::move(ids);
    report["savedSourceNames"] = std::move(names);
    return report;
}

} // namespace

QCoro::Task<> runCompanionQrVerification(CompanionVerificationTools tools) {
    const HarnessCategory category = harnessCategory(HarnessEntry::companionQrRuntimeVerification);
    tools.logger.info(category.tag, category.startLine);
    co_await harnessWait(tools.timers, milliseconds(900));

    if (!tools.openAccountDialog()) co_return;
    // With afterWait even a session already held costs one 250 ms poll. The wait returns nothing,
    // so the run continues alike after success and after the limit.
    co_await waitForPairingSession(tools.controller, tools.timers, FirstPairingCheck::afterWait);
    co_await harnessWait(tools.timers, milliseconds(400));
    // Named first: GCC 12 mishandles temporaries inside a co_await operand.
    QCoro::Task<> screenshot = tools.screenshot(QStringLiteral("91_live_windows_companion_qr_verified.png"));
    co_await screenshot;
    writeJsonOutput(tools.reportsDirectory, QStringLiteral("companion_qr_verification.json"),
                    qrReport(tools.controller, tools.clock->now()));
    tools.closeTopDialog();
}

} // namespace nimbral
