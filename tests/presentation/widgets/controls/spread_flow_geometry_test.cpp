#include "presentation/widgets/controls/spread_flow_geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace nimbral {
namespace {

TEST(SpreadFlowGeometryTest, EachLineSpreadsItsBoxesFromEdgeToEdge) {
    struct Case {
        const char *name;
        std::vector<QSizeF> sizes;
        double width;
        bool mirrored;
        std::vector<QPointF> expected;
        double height;
    };
    // Spacing 12, lines 10 apart.
    const Case cases[] = {
        // 486 used of 600: the 114 spare go to the three gaps, 12 + 38 each.
        {"one line",
         {{100, 40}, {200, 40}, {100, 40}, {50, 40}},
         600,
         false,
         {{0, 0}, {150, 0}, {400, 0}, {550, 0}},
         40},
        {"one line, mirrored",
         {{100, 40}, {200, 40}, {100, 40}, {50, 40}},
         600,
         true,
         {{500, 0}, {250, 0}, {100, 0}, {0, 0}},
         40},
        // The shorter box sits in the middle of its line's height.
        {"centred in the line", {{100, 44}, {100, 40}}, 300, false, {{0, 0}, {200, 2}}, 44},
        {"an exact fit keeps the least spacing",
         {{192, 30}, {192, 30}, {192, 30}},
         600,
         false,
         {{0, 0}, {204, 0}, {408, 0}},
         30},
        // A lone box on the last line stays at the start, which is the right edge when mirrored.
        {"wrapped", {{300, 40}, {300, 30}, {300, 20}}, 700, false, {{0, 0}, {400, 5}, {0, 50}}, 70},
        {"wrapped, mirrored", {{300, 40}, {300, 30}, {300, 20}}, 700, true, {{400, 0}, {0, 5}, {400, 50}}, 70},
        {"a box wider than the line stands alone", {{800, 40}, {100, 40}}, 600, false, {{0, 0}, {0, 50}}, 90},
        {"nothing", {}, 600, false, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SpreadFlowLayout layout = layOutSpreadFlow(c.sizes, c.width, 12, 10, c.mirrored);
        ASSERT_EQ(layout.positions.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout.positions[i].x(), c.expected[i].x()) << "box " << i;
            EXPECT_DOUBLE_EQ(layout.positions[i].y(), c.expected[i].y()) << "box " << i;
        }
        EXPECT_DOUBLE_EQ(layout.height, c.height);
    }
}

} // namespace
} // namespace nimbral
