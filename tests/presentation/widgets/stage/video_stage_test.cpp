/*
 * Loads the video stage into a test window from small QML pages, drives it with simulated mouse
 * input and published playback snapshots, then reads item geometry, view-model flags and the calls
 * recorded by the rig's host. A test makes the rig, builds its controller, sets the starting state
 * and only then loads the page, because loading builds the view model when there is none yet.
 * Later changes to the controller's fields are followed by an emitted change signal and a settle
 * or a polling wait. Auto-hide is fired by hand, so no test waits for real time to hide the
 * controls. One test runs on a real libmpv engine; the others publish through the rig's own
 * engine.
 */
#include "presentation/widgets/stage/stage_view_model.h"

#include "infrastructure/playback/mpv_playback_engine.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/widgets/stage/auto_hide_timer.h"
#include "stage_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/event_loop_probe.h"
#include "support/run_task.h"

#include <QPointer>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::kAutoHideTimer;
using testing::liveChannel;
using testing::runTask;
using testing::snapshotOf;
using testing::StageRig;

// The stage with fixed-size stand-ins in the bar and card slots, inside a focus scope that the home
// screen's state knows as the stage scope, beside a text field that can hold the focus.
const QByteArray kStageWithStandInsPage = R"(
Item {
    id: page
    required property StageViewModel stageModel
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    FocusScope {
        id: scope
        objectName: "stage_scope"
        anchors.fill: parent
        VideoStage {
            anchors.fill: parent
            model: page.stageModel
            transportBar: Component { Rectangle { implicitHeight: 111; color: "#203040" } }
            upNextCard: Component { Rectangle { implicitWidth: 600; implicitHeight: 150; color: "#405060" } }
            countdownCard: Component { Rectangle { implicitWidth: 600; implicitHeight: 150; color: "#506070" } }
        }
    }
    TextInput {
        objectName: "field"
        width: 100
        height: 20
        focus: true
    }
}
)";

// The stage with its own transport bar.
const QByteArray kStageWithItsBarPage = R"(
FocusScope {
    id: page
    required property StageViewModel stageModel
    objectName: "stage_scope"
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    VideoStage {
        anchors.fill: parent
        model: page.stageModel
    }
}
)";

// The stage keeps its own card slots, hidden, while the window chrome shows its cards.
QQuickItem *shownItem(QQuickItem *from, const QString &objectName) {
    // Qt Quick reports an item as visible only when its ancestors are too, so one hidden item
    // rules out its whole subtree. This is what skips a hidden slot carrying the same object name
    // as the card on show. The first match in depth-first order wins, and null means that nothing
    // shown has the name.
    if (!from->isVisible()) return nullptr;
    if (from->objectName() == objectName) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = shownItem(child, objectName)) return found;
    return nullptr;
}

// Holds the rig and the optional real engine as members, so that they outlive the test body and
// are released in a set order around the window's teardown.
class VideoStageTest : public testing::NimbralQmlFixture {
protected:
    // The window goes first, then the stage and the engine, then the language bridge the stage reads.
    void TearDown() override {
        testing::QmlFixture::TearDown();
        m_stage.reset();
        // A rig may have been built on this engine by reference, so the engine can go only after
        // the rig has been released.
        m_engine.reset();
        NimbralQmlFixture::TearDown();
    }

    // The rig gets a pointer to the fixture's language bridge, so it must not outlive the
    // services. A second call in the same test would destroy the first rig and leave earlier
    // references to it dangling.
    StageRig &makeStage() {
        m_stage = std::make_unique<StageRig>(&services().l10n());
        return *m_stage;
    }

    // Returns null when the page fails to load, so callers wrap the call in ASSERT_TRUE. The page
    // text must leave out its imports, which are prepended here, and its root must declare the
    // required stageModel property.
    QQuickItem *loadStage(StageRig &stage, QSize size = QSize(1280, 720), const QByteArray &page = kStageWithStandInsPage) {
        // A view model that a test has already built is kept. Otherwise it is built here, after
        // the test has published its starting snapshot and set the controller's fields.
        StageViewModel &vm = stage.vm ? *stage.vm : stage.build();
        QQuickItem *root = load("import QtQuick\nimport Nimbral\n" + page, size,
                                {{"stageModel", QVariant::fromValue(&vm)}});
        // The scope exists only once the page is loaded, so the home state learns of it here
        // rather than when the rig is made.
        if (root) stage.home.registerStageScope(item("stage_scope"));
        waitForFrame();
        return root;
    }

