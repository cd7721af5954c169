#pragma once

#include "harness/companion_verification_tools.h"
#include "harness/harness_settings.h"
#include "infrastructure/desktop/native_fullscreen.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/startup_flags.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <memory>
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
    HarnessSettings settings = {};
    // The runs' fixed waits; timers on the event loop when empty.
    std::shared_ptr<PlaybackTimerSource> timers = {};
};

// The verification runs that a command-line flag selects, one operation per run with the arguments of
// its flag's row. Each run ends the process when it is over, except the runtime verification, which returns
// and leaves the player running.
//
// A run that fails is caught here: its error goes to the log under the run's tag as "Verifier error: "
// followed by the error text, then its completion line, and the process ends with 1, so an unattended
// run always ends. A failed initialization under a flag ends the same way, without a completion line.
class HarnessEntries {
public:
    explicit HarnessEntries(HarnessServices services);
    virtual ~HarnessEntries();
    HarnessEntries(const HarnessEntries &) = delete;
    HarnessEntries &operator=(const HarnessEntries &) = delete;

    // The main window, which screenshots render; null until the shell has built it.
    void setScreenshotWindow(QQuickWindow *window) { m_screenshotWindow = window; }
    QQuickWindow *screenshotWindow() const { return m_screenshotWindow; }
    // The window's dialogs; null until the shell has built it.
    void setDialogRouter(DialogRouter *router) { m_dialogRouter = router; }
    // The main window's fullscreen; without one a run logs a fullscreen note and goes on.
    void setNativeFullscreen(std::shared_ptr<NativeFullscreen> fullscreen) {
        m_nativeFullscreen = std::move(fullscreen);
    }
    DialogRouter *dialogRouter() const { return m_dialogRouter; }
    // The home screen's dialog openers, which build the settings window; null until the shell has built them.
    void setHomeScreenDialogs(HomeScreenDialogs *dialogs) { m_homeScreenDialogs = dialogs; }

    // Awaits the controller's initialization; when it succeeded, runs the entry (if any) once the event
    // loop runs. A failed initialization runs nothing; without an entry its failure reaches the caller.
    QCoro::Task<> runAfterInitialization(QCoro::Task<> initialization, std::optional<HarnessEntry> entry);
    // Runs one entry with the arguments of its row and ends the process when it fails.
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
    // What the companion and cloud playlist runs drive: the window, its dialogs and the reports folder.
    CompanionVerificationTools _companionVerificationTools(PlayerController &controller, SourceVaultStorage &vault,
                                                           SafeLogger &logger);
    virtual QCoro::Task<> _runJudderDiagnosticProbe(PlayerController &controller, PlaybackEngine &engine,
                                                    SafeLogger &logger);

    // Takes a screenshot of the window into the screenshots folder.
    virtual QCoro::Task<> _captureScreenshot(QString fileName, SafeLogger &logger);
    // Presses the first enabled push button with the key anywhere in the window, overlays included.
    bool _pressButtonByKey(const QString &key) const;
    // The shown window's content at `pixelRatio` times its logical size; null without one.
    QImage _grabWindow(double pixelRatio) const;
    // Enters or leaves the video output's native fullscreen; throws when that cannot be done.
    virtual QCoro::Task<> _setNativeFullscreen(bool enter);
    // The end of a run that ends the process: the temporary vault folder deleted (errors ignored), the
    // completion line, written to the file before the exit.
    void _endRun(HarnessEntry entry, int exitCode);
    void _exitProcess(int exitCode);

    const HarnessServices &services() const { return m_services; }
    PlaybackTimerSource &timers() const { return *m_timers; }

private:
    QCoro::Task<> _dispatch(HarnessEntry entry);

    HarnessServices m_services;
    std::shared_ptr<PlaybackTimerSource> m_timers;
    QPointer<QQuickWindow> m_screenshotWindow;
    std::shared_ptr<NativeFullscreen> m_nativeFullscreen;
    QPointer<DialogRouter> m_dialogRouter;
    QPointer<HomeScreenDialogs> m_homeScreenDialogs;
};

} // namespace nimbral
