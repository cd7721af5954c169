/*
 * Drives StageViewModel through StageRig, over a controller with a fake engine and timers that
 * fire on request. A test first builds the controller, seeds its state or publishes a snapshot,
 * and then calls stage.build(), whose initial computation already reflects that. Later changes
 * arrive through the engine, the controller's changed signal or the home state; where the
 * recompute is queued, settle() must run before the flags, texts or layout are read. Time passes
 * only when a test fires a timer by name.
 */
#include "presentation/widgets/stage/stage_view_model.h"

#include "presentation/widgets/stage/auto_hide_timer.h"
#include "stage_rig.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::kAutoHideTimer;
using testing::liveChannel;
using testing::movieContext;
using testing::playedChannelOf;
using testing::runTask;
using testing::snapshotOf;
using testing::StageRig;

// Taken from the view model's own constant, so the tests fire the very timer it uses.
const QString kPositionTimer = QString::fromLatin1(StageViewModel::kPositionTimerName);

TEST(StageViewModelTest, PositionTicksNotifyOnlyThePositionGroupAtMostEvery100Ms) {
    StageRig stage;
    stage.rig.build();
    const ChannelPtr news = liveChannel("news");
    stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing));
    StageViewModel &vm = stage.build();
    // The spies are created after build(), so the initial computation is not counted.
    QSignalSpy flags(&vm, &StageViewModel::flagsChanged);
    QSignalSpy texts(&vm, &StageViewModel::textsChanged);
    QSignalSpy layout(&vm, &StageViewModel::layoutChanged);
    QSignalSpy status(vm.statusModel(), &StageStatusViewModel::stateChanged);
    QSignalSpy position(&vm, &StageViewModel::positionChanged);

    // Five ticks with an event loop pass after each. The settling proves that the later four are
    // held by the timer and not just waiting in the event queue.
    for (int second = 1; second <= 5; ++second) {
        stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing, {.position = std::chrono::seconds(second)}));
        stage.settle();
    }
    EXPECT_EQ(position.count(), 1); // the first tick at once, the rest held back
    EXPECT_EQ(vm.position().positionMs, 1000);
    // Firing delivers second 5 directly; the values for seconds 2 to 4 are dropped, not replayed.
    ASSERT_TRUE(stage.timers.fire(kPositionTimer));
    EXPECT_EQ(position.count(), 2);
    EXPECT_EQ(vm.position().positionMs, 5000); // the newest value
    stage.timers.fire(kPositionTimer);         // nothing newer is waiting
    EXPECT_EQ(position.count(), 2);
    // Counts cannot be negative, so a sum of zero means that none of the four signals was sent.
    EXPECT_EQ(flags.count() + texts.count() + layout.count() + status.count(), 0);

    // A volume change is not held back.
    stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing, {.volume = 40.0, .position = 6s}));
    // Read without settle() and without firing the timer, so the new volume must have come through
    // with the publish itself.
    EXPECT_EQ(vm.position().volume, 40.0);
}

