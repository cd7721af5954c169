#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/io/file_system_exception.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/source_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::PlayerControllerPeer;
using testing::runTask;
namespace keys = preference_keys;

// The banner names the reason; the path stays in the log.
const QString kFullDisk = QStringLiteral("Cannot write file: No space left on device");

SavedSourceRecord keptRecord(const QString &id) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = id;
    fields.rememberOnDevice = true;
    return SavedSourceRecord(std::move(fields));
}

// A controller whose active source keeps its activity in the rig's real vault.
PlayerControllerPeer &buildWithKeptSources(ControllerRig &rig, const QStringList &ids) {
    PlayerControllerPeer &controller = rig.build();
    for (const QString &id : ids)
        controller.m_savedSourceRecords.push_back(keptRecord(id));
    controller.m_activeSourceId = ids.front();
    return controller;
}

void settleDetachedSaves() {
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
}

void failNextActivitySave(ControllerRig &rig) {
    rig.vault->script.failNext("saveUserActivity",
                               std::make_exception_ptr(io::FileSystemException(
                                   "Cannot write file: No space left on device", "/v/a.dpapi.tmp")));
}

QStringList fileFavourites(ControllerRig &rig, const QString &sourceId) {
    const IdSet ids = runTask(rig.vault->storage().loadUserActivity(sourceId)).favoriteChannelIds();
    return QStringList(ids.keys().begin(), ids.keys().end());
}

// Lets `operation` of `script` go once the end of the process handles events, as a reply would arrive then.
void releaseOnceTheEndWaits(testing::CallScript &script, const QString &operation) {
    QTimer::singleShot(0, [&script, operation] { script.release(operation); });
}

int loggedLines(const ControllerRig &rig, const QString &start) {
    int count = 0;
    for (const SafeLogEntry &entry : rig.logger.entries())
        count += entry.message().startsWith(start) ? 1 : 0;
    return count;
}

// Told once: the first failure shows its cause; failing on while the user has dismissed it says nothing more; once
// every failing save has succeeded, a new failure is told again.
TEST(PlayerControllerSaves, AFailedActivitySaveIsToldOnceWithItsCauseUntilTheSavesSucceedAgain) {
    ControllerRig rig;
    PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
    const auto toggle = [&](const char *id) {
        controller.toggleFavorite(*testing::liveChannel(id));
        settleDetachedSaves();
    };

    failNextActivitySave(rig);
    const int before = rig.notifications();
    toggle("f1");
    EXPECT_EQ(controller.saveFailure(), kFullDisk);
    ASSERT_TRUE(testing::spinUntil([&] { return rig.notifications() > before + 1; })) << "told to the views";

    controller.dismissSaveFailure();
    failNextActivitySave(rig);
    toggle("f2");
    EXPECT_EQ(controller.saveFailure(), std::nullopt) << "a failure already told is not told again";

    toggle("f3");
    EXPECT_EQ(controller.saveFailure(), std::nullopt);
    EXPECT_TRUE(controller.m_failingSaves.empty());
    EXPECT_EQ(fileFavourites(rig, "src_a"), QStringList({"f1", "f2", "f3"}));

    failNextActivitySave(rig);
    toggle("f4");
    EXPECT_EQ(controller.saveFailure(), kFullDisk) << "a new failure after a success is told again";
    // The next success takes the notice away: the change is saved after all.
    toggle("f5");
    EXPECT_EQ(controller.saveFailure(), std::nullopt);
}

