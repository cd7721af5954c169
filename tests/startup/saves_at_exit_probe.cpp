// A small player for the process tests of saves at the end: the real controller, vault and key/value file on the
// data folder of LOCALAPPDATA, a window, and the player's own way of ending (its window closed, SIGTERM or SIGINT,
// then the saves asked for land). Only the engine is a fake.
//   saves_at_exit_probe prepare <playlist.m3u>  imports the playlist, kept on the device, and ends
//   saves_at_exit_probe change close|wait       stars the first channel, sets the volume to 37 and German, prints
//                                               "changed", then closes its window at once or waits for a signal
//   saves_at_exit_probe report                  prints "restored: " and the starred channels as restored, then
//                                               "file: " and those the activity file holds
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/desktop/termination_signals.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "support/controller/fake_playback_engine.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <cstdio>

namespace {

using namespace nimbral;

void printLine(const QString &line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString joined(const IdSet &ids) {
    return QStringList(ids.keys().begin(), ids.keys().end()).join(u',');
}

QCoro::Task<> run(QStringList arguments, PlayerController &controller, SourceVaultStorage &vault, QWindow &window) {
    co_await controller.initialize(false);
    const QString mode = arguments.value(1);
    if (mode == u"prepare") {
        FileImportOptions options;
        options.rememberOnDevice = true;
        const bool loaded = co_await controller.loadPlaylistFromFile(arguments.value(2), options);
        printLine(loaded ? QStringLiteral("prepared") : QStringLiteral("not prepared"));
        window.close();
    } else if (mode == u"change") {
        if (!controller.playlist() || controller.playlist()->channels().empty()) {
            printLine(QStringLiteral("nothing restored"));
            window.close();
            co_return;
        }
        controller.toggleFavorite(*controller.playlist()->channels().front());
        co_await controller.setVolume(37);
        co_await controller.setUiLanguage(QStringLiteral("de"));
        printLine(QStringLiteral("changed"));
        if (arguments.value(2) == u"close") window.close();
    } else if (mode == u"report") {
        printLine(QStringLiteral("restored: ") + joined(controller.favoriteChannelIds()));
        const SourceUserActivity file =
            co_await vault.loadUserActivity(controller.activeSourceId().value_or(QString()));
        printLine(QStringLiteral("file: ") + joined(file.favoriteChannelIds()));
        window.close();
    }
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [] { QGuiApplication::quit(); });
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QCoreApplication::arguments();

    SafeLogger logger(std::nullopt, false);
    testing::FakePlaybackEngine engine;
    const M3uParser parser;
    const PlaylistLoader playlistLoader(parser, logger);
    SourceVaultStorage vault(logger);
    async::runDetached(vault.removeLeftoverTemporaryFiles(), {});
    PlayerController controller(logger, engine, playlistLoader, vault);

    QWindow window;
    window.resize(200, 100);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        async::runDetached(run(arguments, controller, vault, window), [](QString failure) {
            printLine(QStringLiteral("failed: ") + failure);
            QGuiApplication::exit(1);
        });
    });
    const int exitCode = QGuiApplication::exec();
    controller.finishSavesBeforeExit(std::chrono::seconds(5));
    return exitCode;
}