TEST(StageViewModelTest, ChannelSwitchingFollowsPlaybackKindAndAvailableChannels) {
    struct Case {
        const char *name;
        bool movie;
        bool lastLive;
        bool expected;
    };
    // The movie row also has a remembered live channel, which on its own would allow switching, so
    // the false result is due to the movie.
    const Case cases[] = {
        {"nothing to switch to", false, false, false},
        {"only a remembered live channel", false, true, true},
        {"a movie plays", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StageRig stage;
        stage.rig.build();
        // The peer's members are set directly and before stage.build(), so no signal is needed for
        // the view model to see them.
        if (c.lastLive) stage.controller().m_lastLiveChannel = liveChannel("news");
        if (c.movie) stage.controller().m_activeVodContext = movieContext();
        StageViewModel &vm = stage.build();
        EXPECT_EQ(vm.flags().canSwitchChannels, c.expected);
    }
}

TEST(StageViewModelTest, BackLabelByReturnTargetOnlyInTheDedicatedView) {
    struct Case {
        const char *name;
        bool dedicated;
        bool pip;
        bool home;
        ContentSection section;
        const char *language;
        const char16_t *label; // null: no back button
    };
    // In the home rows the section is movies, yet the label names Home: returning home takes
    // precedence over the section. The last two rows each break one condition, the dedicated view
    // being closed or picture-in-picture being on, and either is enough to remove the label.
    const Case cases[] = {
        {"home", true, false, true, ContentSection::movies, "en", u"Back to Home"},
        {"series", true, false, false, ContentSection::series, "en", u"Back to Series"},
        {"movies", true, false, false, ContentSection::movies, "en", u"Back to Movies"},
        {"movies in French", true, false, false, ContentSection::movies, "fr", u"Retour aux films"},
        {"home in Arabic", true, false, true, ContentSection::movies, "ar", u"العودة إلى الرئيسية"},
        {"outside the dedicated view", false, false, false, ContentSection::movies, "en", nullptr},
        {"in picture-in-picture", true, true, false, ContentSection::movies, "en", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StageRig stage;
        stage.rig.build();
        stage.l10n.setLocale(QLocale(QString::fromLatin1(c.language)));
        stage.controller().m_isDedicatedPlaybackOpen = c.dedicated;
        stage.controller().m_isDesktopPipMode = c.pip;
        stage.controller().m_dedicatedPlaybackReturnsToHome = c.home;
        stage.controller().m_dedicatedPlaybackReturnSection = c.section;
        StageViewModel &vm = stage.build();
        EXPECT_EQ(vm.flags().hasBackToLibrary, c.label != nullptr);
        EXPECT_EQ(vm.texts().backToLibraryLabel, c.label ? QString::fromUtf16(c.label) : QString());
        // Nothing is published in this test, so the label reaches the status model without an
        // error being current.
        EXPECT_EQ(vm.statusModel()->state().backLabel, c.label ? QString::fromUtf16(c.label) : QString());
        EXPECT_EQ(vm.flags().topBannerShown, c.label != nullptr);
    }
}

TEST(StageViewModelTest, ProgrammesAndTheGuideOpenerFollowThePlaybackKind) {
    StageRig stage;
    stage.rig.build();
    // The programmes are placed relative to the rig's clock, so which one is running does not
    // depend on when the test is run.
    const Instant now = stage.rig.clock->now();
    const ChannelPtr news = liveChannel("news");
    const ChannelPtr sport = liveChannel("sport");
    // The guide channel's schedule as its load leaves it.
    stage.controller().m_guideChannelSchedule =
        testing::storedSchedule(QStringLiteral("src_default_session"), QStringLiteral("sport"), now,
                                testing::programsFrom(now - 10min, 2, QStringLiteral("sport-")));
    stage.controller().m_guideChannel = sport;
    stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing));
    StageViewModel &vm = stage.build();

    // The playing channel has no schedule: both programmes come from the guide channel's.
    EXPECT_EQ(vm.texts().nowProgramTitle, u"Programme sport-1");
    EXPECT_EQ(vm.texts().nextProgramTitle, u"Programme sport-2");
    EXPECT_TRUE(vm.flags().hasOpenGuide);
    vm.openGuide();
    ASSERT_EQ(stage.guideOpenedFor.size(), 1u);
    // The programmes come from the guide channel, but the guide opens for the channel that is
    // playing.
    EXPECT_EQ(stage.guideOpenedFor[0], news);

    // This schedule holds a single running programme and nothing after it. The title for now
    // therefore switches to the channel's own schedule, while the next one still falls back to the
    // guide channel's "sport-2". Now and next are resolved separately.
    stage.controller().cachedSchedules["news"] =
        testing::storedSchedule(QStringLiteral("src_default_session"), QStringLiteral("news"), now,
                                testing::programsFrom(now - 5min, 1, QStringLiteral("news-")));
    // Writing to the cache does not tell the view model, so the signal is sent by hand and
    // settle() runs the queued recompute.
    emit stage.controller().changed();
    stage.settle();
    EXPECT_EQ(vm.texts().nowProgramTitle, u"Programme news-1");
    EXPECT_EQ(vm.texts().nextProgramTitle, u"Programme sport-2");

    // The schedules stay in place, so the programmes disappear because a movie plays and not for
    // lack of data.
    stage.controller().m_activeVodContext = movieContext();
    stage.rig.engine.publish(
        snapshotOf(playedChannelOf(movieContext()), PlaybackStatus::playing, {.isLiveStream = false}));
    stage.settle();
    EXPECT_FALSE(vm.texts().hasNowProgram);
    EXPECT_FALSE(vm.texts().hasNextProgram);
    EXPECT_FALSE(vm.flags().hasOpenGuide);
    EXPECT_FALSE(vm.flags().canSwitchChannels);
    EXPECT_TRUE(vm.flags().onDemandPlayback);
    vm.openGuide();
    // Still one entry, the earlier one: openGuide() does nothing when there is no guide to open.
    EXPECT_EQ(stage.guideOpenedFor.size(), 1u);
}

TEST(StageViewModelTest, HiddenControlsStayHiddenThroughPositionTicksAndReturnWithAnInteraction) {
    StageRig stage;
    stage.rig.build();
    const ChannelPtr news = liveChannel("news");
    stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing));
    StageViewModel &vm = stage.build();
    EXPECT_TRUE(vm.flags().controlsShown);
    EXPECT_FALSE(vm.flags().cursorHidden);
    // Stands in for the wait without interaction, after which controls and cursor go together.
    ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
    EXPECT_FALSE(vm.flags().controlsShown);
    EXPECT_TRUE(vm.flags().cursorHidden);
    // The badge inset follows the controls into the status model: 16 when they are hidden.
    EXPECT_EQ(vm.statusModel()->state().bufferingTopInset, 16);

    // Volume and position both change, yet neither counts as an interaction. If they did, the
    // controls would return with every tick of a running stream.
    stage.rig.engine.publish(snapshotOf(news, PlaybackStatus::playing, {.volume = 30.0, .position = 9s}));
    stage.settle();
    EXPECT_FALSE(vm.flags().controlsShown);

    stage.home.recordUserInteraction();
    EXPECT_TRUE(vm.flags().controlsShown);
    // Hides the controls again, so that the overlay opening below has something to bring back.
    ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
    stage.home.overlayOpened();
    EXPECT_TRUE(vm.flags().controlsShown);
    // With an overlay open no hide is pending, so the controls cannot vanish behind it.
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
}

