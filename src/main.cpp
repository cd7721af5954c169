#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_entries.h"
#include "harness/harness_settings.h"
#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/desktop/gl_driver_pin.h"
#include "infrastructure/desktop/termination_signals.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "presentation/dialogs/trailer/web_engine_view_backend.h"
#include "presentation/qml_services.h"
#include "presentation/screens/app_identity.h"
#include "presentation/screens/shell.h"
#include "presentation/screens/startup_flags.h"
#include "presentation/screens/ui_services.h"
#include "presentation/theme/bundled_font_licenses.h"
#include "presentation/theme/component_licenses.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using namespace nimbral;

// How long the end of the process waits for the saves already asked for; a disk that takes longer loses them.
constexpr std::chrono::seconds kSavesAtExitLimit{5};
// How long tearing down may take once the saves have ended or their limit has passed. The sanitizers' own checks at
// exit take longer, and are what such a build is run for.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::seconds kTeardownLimit{15};
#else
constexpr std::chrono::seconds kTeardownLimit{1};
#endif

QStringList argumentsAfterProgramName(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void warnAboutMissingFonts(SafeLogger &logger) {
    for (const QString &family : {QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic")}) {
        if (!QFontDatabase::hasFamily(family))
            logger.warning(app_identity::lifecycleLogTag(),
                           QStringLiteral("Font family ") + family + QStringLiteral(" is not installed"));
    }
}

// The fresh vault root of a verification run. Kept after the process ends: the run removes it itself.
std::optional<QString> createTemporaryVaultRoot() {
    // The temporary folder reads as empty when TMPDIR names a folder that does not exist.
    const QString temporaryFolder = QDir::tempPath();
    if (temporaryFolder.isEmpty()) return std::nullopt;
    QTemporaryDir directory(temporaryFolder + QStringLiteral("/nimbral_verify_XXXXXX"));
    if (!directory.isValid()) return std::nullopt;
    directory.setAutoRemove(false);
    return directory.path();
}

// The window goes at once when the process is to end, as closing it does, whatever the end still waits for.
void hideWindows() {
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->hide();
}

// Tearing down joins every thread the process started, the shared workers among them (the application object waits
// for them), and a job stuck in a picture decode or a write held by a hung disk would keep the process alive without
// a window for as long as it lasts. Past the limit the process ends without the rest of its teardown: everything the
// user changed has landed or been given up by then.
void endAfterTeardownLimit(int exitCode) {
    try {
        std::thread([exitCode] {
            std::this_thread::sleep_for(kTeardownLimit);
            static constexpr char kNote[] = "Tearing down did not finish in time; ending without it\n";
            (void)!::write(STDERR_FILENO, kNote, sizeof kNote - 1);
            ::_exit(exitCode);
        }).detach();
    } catch (const std::system_error &) {
        // Without a thread to spare the teardown runs unwatched.
    }
}

// For the process tests of the end: once start-up has settled, every shared worker but one is held, as picture
// decodes or imports that never finish would hold them, and the test is told so on the standard output. The one left
// is Qt's: its painting splits large fills over the shared pool, and the window would stop drawing. The end holds
// that one too, once the window is gone.
constexpr const char *kHoldSharedWorkersVariable = "NIMBRAL_TEST_HOLD_SHARED_WORKERS";

void holdSharedWorkers(int count, bool tellOnceHeld) {
    auto holding = std::make_shared<std::atomic<int>>(0);
    const auto told = [tellOnceHeld] {
        if (!tellOnceHeld) return;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                std::fputs("shared workers held\n", stdout);
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
    };
    if (count <= 0) told();
    for (int i = 0; i < count; ++i) {
        QThreadPool::globalInstance()->start([holding, count, told] {
            if (++*holding == count) told();
            for (;;)
                ::pause();
        });
    }
}

QCoro::Task<> initializeThenHoldForTests(QCoro::Task<> initialization, bool holdForTests) {
    co_await initialization;
    if (holdForTests) holdSharedWorkers(QThreadPool::globalInstance()->maxThreadCount() - 1, true);
}

} // namespace

int main(int argc, char **argv) {
    const QStringList arguments = argumentsAfterProgramName(argc, argv);
    const StartupConfig config = parseStartupFlags(arguments);

    // libmpv renders through OpenGL only, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // The trailer's web view shares the OpenGL contexts, which must be settled before the application exists.
    WebEngineViewBackend::prepareApplication();
    // Verification screenshots are taken at a pixel ratio of 1.25 on any screen.
    if (config.diagnosticMode) qputenv("QT_SCALE_FACTOR", "1.25");
    QGuiApplication app(argc, argv);
    // From here on a logout or Ctrl+C ends the player as closing its window does, after the saves asked for.
    TerminationSignals terminationSignals;
    // The media backend loads once the window has drawn; the engine's initialisation waits for it.
    MpvLibrary::deferLoading();
    // libmpv refuses to start under a numeric locale other than "C".
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(app_identity::displayName());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerComponentLicenses();
    registerBundledFontLicenses();
    UiServices uiServices = UiServices::production();

    SafeLogger logger(config.logFilePath, config.debugEntries);
    logger.info(app_identity::lifecycleLogTag(), startLogLine(arguments));
    // A second signal ends the process on the spot (see TerminationSignals).
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&logger](int signalNumber) {
        hideWindows();
        logger.info(app_identity::lifecycleLogTag(), QStringLiteral("Ending on signal %1").arg(signalNumber));
        QGuiApplication::quit();
    });
    warnAboutMissingFonts(logger);
    DesktopPipWindowController::setNativeWindowTitle();

    std::optional<QString> temporaryVaultRoot;
    if (config.temporaryVault) {
        temporaryVaultRoot = createTemporaryVaultRoot();
        // Falling back to the default vault would let a verification run change the user's sources.
        if (!temporaryVaultRoot) {
            logger.error(app_identity::lifecycleLogTag(),
                         QStringLiteral("The temporary vault could not be created under ") + QDir::tempPath());
            return 1;
        }
    }

    MpvPlaybackEngine engine(logger);
    const M3uParser parser;
    const PlaylistLoader playlistLoader(parser, logger);
    SourceVaultStorage vault(logger, temporaryVaultRoot);
    async::runDetached(vault.removeLeftoverTemporaryFiles(), [&logger](QString failure) {
        logger.warning(app_identity::lifecycleLogTag(), QStringLiteral("Removing unfinished saves failed: ") + failure);
    });
    const HarnessSettings harnessSettings = HarnessSettings::fromEnvironment(QDir::currentPath());
    // Verification runs may serve the built-in samples themselves.
    PlayerController controller(logger, engine, playlistLoader, vault,
                                config.harnessEntry ? harnessSettings.builtInSampleSettings()
                                                    : BuiltInSampleSettings{});

    HarnessEntries harness(
        HarnessServices{controller, logger, vault, engine, temporaryVaultRoot, {}, harnessSettings, {}});
    const bool holdForTests = qEnvironmentVariableIsSet(kHoldSharedWorkersVariable);
    async::runDetached(
        harness.runAfterInitialization(initializeThenHoldForTests(controller.initialize(config.restore), holdForTests),
                                       config.harnessEntry),
        [&logger](QString failure) {
            logger.error(app_identity::lifecycleLogTag(), QStringLiteral("Start-up failed: ") + failure);
        });

    QmlServices qmlServices(controller.uiLocale(), displayPreferencesFromEnvironment());
    QQmlEngine qmlEngine;
    QmlServices::prepareEngine(qmlEngine);
    harness.setNativeFullscreen(uiServices.fullscreen());
    Shell shell(controller, qmlServices.l10n(), std::move(uiServices));
    QQuickWindow *window = shell.createMainWindow(qmlEngine);
    if (!window) return 1;
    MpvLibrary::startLoadingOnceDrawn(*window, std::chrono::seconds(1));
    harness.setScreenshotWindow(window);
    harness.setDialogRouter(shell.dialogRouter());
    harness.setHomeScreenDialogs(shell.dialogs());
    const int exitCode = QGuiApplication::exec();
    hideWindows();
    if (holdForTests) holdSharedWorkers(1, false);
    controller.finishSavesBeforeExit(kSavesAtExitLimit);
    endAfterTeardownLimit(exitCode);
    // A verification run's vault goes with it, also what a save that ended after the run wrote there.
    if (temporaryVaultRoot) QDir(*temporaryVaultRoot).removeRecursively();
#if defined(__SANITIZE_ADDRESS__)
    // The window is still open, so Mesa's driver is loaded and its leaks can be named at exit.
    keepGlDriversLoaded();
#endif
    return exitCode;
}
