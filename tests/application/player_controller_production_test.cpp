#include "application/player_controller.h"

#include "core/logging/safe_logger.h"
#include "infrastructure/companion/scoped_environment_variable.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "support/controller/fake_playback_engine.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace nimbral {
namespace {

// The start-up's constructor wires the landed services and still touches no file: not the vault, not the
// key/value file at the data root, not the companion identity.
TEST(PlayerControllerProduction, TheFourArgumentConstructorDoesNoInputOrOutput) {
    QTemporaryDir root;
    testing::ScopedEnvironmentVariable dataRoot("LOCALAPPDATA", root.path().toUtf8());
    SafeLogger logger(std::nullopt, false);
    testing::FakePlaybackEngine engine;
    const M3uParser parser;
    const PlaylistLoader loader(parser, logger);
    SourceVaultStorage vault(logger, root.path() + "/vault",
                             std::make_shared<const DataProtector>(root.path() + "/vault.key"));
    {
        PlayerController controller(logger, engine, loader, vault);
        EXPECT_EQ(controller.playback().status(), PlaybackStatus::idle);
        engine.publish(PlaybackSnapshot().copyWith({.volume = 30.0}));
        EXPECT_EQ(controller.playbackNotifier().value().volume(), 30.0); // subscribed to the engine
    }
    EXPECT_TRUE(testing::snapshotDirectory(root.path()).empty());
    EXPECT_TRUE(engine.script.calls().isEmpty());
}

} // namespace
} // namespace nimbral
