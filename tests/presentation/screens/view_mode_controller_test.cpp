/*
 * Drives the view mode controller through its toggles and compares three records of the outcome:
 * the player controller's flags, the simulated window's counters and bounds, and the list of
 * native fullscreen calls. A snapshot published by the fake engine makes something play, an
 * operation runs to its end through runTask, and then the records are read. The bounds exist
 * twice, in the window and as saved by the controller, and several tests are about when the first
 * is copied to the second. Counters add up over a test, so checks in loops use differences or a
 * fresh rig.
 */
#include "presentation/screens/view_mode_controller.h"

#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"
#include "presentation/screens/fake_native_fullscreen.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::FakeNativeFullscreen;
using testing::liveChannel;
using testing::runTask;

// The first test expects exactly these bounds back, so they must be a size the window takes
// unchanged; 540 × 304 lies above its smallest size, 320 × 180.
const QRectF kSavedBounds(100, 120, 540, 304);

// The view modes over a controller on fakes, the simulated window and a recording native fullscreen.
struct ViewModeRig {
    // Members are built in the order they are declared, not in the order written here.
    // `controller` refers into `rig`, and `modes` takes the rest, so `rig` must stay first and
    // `modes` last.
    ViewModeRig() : controller(rig.build()), modes(controller, home, pip, native) {}

    void loadChannels() {
        controller._applyLoadedPlaylist(
            DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("News")).build(), false, false, false);
    }
    // Publishes a ready snapshot from the fake engine instead of asking the controller to play, so
    // the channel needs no loaded playlist; enterPip relies on that.
    void play(ChannelPtr channel, PlaybackStatus status) {
        rig.engine.publish(testing::snapshotOf(std::move(channel), status));
    }
    void saveBounds(QRectF bounds) { runTask(controller.savePipWindowBounds(bounds)); }
    void enterPip() {
        play(liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);
        runTask(modes.toggleDesktopPip());
        // A failed ASSERT returns from this helper only, and the calling test runs on, outside
        // picture-in-picture.
        ASSERT_TRUE(controller.isDesktopPipMode());
    }

    ControllerRig rig;
    testing::PlayerControllerPeer &controller;
    HomeScreenState home;
    SimulatedDesktopPipWindowDelegate pip;
    // Kept here as well as given to `modes`, so that a test can set `onCall` or `failing` and read
    // `calls` later.
    std::shared_ptr<FakeNativeFullscreen> native = std::make_shared<FakeNativeFullscreen>();
    ViewModeController modes;
};

class ViewModeControllerTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below bind to its parts while the fixture is
    // built.
    ViewModeRig r;
    testing::PlayerControllerPeer &controller = r.controller;
    SimulatedDesktopPipWindowDelegate &pip = r.pip;
    FakeNativeFullscreen &native = *r.native;
    ViewModeController &modes = r.modes;
};

