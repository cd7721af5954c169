/*
 * Tests how the user moves through the guide: choosing channels and programmes, opening it,
 * watching from it, refreshing, and what counts as now and next. The rig serves three provider
 * channels and sets the controller's playback state directly where a test needs a live stream or a
 * movie. Several tests hold the seam around "loadEpgForChannel", which records the call but keeps
 * the load from running, so the notifications counted belong to the navigation itself. Others let
 * loads finish and compare the shown schedule with the stored one.
 */
#include "application/player_controller.h"

#include "support/controller/guide_rig.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::guideChannel;
using testing::GuideSource;
using testing::programsFrom;

// A provider guide over "a", "b" and "c".
struct NavigationRig : testing::GuideRig {
    NavigationRig()
        : testing::GuideRig(GuideSource::provider, kDefaultKey,
                            {guideChannel("a", std::nullopt, QStringLiteral("101")),
                             guideChannel("b", std::nullopt, QStringLiteral("102")),
                             guideChannel("c", std::nullopt, QStringLiteral("103"))}) {}

    // The controller's view of the engine, set directly: `id` on, as a live stream.
    void playLive(const QString &id, PlaybackStatus status = PlaybackStatus::playing) {
        // Bypasses the engine, so nothing is recorded there and no notification is sent before the
        // action under test.
        controller.m_currentSnapshot =
            PlaybackSnapshot().copyWith({.status = status, .activeChannel = channel(id), .isLiveStream = true});
    }
    // Sets both the active VOD context and the shown playback from one movie, so the two agree on
    // what is playing.
    void playMovie() {
        const VodItemPtr movie = testing::vodMovie("m1");
        controller.m_activeVodContext = ActiveVodPlaybackContext{.sourceId = kDefaultKey, .movie = movie};
        testing::showPlayback(controller, movie->playableChannelId(), PlaybackStatus::playing, 60, 5400);
    }
    QStringList loads() const { return controller.seams.callsOf("loadEpgForChannel"); }
    QString guideId() const { return controller.guideChannel() ? controller.guideChannel()->id() : QString(); }
    // The generator appends a number to the prefix, so "x" yields the programme "x1".
    static EpgProgram program(const QString &id) { return programsFrom(Instant(), 1, id)->front(); }
};

TEST(PlayerControllerGuideNavigation, ChoosingAChannelLoadsItAndNotifiesOnlyAChange) {
    NavigationRig guide;
    guide.controller.seams.hold("loadEpgForChannel"); // the load's own notifications stay out of the count
    guide.controller.selectTvGuideChannel(guide.channel("a"));
    EXPECT_EQ(guide.guideId(), u"a");
    EXPECT_EQ(guide.rig.notifications(), 1);
    // The repeated choice changes nothing and stays silent, yet it asks for the load again;
    // `false` in both calls means not forced.
    guide.controller.selectTvGuideChannel(guide.channel("a"));
    EXPECT_EQ(guide.rig.notifications(), 1);
    EXPECT_EQ(guide.loads(), (QStringList{"loadEpgForChannel(a, false)", "loadEpgForChannel(a, false)"}));
}

TEST(PlayerControllerGuideNavigation, PickingTheSelectedProgrammeAgainDoesNotNotify) {
    NavigationRig guide;
    guide.controller.selectGuideProgram(NavigationRig::program("x"));
    // A second object built from the same values, so equality goes by content rather than
    // identity.
    guide.controller.selectGuideProgram(NavigationRig::program("x"));
    EXPECT_EQ(guide.rig.notifications(), 1);
    guide.controller.selectGuideProgram(NavigationRig::program("y"));
    EXPECT_EQ(guide.rig.notifications(), 2);
    EXPECT_EQ(guide.controller.selectedGuideProgram()->id(), u"y1");
}

