#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "support/kept_connection_server.h"
#include "support/run_task.h"

using namespace std::chrono_literals;
using nimbral::testing::KeptConnectionServer;
using nimbral::testing::runTask;
using nimbral::testing::stayIdleFor;

namespace nimbral {
namespace {

QByteArray playlistOfChannels(int channels) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 1; i <= channels; ++i)
        text += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\nhttp://example.test/live/" +
                QByteArray::number(i) + ".ts\n";
    return text;
}

class PlaylistLoaderKeptConnectionTest : public ::testing::Test {
protected:
    PlaylistDocumentPtr load(const QString &address, PlaylistLoaderSettings settings = {}) {
        const PlaylistLoader loader(parser, logger, std::move(settings));
        return runTask(loader.loadFromUrl(
            address, std::nullopt, [](ImportPhase, const QString &) {}, token));
    }

    M3uParser parser;
    SafeLogger logger{std::nullopt, false};
    KeptConnectionServer server;
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

// A playlist the server writes after its answer had ended never stands in for the next import's answer.
TEST_F(PlaylistLoaderKeptConnectionTest, ASecondImportShowsTheServersPlaylistNotOnePlantedOnTheKeptConnection) {
    server.route("/list.m3u", KeptConnectionServer::okReply(playlistOfChannels(5)));
    ASSERT_EQ(load(server.url("/list.m3u"))->channels().size(), 5u);

    server.plant(KeptConnectionServer::okReply(playlistOfChannels(1)));

    EXPECT_EQ(load(server.url("/list.m3u"))->channels().size(), 5u);
    EXPECT_EQ(server.connections(), 2);
}

// curl counts idle time in whole seconds: under a limit of 0 s a connection idle for a second is not used again.
TEST_F(PlaylistLoaderKeptConnectionTest, TheLoadersIdleLimitGovernsItsRequests) {
    EXPECT_EQ(PlaylistLoaderSettings{}.keptConnectionIdleLimit, 60s);
    server.route("/list.m3u", KeptConnectionServer::okReply(playlistOfChannels(1)));
    PlaylistLoaderSettings settings;
    settings.keptConnectionIdleLimit = 0s;

    load(server.url("/list.m3u"), settings);
    stayIdleFor(1100ms);
    load(server.url("/list.m3u"), settings);

    EXPECT_EQ(server.connections(), 2);
}

} // namespace
} // namespace nimbral
