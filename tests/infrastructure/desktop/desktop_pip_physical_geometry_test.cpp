/*
 * Checks the placement arithmetic that turns size and margin rules kept in logical units into
 * whole physical pixels. The tables feed in window rectangles, work areas and a scale factor, and
 * compare the result of opening, stepping, dragging and restoring a window. An empty optional
 * stands for "no usable placement" or "no change". The functions are called statically with all
 * their inputs, so the cases don't depend on each other or on a real screen.
 */
#include "infrastructure/desktop/desktop_pip_physical_geometry.h"

#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "infrastructure/desktop/geometry_print.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace nimbral {
namespace {

using Physical = DesktopPipPhysicalGeometry;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DesktopPipPhysicalGeometryTest, EntryPlacementScalesLogicalRulesToPhysicalPixels) {
    struct Case {
        const char *name;
        // Remembered bounds in logical units; none asks for the default placement at the bottom
        // right.
        std::optional<QRectF> reuse;
        // Already in physical pixels, unlike the remembered bounds, so the scale is not applied to
        // it.
        QRectF workArea;
        double scale;
        std::optional<QRect> expected;
    };
    const QRectF screen(0, 0, 1920, 1040);
    // At scale 1.5 the default 440 x 248 becomes 660 x 372 and its margin of 24 becomes 36, so
    // left is 2560 - 660 - 36 = 1864 and top is 1400 - 372 - 36 = 992. Whether the default fits at
    // all is judged with a smaller margin of 8: a width of 447 is one short of 440 + 8 and gives
    // none. Remembered bounds are limited and moved instead of refused, and NaN bounds end at the
    // minimum size in the top-left corner.
    const Case cases[] = {
        {"default at 96 DPI", std::nullopt, screen, 1.0, QRect(1456, 768, 440, 248)},
        {"default at 144 DPI", std::nullopt, QRectF(0, 0, 2560, 1400), 1.5, QRect(1864, 992, 660, 372)},
        {"unknown scale counts as 1", std::nullopt, screen, 0.0, QRect(1456, 768, 440, 248)},
        {"default size capped at a full-HD screen", std::nullopt, QRectF(0, 0, 7680, 4320), 5.0,
         QRect(5640, 3120, 1920, 1080)},
        {"default on a monitor to the right", std::nullopt, QRectF(1920, 0, 1920, 1040), 1.0,
         QRect(3376, 768, 440, 248)},
        {"work area narrower than the default plus the margin", std::nullopt, QRectF(0, 0, 447, 1040), 1.0,
         std::nullopt},
        {"work area lower than the default plus the margin", std::nullopt, QRectF(0, 0, 1920, 255), 1.0, std::nullopt},
        {"preferred bounds at scale 2", rectFromEdges(100, 100, 540, 348), QRectF(0, 0, 3840, 2160), 2.0,
         QRect(200, 200, 880, 496)},
        {"preferred bounds beyond the screen", rectFromEdges(-50, -50, 1950, 1050), screen, 1.0, QRect(8, 8, 960, 540)},
        {"unreadable preferred bounds", QRectF(nan, nan, nan, nan), screen, 1.0, QRect(8, 8, 320, 180)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Physical::entryPlacement(c.reuse, c.workArea, c.scale), c.expected);
    }
}

TEST(DesktopPipPhysicalGeometryTest, ConversionsRoundEachSideOnItsOwn) {
    // 144 DPI: the default window of 2560 x 1400 remembers 1243, 661, 1683, 909.
    EXPECT_EQ(Physical::physicalToLogical(QRectF(1864, 992, 660, 372), 1.5), rectFromEdges(1243, 661, 1683, 909));
    // A scale that is not positive counts as 1, so the rectangle comes back unchanged.
    EXPECT_EQ(Physical::physicalToLogical(QRectF(1864, 992, 660, 372), -2.0), QRectF(1864, 992, 660, 372));
    // Going back is not exact: 1243 * 1.5 = 1864.5 rounds up to 1865, one pixel right of the 1864
    // this logical value came from.
    EXPECT_EQ(Physical::logicalToPhysical(QRectF(1243, 661, 440, 248), 1.5), QRect(1865, 992, 660, 372));
    // A side too large for an int gives none instead of an overflowed rectangle.
    EXPECT_EQ(Physical::logicalToPhysical(QRectF(0, 0, 1e12, 10), 1.0), std::nullopt);
}

TEST(DesktopPipPhysicalGeometryTest, SavedWindowRectKeepsThePositionAndBoundsTheSize) {
    // Width and height are bounded separately, between 640 x 480 and 7680 x 4320, without keeping
    // the aspect ratio. A negative left is kept as it is.
    EXPECT_EQ(Physical::savedWindowRect(QRect(-10, 20, 500, 300)), QRect(-10, 20, 640, 480));
    EXPECT_EQ(Physical::savedWindowRect(QRect(0, 0, 8000, 5000)), QRect(0, 0, 7680, 4320));
    EXPECT_EQ(Physical::savedWindowRect(QRect(5, 6, 1000, 700)), QRect(5, 6, 1000, 700));
}