TEST(PlayerControllerGuideNavigation, APickInAnotherRowShowsItsCachedScheduleAsItIsOrLoadsIt) {
    struct Case {
        const char *row;
        bool cached;
        QStringList expectedLoads;
    };
    const Case cases[] = {
        {"b", true, {}},                               // however old, no load
        {"b", false, {"loadEpgForChannel(b, false)"}}, // nothing cached: its load starts
        {"a", false, {}},                              // the guide channel itself: only the programme
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.row).arg(c.cached).toStdString());
        NavigationRig guide;
        guide.controller.m_guideChannel = guide.channel("a");
        // 5000 seconds is far past the 1800 for which a row's schedule counts as fresh, so an age
        // check here would show up as a load.
        if (c.cached) guide.cacheSchedule("b", 5000s);
        // Leftovers from an earlier load. The cached case has to clear all three, because they
        // would otherwise describe the schedule now shown.
        guide.controller.m_isLoadingEpg = true;
        guide.controller.m_isShowingStaleEpg = true;
        guide.controller.m_epgErrorMessage = QStringLiteral("old failure");
        guide.controller.seams.hold("loadEpgForChannel");

        guide.controller.selectTvGuideChannelAndProgram(guide.channel(c.row), NavigationRig::program("pick"));
        EXPECT_EQ(guide.guideId(), c.row);
        EXPECT_EQ(guide.controller.selectedProgram()->id(), u"pick1");
        EXPECT_EQ(guide.loads(), c.expectedLoads);
        // Channel and programme change under one notification; two would let listeners see the new
        // channel with the old programme.
        EXPECT_EQ(guide.rig.notifications(), 1);
        if (c.cached) {
            EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("b"));
            EXPECT_FALSE(guide.controller.isLoadingEpg());
            EXPECT_FALSE(guide.controller.isShowingStaleEpg());
            EXPECT_EQ(guide.controller.epgErrorMessage(), std::nullopt);
        }
    }
}