    // The first of two episodes playing, its up-next prompt shown: the cards the placement tests measure.
    [[nodiscard]] bool playEpisodeWithUpNext(StageRig &stage, testing::PlayerControllerPeer &controller) {
        const SeriesItemPtr series =
            testing::showSeries(QStringLiteral("s1"), {testing::seriesEpisode(QStringLiteral("e1"), 1, 1),
                                                       testing::seriesEpisode(QStringLiteral("e2"), 1, 2)});
        runTask(controller.selectEpisode(series, series->m3uEpisodes().front()));
        // Selecting an episode can leave detached work behind. It has to finish before the
        // snapshot below is published, since that snapshot reuses the channel the selection made
        // active.
        if (!testing::settleDetachedWork()) return false;
        stage.rig.engine.publish(
            snapshotOf(controller.currentSnapshot().activeChannel(), PlaybackStatus::playing, {.isLiveStream = false}));
        // Set directly, with no change signal. The callers do this before loadStage, so the view
        // model starts out with the prompt already up.
        controller.upNextPromptVisible = true;
        return true;
    }

    // Presses the centre of the item in scene coordinates, so the event goes through the window's
    // normal delivery and an item lying on top would receive it instead. The assertions return
    // from this helper alone; the calling test carries on after a failure.
    void click(const QString &objectName) {
        QQuickItem *target = item(objectName);
        ASSERT_TRUE(target) << objectName.toStdString();
        ASSERT_TRUE(target->isVisible()) << objectName.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Declared before the engine that is constructed with it, so it is destroyed after that
    // engine.
    SafeLogger m_logger{std::nullopt, false};
    // Stays null except in the test that needs a real video item.
    std::unique_ptr<MpvPlaybackEngine> m_engine;
    std::unique_ptr<StageRig> m_stage;
};

TEST_F(VideoStageTest, CardsSitAboveTheBarOrTheBottomEdgeAsTheGeometrySays) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    ASSERT_TRUE(playEpisodeWithUpNext(stage, controller));
    ASSERT_TRUE(loadStage(stage));
    ASSERT_TRUE(stage.vm->flags().upNextShown);

    QQuickItem *card = item("up_next_positioned_container");
    ASSERT_TRUE(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->height() == 150; }, nimbral::testing::kPatientWaitMs));
    EXPECT_DOUBLE_EQ(card->x(), 340);                  // centred: 16 + (1248 − 600) / 2
    // With the bar 111 high, the card's lower edge is at 720 - 111 - 18 = 591 and its top at 441.
    EXPECT_DOUBLE_EQ(card->y() + 150, 720 - 111 - 18); // 18 above the bar
    EXPECT_DOUBLE_EQ(stage.vm->measuredHeights().transportBar, 111);
    // The offset is counted from the stage's bottom edge and includes the bar: 111 + 18 = 129.
    EXPECT_DOUBLE_EQ(stage.vm->layout().bottomOffset, 129);

    ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
    ASSERT_FALSE(stage.vm->flags().controlsShown);
    // The flag flips at once but the card may arrive later, so its position is polled. The lower
    // edge ends at 720 - 32 = 688, which puts the top at 538.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->y() + 150 == 720 - 32; }, nimbral::testing::kPatientWaitMs))
        << card->y(); // 32 above the edge
    // A disabled item gets no mouse or key events, so controls that are hidden cannot be pressed
    // by accident.
    EXPECT_FALSE(item("stage_transport_bar_container")->isEnabled());
    EXPECT_FALSE(item("stage_top_banner")->isEnabled());
}

