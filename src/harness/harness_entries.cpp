/*
 * Starts the verification run chosen by a HarnessEntry and turns its outcome into a process exit
 * code. Control goes from runAfterInitialization through run to _dispatch, which awaits one _run
 * method; that method packs services, timers and callbacks into a tools struct and awaits the free
 * function that does the work. A failure travels back up as an exception to run, which logs it and
 * ends the process with 1. The window, dialog router, dialog openers and fullscreen control are
 * set from outside and may be missing, so callbacks that capture this read them when called.
 */
#include "harness/harness_entries.h"

#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "harness/app_screenshot.h"
#include "harness/cloud_playlist_restart_verification.h"
#include "harness/cloud_playlist_sync_verification.h"
#include "harness/companion_qr_verification.h"
#include "harness/epg_screenshot_verification.h"
#include "harness/gpu_telemetry.h"
#include "harness/harness_category.h"
#include "harness/home_screen_verification.h"
#include "harness/judder_probe.h"
#include "harness/pip_resize_verification.h"
#include "harness/press_button_by_key.h"
#include "harness/resident_memory.h"
#include "harness/runtime_verification.h"
#include "harness/settings_typography_verification.h"
#include "harness/ui_upgrades_verification.h"
#include "harness/window_grab.h"
#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "presentation/dialogs/account/account_device_dialog_request.h"
#include "presentation/screens/app_identity.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace nimbral {

namespace {

// Rethrows the stored exception, since an exception_ptr gives no other way to read its message.
// The pointer must not be null, because rethrowing a null one is undefined; both callers test it
// first.
QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<MpvDiagnostics> queryEngineDiagnostics(MpvPlaybackEngine *engine) {
    if (!engine) co_return MpvDiagnostics{};
    QCoro::Task<MpvDiagnostics> query = engine->queryMpvDiagnostics();
    co_return co_await query;
}

// The value is a by-value parameter so that the coroutine keeps its own string across suspension.
// With a null engine the write is skipped and the task still completes normally.
QCoro::Task<> setEngineHardwareDecoding(MpvPlaybackEngine *engine, QString value) {
    if (!engine) co_return;
    QCoro::Task<> write = engine->setMpvHwdecProperty(std::move(value));
    co_await write;
}

} // namespace

// The timer choice reads m_services, not the moved-from parameter, which works because m_services
// is declared before m_timers. The fallback keeps m_timers non-null, and timers() dereferences it
// without a test.
HarnessEntries::HarnessEntries(HarnessServices services)
    : m_services(std::move(services)),
      m_timers(m_services.timers ? m_services.timers : std::make_shared<QtPlaybackTimerSource>()) {}

HarnessEntries::~HarnessEntries() = default;

// Without an entry this is an ordinary start, which returns or rethrows at once. With one, success
// and failure alike first wait for the event loop, then lead to run or to an exit with 1.
QCoro::Task<> HarnessEntries::runAfterInitialization(QCoro::Task<> initialization, std::optional<HarnessEntry> entry) {
    std::exception_ptr failure;
    try {
        co_await initialization;
    } catch (...) {
        if (!entry) throw;
        // A co_await is not allowed inside a handler, so the failure is carried out of it and
        // reported after the wait below.
        failure = std::current_exception();
    }
    if (!entry) co_return;
    // An entry may end the process, and an exit asked for before the event loop runs is lost.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (failure) {
        // An unattended run that never starts must still end.
        m_services.logger.error(harnessCategory(*entry).tag, QStringLiteral("Verifier error: ") + failureText(failure));
        m_services.logger.waitForIdle();
        // Bypasses _endRun, whose completion line would claim a run that never began.
        _exitProcess(1);
        // Asking QCoreApplication to exit returns here, so this stops the entry from running after
        // a failed start.
        co_return;
    }
    co_await run(*entry);
}

