#include "harness/harness_entries.h"

#include "core/logging/safe_logger.h"
#include "presentation/screens/app_identity.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <chrono>

namespace nimbral {

HarnessEntries::HarnessEntries(HarnessServices services) : m_services(std::move(services)) {}

HarnessEntries::~HarnessEntries() = default;

QCoro::Task<> HarnessEntries::runAfterInitialization(QCoro::Task<> initialization, std::optional<HarnessEntry> entry) {
    co_await initialization;
    if (!entry) co_return;
    // An entry may end the process, and an exit asked for before the event loop runs is lost.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await run(*entry);
}

QCoro::Task<> HarnessEntries::run(HarnessEntry entry) {
    PlayerController &controller = m_services.controller;
    SafeLogger &logger = m_services.logger;
    const std::optional<QString> temporaryDirectory = m_services.temporaryDirectory;
    switch (entry) {
    case HarnessEntry::automatedRuntimeVerification:
        co_await _runAutomatedRuntimeVerification(controller, logger);
        break;
    case HarnessEntry::uiUpgradesScreenshotVerification:
        co_await _runUiUpgradesScreenshotVerification(controller, logger);
        break;
    case HarnessEntry::homeScreenScreenshotVerification:
        co_await _runHomeScreenScreenshotVerification(controller, m_services.vault, temporaryDirectory, logger);
        break;
    case HarnessEntry::epgScreenshotVerification:
        co_await _runEpgScreenshotVerification(controller, temporaryDirectory, logger);
        break;
    case HarnessEntry::settingsTypographyScreenshotVerification:
        co_await _runSettingsTypographyScreenshotVerification(controller, temporaryDirectory, logger);
        break;
    case HarnessEntry::pipResizeRuntimeVerification:
        co_await _runPipResizeRuntimeVerification(controller, temporaryDirectory, logger);
        break;
    case HarnessEntry::companionQrRuntimeVerification:
        co_await _runCompanionQrRuntimeVerification(controller, logger);
        break;
    case HarnessEntry::cloudPlaylistSyncRuntimeVerification:
        co_await _runCloudPlaylistSyncRuntimeVerification(controller, m_services.vault, logger);
        break;
    case HarnessEntry::cloudPlaylistRestartRuntimeVerification:
        co_await _runCloudPlaylistRestartRuntimeVerification(controller, m_services.vault, logger);
        break;
    case HarnessEntry::judderDiagnosticProbe:
        co_await _runJudderDiagnosticProbe(controller, m_services.engine, logger);
        break;
    }
}

void HarnessEntries::_reportNotBuilt(HarnessEntry entry, SafeLogger &logger, bool endsProcess) {
    logger.info(app_identity::lifecycleLogTag(),
                QStringLiteral("Harness entry ") + harnessFlagText(entry) + QStringLiteral(" is not built yet"));
    if (!endsProcess) return;
    if (m_services.exitProcess)
        m_services.exitProcess(0);
    else
        QCoreApplication::exit(0);
}

// Stand-ins until the runs are built.

QCoro::Task<> HarnessEntries::_runAutomatedRuntimeVerification(PlayerController &, SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::automatedRuntimeVerification, logger, false);
    co_return;
}

QCoro::Task<> HarnessEntries::_runUiUpgradesScreenshotVerification(PlayerController &, SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::uiUpgradesScreenshotVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runHomeScreenScreenshotVerification(PlayerController &, SourceVaultStorage &,
                                                                   std::optional<QString>, SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::homeScreenScreenshotVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runEpgScreenshotVerification(PlayerController &, std::optional<QString>,
                                                            SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::epgScreenshotVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runSettingsTypographyScreenshotVerification(PlayerController &, std::optional<QString>,
                                                                           SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::settingsTypographyScreenshotVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runPipResizeRuntimeVerification(PlayerController &, std::optional<QString>,
                                                               SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::pipResizeRuntimeVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runCompanionQrRuntimeVerification(PlayerController &, SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::companionQrRuntimeVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runCloudPlaylistSyncRuntimeVerification(PlayerController &, SourceVaultStorage &,
                                                                       SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::cloudPlaylistSyncRuntimeVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runCloudPlaylistRestartRuntimeVerification(PlayerController &, SourceVaultStorage &,
                                                                          SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::cloudPlaylistRestartRuntimeVerification, logger, true);
    co_return;
}

QCoro::Task<> HarnessEntries::_runJudderDiagnosticProbe(PlayerController &, PlaybackEngine &, SafeLogger &logger) {
    _reportNotBuilt(HarnessEntry::judderDiagnosticProbe, logger, true);
    co_return;
}

} // namespace nimbral