TEST_F(VideoStageTest, APressReachesTheButtonAndGivesTheStageTheFocus) {
    StageRig &stage = makeStage();
    stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::error));
    ASSERT_TRUE(loadStage(stage));
    // Establishes that the focus starts outside the stage; without this the focus checks at the
    // end would prove nothing about the press.
    ASSERT_TRUE(item("field")->hasActiveFocus());

    click(QStringLiteral("stage_dismiss_error_button"));
    // One press has to do two things. If the stage consumed it just to take the focus, the button
    // would never send its stop and the count would stay at 0.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stage.rig.engine.script.count("stop") == 1; }, nimbral::testing::kPatientWaitMs));
    EXPECT_TRUE(item("stage_scope")->hasActiveFocus());
    EXPECT_FALSE(item("field")->hasActiveFocus());
}

TEST_F(VideoStageTest, DoubleClickOnTheVideoTogglesFullscreenOrLeavesPictureInPicture) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    ASSERT_TRUE(loadStage(stage));

    // The point is well above the transport bar, whose top edge is at 720 - 111 = 609, so the
    // double click lands on the video.
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(640, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage.host.calls.contains(QStringLiteral("toggleFullscreen")); },
                                nimbral::testing::kPatientWaitMs));

    // Writing the field notifies nobody. The signal emitted next makes the view model read it
    // again, and settling lets the page follow before the next click.
    controller.m_isDesktopPipMode = true;
    emit controller.changed();
    StageRig::settle();
    // Drops the fullscreen call recorded above, so that the comparison below sees just what the
    // second double click caused.
    stage.host.calls.clear();
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(640, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stage.host.calls.isEmpty(); }, nimbral::testing::kPatientWaitMs));
    // Compares the whole list, so a fullscreen toggle sent along with the restore, or a second
    // restore, fails the test.
    EXPECT_EQ(stage.host.calls, QStringList{QStringLiteral("restoreFromMiniOrPip")});
}

TEST_F(VideoStageTest, APanOnTheVideoDragsOnlyThePictureInPictureWindow) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    ASSERT_TRUE(loadStage(stage));
    // Moves in ten steps of 8 by 4 pixels, 80 by 40 in total, so that a drag handler sees a
    // gradual movement crossing its threshold. The release point equals the last step: 600 + 80
    // and 300 + 40.
    auto pan = [&] {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&view(), QPoint(600 + 8 * step, 300 + 4 * step), 5);
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(680, 340));
    };
    pan();
    EXPECT_FALSE(stage.host.calls.contains(QStringLiteral("startWindowDrag")));

    controller.m_isDesktopPipMode = true;
    emit controller.changed();
    StageRig::settle();
    // The window chrome replaces the overlays on entering the mode, so a frame is awaited before
    // the same pan is repeated.
    ASSERT_TRUE(waitForFrame());
    pan();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage.host.calls.contains(QStringLiteral("startWindowDrag")); },
                                nimbral::testing::kPatientWaitMs));
}

// The window chrome's bars are the stack's banner and bar: a card sits the stage's gap above the control bar
// and never over the top bar, 8 in from either side.
TEST_F(VideoStageTest, PictureInPictureCardsTakeTheStackPlacementBetweenTheWindowBars) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    ASSERT_TRUE(playEpisodeWithUpNext(stage, controller));
    // No change signal is needed here, because the view model is not built until loadStage and
    // reads the mode from the start.
    controller.m_isDesktopPipMode = true;
    ASSERT_TRUE(loadStage(stage, QSize(560, 315)));
    ASSERT_TRUE(stage.vm->flags().upNextShown);
    ASSERT_TRUE(stage.vm->flags().isDesktopPipMode);

    const struct {
        QSize window;
        double gapAboveBar;
    } cases[] = {{QSize(560, 315), 12}, {QSize(480, 270), 6}}; // roomy, then tight
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.height());
        view().resize(c.window);
        QQuickItem *card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up afresh on each poll, since the resize may change which card is shown
                // and a pointer kept from before could be stale.
                card = shownItem(view().contentItem(), QStringLiteral("up_next_positioned_container"));
                // The root's height is part of the condition so that a card still laid out for the
                // previous window size is not measured.
                return card && card->isVisible() && card->height() == 150 &&
                       view().rootObject()->height() == c.window.height();
            },
            nimbral::testing::kPatientWaitMs));
        QQuickItem *topBar = visualItem(QStringLiteral("desktop_pip_top_bar"));
        QQuickItem *controlBar = visualItem(QStringLiteral("desktop_pip_control_bar"));
        ASSERT_TRUE(topBar && controlBar);
        // The card and the bars have different parents, so their own x and y cannot be compared;
        // scene rectangles give them a common origin.
        const auto sceneRect = [](QQuickItem *of) {
            return of->mapRectToScene(QRectF(0, 0, of->width(), of->height()));
        };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return sceneRect(card).bottom() == sceneRect(controlBar).top() - c.gapAboveBar; },
                            nimbral::testing::kPatientWaitMs))
            << sceneRect(card).bottom() << " above a bar at " << sceneRect(controlBar).top();
        EXPECT_GE(sceneRect(card).top(), sceneRect(topBar).bottom());
        EXPECT_EQ(sceneRect(card).left(), 8);
        EXPECT_EQ(sceneRect(card).right(), c.window.width() - 8);
    }
}

