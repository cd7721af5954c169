/*
 * Probes HomeDashboardLayout::forWidth on both sides of each width where the dashboard's
 * arrangement changes.
 */
#include "presentation/widgets/home/home_dashboard_layout.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(HomeDashboardLayoutTest, CardsAndMarginsChangeAtTheirWidths) {
    struct Case {
        double width;
        bool cardsInRow;
        double cardSpacing, sideMargin, contentWidth;
    };
    // Content width is the width less both side margins: 879 - 2 * 24 = 831 and 1280 - 2 * 44 =
    // 1192, so the column narrows when the margins grow at 1280. At 1600 the remaining 1512 is
    // capped.
    const Case cases[] = {
        {879, false, 14, 24, 831},  {880, true, 18, 24, 832},   {1279, true, 18, 24, 1231},
        {1280, true, 18, 44, 1192}, {1600, true, 18, 44, 1320}, // the column stops growing at 1320
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const HomeDashboardLayout layout = HomeDashboardLayout::forWidth(c.width);
        EXPECT_EQ(layout.cardsInRow, c.cardsInRow);
        EXPECT_EQ(layout.cardSpacing, c.cardSpacing);
        EXPECT_EQ(layout.sideMargin, c.sideMargin);
        EXPECT_EQ(layout.contentWidth, c.contentWidth);
        EXPECT_EQ(layout.topMargin, 28);
        EXPECT_EQ(layout.bottomMargin, 36);
    }
}

} // namespace
} // namespace nimbral