TEST_F(ViewModeControllerTest, PictureInPictureStartsWhatCanPlayBeforeItEnters) {
    struct Case {
        const char *name;
        bool channels;
        bool pausedMovie;
        bool enters;
        // The number of "open" calls expected at the engine. Only the case with channels and
        // nothing playing needs one.
        int playbackStarts;
    };
    const Case cases[] = {
        {"nothing playing, a channel list: the first channel starts, then the window opens", true, false, true, 1},
        {"nothing playing, no channels at all: nothing happens", false, false, false, 0},
        {"a paused movie: the window opens at once and the movie stays where it is", false, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, hiding the fixture's `r` and, below, its `controller`. The
        // names `modes` and `pip` would still mean the fixture's, hence `r.modes` and `r.pip`.
        ViewModeRig r;
        testing::PlayerControllerPeer &controller = r.controller;
        r.saveBounds(kSavedBounds);
        if (c.channels) r.loadChannels();
        if (c.pausedMovie) {
            // The snapshot's channel is made from this same context, so the controller sees the
            // movie it holds as the one that is paused.
            controller.m_activeVodContext = testing::movieContext();
            r.play(testing::playedChannelOf(*controller.m_activeVodContext), PlaybackStatus::paused);
        }
        // Forgets what the setup sent to the engine, so the counts below belong to the toggle
        // alone.
        r.rig.engine.script.clearCalls();
        const qint64 interactions = r.home.interactionCount();

        runTask(r.modes.toggleDesktopPip());
        EXPECT_EQ(controller.isDesktopPipMode(), c.enters);
        EXPECT_EQ(r.pip.enterCount(), c.enters ? 1 : 0);
        EXPECT_EQ(r.rig.engine.script.count("open"), c.playbackStarts);
        // Counts cannot be negative, so a sum of 0 rules out both calls: the paused movie is
        // neither resumed nor toggled.
        EXPECT_EQ(r.rig.engine.script.count("togglePlayPause") + r.rig.engine.script.count("play"), 0)
            << r.rig.engine.script.calls().join(u',').toStdString();
        // One interaction is counted even in the case where no window opens.
        EXPECT_EQ(r.home.interactionCount() - interactions, 1);
        if (c.enters) {
            EXPECT_EQ(r.pip.currentPipWindowBounds(), kSavedBounds) << "the saved bounds are used";
        }
    }
}

TEST_F(ViewModeControllerTest, PictureInPictureFromFullscreenLeavesFullscreenFirst) {
    r.play(liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);
    runTask(modes.toggleFullscreen());
    ASSERT_TRUE(controller.isFullscreen());
    bool flagOffBeforeNative = false;
    int entersBeforeNative = -1;
    // Set only after fullscreen was entered, so it sees just the showNormal call. It samples the
    // state during that call, which shows the order of steps that the end state cannot. The
    // starting values false and -1 fail the test if the call never comes.
    native.onCall = [&](const QString &) {
        flagOffBeforeNative = !controller.isFullscreen();
        entersBeforeNative = static_cast<int>(pip.enterCount());
    };

    runTask(modes.toggleDesktopPip());
    EXPECT_EQ(native.calls, (QStringList{"showFullScreen", "showNormal"}));
    EXPECT_TRUE(flagOffBeforeNative);
    EXPECT_EQ(entersBeforeNative, 0);
    EXPECT_TRUE(controller.isDesktopPipMode());
    EXPECT_FALSE(controller.isFullscreen());
    EXPECT_EQ(pip.enterCount(), 1);
}

TEST_F(ViewModeControllerTest, FullscreenFromPictureInPictureRestoresTheWindowAndWritesNoBounds) {
    r.enterPip();
    const std::optional<QRectF> saved = controller.savedPipLogicalBounds();
    ASSERT_TRUE(saved.has_value()) << "entering writes the bounds it placed the window at";
    // A resize that has not ended moved the window without writing it back.
    pip.resizePipWindowByDelta(17, QPointF(40, 0));

    runTask(modes.toggleFullscreen());
    EXPECT_EQ(pip.exitCount(), 1);
    EXPECT_FALSE(controller.isDesktopPipMode());
    EXPECT_TRUE(controller.isFullscreen());
    EXPECT_EQ(native.calls, QStringList{"showFullScreen"});
    // The window was moved after `saved` was read, so equal bounds show that this way out does not
    // write them, unlike restoring or closing.
    EXPECT_EQ(controller.savedPipLogicalBounds(), saved);
}

TEST_F(ViewModeControllerTest, RestoringReturnsToLiveTvAndFocusesTheStageAlsoWhenPictureInPictureIsOff) {
    QQuickWindow window;
    QQuickItem stage(window.contentItem());
    r.home.registerStageScope(&stage);
    // The order matters: the first pass leaves picture-in-picture, which gives the second its
    // "already off" state.
    for (const bool inPip : {true, false}) {
        SCOPED_TRACE(inPip ? "in picture-in-picture" : "already off");
        if (inPip) {
            r.enterPip();
        } else {
            r.play(liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);
        }
        // Moves the section and the focus away first, so that live TV and a focused stage below
        // can only come from the restore.
        controller.selectSection(ContentSection::movies);
        stage.setFocus(false);
        const qint64 exits = pip.exitCount();

        runTask(modes.restoreFromMiniOrPip());
        EXPECT_EQ(pip.exitCount() - exits, inPip ? 1 : 0);
        EXPECT_FALSE(controller.isDesktopPipMode());
        EXPECT_EQ(controller.selectedSection(), ContentSection::liveTv);
        EXPECT_FALSE(controller.isHomeOpen());
        EXPECT_TRUE(stage.hasActiveFocus());
    }
    // `home` belongs to the fixture and outlives the local stage, so it is disposed while the item
    // it was given still exists. It cannot happen earlier, since a disposed home stops the restore
    // halfway.
    r.home.dispose();
}

TEST_F(ViewModeControllerTest, ClosingStopsPlaybackAndGivesTheWindowBack) {
    r.enterPip();
    r.rig.engine.script.clearCalls();
    runTask(modes.closeMiniOrPip());
    EXPECT_EQ(pip.exitCount(), 1);
    EXPECT_FALSE(controller.isDesktopPipMode());
    EXPECT_EQ(r.rig.engine.script.count("stop"), 1);
}

// The cases share one fixture and run in order. The first two write nothing and leave the window
// open, so the next case goes on from there; the later ones end with it closed.
TEST_F(ViewModeControllerTest, OnlyWindowStepsThatEndWriteTheBounds) {
    struct Case {
        const char *name;
        std::function<void(ViewModeController &)> act;
        bool writes;
    };
    const Case cases[] = {
        {"a drag", [](ViewModeController &m) { m.startWindowDrag(); }, false},
        {"a resize under way",
         [](ViewModeController &m) {
             m.startWindowResize(17);
             m.resizePipWindowByDelta(17, QPointF(-30, -20));
         },
         false},
        {"a resize that ends",
         [](ViewModeController &m) {
             m.startWindowResize(17);
             m.resizePipWindowByDelta(17, QPointF(-30, -20));
             m.endWindowResize();
         },
         true},
        {"a size step", [](ViewModeController &m) { runTask(m.stepPipWindowSize(true)); }, true},
        {"a drag, then restore",
         [](ViewModeController &m) {
             m.startWindowDrag();
             runTask(m.restoreFromMiniOrPip());
         },
         true},
        {"a drag, then close",
         [](ViewModeController &m) {
             m.startWindowDrag();
             runTask(m.closeMiniOrPip());
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!controller.isDesktopPipMode()) r.enterPip();
        const std::optional<QRectF> before = controller.savedPipLogicalBounds();
        c.act(modes);
        // Read after `act`, which in the last two cases has already closed the window, so the
        // bounds must outlast the exit.
        const std::optional<QRectF> moved = pip.rememberedPipLogicalBounds();
        // Without a move, `moved` and `before` would be equal and the next check would pass
        // whatever was written.
        ASSERT_NE(moved, before) << "every case moves the window";
        EXPECT_EQ(controller.savedPipLogicalBounds(), c.writes ? moved : before);
        // Leaves picture-in-picture after a case that wrote, so the next one enters afresh.
        if (c.writes && controller.isDesktopPipMode()) runTask(modes.restoreFromMiniOrPip());
    }
}

TEST_F(ViewModeControllerTest, TheStageRebuildsWhenAResizeReachesALimitAndAfterEveryStep) {
    // Saved before entering, because the window opens at the saved bounds. 400 × 225 leaves 80 px
    // of width and 45 px of height above the smallest size: the step of -40, -20 stays above it,
    // the one of -100, -100 goes past and is held at 320 × 180.
    r.saveBounds(QRectF(500, 500, 400, 225));
    r.enterPip();
    QSignalSpy rebuilds(&modes, &ViewModeController::stageRebuildRequested);
    modes.startWindowResize(17);
    modes.resizePipWindowByDelta(17, QPointF(-40, -20));
    EXPECT_EQ(rebuilds.count(), 0) << "still above the smallest size";
    EXPECT_TRUE(modes.canMakePipSmaller());
    modes.resizePipWindowByDelta(17, QPointF(-100, -100));
    EXPECT_EQ(pip.currentPipWindowBounds()->size(), QSizeF(320, 180));
    // The signal comes when canMakePipSmaller changes its answer, not with each move.
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_FALSE(modes.canMakePipSmaller());
    modes.resizePipWindowByDelta(17, QPointF(-10, -10));
    EXPECT_EQ(rebuilds.count(), 1) << "no answer changed";
    modes.endWindowResize();

    runTask(modes.stepPipWindowSize(false));
    // One more in total, so ending the resize added none.
    EXPECT_EQ(rebuilds.count(), 2) << "a step rebuilds even when nothing could change";
}

// The fake records a call even when it fails, so the list shows that both were tried while the
// flag followed the request each time.
TEST_F(ViewModeControllerTest, AFailingNativeCallLeavesTheFlagAsSet) {
    native.failing = true;
    runTask(modes.toggleFullscreen());
    EXPECT_TRUE(controller.isFullscreen());
    runTask(modes.leaveFullscreen());
    EXPECT_FALSE(controller.isFullscreen());
    EXPECT_EQ(native.calls, (QStringList{"showFullScreen", "showNormal"}));
}

TEST_F(ViewModeControllerTest, AScreenGoneDuringAWindowStepStopsTheOperation) {
    r.enterPip();
    // Disposing beforehand has the effect of a screen that goes away during the step: the window
    // is still closed, but the operation ends before the controller's flag is cleared.
    r.home.dispose();
    runTask(modes.restoreFromMiniOrPip());
    EXPECT_EQ(pip.exitCount(), 1) << "the window step ran";
    EXPECT_TRUE(controller.isDesktopPipMode()) << "nothing after it did";
}

} // namespace
} // namespace nimbral
