#include "presentation/widgets/home/shelf_geometry.h"

#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

TEST(ShelfGeometryTest, StripHeightFollowsTheClampedTextScale) {
    const std::pair<double, int> cases[] = {{0.8, 196}, {1.0, 196}, {1.25, 219}, {1.5, 242}, {2.0, 242}};
    for (const auto &[scale, height] : cases) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(ShelfGeometry::stripHeight(scale), height);
    }
}

TEST(ShelfGeometryTest, CardWidthLeavesRoomInNarrowFrames) {
    const std::pair<double, double> cases[] = {{900, 392}, {460, 392}, {459, 392}, {400, 376}, {310, 300}, {100, 300}};
    for (const auto &[available, width] : cases) {
        SCOPED_TRACE(available);
        EXPECT_EQ(ShelfGeometry::cardWidth(available), width);
    }
}

TEST(ShelfGeometryTest, WheelMovesAlongTheStripByTheLargerDeltaWithinTheExtent) {
    struct Case {
        double offset, dx, dy;
        std::optional<double> target;
    };
    const Case cases[] = {
        {0, 0, 120, 120},            // a vertical wheel moves the strip sideways
        {400, 0, 120, 500},          // stops at the end
        {500, 0, 120, std::nullopt}, // already there: nothing to do
        {100, -30, 10, 70},          // the larger horizontal delta wins
        {100, 40, -40, 60},          // a tie takes the vertical delta
        {100, 0, 0, std::nullopt},   // no step
        {20, 0, -120, 0},            // stops at the start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.dx << " " << c.dy);
        EXPECT_EQ(ShelfGeometry::wheelTarget(c.offset, c.dx, c.dy, 0, 500), c.target);
    }
}

} // namespace
} // namespace nimbral
