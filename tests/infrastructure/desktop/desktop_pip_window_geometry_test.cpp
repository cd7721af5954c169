/*
 * Checks the size and position rules for a small 16:9 window, in logical units and without a real
 * window. The tables cover stepping through preset sizes, deriving a height from a width, dragging
 * edges or corners, and bringing saved bounds back into a work area. The same minimum of 320 x 180
 * and maximum of 960 x 540 run through these rules, except where a drag case passes its own
 * limits. Expected values are exact whole numbers, so a change in rounding shows up here.
 */
#include "infrastructure/desktop/desktop_pip_window_geometry.h"

#include "infrastructure/desktop/geometry_print.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace nimbral {
namespace {

using Geometry = DesktopPipWindowGeometry;

TEST(DesktopPipWindowGeometryTest, NextStepSizeClimbsThePresetLadderByWidth) {
    struct Case {
        QSizeF current;
        bool larger;
        QSizeF expected;
    };
    // Going down mirrors going up: a preset must be more than 8 narrower. From 389 the preset 380
    // is 9 away and is taken; from 388 it is only 8 away, so 320 follows. Above the maximum,
    // "larger" still answers 960 x 540, which makes a 1200 wide window smaller.
    const Case cases[] = {
        {{440, 248}, true, {540, 304}},  {{440, 248}, false, {380, 214}},
        {{431, 242}, true, {440, 248}}, // 440 is more than 8 wider
        {{432, 243}, true, {540, 304}}, // 440 is only 8 wider, so it is skipped
        {{768, 432}, true, {832, 468}}, // past the presets: 64 wider, 16:9
        {{832, 468}, true, {896, 504}},  {{896, 504}, true, {960, 540}},
        {{960, 540}, true, {960, 540}},  {{1200, 700}, true, {960, 540}},
        {{389, 219}, false, {380, 214}}, {{388, 218}, false, {320, 180}},
        {{320, 180}, false, {320, 180}}, {{100, 50}, false, {320, 180}},
        {{440, 100}, true, {540, 304}}, // the height plays no part; presets keep their listed height
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current.width() << (c.larger ? " larger" : " smaller"));
        EXPECT_EQ(Geometry::nextStepSize(c.current, c.larger), c.expected);
    }
}

TEST(DesktopPipWindowGeometryTest, ClampAspectPreservedSizeRoundsHalvesAwayFromZero) {
    struct Case {
        double width;
        QSizeF expected;
    };
    // The width is limited and rounded first, then the height is taken from it: 600 * 9 / 16 =
    // 337.5 gives 338. NaN falls back to the minimum.
    const Case cases[] = {
        {100, {320, 180}},
        {600, {600, 338}},
        {5000, {960, 540}},
        {440, {440, 248}},   // 247.5 rounds up
        {440.5, {441, 248}}, // the width itself is rounded first
        {std::numeric_limits<double>::quiet_NaN(), {320, 180}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Geometry::clampAspectPreservedSize(c.width), c.expected);
    }
}

TEST(DesktopPipWindowGeometryTest, ComputeResizedBoundsMovesTheGrabbedEdgesWithinTheLimits) {
    const QRectF start = rectFromEdges(100, 100, 540, 348);
    struct Case {
        const char *name;
        QRectF start;
        QPointF delta;
        // Codes 10 to 17 each name an edge or a corner; 9 lies outside that range and moves
        // nothing.
        int edge;
        QSizeF minSize;
        QSizeF maxSize;
        QRectF expected;
    };
    const QSizeF lo = Geometry::minimumSize;
    const QSizeF hi = Geometry::maximumSize;
    // The side opposite the grabbed one stays put when a limit is reached. Dragging the top-left
    // by (312, 132) would leave 128 x 116, so the size becomes 320 x 180, left is 540 - 320 = 220
    // and top is 348 - 180 = 168. Limits apply just to the dragged direction: in the last case the
    // height stays 248 although the minimum is 270. Rounding works on position and size, not on
    // the far edges: left 100.4 and width 440.2 become 100 and 440, so right is 540, not 541.
    const Case cases[] = {
        {"left edge outwards", start, {-28, 0}, 10, lo, hi, rectFromEdges(72, 100, 540, 348)},
        {"top-left to the minimum", start, {312, 132}, 13, lo, hi, rectFromEdges(220, 168, 540, 348)},
        {"right edge to the maximum", start, {600, 0}, 11, lo, hi, rectFromEdges(100, 100, 1060, 348)},
        {"left edge far inwards keeps the right side", start, {1000, 0}, 10, lo, hi, rectFromEdges(220, 100, 540, 348)},
        {"top edge", start, {0, -20}, 12, lo, hi, rectFromEdges(100, 80, 540, 348)},
        {"bottom edge to the maximum", start, {0, 400}, 15, lo, hi, rectFromEdges(100, 100, 540, 640)},
        {"bottom-right corner inwards", start, {-500, -500}, 17, lo, hi, rectFromEdges(100, 100, 420, 280)},
        {"top-right corner", start, {60, -30}, 14, lo, hi, rectFromEdges(100, 70, 600, 348)},
        {"bottom-left corner", start, {-60, 30}, 16, lo, hi, rectFromEdges(40, 100, 540, 378)},
        {"unknown code only rounds",
         rectFromEdges(100.4, 99.5, 540.6, 348.2),
         {50, 50},
         9,
         lo,
         hi,
         rectFromEdges(100, 100, 540, 349)},
        {"maximum below minimum gives the minimum",
         start,
         {100, 0},
         11,
         {480, 270},
         {400, 200},
         rectFromEdges(100, 100, 580, 348)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Geometry::computeResizedBounds(c.start, c.delta, c.edge, c.minSize, c.maxSize), c.expected);
    }
}

TEST(DesktopPipWindowGeometryTest, ClampSavedBoundsToWorkAreaKeepsTheMarginWhenTheWindowFits) {
    const QRectF screen = rectFromEdges(0, 0, 1920, 1040);
    struct Case {
        const char *name;
        QRectF bounds;
        QRectF workArea;
        QRectF expected;
    };
    // The size is limited first, then the position. Past the bottom-right, left becomes 1920 - 8 -
    // 440 = 1472. If the work area is too narrow, the left margin wins and the window runs over
    // the right side: 8 to 448 in an area 300 wide. The margin counts from the work area's own
    // origin, so on the second monitor left is 1920 + 8 = 1928.
    const Case cases[] = {
        {"too large and off the top-left", rectFromEdges(-50, -50, 1950, 1050), screen, rectFromEdges(8, 8, 968, 548)},
        {"past the bottom-right", rectFromEdges(1800, 900, 2240, 1148), screen, rectFromEdges(1472, 784, 1912, 1032)},
        {"too small", rectFromEdges(100, 100, 300, 200), screen, rectFromEdges(100, 100, 420, 280)},
        {"work area narrower than the window", rectFromEdges(100, 100, 540, 348), rectFromEdges(0, 0, 300, 1040),
         rectFromEdges(8, 100, 448, 348)},
        {"second monitor to the right", rectFromEdges(100, 100, 540, 348), rectFromEdges(1920, 0, 3840, 1040),
         rectFromEdges(1928, 100, 2368, 348)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Geometry::clampSavedBoundsToWorkArea(c.bounds, c.workArea), c.expected);
    }
}

} // namespace
} // namespace nimbral