TEST(PlayerControllerGuideNavigation, OpeningTheGuideChoosesTheGivenThePlayingLiveTheGuideOrTheFirstChannel) {
    enum class Playing { nothing, liveB, movie };
    struct Case {
        const char *name;
        const char *given;
        Playing playing;
        const char *guide;
        const char *expected;
    };
    // Where ranks compete the candidates differ: in the first case "c" is given, "b" plays and "a"
    // is the guide channel, so the result tells which rule was used.
    const Case cases[] = {
        {"given", "c", Playing::liveB, "a", "c"},
        {"the live channel playing", nullptr, Playing::liveB, "a", "b"},
        {"the guide channel during a movie", nullptr, Playing::movie, "c", "c"},
        {"the first channel during a movie", nullptr, Playing::movie, nullptr, "a"},
        {"the guide channel with nothing on", nullptr, Playing::nothing, "c", "c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NavigationRig guide;
        // Section, home and theater mode start opposite to what is expected afterwards, so a step
        // that is left out is noticed.
        guide.controller.m_selectedSection = ContentSection::movies;
        guide.controller.m_isHomeOpen = true;
        guide.controller.m_isTheaterMode = true;
        guide.controller.m_isDedicatedPlaybackOpen = c.playing == Playing::movie;
        if (c.playing == Playing::liveB) guide.playLive("b");
        if (c.playing == Playing::movie) guide.playMovie();
        if (c.guide) guide.controller.m_guideChannel = guide.channel(c.guide);
        guide.controller.seams.hold("loadEpgForChannel");

        guide.controller.openTvGuideForChannel(c.given ? guide.channel(c.given) : nullptr);
        EXPECT_EQ(guide.guideId(), c.expected);
        // The load follows the channel chosen even when the guide was already on it, as in the two
        // cases that end on "c" without a given channel.
        EXPECT_EQ(guide.loads(), QStringList{QStringLiteral("loadEpgForChannel(%1, false)").arg(c.expected)});
        EXPECT_EQ(guide.controller.selectedSection(), ContentSection::tvGuide);
        EXPECT_FALSE(guide.controller.isHomeOpen());
        EXPECT_FALSE(guide.controller.isDedicatedPlaybackOpen());
        EXPECT_FALSE(guide.controller.isTheaterMode());
        EXPECT_EQ(guide.rig.notifications(), 1);
        // Opening the guide ends the movie's view, so its progress is committed once; live
        // playback and an idle player have none to commit.
        EXPECT_EQ(guide.controller.seams.count("_commitActiveVodProgress"), c.playing == Playing::movie ? 1 : 0);
    }

    // No channel anywhere: the guide opens on nothing.
    NavigationRig empty;
    empty.controller.m_playlist = testing::guideDocument({});
    empty.controller.openTvGuideForChannel();
    EXPECT_EQ(empty.controller.guideChannel(), nullptr);
    EXPECT_TRUE(empty.loads().isEmpty());
    EXPECT_EQ(empty.controller.selectedSection(), ContentSection::tvGuide);
    EXPECT_EQ(empty.rig.notifications(), 1);
}

TEST(PlayerControllerGuideNavigation, WatchingAChannelAlreadyOnKeepsItsStreamAndAnyOtherPlaysIt) {
    struct Case {
        PlaybackStatus status;
        bool reopened;
    };
    // A stream that is opening, paused or retrying still counts as on, and so does a completed
    // one; only after an error or at idle is the channel opened again.
    const Case cases[] = {
        {PlaybackStatus::opening, false}, {PlaybackStatus::buffering, false}, {PlaybackStatus::playing, false},
        {PlaybackStatus::paused, false},  {PlaybackStatus::retrying, false},  {PlaybackStatus::completed, false},
        {PlaybackStatus::error, true},    {PlaybackStatus::idle, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        NavigationRig guide;
        // Starts on another channel, so that ending on "a" shows the guide followed.
        guide.controller.m_guideChannel = guide.channel("c");
        guide.controller.m_isDedicatedPlaybackOpen = true;
        guide.playLive("a", c.status);

        testing::runTask(guide.controller.watchChannelFromTvGuide(guide.channel("a")));
        EXPECT_EQ(guide.controller.selectedSection(), ContentSection::liveTv);
        EXPECT_FALSE(guide.controller.isHomeOpen());
        EXPECT_FALSE(guide.controller.isDedicatedPlaybackOpen());
        EXPECT_EQ(guide.guideId(), u"a");
        EXPECT_EQ(guide.loads(), QStringList{"loadEpgForChannel(a, false)"});
        EXPECT_EQ(guide.rig.engine.script.callsOf("open"), c.reopened ? QStringList{"open(a)"} : QStringList{});
        // Leaving this way lets the guide's row requests finish.
        EXPECT_EQ(guide.controller.seams.count("cancelAllVisibleEpgRequests"), 0);
    }

    // The same channel id under a movie is no live stream to keep.
    NavigationRig guide;
    guide.playMovie();
    testing::runTask(guide.controller.watchChannelFromTvGuide(guide.channel("a")));
    EXPECT_EQ(guide.rig.engine.script.callsOf("open"), QStringList{"open(a)"});
}

// Every way to another channel names it the guide channel before its schedule is read: the programme shown is
// then the new channel's, never the one chosen in the channel left.
TEST(PlayerControllerGuideNavigation, AnotherChannelShowsItsOwnProgrammeNotTheOneChosenBefore) {
    struct Case {
        const char *name;
        std::function<void(NavigationRig &)> choose;
    };
    const Case cases[] = {
        {"chosen in the guide", [](NavigationRig &g) { g.controller.selectTvGuideChannel(g.channel("b")); }},
        {"the guide opened on it", [](NavigationRig &g) { g.controller.openTvGuideForChannel(g.channel("b")); }},
        {"played from the list",
         [](NavigationRig &g) { testing::runTask(g.controller.selectChannel(g.channel("b"))); }},
        {"watched from the guide",
         [](NavigationRig &g) { testing::runTask(g.controller.watchChannelFromTvGuide(g.channel("b"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NavigationRig guide;
        // Both schedules are fresh, so no way has to wait for an answer from the provider.
        guide.cacheSchedule("a", 10s);
        guide.cacheSchedule("b", 10s);
        guide.load("a");
        // The load picks the programme on air in "a"; this is the selection that must not survive
        // the switch.
        ASSERT_EQ(guide.controller.selectedGuideProgram()->id(), u"a-old-2");

        c.choose(guide);
        // Lets the loads that the non-waiting ways started come to an end.
        guide.drain();
        EXPECT_EQ(guide.guideId(), u"b");
        EXPECT_EQ(guide.controller.guideChannelSchedule(), guide.stored("b"));
        ASSERT_TRUE(guide.controller.selectedGuideProgram());
        EXPECT_EQ(guide.controller.selectedGuideProgram()->id(), u"b-old-2") << "the programme on air in b";
    }
}

TEST(PlayerControllerGuideNavigation, RefreshingForcesALoadOfTheSelectedChannelPastItsRest) {
    // With neither a guide channel nor a live stream there is nothing to refresh, and the call
    // ends without a load or a notification.
    NavigationRig idle;
    testing::runTask(idle.controller.refreshSelectedChannelEpg());
    EXPECT_TRUE(idle.loads().isEmpty());
    EXPECT_EQ(idle.rig.notifications(), 0);

    NavigationRig guide;
    // No guide channel is set, so the playing one is what gets refreshed.
    guide.playLive("b");
    guide.cacheSchedule("b", 10s);
    // Failure times are kept in local form, as the controller stores them. Marks for both "b" and
    // "c" show that refreshing lifts the rest of the one channel alone.
    guide.controller.m_visibleEpgFailureAt.insertOrAssign("b", guide.now().toLocal());
    guide.controller.m_visibleEpgFailureAt.insertOrAssign("c", guide.now().toLocal());
    testing::runTask(guide.controller.refreshSelectedChannelEpg());
    // `true` forces the load; without it the ten-second-old schedule would be fresh enough to
    // prevent the request.
    EXPECT_EQ(guide.loads(), QStringList{"loadEpgForChannel(b, true)"});
    EXPECT_EQ(guide.rig.xtream->script.calls(), QStringList{"fetchChannelEpg(b)"});
    EXPECT_FALSE(guide.controller.m_visibleEpgFailureAt.contains("b"));
    EXPECT_TRUE(guide.controller.m_visibleEpgFailureAt.contains("c"));
}

TEST(PlayerControllerGuideNavigation, NowAndNextComeFromTheGuideScheduleAndThePlayingLiveChannel) {
    NavigationRig guide;
    // Programmes of 30 minutes from 45 minutes ago: the second is on air, the third is next.
    guide.cacheSchedule("b", 10s);
    // Only the schedule is set, not the guide channel: now and next are read from the schedule
    // alone.
    guide.controller.m_guideChannelSchedule = guide.stored("b");
    EXPECT_EQ(guide.controller.nowPlayingProgram()->id(), u"b-old-2");
    EXPECT_EQ(guide.controller.nextProgram()->id(), u"b-old-3");
    EXPECT_EQ(guide.controller.selectedGuideProgram()->id(), u"b-old-2");
    // A programme chosen by the user takes precedence over the one on air, even when it has ended.
    guide.controller.m_selectedProgram = guide.stored("b")->programs()->front();
    EXPECT_EQ(guide.controller.selectedGuideProgram()->id(), u"b-old-1");

    // The playing live channel stands in for an unset guide channel.
    EXPECT_EQ(guide.controller.selectedGuideChannel(), nullptr);
    EXPECT_EQ(guide.controller.activeChannelSchedule(), nullptr);
    guide.playLive("b");
    EXPECT_EQ(guide.controller.selectedGuideChannel(), guide.channel("b"));
    EXPECT_EQ(guide.controller.activeChannelSchedule(), guide.stored("b"));
    EXPECT_EQ(guide.controller.activeChannelNowPlayingProgram()->id(), u"b-old-2");
    EXPECT_EQ(guide.controller.activeChannelNextProgram()->id(), u"b-old-3");
    // Once set, the guide channel wins over the playing one.
    guide.controller.m_guideChannel = guide.channel("a");
    EXPECT_EQ(guide.controller.selectedGuideChannel(), guide.channel("a"));

    // A movie is neither.
    guide.controller.m_guideChannel = nullptr;
    guide.playMovie();
    EXPECT_EQ(guide.controller.selectedGuideChannel(), nullptr);
    EXPECT_EQ(guide.controller.activeChannelSchedule(), nullptr);
    EXPECT_EQ(guide.controller.activeChannelNowPlayingProgram(), std::nullopt);
}

TEST(PlayerControllerGuideNavigation, TheDiagnosticsPanelOpensAndCloses) {
    NavigationRig guide;
    guide.controller.setEpgDiagnosticsExpanded();
    // The setter is a no-op when the panel is already open, while each toggle changes it and
    // notifies: 1 plus 2 makes the final 3.
    guide.controller.setEpgDiagnosticsExpanded();
    EXPECT_TRUE(guide.controller.isEpgDiagnosticsExpanded());
    EXPECT_EQ(guide.rig.notifications(), 1);
    guide.controller.toggleEpgDiagnostics();
    EXPECT_FALSE(guide.controller.isEpgDiagnosticsExpanded());
    guide.controller.toggleEpgDiagnostics();
    EXPECT_TRUE(guide.controller.isEpgDiagnosticsExpanded());
    EXPECT_EQ(guide.rig.notifications(), 3);
}

} // namespace
} // namespace nimbral