// Catches what a run throws. _dispatch and the run methods let exceptions pass, which also makes
// them skip their own _endRun with 0.
QCoro::Task<> HarnessEntries::run(HarnessEntry entry) {
    std::exception_ptr failure;
    try {
        co_await _dispatch(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    m_services.logger.error(harnessCategory(entry).tag, QStringLiteral("Verifier error: ") + failureText(failure));
    _endRun(entry, 1);
}

// Called with 0 by run methods that finished and with 1 by run after a failure. The exit is
// requested last, once the folder is removed and the logger has drained.
void HarnessEntries::_endRun(HarnessEntry entry, int exitCode) {
    // The run's own vault root goes with it, whatever is left in it.
    if (m_services.temporaryDirectory) QDir(*m_services.temporaryDirectory).removeRecursively();
    m_services.logger.info(harnessCategory(entry).tag, harnessCategory(entry).completionLine);
    m_services.logger.waitForIdle();
    _exitProcess(exitCode);
}

// QCoreApplication::exit returns to its caller, and the code becomes the result of exec() once
// control is back in the event loop. Callers must not count on stopping here.
void HarnessEntries::_exitProcess(int exitCode) {
    if (m_services.exitProcess)
        m_services.exitProcess(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

// Passes the services as arguments, so an override in a subclass receives them directly. The
// switch has no default, which lets the compiler warn when a new enumerator has no case.
QCoro::Task<> HarnessEntries::_dispatch(HarnessEntry entry) {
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

// Reads the window at the time of the call, so a callback made before the window was set still
// finds it later. The logger is a reference and must outlive the task.
QCoro::Task<> HarnessEntries::_captureScreenshot(QString fileName, SafeLogger &logger) {
    ScreenshotTarget target{m_screenshotWindow, m_services.settings.screenshotsDirectory};
    QCoro::Task<> capture = captureAppScreenshot(std::move(target), std::move(fileName), logger, timers());
    co_await capture;
}

// Without a window the answer is false and no search is made.
bool HarnessEntries::_pressButtonByKey(const QString &key) const {
    return m_screenshotWindow && pressButtonByKey(m_screenshotWindow->contentItem(), key);
}

// Being a coroutine, it delivers the missing-window error through its task, so the caller meets it
// at co_await and not at the call.
QCoro::Task<> HarnessEntries::_setNativeFullscreen(bool enter) {
    if (!m_nativeFullscreen) throw std::runtime_error("no main window to make fullscreen");
    // Named first: GCC 12 mishandles temporaries inside a co_await operand.
    QCoro::Task<> step = enter ? m_nativeFullscreen->showFullScreen() : m_nativeFullscreen->showNormal();
    co_await step;
}

// Has no _endRun after the await, so a successful run leaves the process alive; a failure still
// reaches run and exits with 1. The callbacks hold this object and the logger without owning them,
// so both must outlive the verification.
QCoro::Task<> HarnessEntries::_runAutomatedRuntimeVerification(PlayerController &controller, SafeLogger &logger) {
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    RuntimeVerificationTools tools{
        .controller = controller,
        .logger = logger,
        .timers = timers(),
        .samplePlaylistFile = m_services.settings.samplePlaylistFile,
        .testPlaylistUrl = m_services.settings.testPlaylistUrl,
        .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
        .nativeFullscreen = [this](bool enter) { return _setNativeFullscreen(enter); },
    };
    QCoro::Task<> verification = runAutomatedRuntimeVerification(std::move(tools));
    co_await verification;
}

QCoro::Task<> HarnessEntries::_runUiUpgradesScreenshotVerification(PlayerController &controller, SafeLogger &logger) {
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    UiUpgradesVerificationTools tools{
        .controller = controller,
        .logger = logger,
        .timers = timers(),
        .testStreamUrl = m_services.settings.testStreamUrl,
        .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
        .nativeFullscreen = [this](bool enter) { return _setNativeFullscreen(enter); },
    };
    QCoro::Task<> verification = runUiUpgradesVerification(std::move(tools));
    co_await verification;
    // Reached only when the verification did not throw. On a throw this line is skipped and run
    // calls _endRun with 1, so the run is ended once either way.
    _endRun(HarnessEntry::uiUpgradesScreenshotVerification, 0);
}

QCoro::Task<> HarnessEntries::_runHomeScreenScreenshotVerification(PlayerController &controller,
                                                                   SourceVaultStorage &vault,
                                                                   std::optional<QString> temporaryDirectory,
                                                                   SafeLogger &logger) {
    // Static, so the clock lasts as long as the process and cannot go away while a suspended run
    // still uses it.
    static const SystemClock clock;
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    HomeScreenVerificationTools tools{
        .controller = controller,
        .vault = vault,
        .temporaryDirectory = std::move(temporaryDirectory),
        .logger = logger,
        .timers = timers(),
        .clock = clock,
        .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
    };
    QCoro::Task<> verification = runHomeScreenVerification(std::move(tools));
    co_await verification;
    // The verification has already removed the temporary folder by now. Removing it again in
    // _endRun does no harm, as QDir counts a missing folder as success.
    _endRun(HarnessEntry::homeScreenScreenshotVerification, 0);
}

// The temporary folder parameter is unnamed because the run has no use for it. _endRun takes the
// folder from m_services, so it is deleted all the same.
QCoro::Task<> HarnessEntries::_runEpgScreenshotVerification(PlayerController &controller, std::optional<QString>,
                                                            SafeLogger &logger) {
    static const SystemClock clock;
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    EpgScreenshotVerificationTools tools{
        .controller = controller,
        .logger = logger,
        .timers = timers(),
        .clock = clock,
        .testStreamUrl = m_services.settings.testStreamUrl,
        .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
    };
    QCoro::Task<> verification = runEpgScreenshotVerification(std::move(tools));
    co_await verification;
    _endRun(HarnessEntry::epgScreenshotVerification, 0);
}

QCoro::Task<> HarnessEntries::_runSettingsTypographyScreenshotVerification(PlayerController &controller,
                                                                           std::optional<QString>, SafeLogger &logger) {
    // A copied QPointer turns null when the home screen's dialogs are destroyed, so the callback
    // can detect that even in the middle of a run. It also frees that callback from capturing
    // this.
    const QPointer<HomeScreenDialogs> openers = m_homeScreenDialogs;
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    SettingsTypographyVerificationTools tools{
        .controller = controller,
        .capture = {
            .router = m_dialogRouter,
            .settingsWindow = [openers](PlaybackSettingsDialogInputs inputs) -> DialogRequest {
                if (!openers) throw std::runtime_error("the home screen's dialogs are gone");
                return openers->playbackSettingsRequest(std::move(inputs));
            },
            .window = m_screenshotWindow,
            .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
            .timers = timers(),
            .logger = logger,
        },
    };
    QCoro::Task<> verification = runSettingsTypographyVerification(std::move(tools));
    co_await verification;
    _endRun(HarnessEntry::settingsTypographyScreenshotVerification, 0);
}

// The grab uses ratio 1.0, so a 1280 by 720 window gives a 1280 by 720 image on a screen with
// scale 2 as well. The pipWindow lambda spells out its reference return type because a deduced one
// would drop the reference and try to copy the controller.
QCoro::Task<> HarnessEntries::_runPipResizeRuntimeVerification(PlayerController &controller, std::optional<QString>,
                                                               SafeLogger &logger) {
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    PipResizeVerificationTools tools{
        .controller = controller,
        .logger = logger,
        .timers = timers(),
        .framesDirectory = m_services.settings.pipFramesDirectory,
        .testStreamUrl = m_services.settings.testStreamUrl,
        .pipWindow = []() -> DesktopPipWindowDelegate & { return DesktopPipWindowController::instance(); },
        .grab = [this] { return _grabWindow(1.0); },
    };
    QCoro::Task<> verification = runPipResizeVerification(std::move(tools));
    co_await verification;
    _endRun(HarnessEntry::pipResizeRuntimeVerification, 0);
}

QCoro::Task<> HarnessEntries::_runCompanionQrRuntimeVerification(PlayerController &controller, SafeLogger &logger) {
    // The tools may be built inside the argument here, since the call is an ordinary initializer
    // and not the operand of co_await.
    QCoro::Task<> verification =
        runCompanionQrVerification(_companionVerificationTools(controller, m_services.vault, logger));
    co_await verification;
    _endRun(HarnessEntry::companionQrRuntimeVerification, 0);
}

QCoro::Task<> HarnessEntries::_runCloudPlaylistSyncRuntimeVerification(PlayerController &controller,
                                                                       SourceVaultStorage &vault, SafeLogger &logger) {
    QCoro::Task<> verification =
        runCloudPlaylistSyncVerification(_companionVerificationTools(controller, vault, logger));
    co_await verification;
    _endRun(HarnessEntry::cloudPlaylistSyncRuntimeVerification, 0);
}

QCoro::Task<> HarnessEntries::_runCloudPlaylistRestartRuntimeVerification(PlayerController &controller,
                                                                          SourceVaultStorage &vault,
                                                                          SafeLogger &logger) {
    QCoro::Task<> verification =
        runCloudPlaylistRestartVerification(_companionVerificationTools(controller, vault, logger));
    co_await verification;
    _endRun(HarnessEntry::cloudPlaylistRestartRuntimeVerification, 0);
}

// The button and dialog callbacks look up the window and the router when called, and answer a
// missing one with false or no action instead of an exception. The lambdas hold this object, the
// controller and the logger without owning them, so all three must outlive the tools.
CompanionVerificationTools HarnessEntries::_companionVerificationTools(PlayerController &controller,
                                                                       SourceVaultStorage &vault, SafeLogger &logger) {
    return CompanionVerificationTools{
        .controller = controller,
        .vault = vault,
        .logger = logger,
        .timers = timers(),
        .clock = std::make_shared<SystemClock>(),
        .reportsDirectory = m_services.settings.screenshotsDirectory,
        .screenshot = [this, &logger](QString fileName) { return _captureScreenshot(std::move(fileName), logger); },
        .windowBuilt = [this] { return !m_screenshotWindow.isNull(); },
        .pressButton = [this](const QString &key) { return _pressButtonByKey(key); },
        .openAccountDialog =
            [this, &controller, &logger] {
                if (!m_dialogRouter || !m_dialogRouter->hasPresenter()) return false;
                DialogRequest request = accountDeviceDialogRequest(controller, *m_dialogRouter);
                request.tracked = false;
                QCoro::Task<QVariant> opened = m_dialogRouter->open(std::move(request));
                // Detached so that the run goes on while the dialog's task is pending; a failure
                // there is logged and does not fail the run. The inner lambda takes the task as a
                // parameter, because parameters move into the coroutine frame while captures would
                // die with the temporary closure.
                async::runDetached(
                    [](QCoro::Task<QVariant> dialog) -> QCoro::Task<> { co_await dialog; }(std::move(opened)),
                    [&logger](QString failure) {
                        logger.error(app_identity::lifecycleLogTag(),
                                     QStringLiteral("account and device dialog failed: ") + failure);
                    });
                // True means that opening was started, not that the dialog is done.
                return true;
            },
        .closeTopDialog =
            [this] {
                if (m_dialogRouter && m_dialogRouter->canCloseTop()) m_dialogRouter->closeTop();
            },
    };
}

QCoro::Task<> HarnessEntries::_runJudderDiagnosticProbe(PlayerController &controller, PlaybackEngine &engine,
                                                        SafeLogger &logger) {
    // Gives null for an engine of another type. queryEngineDiagnostics then answers with default
    // values and setEngineHardwareDecoding skips the write, so the probe still runs.
    MpvPlaybackEngine *mpv = dynamic_cast<MpvPlaybackEngine *>(&engine);
    // Named first: GCC 12 destroys a capturing lambda twice inside a co_await operand.
    JudderProbeTools tools{
        .controller = controller,
        .logger = logger,
        .timers = timers(),
        .testStreamUrl = m_services.settings.testStreamUrl,
        .testPlaylistUrl = m_services.settings.testPlaylistUrl,
        .engineDiagnostics = [mpv] { return queryEngineDiagnostics(mpv); },
        .setHardwareDecoding = [mpv](QString value) { return setEngineHardwareDecoding(mpv, std::move(value)); },
        .nativeFullscreen = [this](bool enter) { return _setNativeFullscreen(enter); },
        .gpuTelemetry = [] { return GpuTelemetry::sample(); },
        .residentMegabytes = [] { return residentMegabytesText(); },
        .watchFrameTimings = [this](FrameTimingBatchHandler onBatch) -> std::unique_ptr<QObject> {
            // Null tells the probe that no frames can be watched. Otherwise the caller owns the
            // listener through the returned pointer.
            if (!m_screenshotWindow) return nullptr;
            return std::make_unique<FrameTimingListener>(*m_screenshotWindow, std::move(onBatch));
        },
    };
    QCoro::Task<> probe = runJudderProbe(std::move(tools));
    co_await probe;
    _endRun(HarnessEntry::judderDiagnosticProbe, 0);
}

// Gives a null image unless the window is both visible and exposed. The two differ: a window just
// shown counts as visible before the platform has exposed it for rendering.
QImage HarnessEntries::_grabWindow(double pixelRatio) const {
    QQuickWindow *window = m_screenshotWindow.data();
    if (!window || !window->isVisible() || !window->isExposed()) return {};
    return grabWindowAtRatio(*window, pixelRatio);
}

} // namespace nimbral
