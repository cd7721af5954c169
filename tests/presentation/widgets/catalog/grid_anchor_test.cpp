#include "presentation/widgets/catalog/grid_anchor.h"

#include <gtest/gtest.h>

#include <optional>

namespace nimbral {
namespace {

// Medium posters: content width 900 gives 5 columns and stride 342.4, 600 gives 3 columns, tile height 354
// and stride 376 (maximum widths 948 and 648).
class GridAnchorTest : public ::testing::Test {
protected:
    std::optional<double> layout(double contentWidth, double offset, int64_t items = 200, bool newList = false,
                                 bool attached = true, double viewport = 800) {
        const auto metrics = PosterGridGeometry::compute(CatalogPosterSize::medium, contentWidth + 48, 1);
        return GridAnchor::relayout(state, metrics, {newList, items, attached, offset, viewport});
    }

    GridAnchor::State state;
};

TEST_F(GridAnchorTest, TheFirstLayoutOnlyRecordsTheGeometry) {
    EXPECT_EQ(layout(900, 1000), std::nullopt);
    EXPECT_EQ(state.lastColumnCount, 5);
    EXPECT_DOUBLE_EQ(state.lastRowStride.value(), 342.4);
    EXPECT_EQ(state.anchorItemIndex, std::nullopt);
    EXPECT_EQ(state.lastAnchoredOffset, std::nullopt);
}

TEST_F(GridAnchorTest, NarrowingKeepsTheTopItemAtTheTop) {
    layout(900, 1000);
    // Old row floor(983 / 342.4) = 2 starts with item 10; with 3 columns it is in row 3.
    EXPECT_EQ(layout(600, 1000), 3 * 376.0 + 18);
    EXPECT_EQ(state.anchorItemIndex, 10);
    EXPECT_EQ(state.lastAnchoredOffset, 1146);
    EXPECT_EQ(state.lastColumnCount, 3);
}

TEST_F(GridAnchorTest, OffsetsNearTheTopStay) {
    struct Case {
        double offset;
        std::optional<double> target;
        int64_t anchor;
    };
    const Case cases[] = {{0, std::nullopt, 0},
                          {19, std::nullopt, 0},
                          {19.5, 18, 0},
                          {358, 18, 0},
                          {360, 394, 5}}; // row 1's edge at 360.4 is within a pixel of the top
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        state = {};
        layout(900, c.offset);
        EXPECT_EQ(layout(600, c.offset), c.target);
        EXPECT_EQ(state.anchorItemIndex, c.anchor);
        EXPECT_EQ(state.lastAnchoredOffset, c.target.value_or(c.offset));
    }
}

TEST_F(GridAnchorTest, SmallResizesWithoutScrollingKeepOneAnchor) {
    layout(900, 1000);
    double offset = *layout(600, 1000);
    // Read from the offset alone, 1146 would name item 9 (row 3 of 3 columns) and 1131 item 9 too.
    for (const double width : {590.0, 580.0, 600.0, 610.0}) {
        SCOPED_TRACE(width);
        const auto target = layout(width, offset + 1); // the view may settle within 1.5
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(state.anchorItemIndex, 10);
        offset = *target;
    }
}

TEST_F(GridAnchorTest, ScrollingPicksANewAnchor) {
    layout(900, 1000);
    layout(600, 1000); // anchored item 10 at 1146
    // 2000 is more than 1.5 away: old row floor(1983 / 376) = 5 starts with item 15, row 5 at 590 wide.
    const auto metrics590 = PosterGridGeometry::compute(CatalogPosterSize::medium, 638, 1);
    EXPECT_NEAR(layout(590, 2000).value(), 5 * metrics590.rowStride + 18, 1e-9);
    EXPECT_EQ(state.anchorItemIndex, 15);
}

TEST_F(GridAnchorTest, OnlyAChangeOfColumnsOrOfMoreThanHalfAPixelOfStrideMoves) {
    struct Case {
        const char *name;
        double secondWidth;
        double viewport;
        bool anchors;
    };
    const Case cases[] = {
        {"stride +0.3, same columns", 600.6, 800, false}, // 1.5 · 0.6 / 3
        {"stride +1, same columns", 602, 800, true},
        {"only the height changed", 600, 500, false},
        {"columns changed", 900, 800, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state = {};
        layout(600, 1000);
        EXPECT_EQ(layout(c.secondWidth, 1000, 200, false, true, c.viewport).has_value(), c.anchors);
    }
}

TEST_F(GridAnchorTest, ANewListNeverAnchorsButKeepsTheGeometry) {
    layout(900, 1000);
    layout(600, 1000);
    ASSERT_EQ(state.anchorItemIndex, 10);
    EXPECT_EQ(layout(900, 1000, 200, /*newList=*/true), std::nullopt);
    EXPECT_EQ(state.anchorItemIndex, std::nullopt);
    EXPECT_EQ(state.lastAnchoredOffset, std::nullopt);
    EXPECT_EQ(state.lastColumnCount, 5);
    // The next relayout of that list reads its top row with the recorded 5 columns: floor(583 / 342.4) = 1.
    EXPECT_EQ(layout(600, 600), 376.0 + 18); // item 5, row 1
    EXPECT_EQ(state.anchorItemIndex, 5);
}

TEST_F(GridAnchorTest, NothingToAnchorWithoutAScrollViewOrItems) {
    layout(900, 1000);
    EXPECT_EQ(layout(600, 1000, 200, false, /*attached=*/false), std::nullopt);
    EXPECT_EQ(state.lastColumnCount, 3); // the geometry is still recorded
    EXPECT_EQ(layout(900, 1000, 0), std::nullopt);
    EXPECT_EQ(state.anchorItemIndex, std::nullopt);
}

TEST_F(GridAnchorTest, NearTheEndTheTargetClampsToTheLayoutThenToTheRealExtent) {
    // 30 items widening from 3 to 5 columns: old row floor(2983 / 376) = 7 starts with item 21, row 4 at
    // 5 columns (1387.6), beyond M = 6 · 320.4 + 46 + 5 · 22 − 800 = 1278.4.
    layout(600, 3000, 30);
    const auto target = layout(900, 3000, 30);
    ASSERT_TRUE(target.has_value());
    EXPECT_NEAR(*target, 1278.4, 1e-9);
    EXPECT_EQ(state.anchorItemIndex, 21);

    EXPECT_EQ(GridAnchor::settle(state, *target, 1270, *target), 1270);
    EXPECT_EQ(state.lastAnchoredOffset, 1270);
    EXPECT_EQ(GridAnchor::settle(state, *target, 1278.0, *target), std::nullopt); // 0.4 away: no jump
    EXPECT_EQ(state.lastAnchoredOffset, 1278.0);
    EXPECT_EQ(GridAnchor::settle(state, *target, 2000, 1200), *target);
}

TEST_F(GridAnchorTest, ResetForgetsEverything) {
    layout(900, 1000);
    layout(600, 1000);
    GridAnchor::reset(state);
    EXPECT_EQ(state.lastColumnCount, std::nullopt);
    EXPECT_EQ(state.lastRowStride, std::nullopt);
    EXPECT_EQ(state.anchorItemIndex, std::nullopt);
    EXPECT_EQ(state.lastAnchoredOffset, std::nullopt);
    EXPECT_EQ(layout(900, 1000), std::nullopt); // a first layout again
}

} // namespace
} // namespace nimbral
