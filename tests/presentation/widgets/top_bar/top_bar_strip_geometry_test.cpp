#include "presentation/widgets/top_bar/top_bar_strip_geometry.h"

#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using TopBarStripGeometry::kFadeWidth;

TEST(TopBarStripGeometryTest, AWheelMovesTheStripTowardsItsEndWhenRolledDownInEitherDirection) {
    struct Case {
        double offset, dx, dy;
        bool rightToLeft;
        std::optional<double> target;
    };
    const Case cases[] = {
        {0, 0, 120, false, 120},            // rolled down: towards the end
        {0, 0, 120, true, 120},             // the same in a right-to-left UI, whose end lies on the left
        {300, 0, -120, true, 180},          // rolled up: back towards Home
        {450, 0, 120, false, 500},          // stops at the end
        {500, 0, 120, false, std::nullopt}, // already there
        {10, 0, -120, false, 0},            // stops at the start
        {100, 60, 10, false, 160},          // a horizontal scroll to the right moves right...
        {100, 60, 10, true, 40},            // ...which is back towards the start when mirrored
        {100, 40, -40, true, 60},           // a tie takes the vertical delta
        {100, 0, 0, false, std::nullopt},   // no step
        {100, 0, 0.3, false, std::nullopt}, // less than half a pixel
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.dx << " " << c.dy << " rtl " << c.rightToLeft);
        EXPECT_EQ(TopBarStripGeometry::wheelTarget(c.offset, 500, c.dx, c.dy, c.rightToLeft), c.target);
    }
    EXPECT_EQ(TopBarStripGeometry::wheelTarget(0, 0, 0, 120, false), std::nullopt) << "a strip that fits";
}

// A viewport of 400 over a strip of 900 (extent 500): the fades take 28 px at each edge the strip continues
// past, so the clear room is 344 in the middle, 372 at either end.
TEST(TopBarStripGeometryTest, RevealingAControlBringsItWholeAndClearOfTheFadesByTheShortestMove) {
    struct Case {
        const char *what;
        double offset, itemStart, itemEnd, target;
    };
    const Case cases[] = {
        {"already clear", 100, 140, 300, 100},
        {"under the end fade", 0, 250, 390, 390 + kFadeWidth - 400},
        {"past the end", 0, 600, 760, 760 + kFadeWidth - 400},
        {"under the start fade", 200, 210, 330, 210 - kFadeWidth},
        {"before the start", 400, 100, 240, 100 - kFadeWidth},
        {"near the start, which has no fade", 200, 20, 150, 0},
        {"near the end, which has no fade", 0, 780, 900, 500},
        {"at the clear room's edges", 100, 100 + kFadeWidth, 500 - kFadeWidth, 100},
        {"wider than the clear room shows its start", 0, 300, 700, 300 - kFadeWidth},
        {"an offset out of range is clamped first", 900, 800, 880, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double target = TopBarStripGeometry::revealOffset(c.offset, 500, 400, c.itemStart, c.itemEnd);
        EXPECT_DOUBLE_EQ(target, c.target);
        const double clearFrom = target + (TopBarStripGeometry::continuesBeforeStart(target) ? kFadeWidth : 0);
        const double clearTo = target + 400 - (TopBarStripGeometry::continuesPastEnd(target, 500) ? kFadeWidth : 0);
        if (c.itemEnd - c.itemStart <= 400 - 2 * kFadeWidth) {
            EXPECT_GE(c.itemStart, clearFrom);
            EXPECT_LE(c.itemEnd, clearTo);
        }
    }
    EXPECT_EQ(TopBarStripGeometry::revealOffset(0, 0, 400, 300, 390), 0) << "a strip that fits never moves";
}

TEST(TopBarStripGeometryTest, TheStripContinuesPastAnEdgeByMoreThanHalfAPixel) {
    EXPECT_FALSE(TopBarStripGeometry::continuesBeforeStart(0.5));
    EXPECT_TRUE(TopBarStripGeometry::continuesBeforeStart(0.6));
    EXPECT_TRUE(TopBarStripGeometry::continuesPastEnd(499.4, 500));
    EXPECT_FALSE(TopBarStripGeometry::continuesPastEnd(499.5, 500));
    EXPECT_FALSE(TopBarStripGeometry::continuesPastEnd(0, 0));
}

} // namespace
} // namespace nimbral
