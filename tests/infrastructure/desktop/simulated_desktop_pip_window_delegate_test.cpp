/*
 * Checks the delegate that keeps picture-in-picture bounds purely in memory, so no window, port or
 * display is needed. The tests drive it through entry, drag, step, edge resize and exit, then
 * compare the current bounds, the remembered bounds and the call counters. Current bounds exist
 * only while picture-in-picture is on, whereas the remembered ones outlive an exit and place the
 * next entry.
 */
#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"

#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "infrastructure/desktop/geometry_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace nimbral {
namespace {

using testing::runTask;

// The default 440 x 248 window with its right and bottom edges 24 in from a 1920 x 1040 work area:
// 1920 - 24 = 1896 and 1040 - 24 = 1016.
const QRectF defaultWindow = rectFromEdges(1456, 768, 1896, 1016);

TEST(SimulatedDesktopPipWindowDelegateTest, FirstEntryUsesTheDefaultCornerAndADragIsRememberedForTheNext) {
    SimulatedDesktopPipWindowDelegate pip;
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), std::nullopt);

    EXPECT_TRUE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(pip.currentPipWindowBounds(), defaultWindow);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), defaultWindow);

    // One call stands for a whole drag and shifts the window by 20 left and 20 up, so 1456,768
    // becomes 1436,748.
    pip.startWindowDrag();
    EXPECT_TRUE(runTask(pip.exitPipWindow(true)));
    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    EXPECT_FALSE(pip.canMakePipLarger());

    EXPECT_TRUE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(1436, 748, 1876, 996));
    EXPECT_EQ(pip.enterCount(), 2);
    EXPECT_EQ(pip.exitCount(), 1);
    EXPECT_EQ(pip.dragCount(), 1);
}

TEST(SimulatedDesktopPipWindowDelegateTest, PreferredBoundsArePlacedOnTheScreen) {
    SimulatedDesktopPipWindowDelegate pip;
    // The 2000 x 1100 request is cut to the largest size, 960 x 540, and its corner is pushed in
    // to the margin of 8.
    EXPECT_TRUE(runTask(pip.enterPipWindow(rectFromEdges(-50, -50, 1950, 1050))));
    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(8, 8, 968, 548));
    EXPECT_FALSE(pip.canMakePipLarger());
    EXPECT_TRUE(pip.canMakePipSmaller());
}

TEST(SimulatedDesktopPipWindowDelegateTest, StepStartedWithoutAwaitingHasAlreadyMovedTheBounds) {
    SimulatedDesktopPipWindowDelegate pip;
    runTask(pip.enterPipWindow());

    // Kept unawaited on purpose: callers may read the new bounds as soon as the call returns.
    QCoro::Task<bool> pending = pip.stepPipWindowSize(true);
    const QRectF stepped = rectFromEdges(1356, 712, 1896, 1016); // bottom-right corner unchanged
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), stepped);
    EXPECT_EQ(pip.currentPipWindowBounds(), stepped);
    EXPECT_TRUE(runTask(std::move(pending)));
    EXPECT_EQ(pip.resizeCount(), 1);

    // Already 960 wide, the maximum, so the step is refused and the bounds stay, yet the attempt
    // is still counted.
    runTask(pip.enterPipWindow(rectFromEdges(100, 100, 1060, 640)));
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(100, 100, 1060, 640));
    EXPECT_EQ(pip.resizeCount(), 2);
}

TEST(SimulatedDesktopPipWindowDelegateTest, CornerResizeSumsTheDeltasFromTheStartBounds) {
    SimulatedDesktopPipWindowDelegate pip;
    runTask(pip.enterPipWindow());

    pip.startWindowResize(DesktopPipWindowGeometry::hitTopLeft);
    // The deltas add up to 312,132, which would leave 128 x 116. The minimum of 320 x 180 holds
    // instead, and the fixed bottom-right corner gives 1896 - 320 = 1576 and 1016 - 180 = 836.
    for (int i = 0; i < 6; ++i)
        pip.resizePipWindowByDelta(DesktopPipWindowGeometry::hitTopLeft, QPointF(52, 22));
    pip.endWindowResize();

    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(1576, 836, 1896, 1016));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1576, 836, 1896, 1016));
    EXPECT_EQ(pip.resizeCount(), 7);
    EXPECT_FALSE(pip.canMakePipSmaller());
    EXPECT_TRUE(pip.canMakePipLarger());
}

TEST(SimulatedDesktopPipWindowDelegateTest, ResizeWithAnotherEdgeStartsAfreshFromTheCurrentBounds) {
    SimulatedDesktopPipWindowDelegate pip;
    runTask(pip.enterPipWindow());

    // No startWindowResize comes first, so the first delta opens the resize itself. The change of
    // edge then starts from the 340 x 248 left by it, and both changes survive: right 1796, bottom
    // 976.
    pip.resizePipWindowByDelta(DesktopPipWindowGeometry::hitRight, QPointF(-100, 0));
    pip.resizePipWindowByDelta(DesktopPipWindowGeometry::hitBottom, QPointF(0, -40));

    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(1456, 768, 1796, 976));
}

TEST(SimulatedDesktopPipWindowDelegateTest, WhileOffOnlyTheCountersMove) {
    SimulatedDesktopPipWindowDelegate pip;
    runTask(pip.enterPipWindow());
    runTask(pip.exitPipWindow(false));

    pip.resizePipWindowByDelta(DesktopPipWindowGeometry::hitRight, QPointF(100, 0));
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    // Leaving while already off still succeeds and is counted.
    EXPECT_TRUE(runTask(pip.exitPipWindow(true)));

    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), defaultWindow);
    EXPECT_EQ(pip.resizeCount(), 1);
    EXPECT_EQ(pip.exitCount(), 2);
    EXPECT_FALSE(pip.canMakePipSmaller());
}

} // namespace
} // namespace nimbral