TEST_F(VideoStageTest, PictureInPictureSwapsTheOverlaysForTheWindowChrome) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    // The window has its small size before the mode changes, so the swap checked below comes from
    // the mode and not from a resize.
    ASSERT_TRUE(loadStage(stage, QSize(480, 270)));
    EXPECT_EQ(item("stage_transport_bar_container")->height(), 111);
    // The chrome is not merely hidden outside the mode: no item of that name exists until the mode
    // is entered.
    EXPECT_EQ(item("desktop_pip_player"), nullptr);

    controller.m_isDesktopPipMode = true;
    emit controller.changed();
    StageRig::settle();
    ASSERT_TRUE(waitForFrame());
    ASSERT_NE(item("desktop_pip_player"), nullptr);
    EXPECT_TRUE(item("desktop_pip_control_bar")->isVisible());
    EXPECT_EQ(item("stage_transport_bar_container")->height(), 0);

    // Over the bottom-right corner the pointer takes the diagonal shape, not the stage's arrow.
    QTest::mouseMove(&view(), QPoint(474, 264));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().cursor().shape() == Qt::SizeFDiagCursor; },
                                nimbral::testing::kPatientWaitMs))
        << view().cursor().shape();
    click(QStringLiteral("pip_close_button"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage.host.calls.contains(QStringLiteral("closeMiniOrPip")); },
                                nimbral::testing::kPatientWaitMs));
}

