#pragma once

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "presentation/qml_services.h"
#include "presentation/screens/shell.h"
#include "presentation/screens/ui_services.h"
#include "presentation/theme/bundled_font_licenses.h"
#include "presentation/theme/display_settings.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <optional>

// The player as start-up builds it (real engine, controller, shell and window) over the default vault,
// without the harness. The log goes to NIMBRAL_BENCH_LOG when set.
namespace nimbral::bench {

inline std::optional<QString> benchLogPath() {
    const QString path = qEnvironmentVariable("NIMBRAL_BENCH_LOG");
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

struct PlayerUnderTest {
    SafeLogger logger{benchLogPath(), false};
    MpvPlaybackEngine engine{logger};
    M3uParser parser;
    PlaylistLoader loader{parser, logger};
    SourceVaultStorage vault{logger};
    PlayerController controller{logger, engine, loader, vault};
    std::optional<QmlServices> qml;
    QQmlEngine qmlEngine;
    std::optional<Shell> shell;
    QQuickWindow *window = nullptr;

    // In the order of main(): the restore starts before the window is built.
    bool start() {
        registerBundledFontLicenses();
        DesktopPipWindowController::setNativeWindowTitle();
        async::runDetached(controller.initialize(true),
                           [](QString failure) { std::fprintf(stderr, "start-up failed: %s\n", qPrintable(failure)); });
        qml.emplace(controller.uiLocale(), displayPreferencesFromEnvironment());
        QmlServices::prepareEngine(qmlEngine);
        shell.emplace(controller, qml->l10n(), UiServices::production());
        window = shell->createMainWindow(qmlEngine);
        if (window) MpvLibrary::startLoadingOnceDrawn(*window, std::chrono::seconds(1));
        return window != nullptr;
    }

    // The library of the restored source is on the controller.
    bool libraryLoaded() const { return !controller.isRestoringSource() && controller.totalChannelCount() > 0; }

    // The shell and its window go before the engine that draws them, as in main().
    ~PlayerUnderTest() { shell.reset(); }
};

} // namespace nimbral::bench
