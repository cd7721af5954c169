/*
 * Checks how PlayerController keeps, writes and removes resume points for movies and episodes, and
 * how a later selection uses them. The tests build a controller from a ControllerRig, mostly a
 * fresh one per table row, select an item or place a context directly, publish a playback state
 * with showPlayback and then commit it. Results are read in three places: the active map
 * m_continueWatchingByKey, the per-source activity map, and the saveUserActivity calls recorded by
 * the rig's vault. The state must be shown before the commit, because the commit takes its
 * position and duration from there. Later tests cover reselecting a playing item, resuming, the
 * series details cache and the callers that trigger a commit.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::PlayerControllerPeer;
using testing::rememberSources;
using testing::runTask;
using testing::showPlayback;
using testing::vodMovie;
using testing::XtreamAccount;

// Counts recorded calls whose whole text matches, so writes for another source are left out.
// Attempts count even when they fail: the scripted "disk full" write for "src_b" further down
// still raises its count from 1 to 2.
int writesOf(const ControllerRig &rig, const QString &sourceId) {
    return static_cast<int>(rig.vault->script.calls().count(QStringLiteral("saveUserActivity(%1)").arg(sourceId)));
}

// Keeps "no entry" apart from a position: a missing entry gives nullopt, not 0, which lets a table
// row state that nothing was stored.
std::optional<int64_t> storedPosition(const PlayerController &controller, const QString &movieId) {
    const std::optional<ContinueWatchingEntry> entry = controller.getMovieProgress(movieId);
    return entry ? std::optional<int64_t>(entry->positionSeconds()) : std::nullopt;
}

// A controller on source "src_a" (with "src_b" also kept on the device) playing movie "m1" from its start.
PlayerControllerPeer &playMovie(ControllerRig &rig, const VodItemPtr &movie = vodMovie(QStringLiteral("m1"))) {
    PlayerControllerPeer &controller = rig.build();
    // The sources must be known before the movie is selected, because the playback context takes
    // its source id at selection and keeps it when the active source changes later. Every commit
    // after that goes to "src_a".
    rememberSources(controller, QStringLiteral("src_a"), {QStringLiteral("src_a"), QStringLiteral("src_b")});
    runTask(controller.selectMovie(movie));
    return controller;
}

// Shows a playback state and commits it without notifying listeners and without marking the item
// as ended; the last two arguments of the commit are notify and ended. The channel id is that of
// movie "m1" even when a caller has an episode playing. This does no harm, since the entry's key
// comes from the active context.
void commitAt(PlayerControllerPeer &controller, PlaybackStatus status, bool force, int64_t position,
              int64_t duration = 6000) {
    showPlayback(controller, QStringLiteral("movie_m1"), status, position, duration);
    runTask(controller._commitActiveVodProgress(force, false, false));
}

// Walks one controller through a rising series of positions, so each row depends on the commits
// before it and the rows can't be reordered. Two distances are at work: at least 5 s since the
// last stored position to update memory, and at least 30 s since the last written position to
// write again. Force bypasses both.
TEST(PlayerControllerVodPlayback, CommitsStoreFromFiveSecondsAndWriteEveryThirtySecondsOfMovementOrAtOnceWhenForced) {
    struct Step {
        const char *name;
        PlaybackStatus status;
        bool force;
        int64_t position;
        std::optional<int64_t> stored;
        // Total number of writes for "src_a" since the rig was built, not the writes of this step
        // alone.
        int writes;
    };
    // The first store at 5 s is written although playback has moved just 5 s. After that, 30 is 25
    // s past the write at 5 and stays in memory; 34 is 4 s past the stored 30 and is dropped; 35
    // is 5 s past 30 and 30 s past 5, so it is both stored and written. The forced commit at 42
    // goes through although it is 2 s past 40.
    const Step steps[] = {
        {"at the start", PlaybackStatus::playing, false, 0, std::nullopt, 0},
        {"below 5 s", PlaybackStatus::playing, false, 4, std::nullopt, 0},
        {"first commit at 5 s writes", PlaybackStatus::playing, false, 5, 5, 1},
        {"less than 5 s on", PlaybackStatus::playing, false, 9, 5, 1},
        {"5 s on, in memory", PlaybackStatus::playing, false, 10, 10, 1},
        {"25 s since the write", PlaybackStatus::playing, false, 30, 30, 1},
        {"4 s on", PlaybackStatus::playing, false, 34, 30, 1},
        {"30 s since the write", PlaybackStatus::playing, false, 35, 35, 2},
        {"5 s on again, in memory", PlaybackStatus::playing, false, 40, 40, 2},
        {"pausing writes at once", PlaybackStatus::paused, true, 42, 42, 3},
    };
    ControllerRig rig;
    PlayerControllerPeer &controller = playMovie(rig);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        commitAt(controller, step.status, step.force, step.position);
        EXPECT_EQ(storedPosition(controller, QStringLiteral("m1")), step.stored);
        EXPECT_EQ(writesOf(rig, QStringLiteral("src_a")), step.writes);
    }

    // Reads the record back from storage rather than from the controller, to prove that the last
    // forced commit at 42 s arrived there with its duration, stream URL and time.
    const SourceUserActivity written = runTask(rig.vault->storage().loadUserActivity(QStringLiteral("src_a")));
    const ContinueWatchingEntry *entry = written.continueWatching().find(QStringLiteral("movie:m1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->positionSeconds(), 42);
    EXPECT_EQ(entry->durationSeconds(), 6000);
    EXPECT_EQ(entry->streamUrl(), QStringLiteral("http://127.0.0.1:9/movie/m1.mp4"));
    // An exact comparison works because the test never moves the rig's clock between the commit
    // and this check.
    EXPECT_EQ(entry->updatedAt(), rig.clock->now().toLocal());
    // A commit kept in memory still reaches the source's record in the activity map.
    commitAt(controller, PlaybackStatus::playing, false, 50);
    // 50 is 8 s past the stored 42, enough to update memory but short of the 30 s needed for a
    // write. The per-source map must follow anyway, otherwise it would still hold 42 while the
    // active map says 50.
    EXPECT_EQ(controller.userActivityBySource()
                  .find(QStringLiteral("src_a"))
                  ->continueWatching()
                  .find(QStringLiteral("movie:m1"))
                  ->positionSeconds(),
              50);
}

// Stores an entry at 100 s first, then commits near or at the end and checks whether the entry
// survives. Each row gets its own rig, so neither entries nor write counts carry over.
TEST(PlayerControllerVodPlayback, AFinishedItemLosesItsEntryAndTheRemovalIsWritten) {
    struct Case {
        const char *name;
        bool episode;
        int64_t duration;
        int64_t position;
        bool ended;
        bool kept;
    };
    // The share played does not decide this by itself: 589 of 600 s is about 98.2 % and is
    // removed, while 5910 of 6000 s is 98.5 % and is kept. The time left does separate the rows:
    // 120 s and 90 s left keep the entry, 60 s and 11 s left remove it. The last row is far from
    // the end and is removed because of the ended flag.
    const Case cases[] = {
        {"100 min at 98:00", false, 6000, 5880, false, true},  {"100 min at 98:30", false, 6000, 5910, false, true},
        {"100 min at 99:00", false, 6000, 5940, false, false}, {"10 min episode at 9:49", true, 600, 589, false, false},
        {"completed at 50 %", false, 6000, 3000, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rememberSources(controller, QStringLiteral("src_a"), {QStringLiteral("src_a")});
        const SeriesItemPtr series = testing::showSeries(QStringLiteral("s1"));
        if (c.episode)
            runTask(controller.selectEpisode(series, testing::seriesEpisode(QStringLiteral("e1"), 1, 1)));
        else
            runTask(controller.selectMovie(vodMovie(QStringLiteral("m1"))));
        // Taken from the context so that the same checks serve movies and episodes, whose keys are
        // built differently ("movie:m1" against "episode:s1:e1").
        const QString key = controller.activeVodContext()->contentKey();
        commitAt(controller, PlaybackStatus::paused, true, 100, c.duration);
        // Without this precondition, a row that expects removal would also pass if the entry had
        // never been stored.
        ASSERT_TRUE(controller.m_continueWatchingByKey.contains(key));
        const int writesBefore = writesOf(rig, QStringLiteral("src_a"));

        // The channel id "any" matches no item, which shows that the commit finds its entry
        // through the active context and not through the channel being shown.
        showPlayback(controller, QStringLiteral("any"), PlaybackStatus::playing, c.position, c.duration);
        runTask(controller._commitActiveVodProgress(true, false, c.ended));
        EXPECT_EQ(controller.m_continueWatchingByKey.contains(key), c.kept);
        // Exactly one more write in both outcomes: a kept entry is written with its new position,
        // and a removal is written as well, so the entry does not come back from storage.
        EXPECT_EQ(writesOf(rig, QStringLiteral("src_a")), writesBefore + 1);
    }
}

// Needs two conditions for a notification: the caller asks for it, and the commit stores or
// removes an entry.
TEST(PlayerControllerVodPlayback, ACommitTellsListenersOnlyWhenAskedAndOnlyWhenItChangedSomething) {
    struct Case {
        const char *name;
        bool storedBefore;
        bool notify;
        int64_t position;
        bool ended;
        int notifications;
    };
    // Rows without a stored entry start from a movie at 0, which has none yet. That is why ending
    // at 3000 s notifies once when the entry from 100 s exists and not at all when there is
    // nothing to remove. A position of 2 s is under the 5 s minimum, so even a forced commit
    // changes nothing.
    const Case cases[] = {
        {"stored, not asked", false, false, 300, false, 0},
        {"stored, asked", false, true, 300, false, 1},
        {"below 5 s, asked", false, true, 2, false, 0},
        {"finished entry removed, asked", true, true, 3000, true, 1},
        {"finished without an entry, asked", false, true, 3000, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playMovie(rig);
        if (c.storedBefore) commitAt(controller, PlaybackStatus::paused, true, 100);
        // Taken after the setup, because selecting the movie may already have notified listeners.
        // Only the difference caused by the commit below is compared.
        const int before = rig.notifications();
        showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::playing, c.position, 6000);
        runTask(controller._commitActiveVodProgress(true, c.notify, c.ended));
        EXPECT_EQ(rig.notifications() - before, c.notifications);
    }
}

// Places a context by hand that names a kind but lacks the matching movie or episode. A forced
// commit at 300 s, which would otherwise store and write, must leave the map empty and the vault
// untouched.
TEST(PlayerControllerVodPlayback, AContextWithoutItsItemStoresNothing) {
    for (const ContinueWatchingKind kind : {ContinueWatchingKind::movie, ContinueWatchingKind::episode}) {
        SCOPED_TRACE(enumName(kind).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        ActiveVodPlaybackContext context;
        context.sourceId = PlayerController::defaultSessionSourceId();
        context.kind = kind;
        context.series = testing::showSeries(QStringLiteral("s1")); // an episode context still lacks its episode
        controller.m_activeVodContext = context;
        showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::paused, 300, 6000);
        runTask(controller._commitActiveVodProgress(true, true, false));
        EXPECT_TRUE(controller.m_continueWatchingByKey.empty());
        EXPECT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 0);
    }
}

// Fills the active map to its limit of 60 and then commits "m1" as the next item. The entry with
// the oldest update time has to go, which keeps the size at 60.
TEST(PlayerControllerVodPlayback, TheSixtyFirstItemEvictsTheOldestAndOnAFrozenClockTheOneJustAdded) {
    struct Case {
        const char *name;
        bool clockMoves;
        QString evicted;
    };
    // With a moving clock, "p0" is 60 s old, "p59" is 1 s old and "m1" is stamped with the current
    // time, so "p0" goes. With a frozen clock all 61 entries carry the same time and the tie falls
    // on the item just added.
    const Case cases[] = {
        {"clock moving", true, QStringLiteral("movie:p0")},
        {"clock frozen", false, QStringLiteral("movie:m1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playMovie(rig);
        // The entries are placed straight into the map, bypassing commits, so neither the limit
        // nor a write comes into play before the commit under test.
        for (int i = 0; i < 60; ++i) {
            const Instant updatedAt =
                c.clockMoves ? rig.clock->now().toLocal() - std::chrono::seconds(60 - i) : rig.clock->now().toLocal();
            const ContinueWatchingEntry entry = testing::movieEntry(QStringLiteral("p%1").arg(i), 60, updatedAt);
            controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        }
        commitAt(controller, PlaybackStatus::paused, true, 100);
        EXPECT_EQ(controller.m_continueWatchingByKey.size(), 60u);
        EXPECT_FALSE(controller.m_continueWatchingByKey.contains(c.evicted));
        // The flag doubles as the expected result: "m1" stays exactly in the row where the clock
        // moves.
        EXPECT_EQ(controller.m_continueWatchingByKey.contains(QStringLiteral("movie:m1")), c.clockMoves);
    }
}

// Covers a commit that arrives after the active source has changed. The context still names
// "src_b", so the entry belongs in that source's stored activity, and the map of the now active
// "src_a" must not receive it.
TEST(PlayerControllerVodPlayback, ACommitForASourceNoLongerActiveGoesIntoItsStoredActivityWithoutTheLimit) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rememberSources(controller, QStringLiteral("src_b"), {QStringLiteral("src_a"), QStringLiteral("src_b")});
    runTask(controller.selectMovie(vodMovie(QStringLiteral("m1"))));
    // Sixty entries already fill the limit that applies to the active map. Adding "m1" must give
    // 61 here, which shows that nothing is evicted from the record of an inactive source.
    ContinueWatchingMap sixty;
    for (int i = 0; i < 60; ++i) {
        const ContinueWatchingEntry entry = testing::movieEntry(QStringLiteral("p%1").arg(i), 60, Instant());
        sixty.insertOrAssign(entry.contentKey(), entry);
    }
    controller.m_userActivityBySource.insertOrAssign(
        QStringLiteral("src_b"), SourceUserActivity::empty(QStringLiteral("src_b")).copyWith(sixty));
    // Sets the field directly instead of calling selectSavedSource, because a regular switch
    // commits the progress of the item being left and would disturb the write counts below.
    controller.m_activeSourceId = QStringLiteral("src_a");

    struct Step {
        const char *name;
        bool force;
        int64_t position;
        bool writeFails;
        int writes;
    };
    // The rows build on each other. 110 is 10 s past the write at 100, so it updates memory and
    // the count stays at 1. The forced commit at 120 attempts a write, which raises the count to 2
    // although it fails, and the stored position must still read 120.
    const Step steps[] = {
        {"forced: stored and written", true, 100, false, 1},
        {"10 s on: in memory only", false, 110, false, 1},
        {"a failed write keeps the entry", true, 120, true, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Armed just before the commit that writes. If it were set before the loop, the first
        // forced step would use up the failure.
        if (step.writeFails)
            rig.vault->script.failNext(QStringLiteral("saveUserActivity"),
                                       std::make_exception_ptr(std::runtime_error("disk full")));
        commitAt(controller, PlaybackStatus::paused, step.force, step.position);
        const ContinueWatchingMap &stored =
            controller.userActivityBySource().find(QStringLiteral("src_b"))->continueWatching();
        EXPECT_EQ(stored.size(), 61u);
        ASSERT_NE(stored.find(QStringLiteral("movie:m1")), nullptr);
        EXPECT_EQ(stored.find(QStringLiteral("movie:m1"))->positionSeconds(), step.position);
        EXPECT_EQ(writesOf(rig, QStringLiteral("src_b")), step.writes);
        EXPECT_EQ(writesOf(rig, QStringLiteral("src_a")), 0);
        // Guards against the entry leaking into the list shown for "src_a", where the movie was
        // never played.
        EXPECT_FALSE(controller.m_continueWatchingByKey.contains(QStringLiteral("movie:m1")));
    }

    // The old source's finished item leaves its stored activity too.
    showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::completed, 6000, 6000);
    runTask(controller._commitActiveVodProgress(true, false, true));
    EXPECT_FALSE(controller.userActivityBySource()
                     .find(QStringLiteral("src_b"))
                     ->continueWatching()
                     .contains(QStringLiteral("movie:m1")));
    // Two attempts from the steps above plus one for the removal.
    EXPECT_EQ(writesOf(rig, QStringLiteral("src_b")), 3);
}

// The same rule for the active source: memory is the reference while playback runs, so a failed
// write must not roll back the position. The count of 1 shows that the commit does not repeat the
// failed write by itself.
TEST(PlayerControllerVodPlayback, AFailedWriteOfTheActiveSourceKeepsTheEntry) {
    ControllerRig rig;
    PlayerControllerPeer &controller = playMovie(rig);
    rig.vault->script.failNext(QStringLiteral("saveUserActivity"),
                               std::make_exception_ptr(std::runtime_error("disk full")));
    commitAt(controller, PlaybackStatus::paused, true, 300);
    EXPECT_EQ(storedPosition(controller, QStringLiteral("m1")), 300);
    EXPECT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 1);
}

// Selecting the item that is already loaded must not restart it while it plays, buffers, opens or
// is paused. After idle, error or completed there is nothing running to return to, so the movie is
// opened again.
TEST(PlayerControllerVodPlayback, SelectingThePlayingMovieOnlyBringsUpTheDedicatedPlayer) {
    struct Case {
        PlaybackStatus status;
        bool reopens;
    };
    const Case cases[] = {
        {PlaybackStatus::playing, false},  {PlaybackStatus::buffering, false}, {PlaybackStatus::opening, false},
        {PlaybackStatus::paused, false},   {PlaybackStatus::idle, true},       {PlaybackStatus::error, true},
        {PlaybackStatus::completed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        ControllerRig rig;
        const VodItemPtr movie = vodMovie(QStringLiteral("m1"));
        PlayerControllerPeer &controller = playMovie(rig, movie);
        // These three fields are set to differ from the state expected after the selection.
        // Otherwise the checks on the open player, the closed home view and the return section
        // could pass without selectMovie doing anything.
        controller.m_isDedicatedPlaybackOpen = false;
        controller.m_isHomeOpen = true;
        controller.m_dedicatedPlaybackReturnSection = ContentSection::liveTv;
        showPlayback(controller, QStringLiteral("movie_m1"), c.status, 300, 6000);
        // Drops the calls recorded during setup, so that the count below covers the second
        // selection alone.
        controller.seams.clearCalls();
        const std::size_t opensBefore = rig.engine.openRequests.size();
        const int notificationsBefore = rig.notifications();

        runTask(controller.selectMovie(movie));

        EXPECT_EQ(rig.engine.openRequests.size() - opensBefore, c.reopens ? 1u : 0u);
        // Reopening goes through the normal path, which first commits the item being left, even
        // though it is the same movie. Bringing up the player leaves the progress alone.
        EXPECT_EQ(controller.seams.count(QStringLiteral("_commitActiveVodProgress")), c.reopens ? 1 : 0);
        EXPECT_TRUE(controller.isDedicatedPlaybackOpen());
        EXPECT_FALSE(controller.isHomeOpen());
        EXPECT_TRUE(controller.dedicatedPlaybackReturnsToHome());
        EXPECT_EQ(controller.dedicatedPlaybackReturnSection(), ContentSection::movies);
        // Bringing up the player has to notify once for the whole change of view. The reopening
        // rows are left out because opening an item can publish further changes, so no fixed
        // number is expected there.
        if (!c.reopens) {
            EXPECT_EQ(rig.notifications() - notificationsBefore, 1);
        }
    }
}

// The second argument of selectMovie asks for a start from the beginning. It must win both over
// the resume point stored at 300 s and over the rule that a playing movie is merely brought to the
// front.
TEST(PlayerControllerVodPlayback, FromTheBeginningRestartsAtZeroAndDeletesTheResumePoint) {
    ControllerRig rig;
    const VodItemPtr movie = vodMovie(QStringLiteral("m1"));
    PlayerControllerPeer &controller = playMovie(rig, movie);
    commitAt(controller, PlaybackStatus::paused, true, 300);
    const int writesBefore = writesOf(rig, QStringLiteral("src_a"));
    showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::playing, 300, 6000);

    runTask(controller.selectMovie(movie, true));
    // Lets detached work finish, so that the write count and the record read from storage below
    // are final.
    ASSERT_TRUE(testing::settleDetachedWork());

    EXPECT_EQ(rig.engine.openRequests.back().initialPosition(), std::nullopt);
    EXPECT_FALSE(controller.getMovieProgress(QStringLiteral("m1")).has_value());
    // A position left at 300 s in the new context would let a later commit bring back the resume
    // point that was just deleted, so position, duration and the last committed position all have
    // to be reset.
    EXPECT_EQ(controller.activeVodContext()->position, 0us);
    EXPECT_EQ(controller.activeVodContext()->duration, 0us);
    EXPECT_EQ(controller.activeVodContext()->lastCommittedPositionSeconds, 0);
    // The commit of the item being left wrote 300 s; the restart then wrote the deletion.
    EXPECT_EQ(writesOf(rig, QStringLiteral("src_a")), writesBefore + 2);
    const SourceUserActivity written = runTask(rig.vault->storage().loadUserActivity(QStringLiteral("src_a")));
    EXPECT_FALSE(written.continueWatching().contains(QStringLiteral("movie:m1")));
}

// Uses the same 5 s minimum as storing does: an entry at 4 s counts as no resume point, one at 5 s
// is used. The third argument of selectMovie can turn resuming off.
TEST(PlayerControllerVodPlayback, AStoredPositionOfFiveSecondsOrMoreIsResumedWhenAllowed) {
    struct Case {
        const char *name;
        std::optional<int64_t> stored;
        bool resumeIfAvailable;
        std::optional<std::chrono::microseconds> start;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, std::nullopt},
        {"4 s stored", 4, true, std::nullopt},
        {"5 s stored", 5, true, 5s},
        {"754 s stored", 754, true, 754s},
        {"754 s stored, resume not wanted", 754, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.stored) {
            const ContinueWatchingEntry entry = testing::movieEntry(QStringLiteral("m1"), *c.stored, Instant());
            controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        }
        runTask(controller.selectMovie(vodMovie(QStringLiteral("m1")), false, c.resumeIfAvailable));

        // Guards the back() calls below, which need at least one open request.
        ASSERT_EQ(rig.engine.openRequests.size(), 1u);
        EXPECT_EQ(rig.engine.openRequests.back().initialPosition(), c.start);
        EXPECT_FALSE(rig.engine.openRequests.back().isLive());
        EXPECT_EQ(rig.engine.openRequests.back().channel()->id(), QStringLiteral("movie_m1"));
        const ActiveVodPlaybackContext &context = *controller.activeVodContext();
        // No source was remembered in this test, so the context falls back to the id of the
        // default session.
        EXPECT_EQ(context.sourceId, QStringLiteral("src_default_session"));
        EXPECT_EQ(context.position, c.start.value_or(0us));
        // The start is held in microseconds and the committed position in whole seconds: 754 s is
        // 754,000,000 us, divided by 1,000,000 gives 754. Starting both marks at the resume point
        // means the distance to the next commit is measured from there and not from 0.
        EXPECT_EQ(context.lastCommittedPositionSeconds, c.start ? c.start->count() / 1'000'000 : 0);
        EXPECT_EQ(context.lastPersistedPositionSeconds, context.lastCommittedPositionSeconds);
        // The duration comes from the stored entry whenever there is one, even if its position is
        // not used. The rows with 4 s stored and with resuming turned off therefore start at 0 but
        // already know the 6000 s.
        EXPECT_EQ(context.duration, c.stored ? std::chrono::microseconds(6000s) : 0us);
    }
}

// Covers two independent effects of selectEpisode: the fourth argument keeps the current view, and
// m_lastAdvancedFromEpisodeId is cleared when it names the episode being selected. A guard for
// another episode, here "e9", must stay.
TEST(PlayerControllerVodPlayback, AnEpisodeChangesTheViewUnlessAskedToKeepItAndLiftsTheAdvanceGuardOfItsOwnId) {
    struct Case {
        const char *name;
        bool preserveViewMode;
        QString guard;
        bool alreadyPlaying;
        bool dedicatedAfter;
        std::optional<QString> guardAfter;
    };
    const Case cases[] = {
        {"view changes", false, QStringLiteral("e9"), false, true, QStringLiteral("e9")},
        {"view kept", true, QStringLiteral("e9"), false, false, QStringLiteral("e9")},
        {"its own guard lifts", true, QStringLiteral("e1"), false, false, std::nullopt},
        {"its own guard lifts while it plays", true, QStringLiteral("e1"), true, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const SeriesItemPtr series = testing::showSeries(QStringLiteral("s1"));
        const SeriesEpisode episode = testing::seriesEpisode(QStringLiteral("e1"), 1, 1);
        if (c.alreadyPlaying) {
            // Starts the episode with the view kept, so the dedicated player is still closed when
            // the selection under test runs.
            runTask(controller.selectEpisode(series, episode, false, true));
            showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 600, 1200);
        }
        const std::size_t opensBefore = rig.engine.openRequests.size();
        // Set after the optional first selection, which would otherwise clear the guard "e1"
        // before the call under test.
        controller.m_lastAdvancedFromEpisodeId = c.guard;
        runTask(controller.selectEpisode(series, episode, false, c.preserveViewMode));
        // An episode that already plays is not opened again, yet its guard must still be lifted.
        // Clearing it only on the opening path would leave the guard in place for the last row.
        EXPECT_EQ(rig.engine.openRequests.size() - opensBefore, c.alreadyPlaying ? 0u : 1u);
        EXPECT_EQ(controller.isDedicatedPlaybackOpen(), c.dedicatedAfter);
        EXPECT_EQ(controller.isHomeOpen(), !c.dedicatedAfter);
        if (c.dedicatedAfter) {
            EXPECT_EQ(controller.dedicatedPlaybackReturnSection(), ContentSection::series);
        }
        EXPECT_EQ(controller.m_lastAdvancedFromEpisodeId, c.guardAfter);
        EXPECT_EQ(rig.engine.openRequests.back().channel()->id(), QStringLiteral("series_ep_e1"));
        EXPECT_EQ(controller.activeVodContext()->contentKey(), QStringLiteral("episode:s1:e1"));
    }
}

// Details of a playlist series are built locally without a request, while a provider series needs
// an account, either active or pending. A missing account or a failed fetch leaves the cache empty
// but must not stop the episode from being selected.
TEST(PlayerControllerVodPlayback, PlayingAnEpisodeFillsTheSeriesDetailsCacheInTheBackground) {
    struct Case {
        const char *name;
        bool provider;
        XtreamAccount account;
        bool fetchFails;
        bool cached;
        int fetches;
    };
    const Case cases[] = {
        {"playlist series: built", false, XtreamAccount::none, false, true, 0},
        {"provider series, active account", true, XtreamAccount::active, false, true, 1},
        {"provider series, pending account", true, XtreamAccount::pending, false, true, 1},
        {"provider series, no account", true, XtreamAccount::none, false, false, 0},
        {"provider series, failed fetch ignored", true, XtreamAccount::active, true, false, 1},
    };
    const XtreamCredentials account{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("u"), QStringLiteral("p")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        const SeriesItemPtr series =
            testing::showSeries(QStringLiteral("s1"), {testing::seriesEpisode(QStringLiteral("e1"), 1, 1)}, c.provider);
        // Either one failure or one answer is lined up. The failure applies to the next fetch
        // alone, so a later attempt is not bound to fail as well.
        if (c.fetchFails)
            rig.xtream->script.failNext(QStringLiteral("fetchSeriesDetails"),
                                        std::make_exception_ptr(std::runtime_error("offline")));
        else
            rig.xtream->seriesDetails.push(testing::detailsWithSeasons(series, {}));
        PlayerControllerPeer &controller = rig.build();
        testing::arrangeXtreamAccount(controller, c.account, account);

        runTask(controller.selectEpisode(series, testing::seriesEpisode(QStringLiteral("e1"), 1, 1)));
        // The cache is filled by detached work that may outlast selectEpisode, so the checks have
        // to wait for it.
        ASSERT_TRUE(testing::settleDetachedWork());
        EXPECT_EQ(controller.m_seriesDetailsCache.contains(QStringLiteral("s1")), c.cached);
        EXPECT_EQ(rig.xtream->script.count(QStringLiteral("fetchSeriesDetails")), c.fetches);

        // A series already in the cache is not fetched or built again.
        runTask(controller.selectEpisode(series, testing::seriesEpisode(QStringLiteral("e2"), 1, 2)));
        ASSERT_TRUE(testing::settleDetachedWork());
        // Adds one fetch where the first attempt left the cache empty although an account exists.
        // That holds for the failed fetch, giving 1 + 1 = 2. The cached provider rows stay at 1,
        // and the row without an account stays at 0.
        EXPECT_EQ(rig.xtream->script.count(QStringLiteral("fetchSeriesDetails")),
                  c.fetches + (c.provider && !c.cached && c.account != XtreamAccount::none ? 1 : 0));
    }
}

// Runs each action that leaves or changes the playing movie and checks two things: the commit was
// requested with the expected force, notify and ended arguments, and the position reached storage.
// All rows force the commit, because an unforced one could stay in memory.
TEST(PlayerControllerVodPlayback, EarlierCallersCommitTheResumePointAsTheyLeaveOrChangeIt) {
    struct Case {
        const char *name;
        // Returns a task so that runTask can drive all rows alike. Actions that are not awaitable
        // themselves are wrapped in a small coroutine ending in co_return.
        std::function<QCoro::Task<>(PlayerControllerPeer &)> act;
        QString commit;
        int64_t written = 321; // the position the activity file of "src_a" then holds
    };
    const Case cases[] = {
        {"a live channel",
         [](PlayerControllerPeer &c) {
             Channel::Fields live;
             live.id = QStringLiteral("news");
             live.streamUrl = QStringLiteral("http://127.0.0.1:9/news.ts");
             return c.selectChannel(std::make_shared<const Channel>(std::move(live)));
         },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"home with the dedicated player open",
         [](PlayerControllerPeer &c) -> QCoro::Task<> {
             c.openHome();
             co_return;
         },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"another section with the dedicated player open",
         [](PlayerControllerPeer &c) -> QCoro::Task<> {
             c.selectSection(ContentSection::liveTv);
             co_return;
         },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"leaving the dedicated player", [](PlayerControllerPeer &c) { return c.exitDedicatedPlayback(); },
         QStringLiteral("_commitActiveVodProgress(true, true, false)")},
        {"stopping playback", [](PlayerControllerPeer &c) { return c.stopPlayback(); },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"pausing while it plays", [](PlayerControllerPeer &c) { return c.togglePlayPause(); },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"switching to another saved source",
         [](PlayerControllerPeer &c) -> QCoro::Task<> { co_await c.selectSavedSource(QStringLiteral("src_b")); },
         QStringLiteral("_commitActiveVodProgress(true, false, false)")},
        {"seeking", [](PlayerControllerPeer &c) { return c.seek(std::chrono::seconds(400)); },
         QStringLiteral("_commitActiveVodProgress(true, true, false)"), 400},
        {"pausing for a trailer", [](PlayerControllerPeer &c) { return c.pauseMainPlaybackForTrailer(); },
         QStringLiteral("_commitActiveVodProgress(true, true, false)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playMovie(rig);
        controller.m_playlist = testing::DocumentBuilder().movie(QStringLiteral("m1"), QStringLiteral("Drama")).build();
        ASSERT_TRUE(controller.isDedicatedPlaybackOpen());
        // Position 321 has not been committed before this point, so finding it in storage
        // afterwards proves that the action itself caused the write.
        showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::playing, 321, 6000);
        // Must follow the setup, or a commit made while selecting the movie could satisfy the
        // check below.
        controller.seams.clearCalls();

        runTask(c.act(controller));
        ASSERT_TRUE(testing::settleDetachedWork());

        // Snapshots the caller makes the engine publish may add commits of their own.
        const QStringList commits = controller.seams.callsOf(QStringLiteral("_commitActiveVodProgress"));
        EXPECT_TRUE(commits.contains(c.commit)) << commits.join(u", ").toStdString();
        const SourceUserActivity written = runTask(rig.vault->storage().loadUserActivity(QStringLiteral("src_a")));
        ASSERT_TRUE(written.continueWatching().contains(QStringLiteral("movie:m1")));
        // Always read from "src_a", also after the switch to "src_b": the progress belongs to the
        // source the movie was played from. Seeking expects 400 instead of 321, so its commit has
        // to use the target position and not the one shown before the seek.
        EXPECT_EQ(written.continueWatching().find(QStringLiteral("movie:m1"))->positionSeconds(), c.written);
    }
}

} // namespace
} // namespace nimbral
