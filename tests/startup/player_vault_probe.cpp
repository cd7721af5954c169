// The process tests' way into the vault the player starts from and leaves behind, on the real controller and vault
// with the data folder of LOCALAPPDATA. It ends the way the player does, with the saves asked for landed.
//   player_vault_probe prepare <playlist.m3u>  imports the playlist, kept on the device, and prints "source: " and
//                                              its id, then "channels: " and the ids of its channels
//   player_vault_probe report                  prints "restored recent: " and the recent channels as start-up
//                                              restores them, then "file recent: " and those the activity file
//                                              holds, then "file favourites: " and its favourite channels, then
//                                              "file resume points: " and its resume points, each as
//                                              <content key>@<seconds>
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "support/controller/fake_playback_engine.h"

#include <QGuiApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>

namespace {

using namespace nimbral;

void printLine(const QString &line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QCoro::Task<> run(QStringList arguments, PlayerController &controller, SourceVaultStorage &vault) {
    co_await controller.initialize(false);
    const QString mode = arguments.value(1);
    if (mode == u"prepare") {
        FileImportOptions options;
        options.rememberOnDevice = true;
        if (!co_await controller.loadPlaylistFromFile(arguments.value(2), options) || !controller.playlist()) {
            printLine(QStringLiteral("not prepared"));
        } else {
            QStringList channels;
            for (const ChannelPtr &channel : controller.playlist()->channels())
                channels.append(channel->id());
            printLine(QStringLiteral("source: ") + controller.activeSourceId().value_or(QString()));
            printLine(QStringLiteral("channels: ") + channels.join(u','));
        }
    } else if (mode == u"report") {
        printLine(QStringLiteral("restored recent: ") + controller.recentChannelIds().join(u','));
        const SourceUserActivity file =
            co_await vault.loadUserActivity(controller.activeSourceId().value_or(QString()));
        printLine(QStringLiteral("file recent: ") + file.recentChannelIds().join(u','));
        const std::vector<QString> &favourites = file.favoriteChannelIds().keys();
        printLine(QStringLiteral("file favourites: ") + QStringList(favourites.begin(), favourites.end()).join(u','));
        QStringList resumePoints;
        for (const auto &[key, entry] : file.continueWatching())
            resumePoints.append(key + u'@' + QString::number(entry.positionSeconds()));
        printLine(QStringLiteral("file resume points: ") + resumePoints.join(u','));
    }
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QCoreApplication::arguments();

    SafeLogger logger(std::nullopt, false);
    testing::FakePlaybackEngine engine;
    const M3uParser parser;
    const PlaylistLoader playlistLoader(parser, logger);
    SourceVaultStorage vault(logger);
    PlayerController controller(logger, engine, playlistLoader, vault);

    QTimer::singleShot(0, &app, [&] {
        async::runDetached(run(arguments, controller, vault), [](QString failure) {
            printLine(QStringLiteral("failed: ") + failure);
            QGuiApplication::exit(1);
        });
    });
    const int exitCode = QGuiApplication::exec();
    return controller.finishSavesBeforeExit(std::chrono::seconds(30)) ? exitCode : 2;
}
