#pragma once

#include "presentation/screens/startup_flags.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <optional>

namespace nimbral {

class PlaybackEngine;
class PlayerController;
class SafeLogger;
class SourceVaultStorage;

// What start-up hands the verification runs: its long-lived objects, all of which outlive the entries.
struct HarnessServices {
    PlayerController &controller;
    SafeLogger &logger;
    SourceVaultStorage &vault;
    PlaybackEngine &engine;
    // The fresh vault root of the runs that take one; none otherwise.
    std::optional<QString> temporaryDirectory;
    // Ends the event loop with the code; QCoreApplication::exit when empty.
    std::function<void(int)> exitProcess;
};

// The verification runs that a command-line flag selects, one operation per run with the arguments of
// its flag's row. A run that is not built yet is a stand-in that logs so and ends the process with 0, except
// the runtime verification, which returns and leaves the player running.
class HarnessEntries {
public:
    explicit HarnessEntries(HarnessServices services);
    virtual ~HarnessEntries();
    HarnessEntries(const HarnessEntries &) = delete;
    HarnessEntries &operator=(const HarnessEntries &) = delete;

    // The main window, which screenshots render; null until the shell has built it.
    void setScreenshotWindow(QQuickWindow *window) { m_screenshotWindow = window; }
    QQuickWindow *screenshotWindow() const { return m_screenshotWindow; }

    // Awaits the controller's initialization; when it succeeded, runs the entry (if any) once the event
    // loop runs. A failed initialization runs nothing and its failure reaches the caller.
    QCoro::Task<> runAfterInitialization(QCoro::Task<> initialization, std::optional<HarnessEntry> entry);
    // Runs one entry with the arguments of its row.
    QCoro::Task<> run(HarnessEntry entry);

protected:
    virtual QCoro::Task<> _runAutomatedRuntimeVerification(PlayerController &controller, SafeLogger &logger);
    virtual QCoro::Task<> _runUiUpgradesScreenshotVerification(PlayerController &controller, SafeLogger &logger);
    virtual QCoro::Task<> _runHomeScreenScreenshotVerification(PlayerController &controller, SourceVaultStorage &vault,
                                                               std::optional<QString> temporaryDirectory,
                                                               SafeLogger &logger);
    virtual QCoro::Task<> _runEpgScreenshotVerification(PlayerController &controller,
                                                        std::optional<QString> temporaryDirectory, SafeLogger &logger);
    virtual QCoro::Task<> _runSettingsTypographyScreenshotVerification(PlayerController &controller,
                                                                       std::optional<QString> temporaryDirectory,
                                                                       SafeLogger &logger);
    virtual QCoro::Task<> _runPipResizeRuntimeVerification(PlayerController &controller,
                                                           std::optional<QString> temporaryDirectory,
                                                           SafeLogger &logger);
    virtual QCoro::Task<> _runCompanionQrRuntimeVerification(PlayerController &controller, SafeLogger &logger);
    virtual QCoro::Task<> _runCloudPlaylistSyncRuntimeVerification(PlayerController &controller,
                                                                   SourceVaultStorage &vault, SafeLogger &logger);
    virtual QCoro::Task<> _runCloudPlaylistRestartRuntimeVerification(PlayerController &controller,
                                                                      SourceVaultStorage &vault, SafeLogger &logger);
    virtual QCoro::Task<> _runJudderDiagnosticProbe(PlayerController &controller, PlaybackEngine &engine,
                                                    SafeLogger &logger);

    // The stand-in of a run not built yet.
    void _reportNotBuilt(HarnessEntry entry, SafeLogger &logger, bool endsProcess);

private:
    HarnessServices m_services;
    QPointer<QQuickWindow> m_screenshotWindow;
};

} // namespace nimbral