// libmpv draws subtitles over the bottom of the picture: while a bar lies there, the engine lifts them by the bar's
// share of the stage's height, and puts them back once the bar has faded out. The picture-in-picture window's
// bar never hides.
TEST_F(VideoStageTest, SubtitlesStandAboveTheBarWhileItShowsInEveryLanguageAndInPictureInPicture) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    ASSERT_TRUE(loadStage(stage, QSize(1280, 720), kStageWithItsBarPage));
    QQuickItem *bar = item("stage_transport_bar_container");
    ASSERT_TRUE(bar);
    // Takes a callable rather than a number, so the expected value is worked out again on each
    // poll and follows a bar that is still being laid out. The tolerance absorbs floating-point
    // rounding.
    const auto liftIs = [&](auto expected) {
        return QTest::qWaitFor([&] { return std::abs(stage.rig.engine.subtitleLift() - expected()) < 1e-6; },
                               nimbral::testing::kPatientWaitMs);
    };
    const auto barShare = [&] { return bar->height() / view().rootObject()->height(); };

    int step = 0;
    for (const QLocale::Language language : {QLocale::English, QLocale::German, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        // Brings the controls back after the previous pass hid them. Each language uses a new
        // spot, x = 440, 480 and 520, so the pointer really moves each time.
        QTest::mouseMove(&view(), QPoint(400 + 40 * ++step, 300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stage.vm->flags().controlsShown; }, nimbral::testing::kPatientWaitMs));
        ASSERT_TRUE(waitForFrame());
        // Guards the next check: with a collapsed bar both the share and the lift would be 0 and
        // the comparison would pass without testing anything.
        EXPECT_GT(bar->height(), 40);
        EXPECT_TRUE(liftIs(barShare)) << stage.rig.engine.subtitleLift() << " for a bar of " << bar->height();

        ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
        ASSERT_FALSE(stage.vm->flags().controlsShown);
        EXPECT_TRUE(liftIs([] { return 0.0; })) << stage.rig.engine.subtitleLift();
    }

    // A picture wider than the stage shows letterboxed: the lift counts in its shown height.
    PlaybackSnapshot::Changes wide;
    // Scaled to the stage's width of 1280, this picture is 1280 * 1080 / 2560 = 540 high. A bar of
    // 54, for example, needs a lift of 0.1 of the picture, where the share of the 720 stage would
    // be 0.075.
    wide.videoWidth = 2560;
    wide.videoHeight = 1080;
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing, wide));
    // The last pass of the loop left the controls hidden, and without a shown bar there is no lift
    // to measure.
    QTest::mouseMove(&view(), QPoint(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.vm->flags().controlsShown; }, nimbral::testing::kPatientWaitMs));
    EXPECT_TRUE(liftIs([&] { return bar->height() / (1280.0 * 1080 / 2560); })) << stage.rig.engine.subtitleLift();

    controller.m_isDesktopPipMode = true;
    emit controller.changed();
    // The test resizes the view itself. The wide picture is still playing, so it is now 480 * 1080
    // / 2560 = 202.5 high, and the lift is the window bar's height over that.
    view().resize(QSize(480, 270));
    QQuickItem *pipBar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pipBar = visualItem(QStringLiteral("desktop_pip_control_bar"));
            return pipBar && view().rootObject()->height() == 270;
        },
        nimbral::testing::kPatientWaitMs));
    EXPECT_TRUE(liftIs([&] { return pipBar->height() / (480.0 * 1080 / 2560); })) << stage.rig.engine.subtitleLift();
    EXPECT_FALSE(stage.timers.fire(kAutoHideTimer)); // pinned: no auto-hide runs in the window
    // Checked after the attempt to fire the timer, to show that the lift stays in place.
    EXPECT_GT(stage.rig.engine.subtitleLift(), 0);
}

// Past the drag threshold the top bar and the video both start a window move; a handle keeps its drag to the end.
TEST_F(VideoStageTest, EveryPictureInPictureHandleResizesThroughALongDragAndNeverMovesTheWindow) {
    StageRig &stage = makeStage();
    testing::PlayerControllerPeer &controller = stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("news"), PlaybackStatus::playing));
    ASSERT_TRUE(loadStage(stage, QSize(480, 270)));
    controller.m_isDesktopPipMode = true;
    emit controller.changed();
    // The page's text field lies over the top-left corner.
    item("field")->setVisible(false);
    StageRig::settle();
    ASSERT_TRUE(waitForFrame());

    // Pairs a handle's object name with the direction of its drag, each part of which is -1, 0 or
    // 1.
    struct Case {
        const char *handle;
        QPoint towards;
    };
    const Case cases[] = {
        // Inwards, so that every move stays inside the test window.
        {"pip_resize_left_handle", {1, 0}},         {"pip_resize_right_handle", {-1, 0}},
        {"pip_resize_top_handle", {0, 1}},          {"pip_resize_bottom_handle", {0, -1}},
        {"pip_resize_top_left_handle", {1, 1}},     {"pip_resize_top_right_handle", {-1, 1}},
        {"pip_resize_bottom_left_handle", {1, -1}}, {"pip_resize_bottom_right_handle", {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handle);
        QQuickItem *handle = visualItem(QString::fromLatin1(c.handle));
        ASSERT_TRUE(handle);
        // The grab point is the handle's centre in scene coordinates. The drag below moves this
        // same variable along, so the release happens where the last move ended.
        QPoint at = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // The checks below read the first and last calls and an exact count, so each handle has to
        // start with an empty list.
        stage.host.calls.clear();
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at);
        // Ten moves of 4 pixels go 40 pixels along each axis concerned, far enough for another
        // drag handler to try to take over.
        for (int step = 0; step < 10; ++step)
            QTest::mouseMove(&view(), at += c.towards * 4, 5);
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at);
        StageRig::settle();
        EXPECT_FALSE(stage.host.calls.contains(QStringLiteral("startWindowDrag")))
            << stage.host.calls.join(' ').toStdString();
        // Has to stop the test when the list is empty, since the first and last entries are read
        // below.
        ASSERT_FALSE(stage.host.calls.isEmpty());
        EXPECT_EQ(stage.host.calls.first(), QStringLiteral("startWindowResize"));
        // One delta for each of the ten moves: a smaller count means that the handle lost the drag
        // on the way or that moves were merged.
        EXPECT_EQ(stage.host.calls.count(QStringLiteral("resizePipWindowByDelta")), 10)
            << stage.host.calls.join(' ').toStdString();
        EXPECT_EQ(stage.host.calls.last(), QStringLiteral("endWindowResize"));
    }
}

