/*
 * Drives the show and hide logic of the stage controls without waiting for real time. Stage joins
 * a manual timer source, the current key and the object under test, and counts its change
 * notifications. Tests feed in pointer moves, hover, drags and new keys, then fire the auto-hide
 * timer by hand. The timer runs only while the controls are shown and nothing pins them, so its
 * state tells pinned and counting apart.
 */
#include "presentation/widgets/stage/controls_visibility.h"

#include "presentation/widgets/stage/auto_hide_timer.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::kAutoHideTimer;
using testing::ManualTimerSource;

RevealKey playingKey() {
    RevealKey key;
    key.status = PlaybackStatus::playing;
    key.channelId = QStringLiteral("c1");
    return key;
}

// Picture-in-picture and open menus are left out on purpose of this flag: it stays true for them,
// and the tests expect the key itself to pin the controls.
bool isActivelyPlaying(const RevealKey &key) {
    return key.status == PlaybackStatus::playing && key.channelId.has_value();
}

// The order of the members matters. They are built from top to bottom, so timers and changes exist
// before visibility, whose constructor already starts the timer and gets a callback that writes to
// changes. On destruction visibility goes first, while its timer source is still alive.
struct Stage {
    explicit Stage(RevealKey key = playingKey())
        : key(key), visibility(timers, key, isActivelyPlaying(key), [this] { ++changes; }) {}

    // The key is taken by value, so a test may pass stage.key itself or a modified copy of it.
    void update(RevealKey next) {
        key = next;
        visibility.update(key, isActivelyPlaying(key));
    }
    // Fires the pending auto-hide; false when none is pending.
    bool fire() { return timers.fire(kAutoHideTimer); }

    ManualTimerSource timers;
    RevealKey key;
    int changes = 0;
    ControlsVisibility visibility;
};

TEST(ControlsVisibilityTest, PlayingHidesThreeSecondsAfterTheLastReveal) {
    Stage stage; // created while playing: the auto-hide step runs at creation
    EXPECT_TRUE(stage.visibility.controlsShown());
    ASSERT_TRUE(stage.timers.isActive(kAutoHideTimer));
    EXPECT_EQ(stage.timers.interval(kAutoHideTimer), std::chrono::milliseconds(3000));
    ASSERT_TRUE(stage.fire());
    EXPECT_FALSE(stage.visibility.controlsShown());
    // The timer does not repeat: once it has fired nothing is pending until the next reveal.
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
}

TEST(ControlsVisibilityTest, PointerJitterIsDroppedWhileShownButAnyMoveRevealsHidden) {
    Stage stage;
    stage.visibility.pointerActivity(QPointF(100, 100));
    // The first move may notify as well, so the counter is cleared to measure only the two moves
    // that follow.
    stage.changes = 0;
    stage.visibility.pointerActivity(QPointF(101, 100)); // 1 px: dropped, the timer keeps running
    EXPECT_EQ(stage.changes, 0);
    stage.visibility.pointerActivity(QPointF(103, 100)); // 3 px from the stored position: a reveal
    EXPECT_EQ(stage.changes, 1);

    ASSERT_TRUE(stage.fire());
    ASSERT_FALSE(stage.visibility.controlsShown());
    // The scene repeats the hover of a resting pointer on every video frame: no move, no reveal.
    stage.visibility.pointerActivity(QPointF(103, 100));
    // The position (103, 100) was stored by the last reveal, so the distance is 0. Without this
    // rule a resting pointer would bring the controls back as soon as they were hidden.
    EXPECT_FALSE(stage.visibility.controlsShown());
    stage.visibility.pointerActivity(QPointF(103.5, 100)); // hidden: even half a pixel reveals
    EXPECT_TRUE(stage.visibility.controlsShown());
    EXPECT_TRUE(stage.timers.isActive(kAutoHideTimer));
}

TEST(ControlsVisibilityTest, EveryRevealRestartsTheFullDelay) {
    Stage stage;
    stage.timers.fire(kAutoHideTimer);
    stage.visibility.pointerActivity(); // entering: no position
    EXPECT_TRUE(stage.visibility.controlsShown());
    EXPECT_TRUE(stage.timers.isActive(kAutoHideTimer));
    EXPECT_EQ(stage.timers.interval(kAutoHideTimer), std::chrono::milliseconds(3000));
}

