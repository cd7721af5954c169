/*
 * Drives a player controller through a test rig and checks how it retries a channel whose playback
 * has failed. Error snapshots are published through the rig's engine, the retry timer is fired by
 * hand, and the results are read from the playback state, the recorded open requests, the
 * notification counts and the log. The expected waits are 2, 4 and 8 seconds for three attempts,
 * after which the controller stays in error. An error counts only when playback was not already in
 * error, so a test has to let the stream reopen, or publish another status, before the next
 * failure is judged.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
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
using testing::kRetryTimer;
using testing::liveChannel;
using testing::logMessages;
using testing::movieContext;
using testing::playedChannelOf;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::snapshotOf;

const QString kTag = QStringLiteral("RetryPolicy");
// The final flag decides the outcome in these tests: an error with true is scheduled for a retry,
// while one with false stops at once with the limit message.
const PlaybackError
    kRejected("Stream Server Rejected or Unavailable",
              "The upstream media server returned an HTTP error or could not serve the requested stream.", std::nullopt,
              true);
const PlaybackError kUndecodable("Unsupported Stream Format or Demux Error",
                                 "The stream container or codec could not be decoded.", std::nullopt, false);

// The channel name and the limit of 3 are fixed in the text, so this only matches a channel titled
// "News". The first attempt reads "1/3" and "2s".
QString scheduling(int attempt, int seconds) {
    return QStringLiteral("Scheduling bounded retry %1/3 for \"News\" in %2s.").arg(attempt).arg(seconds);
}

// One wording serves both ways of stopping: limit(3) follows used-up attempts, and limit(0)
// follows a first error that cannot be recovered.
QString limit(int attempt) {
    return QStringLiteral("Reached retry limit (%1/3) or non-recoverable error for \"News\". Stopping automatic "
                          "retries.")
        .arg(attempt);
}

// A controller playing "News" under its first playback token.
struct NewsRig {
    // Selecting the channel already opens the stream once, so opens() starts at 1 and each retry
    // adds to that. The body can use news although it is declared last, because all members are
    // initialised before the body runs.
    NewsRig() : controller(rig.build()) { runTask(controller.selectChannel(news)); }

    // Calling this twice in a row counts as one failure, because the second snapshot brings no
    // change of status.
    void fail(const PlaybackError &error = kRejected) {
        rig.engine.publish(snapshotOf(news, PlaybackStatus::error, {.error = error}));
    }
    // Read from the notifier's value, so the tests check what its listeners are given.
    std::optional<microseconds> shownDelay() const { return controller.playbackNotifier().value().nextRetryIn(); }
    int opens() const { return rig.engine.script.count("open"); }
    // Fires the countdown until it reopens (or stops); the delays shown before each tick, in whole seconds.
    QList<int64_t> countDown() {
        // A first wait of 2 s yields {2, 1}: the tick after 1 reopens the stream and ends the
        // loop. A -1 in the list means the timer was running while no delay was shown, which makes
        // a comparison with the expected seconds fail.
        QList<int64_t> shown;
        const int opensBefore = opens();
        while (rig.timers->isActive(kRetryTimer) && opens() == opensBefore) {
            // The delay has to be read before firing, since the tick changes or clears it.
            shown.append(shownDelay() ? std::chrono::duration_cast<std::chrono::seconds>(*shownDelay()).count() : -1);
            rig.timers->fire(kRetryTimer);
        }
        return shown;
    }

    // rig must stay above controller, because members are initialised in declaration order and the
    // reference comes from rig.build().
    ControllerRig rig;
    PlayerControllerPeer &controller;
    const ChannelPtr news = liveChannel("news", "News");
};

TEST(PlayerControllerAutomaticRetry, CountsDownEachWaitAndReopensUnderTheSameToken) {
    NewsRig s;
    const int64_t token = s.controller.m_playbackTracker.lastIssuedId();
    const int64_t waits[] = {2, 4, 8};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const int64_t wait = waits[attempt - 1];
        s.fail();
        EXPECT_EQ(s.controller.playback().retryAttempt(), attempt);
        EXPECT_EQ(s.controller.playback().maxRetries(), 3);
        EXPECT_EQ(s.controller.playback().nextRetryIn(), microseconds(std::chrono::seconds(wait)));

        // The clock is compared after the countdown, so the ticks must add up to the whole wait:
        // 2000 ms for the first attempt and 8000 ms for the third.
        const Instant scheduledAt = s.rig.clock->now();
        const int notificationsBefore = s.rig.notifications();
        QList<int64_t> expectedShown;
        for (int64_t left = wait; left >= 1; --left)
            expectedShown.append(left);
        EXPECT_EQ(s.countDown(), expectedShown);

        EXPECT_EQ(s.opens(), 1 + attempt);
        EXPECT_EQ(s.rig.clock->now().millis() - scheduledAt.millis(), wait * 1000);
        EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
        EXPECT_EQ(s.shownDelay(), std::nullopt);
        // One notification per tick, one for the reopened stream's opening snapshot.
        EXPECT_EQ(s.rig.notifications() - notificationsBefore, wait + 1);
        const PlaybackRequest &reopen = s.rig.engine.openRequests.back();
        EXPECT_EQ(reopen.channel(), s.news);
        EXPECT_TRUE(reopen.isLive());
        EXPECT_EQ(reopen.initialPosition(), std::nullopt);
        EXPECT_EQ(s.controller.m_playbackTracker.lastIssuedId(), token);
        // The count survives the reopening. Without that, the next failure would start at attempt
        // 1 again and the limit would never be reached.
        EXPECT_EQ(s.controller.m_retryAttempt, attempt);
    }

    // A fourth failure finds all three attempts spent: the count stays at 3 and no timer starts.
    s.fail();
    EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
    EXPECT_EQ(s.controller.playback().retryAttempt(), 3);
    EXPECT_EQ(s.controller.currentSnapshot().status(), PlaybackStatus::error);
    // The whole list is compared, so a line logged under this tag by a tick or a reopening would
    // fail the test.
    EXPECT_EQ(logMessages(s.rig.logger, kTag),
              QStringList({scheduling(1, 2), scheduling(2, 4), scheduling(3, 8), limit(3)}));
}

TEST(PlayerControllerAutomaticRetry, ANonRecoverableErrorIsNeverRetried) {
    // With 2 earlier retries one attempt is still left, so it is the kind of error that stops the
    // retrying and not the limit.
    for (const int retriesBefore : {0, 2}) {
        SCOPED_TRACE(retriesBefore);
        NewsRig s;
        for (int i = 0; i < retriesBefore; ++i) {
            s.fail();
            s.countDown();
        }
        s.fail(kUndecodable);
        EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
        EXPECT_EQ(s.controller.playback().retryAttempt(), retriesBefore);
        EXPECT_EQ(s.controller.playback().nextRetryIn(), std::nullopt);
        EXPECT_EQ(logMessages(s.rig.logger, kTag).last(), limit(retriesBefore));
    }
}

// A reset needs the playing status together with a position or a video width. Each case first uses
// two attempts, so the next failure tells the outcomes apart: attempt 1 with a 2 s wait after a
// reset, attempt 3 with an 8 s wait otherwise.
TEST(PlayerControllerAutomaticRetry, OnlyAStreamThatShowsProgressResetsTheCount) {
    struct Case {
        const char *name;
        PlaybackStatus status;
        PlaybackSnapshot::Changes progress;
        bool resets;
    };
    const Case cases[] = {
        {"playing with a position", PlaybackStatus::playing, {.position = 1s}, true},
        {"playing with a video frame", PlaybackStatus::playing, {.videoWidth = 1}, true},
        {"playing without either", PlaybackStatus::playing, {}, false},
        {"buffering with a position", PlaybackStatus::buffering, {.position = 5s}, false},
        {"paused with a video frame", PlaybackStatus::paused, {.videoWidth = 320}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewsRig s;
        for (int i = 0; i < 2; ++i) {
            s.fail();
            s.countDown();
        }
        ASSERT_EQ(s.controller.m_retryAttempt, 2);
        s.rig.engine.publish(snapshotOf(s.news, c.status, c.progress));
        EXPECT_EQ(s.controller.playback().retryAttempt(), c.resets ? 0 : 2);

        // The next failure starts again at 2 s after a reset.
        s.fail();
        EXPECT_EQ(s.controller.playback().retryAttempt(), c.resets ? 1 : 3);
        EXPECT_EQ(s.controller.playback().nextRetryIn(), microseconds(c.resets ? 2s : 8s));
    }
}

TEST(PlayerControllerAutomaticRetry, OnlyAChangeIntoErrorIsJudged) {
    NewsRig s;
    s.fail();
    // This error arrives while playback is already in error, so it is ignored even though it could
    // not be retried. The first countdown goes on and no limit line is logged.
    s.fail(kUndecodable);
    EXPECT_EQ(s.controller.playback().retryAttempt(), 1);
    EXPECT_EQ(s.controller.playback().nextRetryIn(), microseconds(2s));
    EXPECT_TRUE(s.rig.timers->isActive(kRetryTimer));
    EXPECT_EQ(logMessages(s.rig.logger, kTag), QStringList({scheduling(1, 2)}));
}

TEST(PlayerControllerAutomaticRetry, SwitchingItOffEndsTheCountdownAndNothingIsScheduledUntilTheNextError) {
    NewsRig s;
    s.fail();
    ASSERT_TRUE(s.rig.timers->isActive(kRetryTimer));
    const int notificationsBefore = s.rig.notifications();
    const int playbackBefore = s.rig.playbackNotifications();

    s.controller.setAutoRetryEnabled(false);
    EXPECT_FALSE(s.controller.autoRetryEnabled());
    EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
    EXPECT_EQ(s.shownDelay(), std::nullopt);
    EXPECT_EQ(s.rig.notifications(), notificationsBefore + 1);
    EXPECT_EQ(s.rig.playbackNotifications(), playbackBefore + 1);
    // Firing reports false when the timer is not active, so no late tick can reopen the stream.
    EXPECT_FALSE(s.rig.timers->fire(kRetryTimer));
    EXPECT_EQ(s.opens(), 1);

    // Off: a new error schedules nothing and logs nothing.
    s.rig.engine.publish(snapshotOf(s.news, PlaybackStatus::opening));
    // The opening snapshot before this makes the failure a fresh change into error; without it the
    // check would pass even with retrying switched on.
    s.fail();
    EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
    EXPECT_EQ(logMessages(s.rig.logger, kTag), QStringList({scheduling(1, 2)}));

    s.controller.setAutoRetryEnabled(true);
    // Switching back on does not pick up the error already on screen; only the next change into
    // error starts a countdown.
    EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
    s.rig.engine.publish(snapshotOf(s.news, PlaybackStatus::opening));
    s.fail();
    EXPECT_TRUE(s.rig.timers->isActive(kRetryTimer));
    // The count is 2 because switching off kept the first attempt, and the failure that came while
    // it was off added nothing.
    EXPECT_EQ(s.controller.playback().retryAttempt(), 2);
}

TEST(PlayerControllerAutomaticRetry, CancellingKeepsTheCountAndAlwaysNotifies) {
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending);
        NewsRig s;
        // The error that cannot be retried leaves no countdown, which gives the case where there
        // is nothing to cancel.
        s.fail(pending ? kRejected : kUndecodable);
        const int notificationsBefore = s.rig.notifications();
        // That case has already logged a limit line, so only lines added after this point are
        // compared.
        const qsizetype logLinesBefore = logMessages(s.rig.logger, kTag).size();

        s.controller.cancelPendingRetry();
        EXPECT_EQ(s.rig.notifications(), notificationsBefore + 1);
        EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
        EXPECT_EQ(s.shownDelay(), std::nullopt);
        EXPECT_EQ(s.controller.playback().retryAttempt(), pending ? 1 : 0);
        const QStringList lines = logMessages(s.rig.logger, kTag).mid(logLinesBefore);
        EXPECT_EQ(lines, pending ? QStringList({"Canceled pending automatic retry."}) : QStringList());
    }
}

TEST(PlayerControllerAutomaticRetry, ACountdownOfAnotherTokenOrChannelCancelsItself) {
    using Disturb = std::function<void(NewsRig &)>;
    struct Case {
        const char *name;
        Disturb disturb;
    };
    const Case cases[] = {
        {"a new playback token", [](NewsRig &s) { s.controller.m_playbackTracker.beginNext(); }},
        {"another channel on screen",
         [](NewsRig &s) { s.rig.engine.publish(snapshotOf(liveChannel("sport"), PlaybackStatus::error)); }},
        {"nothing on screen", [](NewsRig &s) { s.rig.engine.publish(PlaybackSnapshot()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewsRig s;
        s.fail();
        c.disturb(s);
        // The disturbance alone does not stop the timer. The mismatch is noticed at the next tick,
        // which then cancels the countdown without reopening anything.
        ASSERT_TRUE(s.rig.timers->isActive(kRetryTimer));

        EXPECT_TRUE(s.rig.timers->fire(kRetryTimer));
        EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
        EXPECT_EQ(s.shownDelay(), std::nullopt);
        EXPECT_EQ(s.opens(), 1);
    }
}

// Unlike cancelling, which keeps the count, these actions set it back to 0, even when the same
// channel is selected again.
TEST(PlayerControllerAutomaticRetry, ASelectionOrAStopEndsTheCountdownAndTheCount) {
    using End = std::function<QCoro::Task<>(NewsRig &)>;
    struct Case {
        const char *name;
        End end;
    };
    const Case cases[] = {
        {"another channel", [](NewsRig &s) { return s.controller.selectChannel(liveChannel("sport")); }},
        {"the same channel again", [](NewsRig &s) { return s.controller.selectChannel(s.news); }},
        {"a stop", [](NewsRig &s) { return s.controller.stopPlayback(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewsRig s;
        s.fail();
        runTask(c.end(s));
        EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
        EXPECT_EQ(s.shownDelay(), std::nullopt);
        EXPECT_EQ(s.controller.playback().retryAttempt(), 0);
    }
}

TEST(PlayerControllerManualRetry, ReopensAtOnceWithAFreshCountUnderTheSameToken) {
    NewsRig s;
    for (int i = 0; i < 2; ++i) {
        s.fail();
        s.countDown();
    }
    s.fail();
    ASSERT_TRUE(s.rig.timers->isActive(kRetryTimer));
    const int64_t token = s.controller.m_playbackTracker.lastIssuedId();

    runTask(s.controller.retryCurrentChannel());
    // Four opens: the selection, two automatic retries and the manual one, which does not wait for
    // the pending 8 s countdown.
    EXPECT_EQ(s.opens(), 4);
    EXPECT_EQ(s.rig.engine.openRequests.back().channel(), s.news);
    EXPECT_EQ(s.controller.m_playbackTracker.lastIssuedId(), token);
    EXPECT_EQ(s.controller.playback().retryAttempt(), 0);
    EXPECT_FALSE(s.rig.timers->isActive(kRetryTimer));
    EXPECT_EQ(logMessages(s.rig.logger, kTag).last(), u"Manual retry triggered for \"News\".");

    // The count starts over: the next failure waits 2 s again.
    s.fail();
    EXPECT_EQ(s.controller.playback().nextRetryIn(), microseconds(2s));

    // With no channel ever selected, a manual retry opens nothing and logs nothing.
    ControllerRig idle;
    PlayerControllerPeer &nothingOn = idle.build();
    runTask(nothingOn.retryCurrentChannel());
    EXPECT_EQ(idle.engine.script.count("open"), 0);
    EXPECT_TRUE(logMessages(idle.logger, kTag).isEmpty());
}

TEST(PlayerControllerAutomaticRetry, AMovieIsReopenedFromItsBeginning) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = movieContext();
    const ChannelPtr film = playedChannelOf(movieContext());
    runTask(controller.selectChannel(film, microseconds(95min), true));
    ASSERT_EQ(rig.engine.openRequests.back().initialPosition(), microseconds(95min));

    rig.engine.publish(snapshotOf(film, PlaybackStatus::error, {.error = kRejected}));
    // Two ticks use up the 2 s wait of the first attempt, and the second one reopens the film.
    rig.timers->fire(kRetryTimer);
    rig.timers->fire(kRetryTimer);
    runTask(controller.retryCurrentChannel());

    // The three requests are the selection, the automatic retry and the manual one. This is an
    // ASSERT because the loop below indexes into the list.
    ASSERT_EQ(rig.engine.openRequests.size(), 3u);
    // Starts at 1 to skip the selection's own request, the one that carried the 95 minute
    // position.
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.engine.openRequests[i].channel(), film);
        EXPECT_FALSE(rig.engine.openRequests[i].isLive());
        EXPECT_EQ(rig.engine.openRequests[i].initialPosition(), std::nullopt);
    }
}

} // namespace
} // namespace nimbral