TEST(StageViewModelTest, BottomOffsetFollowsTheMeasuredBarAfterOneDeferredRecompute) {
    StageRig stage;
    stage.rig.build();
    stage.controller().m_activeVodContext = movieContext();
    stage.rig.engine.publish(
        snapshotOf(playedChannelOf(movieContext()), PlaybackStatus::paused, {.isLiveStream = false}));
    StageViewModel &vm = stage.build();
    vm.setStageSize(1280, 720);
    // No next episode: 19 + 52 + 40, and the banner's starting allowance of 48.
    EXPECT_DOUBLE_EQ(vm.layout().transportBarEstimate, 111);
    // The offset lies 18 above the bar: 111 + 18 = 129 from the estimate, and 150 + 18 = 168 below
    // once the bar has been measured.
    EXPECT_DOUBLE_EQ(vm.layout().bottomOffset, 129);

    QSignalSpy layout(&vm, &StageViewModel::layoutChanged);
    // The banner is reported at its starting value of 48, so only the bar's height changes.
    vm.reportOverlayMetrics(150, 48);
    EXPECT_EQ(layout.count(), 0); // not from inside the layout
    stage.settle();
    EXPECT_EQ(layout.count(), 1);
    EXPECT_DOUBLE_EQ(vm.layout().bottomOffset, 168);
    // Differences of 0.4 and 0.3 are absorbed without a signal, so small variations in measurement
    // do not set off another layout.
    vm.reportOverlayMetrics(150.4, 48.3);
    stage.settle();
    EXPECT_EQ(layout.count(), 1);
}

TEST(StageViewModelTest, TheCursorHidesOnlyWithTheControlsWhilePlayingWithNoCard) {
    StageRig stage;
    testing::PlayerControllerPeer &controller = stage.rig.build();
    // Two episodes, so that the first has a successor for the up-next card to offer.
    const SeriesItemPtr series =
        testing::showSeries(QStringLiteral("s1"), {testing::seriesEpisode(QStringLiteral("e1"), 1, 1),
                                                   testing::seriesEpisode(QStringLiteral("e2"), 1, 2)});
    runTask(controller.selectEpisode(series, series->m3uEpisodes().front()));
    // Work started by the selection has to finish before the snapshot is read and replaced.
    ASSERT_TRUE(testing::settleDetachedWork());
    // The later snapshots reuse the channel made for the selected episode, so playback stays tied
    // to that episode.
    const ChannelPtr episode = controller.currentSnapshot().activeChannel();
    stage.rig.engine.publish(snapshotOf(episode, PlaybackStatus::playing, {.isLiveStream = false}));
    StageViewModel &vm = stage.build();
    ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
    EXPECT_TRUE(vm.flags().cursorHidden);

    controller.upNextPromptVisible = true; // a card is up
    emit controller.changed();
    stage.settle();
    ASSERT_TRUE(vm.flags().upNextShown);
    // The card brings back the cursor but not the controls: hidden controls are required for a
    // hidden cursor, not sufficient.
    EXPECT_FALSE(vm.flags().controlsShown);
    EXPECT_FALSE(vm.flags().cursorHidden);

    controller.upNextPromptVisible = false;
    // The card is withdrawn in the same step, so from here it is the paused status that keeps the
    // controls and the cursor visible. Both are read without settle().
    stage.rig.engine.publish(snapshotOf(episode, PlaybackStatus::paused, {.isLiveStream = false}));
    EXPECT_TRUE(vm.flags().controlsShown); // paused pins them
    EXPECT_FALSE(vm.flags().cursorHidden);
}

TEST(StageViewModelTest, ALanguageChangeRecomputesTheTexts) {
    StageRig stage;
    stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    StageViewModel &vm = stage.build();
    EXPECT_EQ(vm.statusModel()->state().pillText, u"PLAYING");
    // Playback is untouched, so the language is the only cause of a recompute, and settle() is
    // needed for it to run.
    stage.l10n.setLocale(QLocale(QLocale::German));
    stage.settle();
    // The German wording is left open. It must differ from the English, and the next check rules
    // out an empty text passing for a translation.
    EXPECT_NE(vm.statusModel()->state().pillText, u"PLAYING");
    EXPECT_FALSE(vm.statusModel()->state().pillText.isEmpty());
}

} // namespace
} // namespace nimbral