TEST(DesktopPipPhysicalGeometryTest, StepKeepsTheBottomRightCornerInsideTheWorkArea) {
    struct Case {
        const char *name;
        QRect window;
        double scale;
        bool larger;
        QRectF workArea;
        // None means the step would change nothing, and then no placement is asked for.
        std::optional<QSize> size;
        std::optional<QRect> placed;
    };
    const QRectF screen(0, 0, 1920, 1040);
    // The step is chosen in logical units and scaled back: 660 / 1.5 = 440 steps down to 380 x
    // 214, which is 570 x 321 in pixels. The right edge stays at 1864 + 660 = 2524, so left
    // becomes 2524 - 570 = 1954. From (8, 8) a larger window would start at 448 - 540 = -92, so it
    // is pushed back to the margin of 8 and the corner gives way.
    const Case cases[] = {
        {"larger from the default", QRect(1456, 768, 440, 248), 1.0, true, screen, QSize(540, 304),
         QRect(1356, 712, 540, 304)},
        {"smaller at 144 DPI", QRect(1864, 992, 660, 372), 1.5, false, QRectF(0, 0, 2560, 1400), QSize(570, 321),
         QRect(1954, 1043, 570, 321)},
        {"larger at 144 DPI", QRect(1864, 992, 660, 372), 1.5, true, QRectF(0, 0, 2560, 1400), QSize(810, 456),
         QRect(1714, 908, 810, 456)},
        {"pushed back in at the top-left", QRect(8, 8, 440, 248), 1.0, true, screen, QSize(540, 304),
         QRect(8, 8, 540, 304)},
        {"already the largest", QRect(100, 100, 960, 540), 1.0, true, screen, std::nullopt, std::nullopt},
        {"a change below 2 pixels is none", QRect(100, 100, 959, 539), 1.0, true, screen, std::nullopt, std::nullopt},
        {"larger than the work area", QRect(8, 8, 440, 248), 1.0, true, QRectF(0, 0, 500, 400), QSize(540, 304),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QSize> size = Physical::stepSize(c.window, c.scale, c.larger);
        EXPECT_EQ(size, c.size);
        if (size) {
            EXPECT_EQ(Physical::stepPlacement(c.window, *size, c.workArea), c.placed);
        }
    }
}

TEST(DesktopPipPhysicalGeometryTest, ResizeMovementFollowsTheCursorUnlessItStayedStill) {
    struct Case {
        const char *name;
        std::optional<QPointF> start;
        std::optional<QPointF> current;
        // The movement summed up in logical units, used when the cursor positions can't tell.
        QPointF accumulated;
        double scale;
        QPointF expected;
    };
    // Cursor positions are physical already, so their difference is taken unscaled: (-100, 50)
    // even at scale 2. The accumulated movement is multiplied by the scale, (10, -4) at 2.0 giving
    // (20, -8). A cursor that is only 0.3 pixels off counts as still.
    const Case cases[] = {
        {"no cursor at the start", std::nullopt, QPointF(50, 50), QPointF(10, -4), 2.0, QPointF(20, -8)},
        {"cursor unreadable now", QPointF(0, 0), std::nullopt, QPointF(10, -4), 1.5, QPointF(15, -6)},
        {"cursor still", QPointF(300, 300), QPointF(300.3, 299.7), QPointF(312, 132), 1.0, QPointF(312, 132)},
        {"cursor moved", QPointF(300, 300), QPointF(200, 350), QPointF(1, 1), 2.0, QPointF(-100, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Physical::resizeMovement(c.start, c.current, c.accumulated, c.scale), c.expected);
    }
}

TEST(DesktopPipPhysicalGeometryTest, ResizedPlacementScalesTheSizeLimits) {
    // Six still-cursor moves of (52, 22) on the top-left corner end at the minimum, bottom-right unmoved.
    EXPECT_EQ(Physical::resizedPlacement(QRectF(1456, 768, 440, 248), QPointF(312, 132),
                                         DesktopPipWindowGeometry::hitTopLeft, 1.0),
              QRect(1576, 836, 320, 180));
    // The width would be 880 - 1000, so it stops at the logical minimum of 320 times 2 = 640. The
    // height is not touched by a right-edge drag.
    EXPECT_EQ(Physical::resizedPlacement(QRectF(200, 200, 880, 496), QPointF(-1000, 0),
                                         DesktopPipWindowGeometry::hitRight, 2.0),
              QRect(200, 200, 640, 496));
    // 496 + 1000 = 1496 is cut to the maximum height of 540 * 2 = 1080.
    EXPECT_EQ(Physical::resizedPlacement(QRectF(200, 200, 880, 496), QPointF(0, 1000),
                                         DesktopPipWindowGeometry::hitBottom, 2.0),
              QRect(200, 200, 880, 1080));
}

} // namespace
} // namespace nimbral