// The key/value file is written in the background, so its failures reach the controller through the store's report;
// the vault logs its own failures, the store cannot, so the controller logs that one, once.
TEST(PlayerControllerSaves, APreferenceThatCannotBeWrittenIsToldAndLoggedOnceAndTheNextWriteThatLandsEndsIt) {
    struct Case {
        const char *name;
        QString key;
        std::function<void(PlayerControllerPeer &, int)> change;
    };
    const Case cases[] = {
        {"the volume", keys::volume, [](PlayerControllerPeer &c, int n) { runTask(c.setVolume(10 + n)); }},
        {"the language", keys::uiLanguageCode,
         [](PlayerControllerPeer &c, int n) { runTask(c.setUiLanguage(n % 2 ? "de" : "fr")); }},
        {"a favourite's key/value copy", keys::favoriteChannelIds,
         [](PlayerControllerPeer &c, int n) {
             c.toggleFavorite(*testing::liveChannel(QStringLiteral("f%1").arg(n)));
             settleDetachedSaves();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.store->failWritesOf(c.key);
        c.change(controller, 1);
        c.change(controller, 2);
        EXPECT_EQ(controller.saveFailure(), "write failed: " + c.key);
        EXPECT_EQ(loggedLines(rig, "Could not save the preferences: write failed: " + c.key), 1);

        rig.store->stopFailingWritesOf(c.key);
        c.change(controller, 3);
        EXPECT_EQ(controller.saveFailure(), std::nullopt);
    }
}

// Nothing is lost once the disk takes writes again: the activity that failed goes with the next change, of this
// source or another, and at the latest with the end of the process.
TEST(PlayerControllerSaves, AnActivityThatFailedIsSavedAgainWithTheNextChangeOrAtTheEnd) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> then;
        QStringList expected; // the favourites in src_a's file
    };
    const Case cases[] = {
        {"the next change",
         [](PlayerControllerPeer &c) {
             c.toggleFavorite(*testing::liveChannel("f2"));
             settleDetachedSaves();
         },
         {"f1", "f2"}},
        {"a change of another source",
         [](PlayerControllerPeer &c) {
             c.m_userActivityBySource.insertOrAssign("src_a", c._snapshotCurrentUserActivity("src_a"));
             c.m_activeSourceId = QStringLiteral("src_b");
             c.m_favoriteChannelIds = {};
             c.toggleFavorite(*testing::liveChannel("b1"));
             settleDetachedSaves();
         },
         {"f1"}},
        {"the end of the process", [](PlayerControllerPeer &c) { EXPECT_TRUE(c.finishSavesBeforeExit(10s)); }, {"f1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a", "src_b"});
        // A file where the activity folder goes: every activity save fails until it is gone.
        const QString activityFolder = rig.vault->directory() + QStringLiteral("/activity");
        testing::writeFileBytes(activityFolder, "in the way");
        controller.toggleFavorite(*testing::liveChannel("f1"));
        settleDetachedSaves();
        ASSERT_TRUE(controller.saveFailure().has_value());

        ASSERT_TRUE(QFile::remove(activityFolder)); // the space is back
        c.then(controller);
        settleDetachedSaves();
        EXPECT_EQ(fileFavourites(rig, "src_a"), c.expected);
        EXPECT_EQ(controller.saveFailure(), std::nullopt);
    }
}

TEST(PlayerControllerSaves, TheEndWaitsForTheSavesAskedForUpToItsLimit) {
    {
        SCOPED_TRACE("a change made just before");
        ControllerRig rig;
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
        controller.toggleFavorite(*testing::liveChannel("f1"));
        EXPECT_TRUE(controller.finishSavesBeforeExit(10s));
        EXPECT_EQ(fileFavourites(rig, "src_a"), QStringList{"f1"});
        EXPECT_TRUE(rig.store->contains(keys::userActivityBySource));
        EXPECT_EQ(loggedLines(rig, "Ending with saves still under way"), 0);
    }
    {
        SCOPED_TRACE("a save the disk holds");
        ControllerRig rig;
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
        rig.vault->script.hold("saveUserActivity");
        controller.toggleFavorite(*testing::liveChannel("f1"));
        EXPECT_FALSE(controller.finishSavesBeforeExit(50ms));
        EXPECT_EQ(loggedLines(rig, "Ending with saves still under way after 50 ms: the user activity of src_a"), 1);
    }
}

// The end is the last way of leaving the playing item: its position is committed as leaving it commits it, and the
// stream stops without waiting for the disk.
TEST(PlayerControllerSaves, TheEndCommitsThePlayingMoviesOrEpisodesPositionAndStopsTheStream) {
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(PlayerControllerPeer &)> play;
        QString channelId;
        QString contentKey;
    };
    const SeriesEpisode episode = testing::seriesEpisode(QStringLiteral("e1"), 1, 1);
    const SeriesItemPtr series = testing::showSeries(QStringLiteral("s1"), {episode});
    const Case cases[] = {
        {"a movie", [](PlayerControllerPeer &c) { return c.selectMovie(testing::vodMovie(QStringLiteral("m1"))); },
         QStringLiteral("movie_m1"), QStringLiteral("movie:m1")},
        {"an episode", [&](PlayerControllerPeer &c) { return c.selectEpisode(series, episode); },
         QStringLiteral("series_ep_e1"), QStringLiteral("episode:s1:e1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
        runTask(c.play(controller));
        // Written at 5 s; at 20 s the next write is still 10 s of playing away.
        testing::showPlayback(controller, c.channelId, PlaybackStatus::playing, 5, 600);
        runTask(controller._commitActiveVodProgress(false, false, false));
        testing::showPlayback(controller, c.channelId, PlaybackStatus::playing, 20, 600);

        EXPECT_TRUE(controller.finishSavesBeforeExit(10s));
        EXPECT_TRUE(rig.engine.script.calls().contains("stop")) << rig.engine.script.calls().join(u' ').toStdString();
        const SourceUserActivity stored = runTask(rig.vault->storage().loadUserActivity("src_a"));
        const ContinueWatchingEntry *entry = stored.continueWatching().find(c.contentKey);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->positionSeconds(), 20);
    }
}

