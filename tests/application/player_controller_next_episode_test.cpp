/*
 * Tests how the controller moves from one series episode to the next: finding that episode,
 * offering it near the end, counting down after completion, and advancing. The helpers start an
 * episode on a fresh rig and then feed in playback states. Time is driven by firing the rig's
 * named timer by hand, so no test waits for real seconds. Two pieces of controller state tie the
 * cases together: the flag for an advance in progress, and the id of the episode last advanced
 * from, which blocks a repeat until an advance succeeds or an episode is picked by hand.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::seriesEpisode;
using testing::showPlayback;
using testing::showSeries;

// The key under which the rig's timers are looked up and fired. It must equal the name the
// controller gives its countdown timer, or no test here could drive a tick.
const QString kCountdownTimer = QStringLiteral("nextEpisodeCountdown");

// Playlist series "s1": e1 (S1E1), e2 (S1E2), e3 (S2E1).
SeriesItemPtr threeEpisodeSeries() {
    // Two episodes in season 1 and one in season 2 are the smallest series that covers a next
    // episode within a season, one across a season boundary, and none at all after e3.
    return showSeries(QStringLiteral("s1"),
                      {seriesEpisode(QStringLiteral("e1"), 1, 1), seriesEpisode(QStringLiteral("e2"), 1, 2),
                       seriesEpisode(QStringLiteral("e3"), 2, 1)});
}

// Returns a copy of the matching episode. An unknown id throws, so a mistyped id stops the test at
// once and does not run it with the wrong episode.
SeriesEpisode episodeOf(const SeriesItem &series, const QString &id) {
    for (const SeriesEpisode &episode : series.m3uEpisodes())
        if (episode.id() == id) return episode;
    throw std::logic_error("no such episode");
}

// Builds the rig's controller and starts the episode the way a user's choice would. It then lets
// detached work settle, so that late effects of the start do not fall into a test's notification
// counts. The check is an EXPECT because gtest's ASSERT macros need a function returning void.
PlayerControllerPeer &playEpisode(ControllerRig &rig, const SeriesItemPtr &series, const QString &episodeId) {
    PlayerControllerPeer &controller = rig.build();
    runTask(controller.selectEpisode(series, episodeOf(*series, episodeId)));
    EXPECT_TRUE(testing::settleDetachedWork());
    return controller;
}

// Changes this one preference and keeps the others. It goes through the controller's own update
// call, because switching the setting off must also end a running countdown, which setting a
// member would not show.
void setAutoPlay(PlayerControllerPeer &controller, bool on) {
    PlaybackPreferences::Changes changes;
    changes.autoPlayNextEpisode = on;
    runTask(controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(changes)));
}

// Gives the channel id the playing episode is opened under. Needs an active context that holds
// both an episode and a series; neither is checked here.
QString playingEpisodeChannelId(const PlayerController &controller) {
    return controller.activeVodContext()
        ->episode->toPlayableChannel(controller.activeVodContext()->series->name())
        .id();
}

// Counts requests that reached the engine, including those whose open then failed.
int opensOf(const ControllerRig &rig, const QString &channelId) {
    int count = 0;
    for (const PlaybackRequest &request : rig.engine.openRequests)
        count += request.channel()->id() == channelId ? 1 : 0;
    return count;
}

// Separates the two conditions. The prompt follows from there being a next episode, so it shows
// for e1 even with automatic play off. The countdown needs automatic play as well. For e3 neither
// appears.
TEST(PlayerControllerNextEpisode, TheCountdownNeedsANextEpisodeAndAutomaticPlayWhileThePromptNeedsOnlyTheNextEpisode) {
    struct Case {
        const char *name;
        QString episode;
        bool autoPlay;
        std::optional<QString> next;
        bool countdown;
    };
    const Case cases[] = {
        {"first episode", QStringLiteral("e1"), true, QStringLiteral("e2"), true},
        {"last of a season", QStringLiteral("e2"), true, QStringLiteral("e3"), true},
        {"last of the last season", QStringLiteral("e3"), true, std::nullopt, false},
        {"automatic play off", QStringLiteral("e1"), false, QStringLiteral("e2"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), c.episode);
        setAutoPlay(controller, c.autoPlay);
        const std::optional<SeriesEpisode> next = controller.nextEpisodeForActivePlayback();
        EXPECT_EQ(next ? std::optional<QString>(next->id()) : std::nullopt, c.next);

        // 1180 of 1200 s leaves 20 s, which is inside the prompt's window.
        showPlayback(controller, playingEpisodeChannelId(controller), PlaybackStatus::playing, 1180, 1200);
        EXPECT_EQ(controller.isUpNextPromptVisible(), c.next.has_value());

        showPlayback(controller, playingEpisodeChannelId(controller), PlaybackStatus::completed, 1200, 1200);
        // Taken after the completed state is in, so the one notification expected belongs to
        // starting the countdown. An attempt that is not eligible must stay silent.
        const int before = rig.notifications();
        controller._startNextEpisodeCountdownIfEligible();
        EXPECT_EQ(controller.isNextEpisodeCountdownActive(), c.countdown);
        EXPECT_EQ(rig.timers->isActive(kCountdownTimer), c.countdown);
        EXPECT_EQ(controller.nextEpisodeCountdown(),
                  c.countdown ? std::optional<std::chrono::microseconds>(8s) : std::nullopt);
        EXPECT_EQ(rig.notifications() - before, c.countdown ? 1 : 0);
        if (c.countdown) {
            EXPECT_EQ(rig.timers->interval(kCountdownTimer), 1000ms);
            // The countdown card replaces the prompt.
            showPlayback(controller, playingEpisodeChannelId(controller), PlaybackStatus::playing, 1180, 1200);
            EXPECT_FALSE(controller.isUpNextPromptVisible());
        }
    }
}

// The playing episode is looked up by id first, and a match there wins even when season, number
// and title all disagree, as in the first row. Otherwise season, number and title have to agree:
// x1 with the right numbers but another title finds nothing, and neither does the right title with
// number 3.
TEST(PlayerControllerNextEpisode, APlayingEpisodeMissingFromTheDetailsIsFoundBySeasonNumberAndTitle) {
    struct Case {
        const char *name;
        QString id;
        int64_t season;
        int64_t number;
        QString title;
        std::optional<QString> next;
    };
    const Case cases[] = {
        {"by id", QStringLiteral("e1"), 9, 9, QStringLiteral("Other"), QStringLiteral("e2")},
        {"by season, number and title", QStringLiteral("x1"), 1, 1, QStringLiteral("Episode e1"), QStringLiteral("e2")},
        {"across a season", QStringLiteral("x2"), 1, 2, QStringLiteral("Episode e2"), QStringLiteral("e3")},
        {"another title", QStringLiteral("x1"), 1, 1, QStringLiteral("Other"), std::nullopt},
        {"another number", QStringLiteral("x1"), 1, 3, QStringLiteral("Episode e1"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        const SeriesItemPtr series = threeEpisodeSeries();
        PlayerControllerPeer &controller = rig.build();
        // The episode is built apart from the series, so the context can hold an id the series
        // does not contain.
        runTask(controller.selectEpisode(series, seriesEpisode(c.id, c.season, c.number, c.title)));
        const std::optional<SeriesEpisode> next = controller.nextEpisodeForActivePlayback();
        EXPECT_EQ(next ? std::optional<QString>(next->id()) : std::nullopt, c.next);
    }
}

// This series carries no episodes of its own, so the next one can only be found through its
// details. Either the cache or the open series page is enough; with neither there is no next
// episode, and that is not an error.
TEST(PlayerControllerNextEpisode, AProviderSeriesNeedsDetailsFromTheCacheOrTheOpenSeriesPage) {
    struct Case {
        const char *name;
        bool cached;
        bool pageOpen;
        bool found;
    };
    const Case cases[] = {
        {"no details", false, false, false},
        {"cached details", true, false, true},
        {"the open series page", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        const SeriesItemPtr series = showSeries(QStringLiteral("s7"), {}, true);
        const SeriesDetails details = testing::detailsWithSeasons(
            series, {{1, {seriesEpisode(QStringLiteral("p1"), 1, 1), seriesEpisode(QStringLiteral("p2"), 1, 2)}}});
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.selectEpisode(series, seriesEpisode(QStringLiteral("p1"), 1, 1)));
        // Filled in after the episode has started, which shows that the details are looked up when
        // the question is asked and not fixed at the start of playback.
        if (c.cached) controller.m_seriesDetailsCache.insertOrAssign(series->id(), details);
        if (c.pageOpen) {
            // Both members are set together, since the page's details are of use only if the
            // selected series is the one that is playing.
            controller.m_selectedSeries = series;
            controller.m_selectedSeriesDetails = details;
        }
        const std::optional<SeriesEpisode> next = controller.nextEpisodeForActivePlayback();
        EXPECT_EQ(next ? std::optional<QString>(next->id()) : std::nullopt,
                  c.found ? std::optional<QString>(QStringLiteral("p2")) : std::nullopt);
    }
}

// The countdown begins at 8, so seven ticks lead down to 1 and the eighth starts e2. Showing 1
// still means a second is left, which is why no open request for e2 may exist at that point.
TEST(PlayerControllerNextEpisode, TheCountdownShowsEightToOneThenPlaysTheNextEpisodeFromItsBeginning) {
    ControllerRig rig;
    PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
    // Stored progress of 300 for e2, so that a normal resume would have somewhere to go. The
    // advance has to ignore it and also remove it.
    const ContinueWatchingEntry stored =
        testing::episodeEntry(QStringLiteral("s1"), QStringLiteral("e2"), 300, rig.clock->now().toLocal());
    controller.m_continueWatchingByKey.insertOrAssign(stored.contentKey(), stored);
    showPlayback(controller, playingEpisodeChannelId(controller), PlaybackStatus::completed, 1200, 1200);
    controller._startNextEpisodeCountdownIfEligible();

    // The first value is read before any tick; with the seven read in the loop that makes the
    // eight expected values.
    QList<int64_t> shown{std::chrono::duration_cast<std::chrono::seconds>(*controller.nextEpisodeCountdown()).count()};
    for (int tick = 0; tick < 7; ++tick) {
        const int before = rig.notifications();
        ASSERT_TRUE(rig.timers->fire(kCountdownTimer));
        // Listeners hear of each tick once, which is what lets a view redraw the number.
        EXPECT_EQ(rig.notifications() - before, 1);
        shown.append(std::chrono::duration_cast<std::chrono::seconds>(*controller.nextEpisodeCountdown()).count());
    }
    EXPECT_EQ(shown, (QList<int64_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e2")), 0);

    ASSERT_TRUE(rig.timers->fire(kCountdownTimer));
    // The tick starts the advance as detached work, so it has to settle before the open request
    // can be checked.
    ASSERT_TRUE(testing::settleDetachedWork());
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e2")), 1);
    // No initial position means the episode starts from its beginning, despite the stored
    // progress.
    EXPECT_EQ(rig.engine.openRequests.back().initialPosition(), std::nullopt);
    EXPECT_EQ(controller.activeVodContext()->episode->id(), QStringLiteral("e2"));
    EXPECT_FALSE(controller.getEpisodeProgress(QStringLiteral("s1"), QStringLiteral("e2")).has_value());
    EXPECT_FALSE(controller.nextEpisodeCountdown().has_value());
    EXPECT_FALSE(rig.timers->isActive(kCountdownTimer));
    EXPECT_FALSE(controller.isAdvancingToNextEpisode());
    // A successful advance clears the guard, so e2 can later advance to e3.
    EXPECT_FALSE(controller.m_lastAdvancedFromEpisodeId.has_value());
}

// Selecting a live channel, cancelling and switching automatic play off end the countdown at once.
// The other three changes alter the state behind the countdown's back, so it stays visible until
// the next tick compares that state and gives up. In no case may e2 be opened.
TEST(PlayerControllerNextEpisode, TheCountdownEndsWithoutPlayingWhenPlaybackMovedOnOrTheUserSaidNo) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> meanwhile;
        bool endsAtOnce; // otherwise at the next tick
    };
    const Case cases[] = {
        {"a live channel",
         [](PlayerControllerPeer &c) {
             Channel::Fields live;
             live.id = QStringLiteral("news");
             live.streamUrl = QStringLiteral("http://127.0.0.1:9/news.ts");
             runTask(c.selectChannel(std::make_shared<const Channel>(std::move(live))));
         },
         true},
        {"cancelled", [](PlayerControllerPeer &c) { c.cancelNextEpisodeCountdown(); }, true},
        {"automatic play turned off", [](PlayerControllerPeer &c) { setAutoPlay(c, false); }, true},
        {"another playback began", [](PlayerControllerPeer &c) { c.m_playbackTracker.beginNext(); }, false},
        {"an episode of another series plays",
         [](PlayerControllerPeer &c) {
             // The other series uses the same episode ids on purpose. A check on the episode id
             // alone would take this for the same playback; the series has to be compared too.
             c.m_activeVodContext->series =
                 showSeries(QStringLiteral("s2"),
                            {seriesEpisode(QStringLiteral("e1"), 1, 1), seriesEpisode(QStringLiteral("e2"), 1, 2)});
             c.m_activeVodContext->episode = seriesEpisode(QStringLiteral("e1"), 1, 1);
         },
         false},
        {"an advance runs", [](PlayerControllerPeer &c) { c.m_isAdvancingToNextEpisode = true; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
        showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::completed, 1200, 1200);
        controller._startNextEpisodeCountdownIfEligible();
        // One tick first, so the change arrives while the countdown is under way, with 7 s
        // showing.
        ASSERT_TRUE(rig.timers->fire(kCountdownTimer));

        const int before = rig.notifications();
        c.meanwhile(controller);
        EXPECT_EQ(controller.nextEpisodeCountdown().has_value(), !c.endsAtOnce);
        // One tick more than the seven still to go, so a countdown that had survived would have
        // reached its end and opened e2. The results are ignored because the timer may already
        // have stopped.
        for (int tick = 0; tick < 8; ++tick)
            rig.timers->fire(kCountdownTimer);
        ASSERT_TRUE(testing::settleDetachedWork());

        EXPECT_FALSE(controller.nextEpisodeCountdown().has_value());
        EXPECT_FALSE(rig.timers->isActive(kCountdownTimer));
        // A lower bound, because the ways of ending it differ in how much else they announce.
        // Listeners must hear of the end at least once, or a view would keep showing the
        // countdown.
        EXPECT_GE(rig.notifications() - before, 1);
        for (const PlaybackRequest &request : rig.engine.openRequests)
            EXPECT_NE(request.channel()->id(), QStringLiteral("series_ep_e2"));
    }
}

TEST(PlayerControllerNextEpisode, ThePromptShowsInTheLastThirtySecondsOfAShownEpisode) {
    struct Case {
        const char *name;
        PlaybackStatus status;
        int64_t position;
        int64_t duration;
        bool visible;
    };
    // The window includes its outer edge and leaves out the end itself: 1200 - 1170 = 30 s shows
    // the prompt, 31 s does not, and 0 s left does not. Position 0 of 20 s is within thirty
    // seconds of the end but stays hidden, as playback has not got anywhere yet. Paused and
    // buffering count as shown, opening does not.
    const Case cases[] = {
        {"paused at 19:40 of 20:00", PlaybackStatus::paused, 1180, 1200, true},
        {"31 s left", PlaybackStatus::playing, 1169, 1200, false},
        {"30 s left", PlaybackStatus::playing, 1170, 1200, true},
        {"buffering near the end", PlaybackStatus::buffering, 1190, 1200, true},
        {"opening near the end", PlaybackStatus::opening, 1190, 1200, false},
        {"at the end", PlaybackStatus::playing, 1200, 1200, false},
        {"no position yet", PlaybackStatus::playing, 0, 20, false},
        {"no duration", PlaybackStatus::playing, 1190, 0, false},
    };
    // One rig serves all rows, so visibility has to follow each new state in both directions and
    // cannot stick from the row before.
    ControllerRig rig;
    PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showPlayback(controller, QStringLiteral("series_ep_e1"), c.status, c.position, c.duration);
        EXPECT_EQ(controller.isUpNextPromptVisible(), c.visible);
    }
}

// Position updates come often, so they reach the playback listeners every time but the general
// listeners only when the prompt's visibility flips. Here 1171 s enters the window with 29 s left
// and 1000 s leaves it; the four other steps change nothing there.
TEST(PlayerControllerNextEpisode,
     PositionOnlySnapshotsTellListenersOnceOnEnteringAndOnceOnLeavingTheLastThirtySeconds) {
    struct Step {
        const char *name;
        int64_t position;
        bool visible;
        int notifications;
    };
    const Step steps[] = {
        {"before the window", 1100, false, 0}, {"entering", 1171, true, 1},      {"inside", 1180, true, 0},
        {"still inside", 1190, true, 0},       {"seeking back", 1000, false, 1}, {"outside", 1010, false, 0},
    };
    ControllerRig rig;
    PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
    // Starts with 200 s left, outside the window, so the first step has no change of visibility to
    // report.
    rig.engine.publish(rig.engine.current().copyWith(
        {.status = PlaybackStatus::playing, .position = std::chrono::seconds(1000), .duration = 1200s}));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = rig.notifications();
        const int playbackBefore = rig.playbackNotifications();
        rig.engine.publish(rig.engine.current().copyWith({.position = std::chrono::seconds(step.position)}));
        EXPECT_EQ(controller.isUpNextPromptVisible(), step.visible);
        EXPECT_EQ(rig.notifications() - before, step.notifications);
        EXPECT_EQ(rig.playbackNotifications() - playbackBefore, 1);
    }
}

// Dismissal belongs to the episode, not to the moment: leaving the last thirty seconds and coming
// back does not bring the prompt up again. Starting e2 lifts it, and e2 has e3 to offer.
TEST(PlayerControllerNextEpisode, DismissingKeepsThePromptHiddenUntilTheNextEpisode) {
    ControllerRig rig;
    const SeriesItemPtr series = threeEpisodeSeries();
    PlayerControllerPeer &controller = playEpisode(rig, series, QStringLiteral("e1"));
    showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 1180, 1200);
    ASSERT_TRUE(controller.isUpNextPromptVisible());

    int before = rig.notifications();
    const int playbackBefore = rig.playbackNotifications();
    controller.dismissUpNextPrompt();
    EXPECT_FALSE(controller.isUpNextPromptVisible());
    EXPECT_EQ(rig.notifications() - before, 1);
    EXPECT_EQ(rig.playbackNotifications() - playbackBefore, 1);
    before = rig.notifications();
    // A second dismissal changes nothing and therefore must not notify.
    controller.dismissUpNextPrompt();
    EXPECT_EQ(rig.notifications(), before);

    // 1000 s is well outside the window and 1185 s is back inside it, so the prompt would return
    // here if the dismissal were forgotten on leaving.
    showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 1000, 1200);
    showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 1185, 1200);
    EXPECT_FALSE(controller.isUpNextPromptVisible());

    runTask(controller.selectEpisode(series, episodeOf(*series, QStringLiteral("e2"))));
    showPlayback(controller, QStringLiteral("series_ep_e2"), PlaybackStatus::playing, 1185, 1200);
    EXPECT_TRUE(controller.isUpNextPromptVisible());
}

// A second press while the first is still opening has to return without doing anything, and must
// not be queued either, or it would go on from e2 to e3.
TEST(PlayerControllerNextEpisode, TwoPlayPressesAdvanceOnce) {
    ControllerRig rig;
    PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
    showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 1185, 1200);
    // Holds the engine's open call, which keeps the first advance in progress for as long as the
    // test needs.
    rig.engine.script.hold(QStringLiteral("open"));

    // A QCoro task starts running when it is called, so the advance gets as far as the held open
    // without being awaited.
    QCoro::Task<> first = controller.playNextEpisode();
    ASSERT_EQ(rig.engine.script.waiting(QStringLiteral("open")), 1);
    EXPECT_TRUE(controller.isAdvancingToNextEpisode());
    EXPECT_FALSE(controller.isUpNextPromptVisible());
    // Runs to its end even though open is held, which shows that the second press does not wait
    // for the first.
    runTask(controller.playNextEpisode());
    EXPECT_EQ(rig.engine.script.waiting(QStringLiteral("open")), 1);

    rig.engine.script.release(QStringLiteral("open"));
    // The task can be moved but not copied. It is awaited only after the release, since it could
    // not finish before.
    runTask(std::move(first));
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e2")), 1);
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e3")), 0);
    EXPECT_EQ(controller.activeVodContext()->episode->id(), QStringLiteral("e2"));
    EXPECT_FALSE(controller.isAdvancingToNextEpisode());
}

// An advance moves the dedicated player's return section to series only while that player is open
// and not in picture-in-picture. Otherwise the user may be looking at something else, so the
// section, the player and the home page all stay as they were.
TEST(PlayerControllerNextEpisode, AnAdvanceKeepsTheViewUnlessTheDedicatedPlayerIsOpenOutsidePictureInPicture) {
    struct Case {
        const char *name;
        bool dedicated;
        bool pip;
        bool viewChanges;
    };
    const Case cases[] = {
        {"dedicated player closed", false, false, false},
        {"dedicated player open", true, false, true},
        {"dedicated player in picture-in-picture", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e1"));
        controller.m_isDedicatedPlaybackOpen = c.dedicated;
        controller.m_isDesktopPipMode = c.pip;
        controller.m_isHomeOpen = !c.dedicated;
        // Set to movies, a value an episode would not lead to, so a change to series can be told
        // from no change.
        controller.m_dedicatedPlaybackReturnSection = ContentSection::movies;

        runTask(controller.playNextEpisode());

        EXPECT_EQ(controller.activeVodContext()->episode->id(), QStringLiteral("e2"));
        EXPECT_EQ(controller.isDedicatedPlaybackOpen(), c.dedicated);
        EXPECT_EQ(controller.dedicatedPlaybackReturnSection(),
                  c.viewChanges ? ContentSection::series : ContentSection::movies);
        EXPECT_EQ(controller.isHomeOpen(), !c.dedicated);
    }
}

// After a failure the flag for a running advance is cleared but the id advanced from stays. That
// keeps a further advance from the same episode from opening e2 again until someone picks an
// episode by hand.
TEST(PlayerControllerNextEpisode, AFailedAdvanceKeepsItsGuardUntilTheEpisodeIsPickedByHand) {
    ControllerRig rig;
    const SeriesItemPtr series = threeEpisodeSeries();
    PlayerControllerPeer &controller = playEpisode(rig, series, QStringLiteral("e1"));
    showPlayback(controller, QStringLiteral("series_ep_e1"), PlaybackStatus::playing, 1185, 1200);
    // Fails one open call; the later retry reaches the engine normally.
    rig.engine.script.failNext(QStringLiteral("open"), std::make_exception_ptr(std::runtime_error("decoder lost")));

    const int before = rig.notifications();
    EXPECT_THROW(runTask(controller.playNextEpisode(QStringLiteral("e1"))), std::runtime_error);
    EXPECT_FALSE(controller.isAdvancingToNextEpisode());
    EXPECT_EQ(controller.m_lastAdvancedFromEpisodeId, QStringLiteral("e1"));
    EXPECT_GE(rig.notifications() - before, 2); // the advance starting and ending

    // Another advance from it waits for the guard to lift.
    controller.m_activeVodContext->episode = episodeOf(*series, QStringLiteral("e1"));
    // Returns without an error and without a request, so the count stays at the one that failed.
    runTask(controller.playNextEpisode());
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e2")), 1); // only the failed one

    // Choosing e1 by hand lifts the guard, and the same advance now goes through: the count of
    // opens for e2 rises from 1 to 2, and the success leaves no guard behind.
    runTask(controller.selectEpisode(series, episodeOf(*series, QStringLiteral("e1"))));
    EXPECT_FALSE(controller.m_lastAdvancedFromEpisodeId.has_value());
    runTask(controller.playNextEpisode());
    EXPECT_EQ(opensOf(rig, QStringLiteral("series_ep_e2")), 2);
    EXPECT_FALSE(controller.m_lastAdvancedFromEpisodeId.has_value());
}

// A thumbnail is offered when the episode has an image of its own. An image that merely repeats
// the season's cover or the series' poster counts as none, so the caller can tell that there is
// nothing specific to show.
TEST(PlayerControllerNextEpisode, TheNextEpisodesLabelAndThumbnail) {
    struct Case {
        const char *name;
        std::optional<QString> nextPoster;
        bool cachedDetails;
        std::optional<QString> thumbnail;
    };
    const Case cases[] = {
        {"its own image, with details", QStringLiteral("https://img.example/e2.jpg"), true,
         QStringLiteral("https://img.example/e2.jpg")},
        {"its own image, without details", QStringLiteral("https://img.example/e2.jpg"), false,
         QStringLiteral("https://img.example/e2.jpg")},
        {"the season cover", QStringLiteral("https://img.example/season1.jpg"), true, std::nullopt},
        {"the series poster", QStringLiteral("https://img.example/s1.jpg"), false, std::nullopt},
        {"no image", std::nullopt, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        const SeriesEpisode first = seriesEpisode(QStringLiteral("e1"), 1, 1);
        // The title repeats the series name and the episode code. The label must drop both and
        // rebuild the code from one place, giving the code, a bullet and "Second Wind".
        const SeriesEpisode second =
            seriesEpisode(QStringLiteral("e2"), 1, 2, QStringLiteral("Show s1 - S01E02 - Second Wind"), c.nextPoster);
        const SeriesItemPtr series = showSeries(QStringLiteral("s1"), {first, second});
        PlayerControllerPeer &controller = playEpisode(rig, series, QStringLiteral("e1"));
        if (c.cachedDetails)
            controller.m_seriesDetailsCache.insertOrAssign(QStringLiteral("s1"),
                                                           testing::detailsWithSeasons(series, {{1, {first, second}}}));
        else
            controller.m_seriesDetailsCache = {};

        // The same label is expected in every row, since neither the image nor the presence of
        // details may affect it.
        EXPECT_EQ(controller.nextEpisodeDisplayLabelForActivePlayback(), QStringLiteral("S01E02 \u2022 Second Wind"));
        EXPECT_EQ(controller.nextEpisodeThumbnailForActivePlayback(), c.thumbnail);
    }

    // From e3 there is no next episode, so both the label and the thumbnail are empty optionals
    // and not empty strings.
    ControllerRig rig;
    PlayerControllerPeer &controller = playEpisode(rig, threeEpisodeSeries(), QStringLiteral("e3"));
    EXPECT_FALSE(controller.nextEpisodeDisplayLabelForActivePlayback().has_value());
    EXPECT_FALSE(controller.nextEpisodeThumbnailForActivePlayback().has_value());
}

} // namespace
} // namespace nimbral