TEST_F(VideoStageTest, InArabicTheBannerRowMirrorsButDetailsAndResolutionStayLeftToRight) {
    // The language is set before the rig is made and the page loaded, so the stage is mirrored
    // from its first layout.
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    StageRig &stage = makeStage();
    stage.rig.build();
    stage.rig.engine.publish(
        snapshotOf(liveChannel("news"), PlaybackStatus::error,
                   {.videoWidth = 1280,
                    .videoHeight = 720,
                    .error = PlaybackError(QStringLiteral("Stream Unavailable"), QStringLiteral("Gone."),
                                           QStringLiteral("HTTP 404 from 127.0.0.1"), true)}));
    ASSERT_TRUE(loadStage(stage));

    QQuickItem *pill = item("stage_status_pill");
    QQuickItem *title = item("stage_banner_title");
    ASSERT_TRUE(pill && title);
    // An empty pill has no meaningful place in the row, so its width is checked before its
    // position.
    EXPECT_GT(pill->width(), 0);
    EXPECT_GT(pill->x(), title->x()); // the row runs right to left
    // U+200F is the right-to-left mark. As the first strong character it sets the direction of the
    // whole line, even when the text after it is Latin.
    EXPECT_TRUE(title->property("text").toString().startsWith(QChar(0x200F)));
    // U+200E is the left-to-right mark. It keeps the Latin and numeric details in reading order
    // inside the mirrored page.
    EXPECT_TRUE(item("stage_error_details_text")->property("text").toString().startsWith(QChar(0x200E)));
    EXPECT_TRUE(item("stage_resolution_text")->property("text").toString().startsWith(QChar(0x200E)));
    QQuickItem *badge = item("stage_resolution_badge");
    EXPECT_FALSE(badge->property("LayoutMirroring.enabled").toBool());
}

// No snapshot is published and the rig's engine offers no video output, so the stage shows its
// idle slate and a plain viewport in place of a video item.
TEST_F(VideoStageTest, WithoutAnOutputTheStageShowsTheLargestSixteenByNineViewport) {
    StageRig &stage = makeStage();
    stage.rig.build();
    ASSERT_TRUE(loadStage(stage, QSize(1000, 700)));
    QQuickItem *viewport = item("stage_video_aspect_viewport");
    ASSERT_TRUE(viewport);
    EXPECT_TRUE(viewport->isVisible());
    EXPECT_DOUBLE_EQ(viewport->width(), 1000);
    // The width is the limit here: 1000 * 9 / 16 = 562.5 fits into 700, whereas filling the height
    // would need a width of about 1244.
    EXPECT_DOUBLE_EQ(viewport->height(), 562.5);
    EXPECT_EQ(item("stage_video_item"), nullptr);
    EXPECT_TRUE(item("stage_idle_slate")->isVisible());
}