// Changes whose saves come after a wait of their own: the engine's reply, or playback stopping before the index
// forgets a removed source. The end waits for them within its limit.
TEST(PlayerControllerSaves, TheEndWaitsForChangesWhoseSavesFollowAWaitOfTheirOwn) {
    const auto engine = [](ControllerRig &rig) -> testing::CallScript & { return rig.engine.script; };
    const auto vault = [](ControllerRig &rig) -> testing::CallScript & { return rig.vault->script; };
    struct Case {
        const char *name;
        std::function<testing::CallScript &(ControllerRig &)> heldBy;
        const char *heldCall;
        std::function<QCoro::Task<>(PlayerControllerPeer &)> change;
        std::function<void(ControllerRig &)> expectSaved;
    };
    const Case cases[] = {
        {"the volume", engine, "setVolume", [](PlayerControllerPeer &c) { return c.setVolume(37); },
         [](ControllerRig &rig) { EXPECT_EQ(rig.store->getNumber(keys::volume), 37.0); }},
        {"the playback settings", engine, "setHardwareAccelerationEnabled",
         [](PlayerControllerPeer &c) {
             return async::discardResult(
                 c.updatePlaybackPreferences(c.playbackPreferences().copyWith({.hardwareAccelerationEnabled = false})));
         },
         [](ControllerRig &rig) {
             const PlaybackPreferences saved = runTask(rig.vault->storage().loadPlaybackPreferences());
             EXPECT_FALSE(saved.hardwareAccelerationEnabled());
         }},
        {"removing the active source", engine, "stop", [](PlayerControllerPeer &c) { return c.removeSource("src_a"); },
         [](ControllerRig &rig) {
             const PersistedVaultIndex index = runTask(rig.vault->storage().loadIndex());
             EXPECT_TRUE(index.sources.empty()) << "the index would keep a source whose files are gone";
         }},
        // Its saves follow the switch to its activity, read from the vault.
        {"recording an imported source", vault, "loadUserActivity",
         [](PlayerControllerPeer &c) {
             return async::discardResult(c.loadPlaylistFromUrl(testing::kPlaylistUrl, {.rememberOnDevice = true}));
         },
         [](ControllerRig &rig) { EXPECT_EQ(runTask(rig.vault->storage().loadIndex()).sources.size(), 2U); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.playlistLoader->results.push(testing::libraryDocument());
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
        runTask(rig.vault->storage().saveIndex(controller.m_savedSourceRecords, QStringLiteral("src_a")));
        c.heldBy(rig).hold(c.heldCall);
        QCoro::Task<> change = c.change(controller);
        releaseOnceTheEndWaits(c.heldBy(rig), c.heldCall);

        EXPECT_TRUE(controller.finishSavesBeforeExit(10s));
        c.expectSaved(rig);
        runTask(std::move(change));
    }
}

TEST(PlayerControllerSaves, ASaveThatFailsWhileTheEndWaitsIsMadeOnceMore) {
    ControllerRig rig;
    PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a"});
    rig.vault->script.hold("saveUserActivity");
    failNextActivitySave(rig);
    controller.toggleFavorite(*testing::liveChannel("f1"));
    releaseOnceTheEndWaits(rig.vault->script, "saveUserActivity");

    EXPECT_TRUE(controller.finishSavesBeforeExit(10s));
    EXPECT_EQ(fileFavourites(rig, "src_a"), QStringList{"f1"});
}

// A removed source has nothing left to save: the notice of its failed save goes with it, also when the save was
// still under way and fails only after the removal.
TEST(PlayerControllerSaves, RemovingASourceWhoseSaveFailedTakesTheNoticeAway) {
    for (const bool failsAfterTheRemoval : {false, true}) {
        SCOPED_TRACE(failsAfterTheRemoval ? "the save fails after the removal" : "the save failed before");
        ControllerRig rig;
        PlayerControllerPeer &controller = buildWithKeptSources(rig, {"src_a", "src_b"});
        if (failsAfterTheRemoval) rig.vault->script.hold("saveUserActivity");
        failNextActivitySave(rig);
        QCoro::Task<> saving = controller._writeUserActivityToStorage(SourceUserActivity::empty("src_b"));
        if (!failsAfterTheRemoval) {
            ASSERT_EQ(controller.saveFailure(), kFullDisk);
        }

        runTask(controller.removeSource("src_b"));
        rig.vault->script.release("saveUserActivity");
        runTask(std::move(saving));
        settleDetachedSaves();
        EXPECT_EQ(controller.saveFailure(), std::nullopt);
        EXPECT_TRUE(controller.m_failingSaves.empty());
    }
}

} // namespace
} // namespace nimbral