TEST(ControlsVisibilityTest, StatesOtherThanPlayingAChannelNeverHide) {
    struct Case {
        const char *name;
        PlaybackStatus status;
        bool withChannel;
        bool pip;
    };
    // Each row departs from playing a channel in a normal window. In the last one the active flag
    // is still true, so only isDesktopPipMode can cause the pin.
    const Case cases[] = {
        {"paused", PlaybackStatus::paused, true, false},
        {"buffering", PlaybackStatus::buffering, true, false},
        {"opening", PlaybackStatus::opening, true, false},
        {"error", PlaybackStatus::error, true, false},
        {"idle", PlaybackStatus::idle, false, false},
        {"completed", PlaybackStatus::completed, true, false},
        {"playing without a channel", PlaybackStatus::playing, false, false},
        {"picture-in-picture", PlaybackStatus::playing, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RevealKey key = playingKey();
        key.status = c.status;
        if (!c.withChannel) key.channelId.reset();
        key.isDesktopPipMode = c.pip;
        Stage stage(key);
        EXPECT_TRUE(stage.visibility.isPinned());
        // The timer is not merely stopped later: with a pinning key it is never left running after
        // construction.
        EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
        EXPECT_TRUE(stage.visibility.controlsShown());
    }
}

TEST(ControlsVisibilityTest, HoverAndSliderDragPinUntilLeftThenAFreshCountStarts) {
    Stage stage;
    stage.visibility.setHoveringControls(true);
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
    EXPECT_TRUE(stage.visibility.controlsShown());
    // Leaving the controls is enough to start the count; no pointer move is needed, and fire()
    // would return false if nothing were pending.
    stage.visibility.setHoveringControls(false);
    ASSERT_TRUE(stage.fire());
    EXPECT_FALSE(stage.visibility.controlsShown());

    // The drag starts while the controls are hidden, so it has to show them as well as stop the
    // countdown.
    stage.visibility.setDraggingSlider(true); // revealed and pinned
    EXPECT_TRUE(stage.visibility.controlsShown());
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
    stage.visibility.setDraggingSlider(false);
    EXPECT_TRUE(stage.timers.isActive(kAutoHideTimer));
}

TEST(ControlsVisibilityTest, AnOpenDialogPinsAndClosingItRestartsTheCount) {
    Stage stage;
    // Playback goes on behind the menu, so the active flag stays true and the pin comes from
    // isTopMenuOpen alone.
    RevealKey open = stage.key;
    open.isTopMenuOpen = true;
    open.topMenuRevision = 1;
    stage.update(open);
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
    RevealKey closed = open;
    closed.isTopMenuOpen = false;
    closed.topMenuRevision = 2;
    stage.update(closed);
    EXPECT_TRUE(stage.timers.isActive(kAutoHideTimer));
    ASSERT_TRUE(stage.fire());
    EXPECT_FALSE(stage.visibility.controlsShown());
}

TEST(ControlsVisibilityTest, OnlyAChangedKeyRevealsHiddenControls) {
    Stage stage;
    ASSERT_TRUE(stage.fire());
    // The same key must neither reveal nor start a timer; otherwise frequent playback updates
    // would keep the controls on screen for good.
    stage.update(stage.key); // a new snapshot with only a new position or volume
    EXPECT_FALSE(stage.visibility.controlsShown());
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));

    RevealKey buffering = stage.key;
    buffering.status = PlaybackStatus::buffering;
    stage.update(buffering);
    EXPECT_TRUE(stage.visibility.controlsShown());

    // Going back to playing ends the pin set by buffering and starts a new count, which is why
    // fire() succeeds below.
    RevealKey revision = playingKey();
    revision.topMenuRevision = 7; // a recorded key press
    stage.update(revision);
    ASSERT_TRUE(stage.fire());
    // Only the counter differs from the key before, and that is enough to reveal: it lets a key
    // press count even when no other field changes.
    revision.topMenuRevision = 8;
    stage.update(revision);
    EXPECT_TRUE(stage.visibility.controlsShown());
}

TEST(ControlsVisibilityTest, NothingHappensAfterDisposal) {
    Stage stage;
    stage.visibility.dispose();
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
    // Cleared after dispose(), so a notification from the disposal itself would not be mistaken
    // for a late one.
    stage.changes = 0;
    stage.visibility.pointerActivity(QPointF(1, 1));
    stage.visibility.setHoveringControls(true);
    RevealKey paused = playingKey();
    paused.status = PlaybackStatus::paused;
    stage.update(paused);
    EXPECT_EQ(stage.changes, 0);
    EXPECT_FALSE(stage.timers.isActive(kAutoHideTimer));
}

} // namespace
} // namespace nimbral
