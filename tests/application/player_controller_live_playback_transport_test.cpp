/*
 * Exercises the player controller's transport commands against a scripted engine: play and pause,
 * seeking and skipping, channel stepping, volume, mute and track choice. The table tests build a
 * fresh rig per run, bring the controller into a state by publishing an engine snapshot or setting
 * its members, run a command to its end with runTask, and compare what reached the engine. Set-up
 * order matters, because a published snapshot passes through the controller's own intake, which
 * may make calls before the command under test does. Live streams and movies behave differently,
 * and tests choose between them with the active VOD context and the snapshot's live flag.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::liveChannel;
using testing::logMessages;
using testing::movieContext;
using testing::playedChannelOf;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::snapshotOf;

// Goes into the snapshot of the error row, so that a failed stream carries an error as well as the
// status; the other statuses are published without one.
const PlaybackError kRefusedWithoutDetails("Stream Server Rejected or Unavailable",
                                           "The upstream media server returned an error.", std::nullopt, true);

// With no ids this yields an empty list, not a null pointer, so rows passing {} test the
// controller's handling of an empty filter. The order of the ids is kept, which the first-channel
// and stepping tests depend on.
ChannelListPtr channelList(const QStringList &ids) {
    auto list = std::make_shared<ChannelList>();
    for (const QString &id : ids)
        list->push_back(liveChannel(id));
    return list;
}

// ---------------------------------------------------------------- togglePlayPause

TEST(PlayerControllerTogglePlayPause, WithNothingOnStartsTheBestKnownLiveChannel) {
    // The flags and lists of a row describe which sources are available at once. Each of the first
    // four rows drops the winner of the row before, so the expected ids spell out the order of
    // preference: last live channel, guide, filter, playlist.
    struct Case {
        const char *name;
        bool lastLive;
        bool guide;
        QStringList filtered;
        QStringList playlist; // empty: no playlist
        std::optional<QString> opened;
    };
    const Case cases[] = {
        {"the last live channel first", true, true, {"f1"}, {"p1"}, QString("last")},
        {"then the guide's channel", false, true, {"f1"}, {"p1"}, QString("guide")},
        {"then the first filtered channel", false, false, {"f1", "f2"}, {"p1"}, QString("f1")},
        {"then the playlist's first", false, false, {}, {"p1", "p2"}, QString("p1")},
        {"no playlist: nothing", false, false, {}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // Played before and stopped: the status is idle and no channel is on.
        runTask(controller.selectChannel(liveChannel("old")));
        runTask(controller.stopPlayback());
        ASSERT_EQ(controller.currentSnapshot().status(), PlaybackStatus::idle);
        // Assigned after the play and stop above, so that whatever "old" left behind is
        // overwritten. Rows without a last live channel need the null here, or that earlier
        // playback could answer in place of the later sources.
        controller.m_lastLiveChannel = c.lastLive ? liveChannel("last") : nullptr;
        controller.m_guideChannel = c.guide ? liveChannel("guide") : nullptr;
        controller.m_filteredChannels = channelList(c.filtered);
        if (!c.playlist.isEmpty()) {
            DocumentBuilder document;
            for (const QString &id : c.playlist)
                document.channel(id, "News");
            controller.m_playlist = document.build();
        }
        // Drops the request that opened "old", so the count of one below belongs to the toggle
        // alone.
        rig.engine.openRequests.clear();

        runTask(controller.togglePlayPause());
        if (c.opened) {
            // An ASSERT because the next line indexes the list: on a failure the test ends here
            // and does not read element zero of an empty list.
            ASSERT_EQ(rig.engine.openRequests.size(), 1u);
            EXPECT_EQ(rig.engine.openRequests[0].channel()->id(), *c.opened);
            EXPECT_TRUE(rig.engine.openRequests[0].isLive());
            // The channel that was opened also becomes the last live channel, whichever source it
            // came from, so a later toggle from idle would find it first.
            EXPECT_EQ(controller.lastLiveChannel()->id(), *c.opened);
        } else {
            EXPECT_TRUE(rig.engine.openRequests.empty());
        }
    }
}

// For a live stream the toggle depends on the status. Playing, buffering and opening leave the
// engine alone, paused and completed call play, and error opens the channel again as a manual
// retry. Comparing the whole call list also proves that no pause slipped through.
TEST(PlayerControllerTogglePlayPause, ALiveStreamResumesOrRetriesButIsNeverPausedFromHere) {
    struct Case {
        PlaybackStatus status;
        QStringList engineCalls;
    };
    const Case cases[] = {
        {PlaybackStatus::playing, {}},         {PlaybackStatus::buffering, {}},
        {PlaybackStatus::opening, {}},         {PlaybackStatus::paused, {"play"}},
        {PlaybackStatus::completed, {"play"}}, {PlaybackStatus::error, {"open(news)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        PlaybackSnapshot::Changes more;
        if (c.status == PlaybackStatus::error) more.error = kRefusedWithoutDetails;
        rig.engine.publish(snapshotOf(liveChannel("news"), c.status, more));
        // A non-zero start makes the reset visible: a manual retry takes the counter from 2 to 0,
        // while resuming or doing nothing leaves it at 2. It is set after the publish so that the
        // intake of the error snapshot cannot change the value the toggle meets.
        controller.m_retryAttempt = 2;

        runTask(controller.togglePlayPause());
        EXPECT_EQ(rig.engine.script.calls(), c.engineCalls);
        const bool retried = c.status == PlaybackStatus::error;
        EXPECT_EQ(controller.m_retryAttempt, retried ? 0 : 2);
        EXPECT_EQ(logMessages(rig.logger, "RetryPolicy").contains("Manual retry triggered for \"Channel news\"."),
                  retried);
        // Neither resuming nor retrying counts as choosing the channel anew, so the list of recent
        // channels is not touched, not even when the stream is reopened.
        EXPECT_EQ(controller.seams.count("_recordRecentLiveChannel"), 0);
    }
}

// For a movie the progress must be committed before the engine is told to pause, so the test
// compares one ordered journal that holds both the controller's commits and the engine's calls.
// Separate counts could not show which came first. Resuming from paused commits nothing.
TEST(PlayerControllerTogglePlayPause, AMovieCommitsBeforeItPauses) {
    struct Case {
        PlaybackStatus status;
        QStringList calls;
    };
    const Case cases[] = {
        // The engine's paused snapshot then commits once more, as every entry into paused does.
        {PlaybackStatus::playing,
         {"_commitActiveVodProgress(true, false, false)", "togglePlayPause",
          "_commitActiveVodProgress(true, false, false)"}},
        {PlaybackStatus::paused, {"togglePlayPause"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // Set before the publish, so the snapshot is taken in with a movie already active.
        controller.m_activeVodContext = movieContext();
        // Position zero: the intake itself commits nothing here.
        rig.engine.publish(snapshotOf(playedChannelOf(movieContext()), c.status, {.isLiveStream = false}));
        // Marks the end of the set-up in the journal; mid(before) then yields just what the toggle
        // caused.
        const qsizetype before = rig.journal().size();

        runTask(controller.togglePlayPause());
        QStringList calls = rig.journal().mid(before);
        // Track preferences may be applied again when a snapshot comes in. That has no bearing on
        // the order of commit and pause, so those entries are taken out before the comparison.
        calls.removeAll("_applyPreferencesToActiveTracks(false, false)");
        EXPECT_EQ(calls, c.calls);
    }
}

// ---------------------------------------------------------------- seek and skip

TEST(PlayerControllerSeek, ClampsToTheKnownDurationAndCommitsTheTarget) {
    struct Case {
        const char *name;
        microseconds duration;
        microseconds position;
        microseconds expected;
    };
    const Case cases[] = {
        {"beyond the end", 90min, 2h, 90min},
        {"before the start", 90min, -5s, 0s},
        {"whole milliseconds within a known duration", 90min, microseconds(30'000'999), microseconds(30'000'000)},
        {"unknown duration: only the start bounds it", 0s, 2h, 2h},
        {"unknown duration, before the start", 0s, -5s, 0s},
        {"unknown duration: the position as given", 0s, microseconds(30'000'999), microseconds(30'000'999)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeVodContext = movieContext();
        rig.engine.publish(snapshotOf(playedChannelOf(movieContext()), PlaybackStatus::paused,
                                      {.isLiveStream = false, .duration = c.duration}));
        // Clears what taking in the paused snapshot recorded, so the single commit expected below
        // is the one made by seek.
        controller.seams.clearCalls();

        runTask(controller.seek(c.position));
        EXPECT_EQ(rig.engine.script.count("seek"), 1);
        EXPECT_EQ(rig.engine.current().position(), c.expected);
        ASSERT_TRUE(controller.activeVodContext().has_value());
        // The context must hold the clamped target too, not the position asked for, since progress
        // is kept for the movie it describes. The commit differs from the one before a pause in
        // its second argument, which is true here.
        EXPECT_EQ(controller.activeVodContext()->position, c.expected);
        EXPECT_EQ(controller.seams.callsOf("_commitActiveVodProgress"),
                  QStringList({"_commitActiveVodProgress(true, true, false)"}));
    }
}

// Skips start from the snapshot's position of 60 s. Ten seconds either way give 70000 ms and 50000
// ms, two minutes back stops at 0, and two hours forward stops at 90 min, which is 5400000 ms. The
// fractional step gives 60,000,000 - 1,500,500 = 58,499,500 µs, cut to 58499 ms. Without a
// duration a skip does nothing, although a plain seek still works then.
TEST(PlayerControllerSeek, SkipsMoveFromThePositionWithinTheDuration) {
    using Skip = std::function<QCoro::Task<>(PlayerController &)>;
    struct Case {
        const char *name;
        Skip skip;
        std::optional<const char *> engineCall;
        // Rows that leave this out get a 90-minute movie; the last row passes zero for an unknown
        // duration.
        microseconds duration = 90min;
    };
    const Case cases[] = {
        {"forward 10 s", [](PlayerController &p) { return p.skipForward(); }, "seek(70000ms)"},
        {"back 10 s", [](PlayerController &p) { return p.skipBackward(); }, "seek(50000ms)"},
        {"back past the start", [](PlayerController &p) { return p.skipBackward(2min); }, "seek(0ms)"},
        {"forward past the end", [](PlayerController &p) { return p.skipForward(2h); }, "seek(5400000ms)"},
        {"relative by a fraction", [](PlayerController &p) { return p.seekRelative(microseconds(-1'500'500)); },
         "seek(58499ms)"},
        {"unknown duration: nothing", [](PlayerController &p) { return p.skipForward(); }, std::nullopt,
         microseconds(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeVodContext = movieContext();
        rig.engine.publish(snapshotOf(playedChannelOf(movieContext()), PlaybackStatus::playing,
                                      {.isLiveStream = false, .position = 60s, .duration = c.duration}));

        runTask(c.skip(controller));
        EXPECT_EQ(rig.engine.script.callsOf("seek"), c.engineCall ? QStringList({*c.engineCall}) : QStringList());
    }
}

// The snapshot carries a position and a duration on purpose, so a missing duration cannot be what
// stops the skip. The live flag has to stop it, even while a movie context is set, and nothing may
// be committed either.
TEST(PlayerControllerSeek, ALiveStreamIsNotSought) {
    for (const bool context : {false, true}) {
        SCOPED_TRACE(context ? "a context while the snapshot is live" : "no context");
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.engine.publish(
            snapshotOf(liveChannel("news"), PlaybackStatus::playing, {.position = 60s, .duration = 90min}));
        // Set after the snapshot, a context leaves its live flag as it was.
        if (context) controller.m_activeVodContext = movieContext();
        runTask(controller.seek(10s));
        runTask(controller.skipForward());
        EXPECT_EQ(rig.engine.script.count("seek"), 0);
        EXPECT_EQ(controller.seams.count("_commitActiveVodProgress"), 0);
    }
}

// ---------------------------------------------------------------- channel stepping

TEST(PlayerControllerChannelStepping, WrapsThroughTheFilteredChannelsElseThePlaylist) {
    struct Case {
        const char *name;
        QStringList filtered;
        std::optional<QString> playing;
        bool forward;
        std::optional<QString> opened;
    };
    const QStringList abc = {"a", "b", "c"};
    // A listed channel moves by one and wraps at both ends. From a channel outside the list, next
    // gives the first and previous gives the last. With nothing on, both directions give the
    // first, so "previous" yields "a" there but "c" for the unlisted "x". The last row wraps from
    // p2 to p1 through the playlist.
    const Case cases[] = {
        {"next from the middle", abc, QString("b"), true, QString("c")},
        {"next from the last wraps", abc, QString("c"), true, QString("a")},
        {"previous from the first wraps", abc, QString("a"), false, QString("c")},
        {"previous from the middle", abc, QString("b"), false, QString("a")},
        {"next from a channel not listed", abc, QString("x"), true, QString("a")},
        {"previous from a channel not listed", abc, QString("x"), false, QString("c")},
        {"next with nothing on", abc, std::nullopt, true, QString("a")},
        {"previous with nothing on", abc, std::nullopt, false, QString("a")},
        {"empty filter: the playlist's channels", {}, QString("p2"), true, QString("p1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_playlist = DocumentBuilder().channel("p1", "News").channel("p2", "News").build();
        controller.m_filteredChannels = channelList(c.filtered);
        // Published as a snapshot instead of selected, so that no open request exists before the
        // step and the count of one below needs no clearing.
        if (c.playing) rig.engine.publish(snapshotOf(liveChannel(*c.playing), PlaybackStatus::playing));

        runTask(c.forward ? controller.nextChannel() : controller.previousChannel());
        ASSERT_EQ(rig.engine.openRequests.size(), 1u);
        // Every row names an expected channel, which makes the dereference valid; a row expecting
        // no open would have to be checked differently.
        EXPECT_EQ(rig.engine.openRequests[0].channel()->id(), *c.opened);
        EXPECT_TRUE(rig.engine.openRequests[0].isLive());
    }
}

// Two separate reasons to do nothing. The first rig has channels to step through but an active
// movie, so the movie must be what stops it. The second has no movie playing and a playlist that
// holds a movie but no channel.
TEST(PlayerControllerChannelStepping, DoesNothingDuringAMovieOrWithoutChannels) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        ControllerRig movie;
        PlayerControllerPeer &duringMovie = movie.build();
        duringMovie.m_filteredChannels = channelList({"a", "b"});
        duringMovie.m_activeVodContext = movieContext();
        runTask(forward ? duringMovie.nextChannel() : duringMovie.previousChannel());
        EXPECT_EQ(movie.engine.script.count("open"), 0);

        ControllerRig empty;
        PlayerControllerPeer &withoutChannels = empty.build();
        withoutChannels.m_playlist = DocumentBuilder().movie("m1", "Drama").build();
        runTask(forward ? withoutChannels.nextChannel() : withoutChannels.previousChannel());
        EXPECT_EQ(empty.engine.script.count("open"), 0);
    }
}

// ---------------------------------------------------------------- volume, mute, tracks

TEST(PlayerControllerVolume, SetsTheEngineThenStoresTheClampedValue) {
    using Change = std::function<QCoro::Task<>(PlayerController &)>;
    struct Case {
        const char *name;
        double startVolume;
        Change change;
        double expected;
    };
    // Values are limited to 0 through 100, and fractions are kept. Relative changes start from the
    // snapshot's volume before the limit applies: 98 + 5 = 103 becomes 100, and 5 - 10 = -5
    // becomes 0.
    const Case cases[] = {
        {"above the range", 50, [](PlayerController &p) { return p.setVolume(120); }, 100},
        {"below the range", 50, [](PlayerController &p) { return p.setVolume(-3); }, 0},
        {"a fraction", 50, [](PlayerController &p) { return p.setVolume(42.5); }, 42.5},
        {"up by 5 at 98", 98, [](PlayerController &p) { return p.adjustVolumeBy(5); }, 100},
        {"down by 10 at 5", 5, [](PlayerController &p) { return p.adjustVolumeBy(-10); }, 0},
        {"up by 5 at 40", 40, [](PlayerController &p) { return p.adjustVolumeBy(5); }, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.engine.publish(PlaybackSnapshot().copyWith({.volume = c.startVolume}));

        runTask(c.change(controller));
        EXPECT_EQ(rig.engine.script.calls(), QStringList({QStringLiteral("setVolume(%1)").arg(c.expected)}));
        EXPECT_EQ(controller.currentSnapshot().volume(), c.expected);
        // One write and no other key: the limited value is stored once, not first the raw and then
        // the corrected one.
        EXPECT_EQ(rig.store->writes(), QStringList({preference_keys::volume}));
        const auto stored = rig.store->value(preference_keys::volume);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(std::get<double>(*stored), c.expected);
    }

    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // A failing store must not undo or block the change. The call does not throw, and the snapshot
    // still shows 30.
    rig.store->failWritesOf(preference_keys::volume);
    EXPECT_NO_THROW(runTask(controller.setVolume(30)));
    EXPECT_EQ(controller.currentSnapshot().volume(), 30.0);
}

TEST(PlayerControllerTransport, MuteAndTrackChoicesGoToTheEngine) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    runTask(controller.toggleMute());
    runTask(controller.selectAudioTrack(MediaTrackInfo("2")));
    runTask(controller.selectSubtitleTrack(MediaTrackInfo::subtitlesOff()));
    // The calls must arrive in the order they were made, with the track ids handed on unchanged;
    // switching subtitles off travels as a track whose id is "no".
    EXPECT_EQ(rig.engine.script.calls(), QStringList({"toggleMute", "selectAudioTrack(2)", "selectSubtitleTrack(no)"}));
    EXPECT_TRUE(controller.currentSnapshot().isMuted());
    EXPECT_EQ(controller.currentSnapshot().selectedAudioTrack(), MediaTrackInfo("2"));
}

} // namespace
} // namespace nimbral
