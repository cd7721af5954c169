/*
 * Checks how the player controller selects, opens, stops and pauses streams, using a scripted
 * engine in place of a real player. Each test, and each case in a table, builds a fresh
 * ControllerRig, so tokens, retry counts and recorded calls start from nothing. A test feeds state
 * in by publishing engine snapshots, runs a controller coroutine with runTask, then compares the
 * recorded calls and the controller's fields. Seams record chosen controller methods and the
 * engine script records engine calls; both can hold a call midway, and the seams can also make one
 * fail. The journal lists both kinds of call in one sequence, which is what the checks on order
 * rely on.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using testing::ControllerRig;
using testing::episodeContext;
using testing::liveChannel;
using testing::movieContext;
using testing::playedChannelOf;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::snapshotOf;
using testing::without;

// This call turns up beside the ones under test, so journal checks strip it with without() to keep
// their expected lists short. Checks that compare the complete seam list, as for stopping and
// pausing, must include it at the right place.
const QString kTrackSeam = QStringLiteral("_applyPreferencesToActiveTracks(false, false)");
// When an engine snapshot carries this error for a live channel, the controller counts attempt 1
// and starts the retry timer. The stop and trailer tests use it to get a pending retry that they
// can then cancel.
const PlaybackError kRefusedWith404("Stream Server Rejected or Unavailable",
                                    "The upstream media server returned an error.", QStringLiteral("HTTP error 404"),
                                    true);

// ---------------------------------------------------------------- selectChannel

TEST(PlayerControllerSelectChannel, ALiveChannelIsRecordedGuidedAndOpenedUnderANewToken) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const ChannelPtr news = liveChannel("news");
    runTask(controller.selectChannel(news));

    // The order matters: the countdown is cancelled and the old progress committed before anything
    // is noted about the new channel, and the engine is asked last. The commit is requested here
    // even though no movie is active.
    EXPECT_EQ(without(rig.journal(), kTrackSeam),
              QStringList({"cancelNextEpisodeCountdown", "_commitActiveVodProgress(true, false, false)",
                           "_recordRecentLiveChannel(news)", "loadEpgForChannel(news, false)", "open(news)"}));
    EXPECT_EQ(controller.lastLiveChannel(), news);
    EXPECT_EQ(controller.guideChannel(), news);
    ASSERT_EQ(rig.engine.openRequests.size(), 1u);
    EXPECT_TRUE(rig.engine.openRequests[0].isLive());
    // A live stream has no resume point, so the request carries none, unlike the movie test below
    // where 95 s is passed through.
    EXPECT_EQ(rig.engine.openRequests[0].initialPosition(), std::nullopt);
    EXPECT_EQ(rig.engine.openRequests[0].openTimeout(), microseconds(18s));
    // The preferences token must match the id issued for this opening, which ties the track
    // preferences to the current stream and not to the one before it. Ids count up from 0, so the
    // first opening gets 1 and the next selection gets 2.
    EXPECT_EQ(controller.m_trackPreferencesToken, controller.m_playbackTracker.lastIssuedId());
    EXPECT_EQ(controller.m_playbackTracker.lastIssuedId(), 1);
    // The guide load announces itself, then the selection and the opening snapshot notify.
    EXPECT_EQ(rig.notifications(), 3);
    EXPECT_EQ(controller.currentSnapshot().status(), PlaybackStatus::opening);

    runTask(controller.selectChannel(liveChannel("sport")));
    EXPECT_EQ(controller.m_playbackTracker.lastIssuedId(), 2);
    EXPECT_EQ(controller.m_trackPreferencesToken, 2);
}

// Selecting the channel that is already on must not restart it. It is reopened only from error,
// idle or completed, where no stream is under way; a paused or still opening stream counts as on.
// Recording it as recent and asking for its guide happen in both cases.
TEST(PlayerControllerSelectChannel, TheLiveChannelAlreadyOnIsOnlyRecordedAgain) {
    struct Case {
        PlaybackStatus status;
        bool reopens;
    };
    const Case cases[] = {
        {PlaybackStatus::playing, false},  {PlaybackStatus::buffering, false}, {PlaybackStatus::opening, false},
        {PlaybackStatus::paused, false},   {PlaybackStatus::error, true},      {PlaybackStatus::idle, true},
        {PlaybackStatus::completed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const ChannelPtr news = liveChannel("news");
        rig.engine.publish(snapshotOf(news, c.status));
        // Set after the publish because taking in a snapshot can change the count: an error
        // snapshot raises it to 1 in the stop test below. The value 2 is neither the reset value
        // nor a first attempt, so a kept count and a reset one can't be confused.
        controller.m_retryAttempt = 2;
        const int notificationsBefore = rig.notifications();

        // Another object with the same id is the same channel.
        runTask(controller.selectChannel(liveChannel("news")));
        EXPECT_EQ(rig.engine.script.count("open"), c.reopens ? 1 : 0);
        EXPECT_EQ(controller.seams.callsOf("_recordRecentLiveChannel"),
                  QStringList({"_recordRecentLiveChannel(news)"}));
        EXPECT_EQ(controller.seams.count("loadEpgForChannel"), 1);
        EXPECT_EQ(controller.lastLiveChannel()->id(), u"news");
        // Reopening starts afresh, so the count drops from 2 to 0 and token 1 is issued. Without a
        // reopening both stay as they were, at 2 and 0, and a retry sequence in progress isn't
        // lost.
        EXPECT_EQ(controller.m_retryAttempt, c.reopens ? 0 : 2);
        EXPECT_EQ(controller.m_playbackTracker.lastIssuedId(), c.reopens ? 1 : 0);
        EXPECT_GE(rig.notifications(), notificationsBefore + 1);
    }
}

TEST(PlayerControllerSelectChannel, LeavingAMovieCommitsItFirstAndTheNewChannelIsLive) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = movieContext();
    const ChannelPtr film = playedChannelOf(movieContext());
    rig.engine.publish(snapshotOf(film, PlaybackStatus::playing, {.isLiveStream = false, .position = 40s}));
    ASSERT_FALSE(controller.currentSnapshot().isLiveStream());
    // The published snapshot is playing at 40 s, which itself makes the controller commit
    // progress. Dropping that call leaves only the commit made by the selection for the check at
    // the end.
    controller.seams.clearCalls();

    // Holding both calls lets the test look at the state between the steps. A QCoro task starts
    // running as soon as it is called, so selectChannel has already reached the held commit when
    // it returns.
    controller.seams.hold("_commitActiveVodProgress");
    rig.engine.script.hold("open");
    QCoro::Task<> selecting = controller.selectChannel(liveChannel("news"));
    EXPECT_EQ(controller.seams.waiting("_commitActiveVodProgress"), 1);
    // The movie context must outlive the commit, since it holds the position and duration of the
    // movie being left. It is cleared only after the commit has finished and before the engine is
    // asked to open.
    EXPECT_TRUE(controller.activeVodContext().has_value());
    EXPECT_EQ(rig.engine.script.count("open"), 0);

    // Releasing the commit resumes the coroutine up to the next held call, so the open is waiting
    // but hasn't finished when the following checks run.
    controller.seams.release("_commitActiveVodProgress");
    ASSERT_EQ(rig.engine.script.waiting("open"), 1);
    EXPECT_FALSE(controller.activeVodContext().has_value());
    // The movie's snapshot is marked live before the engine is asked, so no view shows a live channel as a film.
    EXPECT_TRUE(controller.currentSnapshot().isLiveStream());
    EXPECT_TRUE(controller.playbackNotifier().value().isLiveStream());

    rig.engine.script.release("open");
    runTask(std::move(selecting));
    EXPECT_EQ(controller.seams.callsOf("_commitActiveVodProgress"),
              QStringList({"_commitActiveVodProgress(true, false, false)"}));
    EXPECT_TRUE(controller.currentSnapshot().isLiveStream());
    EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), u"news");
}

TEST(PlayerControllerSelectChannel, AMovieIsOpenedFromItsResumePointWithoutRecordOrGuide) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = movieContext();
    const ChannelPtr film = playedChannelOf(movieContext());
    rig.engine.script.hold("open");
    // With true as the last argument the movie context set above stays in place and no commit is
    // requested, as the journal check shows. Otherwise the movie about to play would be treated as
    // one being left.
    QCoro::Task<> selecting = controller.selectChannel(film, microseconds(95s), true);
    // Checked while the open is still held: the snapshot already says the stream isn't live before
    // the engine has answered.
    EXPECT_FALSE(controller.currentSnapshot().isLiveStream());
    rig.engine.script.release("open");
    runTask(std::move(selecting));

    EXPECT_EQ(without(rig.journal(), kTrackSeam), QStringList({"cancelNextEpisodeCountdown", "open(movie_m1)"}));
    ASSERT_EQ(rig.engine.openRequests.size(), 1u);
    EXPECT_FALSE(rig.engine.openRequests[0].isLive());
    EXPECT_EQ(rig.engine.openRequests[0].initialPosition(), microseconds(95s));
    EXPECT_EQ(controller.lastLiveChannel(), nullptr);
    EXPECT_EQ(controller.guideChannel(), nullptr);
    EXPECT_TRUE(controller.activeVodContext().has_value());
    EXPECT_FALSE(controller.currentSnapshot().isLiveStream());
}

TEST(PlayerControllerSelectChannel, AFailedCommitOfTheMovieBeingLeftEndsTheSelection) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = movieContext();
    // The commit is the first step that can fail here. Its exception must reach the caller and
    // stop everything after it, so there is no token, no last live channel and no open, and the
    // movie stays active with its progress still to be saved.
    controller.seams.failNext("_commitActiveVodProgress", std::make_exception_ptr(std::runtime_error("disk full")));

    EXPECT_THROW(runTask(controller.selectChannel(liveChannel("news"))), std::runtime_error);
    EXPECT_EQ(rig.engine.script.count("open"), 0);
    EXPECT_TRUE(controller.activeVodContext().has_value());
    EXPECT_EQ(controller.lastLiveChannel(), nullptr);
    EXPECT_EQ(controller.m_playbackTracker.lastIssuedId(), 0);
}

TEST(PlayerControllerOpenDirectStreamUrl, PlaysTheTypedAddressAsALiveChannel) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The spaces around the address are trimmed before the channel is built. As no name is given,
    // one is put together from the scheme, the host and the kind of stream.
    runTask(controller.openDirectStreamUrl("  http://example.com/live.ts ", std::nullopt));

    ASSERT_EQ(rig.engine.openRequests.size(), 1u);
    const PlaybackRequest &request = rig.engine.openRequests[0];
    EXPECT_TRUE(request.isLive());
    // The id is compared with a literal, so it has to come out the same on every run; a random or
    // time-based part would break this check.
    EXPECT_EQ(request.channel()->id(), u"direct_6961958110875563102");
    EXPECT_EQ(request.channel()->name(), u"Direct Stream (HTTP • example.com (MPEG-TS))");
    EXPECT_EQ(request.channel()->streamUrl(), u"http://example.com/live.ts");
    EXPECT_EQ(request.channel()->group(), u"Direct Stream Test");
    EXPECT_EQ(controller.lastLiveChannel(), request.channel());
    EXPECT_EQ(controller.seams.callsOf("_recordRecentLiveChannel"),
              QStringList({"_recordRecentLiveChannel(direct_6961958110875563102)"}));

    // A given name replaces the built one, and the third argument replaces the default group.
    runTask(controller.openDirectStreamUrl("http://example.com/other.ts", QString("Mine"), "Imports"));
    ASSERT_EQ(rig.engine.openRequests.size(), 2u);
    EXPECT_EQ(rig.engine.openRequests[1].channel()->name(), u"Mine");
    EXPECT_EQ(rig.engine.openRequests[1].channel()->group(), u"Imports");
}

// ---------------------------------------------------------------- intake of movie and episode progress

TEST(PlayerControllerSnapshotIntake, MovieAndEpisodeProgressFollowsTheirOwnChannel) {
    struct Step {
        const char *channelId; // nullptr: no channel; "" : the item's own channel
        PlaybackStatus status;
        microseconds position;
        microseconds duration;
    };
    // Each case lists the snapshots to publish, the commits they must cause in order, and the
    // position and duration that the movie context must hold at the end.
    struct Case {
        const char *name;
        bool episode;
        std::vector<Step> steps;
        QStringList commits;
        int countdowns;
        microseconds storedPosition;
        microseconds storedDuration;
    };
    const microseconds none{0};
    const Case cases[] = {
        {"playing with a position commits unforced",
         false,
         {{"", PlaybackStatus::playing, 30s, 90min}},
         {"_commitActiveVodProgress(false, false, false)"},
         0,
         30s,
         90min},
        {"zero position and duration keep the stored ones",
         false,
         {{"", PlaybackStatus::opening, none, none}},
         {},
         0,
         12s,
         60min},
        {"entering paused commits forced, once",
         false,
         {{"", PlaybackStatus::playing, 30s, 90min},
          {"", PlaybackStatus::paused, 31s, 90min},
          {"", PlaybackStatus::paused, 32s, 90min}},
         {"_commitActiveVodProgress(false, false, false)", "_commitActiveVodProgress(true, false, false)"},
         0,
         32s,
         90min},
        {"a movie's end commits it as ended and starts no countdown",
         false,
         {{"", PlaybackStatus::playing, 30s, 90min},
          {"", PlaybackStatus::completed, 90min, 90min},
          {"", PlaybackStatus::completed, 90min, 90min}},
         {"_commitActiveVodProgress(false, false, false)", "_commitActiveVodProgress(true, false, true)"},
         0,
         90min,
         90min},
        {"an episode's end commits it, then offers the next one",
         true,
         {{"", PlaybackStatus::completed, 44min, 45min}},
         {"_commitActiveVodProgress(true, false, true)"},
         1,
         44min,
         45min},
        {"a snapshot of another channel stores and commits nothing",
         false,
         {{"news", PlaybackStatus::playing, 30s, 90min}, {"news", PlaybackStatus::paused, 30s, 90min}},
         {},
         0,
         12s,
         60min},
        {"the content key is not the channel id",
         false,
         {{"movie:m1", PlaybackStatus::playing, 30s, 90min}},
         {},
         0,
         12s,
         60min},
        {"a snapshot without a channel counts as the item's",
         false,
         {{nullptr, PlaybackStatus::paused, 20s, none}},
         {"_commitActiveVodProgress(true, false, false)"},
         0,
         20s,
         60min},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        ActiveVodPlaybackContext context = c.episode ? episodeContext() : movieContext();
        // Start values that differ from those published, so the end values show whether a snapshot
        // was stored. Zero means unknown and keeps the old value, each field on its own: paused at
        // 20 s with no duration ends at 20 s and 60 min.
        context.position = 12s;
        context.duration = 60min;
        controller.m_activeVodContext = context;
        const ChannelPtr own = playedChannelOf(context);

        for (const Step &step : c.steps) {
            // The null check has to come first, because a QString made from a null pointer is
            // empty too and would be taken for the item's own channel.
            const ChannelPtr channel = !step.channelId                     ? nullptr
                                       : QString(step.channelId).isEmpty() ? own
                                                                           : liveChannel(step.channelId);
            rig.engine.publish(
                snapshotOf(channel, step.status, {.position = step.position, .duration = step.duration}));
        }
        // Paused and completed commit on entry, not on each snapshot. In the paused case, 30 s
        // playing commits unforced and 31 s paused commits forced, while 32 s paused commits
        // nothing but is still stored as the position.
        EXPECT_EQ(controller.seams.callsOf("_commitActiveVodProgress"), c.commits);
        EXPECT_EQ(controller.seams.count("_startNextEpisodeCountdownIfEligible"), c.countdowns);
        if (c.countdowns > 0) {
            const QStringList journal = without(rig.journal(), kTrackSeam);
            // The countdown must follow the commit that marks the episode as ended. The journal is
            // used because it keeps the order between different calls, which the counts above
            // don't show.
            EXPECT_GT(journal.lastIndexOf(QStringLiteral("_startNextEpisodeCountdownIfEligible")),
                      journal.lastIndexOf(QStringLiteral("_commitActiveVodProgress(true, false, true)")));
        }
        ASSERT_TRUE(controller.activeVodContext().has_value());
        EXPECT_EQ(controller.activeVodContext()->position, c.storedPosition);
        EXPECT_EQ(controller.activeVodContext()->duration, c.storedDuration);
    }
}

// No movie context is set, so the same statuses that commit a movie or end an episode must leave
// progress alone, even with a position of 30 s.
TEST(PlayerControllerSnapshotIntake, LiveSnapshotsCommitNothing) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const ChannelPtr news = liveChannel("news");
    for (const PlaybackStatus status : {PlaybackStatus::playing, PlaybackStatus::paused, PlaybackStatus::completed})
        rig.engine.publish(snapshotOf(news, status, {.position = 30s}));
    EXPECT_EQ(controller.seams.count("_commitActiveVodProgress"), 0);
    EXPECT_EQ(controller.seams.count("_startNextEpisodeCountdownIfEligible"), 0);
}

// ---------------------------------------------------------------- stopPlayback

TEST(PlayerControllerStopPlayback, CommitsThenClearsTheMovieTheWindowModeAndTheRetryCount) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const ChannelPtr news = liveChannel("news");
    runTask(controller.selectChannel(news));
    rig.engine.publish(snapshotOf(news, PlaybackStatus::error, {.error = kRefusedWith404}));
    ASSERT_EQ(controller.m_retryAttempt, 1);
    ASSERT_TRUE(rig.timers->isActive("retryTimer"));
    // Set only after the error snapshot, so that selecting the channel can't commit and clear it
    // first. Stopping then has a movie, a window mode and a pending retry to clear at once.
    controller.m_activeVodContext = movieContext();
    controller.m_isDesktopPipMode = true;
    controller.seams.clearCalls();
    rig.engine.script.clearCalls();

    runTask(controller.stopPlayback());
    EXPECT_EQ(controller.seams.calls(),
              QStringList({"stopPlayback", "cancelNextEpisodeCountdown", "_commitActiveVodProgress(true, false, false)",
                           kTrackSeam}));
    // Seam calls and engine calls are compared in separate lists here, so this alone doesn't show
    // that the commit comes before the stop. The next test does, as a failed commit there leaves
    // the engine without a stop.
    EXPECT_EQ(rig.engine.script.calls(), QStringList({"stop"}));
    EXPECT_FALSE(controller.activeVodContext().has_value());
    EXPECT_FALSE(controller.m_isDesktopPipMode);
    EXPECT_EQ(controller.m_retryAttempt, 0);
    EXPECT_FALSE(rig.timers->isActive("retryTimer"));
    EXPECT_EQ(controller.playback().nextRetryIn(), std::nullopt);
    EXPECT_EQ(controller.currentSnapshot().status(), PlaybackStatus::idle);
    // Recent channels keep what was played.
    EXPECT_EQ(controller.lastLiveChannel(), news);
}

TEST(PlayerControllerStopPlayback, AFailedCommitLeavesPlaybackAlone) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = movieContext();
    controller.m_isDesktopPipMode = true;
    controller.seams.failNext("_commitActiveVodProgress", std::make_exception_ptr(std::runtime_error("disk full")));

    EXPECT_THROW(runTask(controller.stopPlayback()), std::runtime_error);
    EXPECT_EQ(rig.engine.script.count("stop"), 0);
    EXPECT_TRUE(controller.activeVodContext().has_value());
    // The window mode is cleared only after the commit succeeds, so a failure leaves the user's
    // view as it was along with the stream and the movie.
    EXPECT_TRUE(controller.m_isDesktopPipMode);
}

// ---------------------------------------------------------------- trailer, address hand-out

TEST(PlayerControllerPauseForTrailer, DropsTheCountdownsKeepsTheCountAndPausesOnlyAStreamUnderWay) {
    struct Case {
        PlaybackStatus status;
        bool pauses;
    };
    const Case cases[] = {
        {PlaybackStatus::playing, true}, {PlaybackStatus::buffering, true},  {PlaybackStatus::opening, true},
        {PlaybackStatus::paused, false}, {PlaybackStatus::completed, false}, {PlaybackStatus::error, false},
        {PlaybackStatus::idle, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const ChannelPtr news = liveChannel("news");
        rig.engine.publish(snapshotOf(news, c.status));
        // Called directly so that each status, even playing or idle, starts with a running retry
        // timer and a count of 1.
        controller._evaluateAutomaticRetry(kRefusedWith404, news);
        ASSERT_TRUE(rig.timers->isActive("retryTimer"));
        controller.seams.clearCalls();
        rig.engine.script.clearCalls();

        runTask(controller.pauseMainPlaybackForTrailer());
        QStringList expectedSeams = {"cancelNextEpisodeCountdown"};
        // The commit goes with the pause: a stream that is already paused, ended, failed or idle
        // is neither committed nor paused again. The second flag is true here, unlike in the
        // commits made by selecting and stopping.
        if (c.pauses) expectedSeams.append({"_commitActiveVodProgress(true, true, false)", kTrackSeam});
        EXPECT_EQ(controller.seams.calls(), expectedSeams);
        EXPECT_EQ(rig.engine.script.calls(), c.pauses ? QStringList({"pause"}) : QStringList());
        EXPECT_FALSE(rig.timers->isActive("retryTimer"));
        EXPECT_EQ(controller.playback().nextRetryIn(), std::nullopt);
        // The count stays at 1, where stopPlayback would reset it to 0. Only the pending retry is
        // dropped, so a later failure carries on from the attempts already made.
        EXPECT_EQ(controller.playback().retryAttempt(), 1);
    }
}

TEST(PlayerControllerStopAndExtract, HandsOutTheTrimmedAddressOfAChannelThatHasOne) {
    struct Case {
        const char *name;
        std::optional<QString> address; // none: nothing plays
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"an address", QString(" http://h.test/a.ts\t"), QString("http://h.test/a.ts")},
        {"a blank address keeps playing", QString("  "), std::nullopt},
        {"nothing plays", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // With no address in the case nothing is published, so the controller keeps its initial
        // idle snapshot.
        if (c.address) {
            Channel::Fields fields;
            fields.id = "a";
            fields.streamUrl = *c.address;
            rig.engine.publish(snapshotOf(std::make_shared<const Channel>(std::move(fields)), PlaybackStatus::playing));
        }
        EXPECT_EQ(runTask(controller.stopAndExtractActiveStreamUrl()), c.expected);
        EXPECT_EQ(rig.engine.script.count("stop"), c.expected ? 1 : 0);
        // Idle is expected for two reasons: playback was stopped to hand out the address, or
        // nothing was playing to begin with. A blank address gives the caller nothing to use, so
        // that stream isn't stopped and stays playing.
        EXPECT_EQ(controller.currentSnapshot().status(),
                  c.expected || !c.address ? PlaybackStatus::idle : PlaybackStatus::playing);
    }
}

} // namespace
} // namespace nimbral
