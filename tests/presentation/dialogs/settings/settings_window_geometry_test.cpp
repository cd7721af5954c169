/*
 * Checks the settings window's sizing rules as plain calculations, running a table of window sizes
 * and text scales through the five geometry results and then pinning both edges of the dropdown
 * stacking rule.
 */
#include "presentation/dialogs/settings/settings_window_geometry.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(SettingsWindowGeometryTest, SizeCompactModeAndSidebarFollowTheWindowAndTheTextScale) {
    struct Case {
        const char *name;
        double windowWidth;
        double windowHeight;
        double textScale;
        SettingsWindowGeometry expected;
    };
    // At 1000 wide, 0.92 × 1000 gives 920; at 1300 the same share would be 1196, and the width
    // stops at 1080. The short window's 464 is its 500 less 36. Text scale changes the sidebar and
    // nothing else here, and a scale of 0.8 leaves it at 238 instead of shrinking it.
    const Case cases[] = {
        // 0.92 × 700 is clamped up to 680 (compact), then held to the window less its 20 side margins.
        {"700 wide", 700, 800, 1.0, {660, 720, true, 18, 204}},
        {"1000 wide", 1000, 800, 1.0, {920, 720, false, 24, 238}},
        {"1300 wide, tall", 1300, 1000, 1.0, {1080, 780, false, 24, 238}},
        {"short window", 1300, 500, 1.0, {1080, 464, false, 24, 238}},
        {"text scale 1.5 stops at 1.35", 1000, 800, 1.5, {920, 720, false, 24, 238 * 1.35}},
        {"text scale 1.2 compact", 700, 800, 1.2, {660, 720, true, 18, 204 * 1.2}},
        {"text scale below 1", 1000, 800, 0.8, {920, 720, false, 24, 238}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsWindowGeometry geometry =
            computeSettingsWindowGeometry(c.windowWidth, c.windowHeight, c.textScale);
        EXPECT_DOUBLE_EQ(geometry.width, c.expected.width);
        EXPECT_DOUBLE_EQ(geometry.height, c.expected.height);
        EXPECT_EQ(geometry.compact, c.expected.compact);
        EXPECT_DOUBLE_EQ(geometry.pagePadding, c.expected.pagePadding);
        EXPECT_DOUBLE_EQ(geometry.sidebarWidth, c.expected.sidebarWidth);
    }
}

TEST(SettingsWindowGeometryTest, DropdownRowsStackWhenNarrowOrWhenSixteenGrowsPastEighteen) {
    // 16 × 1.5 is 24, past 18, so this row stacks although 900 is wide enough. At scale 1 the
    // width decides, and 540 is the narrowest row that stays on one line.
    EXPECT_TRUE(isSettingsDropdownStacked(900, 1.5));
    EXPECT_FALSE(isSettingsDropdownStacked(900, 1.125)) << "16 × 1.125 is exactly 18";
    EXPECT_FALSE(isSettingsDropdownStacked(540, 1.0));
    EXPECT_TRUE(isSettingsDropdownStacked(539, 1.0));
}

} // namespace
} // namespace nimbral