TEST_F(VideoStageTest, TheVideoItemSurvivesSnapshotsAndASubtitleSizeChange) {
    MpvPlaybackEngineSettings settings;
    settings.videoOutput = QStringLiteral("libmpv");
    // mpv's null audio output opens no sound device, so the test can run on a machine without one.
    settings.audioOutput = QStringLiteral("null");
    settings.timers = std::make_shared<testing::ManualTimerSource>();
    StageRig &stage = makeStage();
    m_engine = std::make_unique<MpvPlaybackEngine>(m_logger, settings);
    runTask(m_engine->setHardwareAccelerationEnabled(false));
    runTask(m_engine->initialize(), nimbral::testing::kPatientWait);
    // Builds the controller on the real engine, whose output is what makes the stage create its
    // video item.
    testing::PlayerControllerPeer &controller = stage.rig.buildOn(*m_engine);
    ASSERT_TRUE(loadStage(stage));
    // A guarded pointer turns null when the item is destroyed, which a raw pointer would not
    // reveal.
    QPointer<QQuickItem> video = item("stage_video_item");
    ASSERT_TRUE(video);
    EXPECT_FALSE(item("stage_video_aspect_viewport")->isVisible());

    // Two different volumes make the engine's state change more than once while the page is up.
    runTask(controller.setVolume(40));
    runTask(controller.setVolume(60));
    PlaybackPreferences::Changes bigger;
    bigger.subtitleFontSize = 40.0;
    runTask(controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(bigger)));
    StageRig::settle();
    EXPECT_DOUBLE_EQ(stage.vm->layout().subtitleFontSize, 40);
    EXPECT_EQ(stage.vm->position().volume, 60);
    EXPECT_TRUE(waitForFrame());
    // Checks identity as well as presence: an item recreated under the same name would be a
    // different object, and the guarded pointer would no longer match it.
    EXPECT_EQ(item("stage_video_item"), video.data());
    EXPECT_TRUE(video);
}

// A channel named with a hundred thousand or a million letters and no space connects: the stage names it in its
// opening card without holding the window, as far as the card has room.
// The window's thread is held by its own work between two turns of its loop; the render thread's first
// compile of a software shader, which it may wait for, is not the view's doing.
TEST_F(VideoStageTest, ConnectingToAChannelWithAHugeNameDoesNotHoldTheWindow) {
    StageRig &stage = makeStage();
    stage.rig.build();
    stage.rig.engine.publish(snapshotOf(liveChannel("short"), PlaybackStatus::opening));
    // Loading with a short name first puts the opening card on screen, so the cost of creating the
    // page stays out of the timing below.
    ASSERT_TRUE(loadStage(stage));
    for (const int letters : {100'000, 1'000'000}) {
        SCOPED_TRACE(letters);
        // Built before the probe starts, so that allocating up to a million letters is not counted
        // as the stage's work.
        const PlaybackSnapshot opening =
            snapshotOf(liveChannel("long", QString(letters, QChar(u'w'))), PlaybackStatus::opening);
        testing::EventLoopProbe probe;
        stage.rig.engine.publish(opening);
        ASSERT_TRUE(waitForFrame());
        // The second frame keeps the probe running over work that the first one leaves for a later
        // turn of the loop.
        ASSERT_TRUE(waitForFrame());
        EXPECT_LT(probe.busiestStretch(), 100ms);
        QQuickItem *text = item("stage_connecting_text");
        ASSERT_TRUE(text && text->isVisible());
        // U+2068 opens a first-strong isolate, which lets the name take its own direction without
        // disturbing the sentence around it.
        EXPECT_TRUE(text->property("text").toString().startsWith(QStringLiteral("Connecting to \u2068www")));
        EXPECT_TRUE(text->property("truncated").toBool()) << "the card ends the name with an ellipsis";
        // Caps the card's text at four lines, however long the name is.
        EXPECT_LE(text->height(), 4 * text->property("lineHeight").toDouble());
        // Goes back to the short name, so the next pass again measures a change from a short name
        // to a huge one.
        stage.rig.engine.publish(snapshotOf(liveChannel("short"), PlaybackStatus::opening));
        ASSERT_TRUE(waitForFrame());
    }
}

} // namespace
} // namespace nimbral
