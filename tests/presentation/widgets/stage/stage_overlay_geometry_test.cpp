/*
 * Pins down the arithmetic that keeps cards and subtitles clear of the transport bar and the top
 * banner. Inputs are stage size, text scale, subtitle clearance and bar and banner heights, either
 * measured or estimated. acceptMetricsReport filters the measurements, bottomOffset and
 * isCardCompact derive the common layout from them, and placeCards positions each card. The
 * functions are called with plain values, so each table row can be worked out by hand.
 */
#include "presentation/widgets/stage/stage_overlay_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbral {
namespace {

namespace overlay_geo = StageOverlayGeometry;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(StageOverlayGeometryTest, StageSizeTextScaleAndSubtitleClearance) {
    // Finite sizes pass through; an infinite or NaN size is replaced by 1280 × 720, so later
    // divisions and comparisons get usable numbers.
    EXPECT_DOUBLE_EQ(overlay_geo::stageWidth(900), 900);
    EXPECT_DOUBLE_EQ(overlay_geo::stageWidth(kInfinity), 1280);
    EXPECT_DOUBLE_EQ(overlay_geo::stageWidth(kNan), 1280);
    EXPECT_DOUBLE_EQ(overlay_geo::stageHeight(500), 500);
    EXPECT_DOUBLE_EQ(overlay_geo::stageHeight(kInfinity), 720);

    // The scale is held between 1.0 and 1.5, and NaN counts as 1.0.
    const double scales[][2] = {{2.0, 1.5}, {0.8, 1.0}, {1.2, 1.2}, {kNan, 1.0}};
    for (const auto &c : scales) {
        SCOPED_TRACE(c[0]);
        EXPECT_DOUBLE_EQ(overlay_geo::textScale(c[0]), c[1]);
    }

    // The clearance is 2.6 times the font size, held between 52 and 120: 24 gives 62.4, 14 would
    // give 36.4 and is raised, 48 would give 124.8 and is cut.
    const double clearances[][2] = {{24, 62.4}, {14, 52}, {48, 120}, {20, 52}, {40, 104}, {kNan, 52}};
    for (const auto &c : clearances) {
        SCOPED_TRACE(c[0]);
        EXPECT_NEAR(overlay_geo::subtitleClearance(c[0]), c[1], 1e-9);
    }

    // A difference of 0.005 is ignored and one of 0.02 counts in either direction, which keeps
    // rounding noise from causing a new layout.
    EXPECT_FALSE(overlay_geo::clearanceChangeNeedsRelayout(62.4, 62.405));
    EXPECT_TRUE(overlay_geo::clearanceChangeNeedsRelayout(62.4, 62.42));
    EXPECT_TRUE(overlay_geo::clearanceChangeNeedsRelayout(62.4, 62.38));
}

// libmpv counts the lift in the height of the picture as fitted into the stage, so the same bar lifts a
// letterboxed picture by a larger share.
TEST(StageOverlayGeometryTest, SubtitleLiftIsTheBarsShareOfTheShownPicture) {
    struct Case {
        const char *name;
        overlay_geo::SubtitleLiftInputs in;
        double lift;
    };
    // The inputs are bar height, stage width, stage height and picture aspect. The shown height is
    // the smaller of stage height and width / aspect: 680 / 2 = 340 in the tall stage, but 720 for
    // 4:3, where 1280 / (4 / 3) = 960 would not fit. In the last row 200 / 270 ≈ 0.74 is cut to
    // 0.4, and a stage of size 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {"16:9 filling a 16:9 stage", {111, 1280, 720, 16.0 / 9.0}, 111.0 / 720},
        {"a wide picture letterboxed in a tall stage", {120, 680, 745, 2.0}, 120.0 / 340},
        {"a narrow picture pillarboxed: the stage's height counts", {120, 1280, 720, 4.0 / 3.0}, 120.0 / 720},
        {"a picture of unknown shape counts as 16:9", {90, 640, 720, 0}, 90.0 / 360},
        {"no bar", {0, 1280, 720, 16.0 / 9.0}, 0},
        {"no stage yet", {111, 0, 0, 16.0 / 9.0}, 0},
        {"a bar over most of a small picture stops at the limit", {200, 480, 270, 16.0 / 9.0}, 0.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(overlay_geo::subtitleLift(c.in), c.lift);
    }
}

TEST(StageOverlayGeometryTest, TransportBarEstimate) {
    struct Case {
        const char *name;
        overlay_geo::TransportBarInputs in;
        double expected;
    };
    // The last two inputs are width and text scale. The sums are 19, plus 42 for the live strip or
    // 52 for the movie rows, plus 40 for a single button row or 82 for a wrapped one. So the movie
    // takes 19 + 52 + 40 = 111 and wraps to 153. The strip grows with the scale up to 1.3 and the
    // wrapped row up to 1.25, while the single row stays at 40. The row wraps below 560 · scale,
    // or 680 · scale with a next episode; 560 · 1.5 = 840 still fits.
    const Case cases[] = {
        {"movie with a next episode", {false, true, true, 1280, 1.0}, 111},
        {"live strip at 1.5 on 800 wraps the row", {true, false, false, 800, 1.5}, 176.1}, // 19 + 42·1.3 + 82·1.25
        {"live strip at 1.5 on 840 fits", {true, false, false, 840, 1.5}, 113.6},
        {"next episode needs 680 per scale", {false, true, true, 679, 1.0}, 153},
        {"without a next episode 560 suffices", {false, true, false, 600, 1.0}, 111},
        {"live strip alone, exactly 560", {true, false, false, 560, 1.0}, 101},
        {"wrapped row at 1.2", {false, false, false, 600, 1.2}, 117.4}, // 560·1.2 = 672 > 600
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(overlay_geo::estimateTransportBarHeight(c.in), c.expected, 1e-9);
    }
}

TEST(StageOverlayGeometryTest, BottomOffsetAndCompactCards) {
    struct Case {
        const char *name;
        overlay_geo::CardPlacementInputs in;
        double offset;
        bool compact;
    };
    const overlay_geo::MeasuredHeights unmeasured{};
    const overlay_geo::MeasuredHeights measured111{111, 48};
    // The offset is the larger of estimate and measured bar plus a gap: 111 + 18 = 129, or 150 +
    // 18 = 168. Hidden controls leave 32, and subtitles add their clearance, 129 + 62.4 = 191.4. A
    // stage 400 high uses gaps of 12 and 20 and is compact even with room to spare.
    // Picture-in-picture has fixed offsets of 44 and 8, and there the subtitles add nothing.
    const Case cases[] = {
        {"shown, bar measured", {false, true, true, false, 720, 1, 52, 111, measured111}, 129, false},
        {"hidden", {false, false, true, false, 720, 1, 52, 111, measured111}, 32, false},
        {"before any measurement the estimate counts",
         {false, true, true, false, 720, 1, 52, 111, unmeasured},
         129,
         false},
        {"a taller measured bar wins", {false, true, true, false, 720, 1, 52, 111, {150, 48}}, 168, false},
        {"a shorter measured bar loses", {false, true, true, false, 720, 1, 52, 111, {100, 48}}, 129, false},
        {"subtitles at 24, shown", {false, true, true, true, 720, 1, 62.4, 111, measured111}, 191.4, false},
        {"subtitles at 24, hidden", {false, false, true, true, 720, 1, 62.4, 111, measured111}, 94.4, false},
        {"low stage, shown", {false, true, true, false, 400, 1, 52, 111, measured111}, 123, true},
        {"low stage, hidden", {false, false, true, false, 400, 1, 52, 111, measured111}, 20, true},
        {"picture-in-picture, shown", {true, true, true, false, 720, 1, 52, 111, measured111}, 44, true},
        {"picture-in-picture, hidden", {true, false, true, true, 720, 1, 62.4, 111, measured111}, 8, true},
        // 500 − 129 − 48 = 323 is below 220 · 1.5 but not below 220.
        {"little room at a large text scale", {false, true, true, false, 500, 1.5, 52, 111, measured111}, 129, true},
        {"before any measurement the banner counts 48",
         {false, true, true, false, 500, 1.5, 52, 111, unmeasured},
         129,
         true},
        {"the same room at scale 1", {false, true, true, false, 500, 1, 52, 111, measured111}, 129, false},
        {"no banner allowance without a banner",
         {false, true, false, false, 500, 1.5, 52, 111, measured111},
         129,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance covers sums such as 129 + 62.4, which have no exact binary form.
        EXPECT_NEAR(overlay_geo::bottomOffset(c.in), c.offset, 1e-9);
        EXPECT_EQ(overlay_geo::isCardCompact(c.in), c.compact);
    }
}

TEST(StageOverlayGeometryTest, MetricsReportsStoreOnlyRealChanges) {
    struct Case {
        const char *name;
        overlay_geo::MeasuredHeights before;
        double bar;
        double banner;
        bool recompute;
        overlay_geo::MeasuredHeights after;
    };
    // A report counts only if a positive height differs by more than 0.5 from the stored one. Once
    // one does, both positive heights are taken over, so 111.3 replaces 111 because the banner
    // moved from 48 to 60. Ignoring zero and negative heights keeps the last good value while an
    // item has no size.
    const Case cases[] = {
        {"first report of the bar", {0, 48}, 111, 48, true, {111, 48}},
        {"within 0.5 changes nothing", {111, 48}, 111.5, 47.6, false, {111, 48}},
        {"a zero report keeps the old bar", {111, 48}, 0, 60, true, {111, 60}},
        {"nothing measured", {111, 48}, 0, 0, false, {111, 48}},
        {"negative heights are no report", {111, 48}, -5, -1, false, {111, 48}},
        {"with one change every positive height is stored", {111, 48}, 111.3, 60, true, {111.3, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The function writes into its argument, so it works on a copy of the table's starting
        // value.
        overlay_geo::MeasuredHeights heights = c.before;
        EXPECT_EQ(overlay_geo::acceptMetricsReport(heights, c.bar, c.banner), c.recompute);
        EXPECT_DOUBLE_EQ(heights.transportBar, c.after.transportBar);
        EXPECT_DOUBLE_EQ(heights.topBanner, c.after.topBanner);
    }
}

TEST(StageOverlayGeometryTest, CardPlacement) {
    struct Case {
        const char *name;
        overlay_geo::StackMetrics stack;
        overlay_geo::CardBox card;
        double x;
        double y;
    };
    // Roomy stage: 1280 × 720, bar 111 (its top edge at 609), banner 60.
    const overlay_geo::StackMetrics shown{1280, 720, true, false, 52, 111, 60};
    // The two flags are controls shown and subtitles present, followed by the clearance, the bar
    // and the banner. The clearance has no effect while the subtitle flag is false.
    const overlay_geo::StackMetrics hidden{1280, 720, false, false, 52, 111, 60};
    const overlay_geo::StackMetrics subtitles{1280, 720, true, true, 62.4, 111, 60};
    // Tight stage: 400 × 300, bar 100 (top edge at 200), banner 40.
    const overlay_geo::StackMetrics tightShown{400, 300, true, false, 52, 100, 40};
    const overlay_geo::StackMetrics tightHidden{400, 300, false, false, 52, 100, 40};
    const overlay_geo::StackMetrics lowShown{800, 400, true, false, 52, 100, 40};
    const overlay_geo::StackMetrics lowHidden{800, 400, false, false, 52, 100, 40};
    // A card is start, width and height. It normally ends a gap above the bar: 609 − 18 − 150 =
    // 441. If that runs into the banner it is pushed down to a floor, 60 + 8 = 68, but no lower
    // than the bar allows: at height 560 the limit 609 − 10 − 560 = 39 wins over 68. The top edge
    // has the last word, so a card 700 high starts at 4.
    const Case cases[] = {
        {"18 above the bar", shown, {16, 1248, 150}, 16, 441},
        {"32 above the bottom edge", hidden, {16, 1248, 150}, 16, 538},
        {"subtitle room below the card", subtitles, {16, 1248, 150}, 16, 378.6},
        {"hidden controls ignore the bar", {1280, 720, false, false, 52, 0, 0}, {16, 1248, 150}, 16, 538},
        {"shown controls without a bar use the bottom edge",
         {1280, 720, true, false, 52, 0, 0},
         {16, 1248, 150},
         16,
         552},
        {"low stage: 12 above the bar", lowShown, {16, 768, 100}, 16, 188},
        {"low stage: 20 above the edge", lowHidden, {16, 768, 100}, 16, 280},
        {"tight: 6 above the bar", tightShown, {16, 368, 100}, 16, 94},
        {"tight: 8 above the edge", tightHidden, {16, 368, 100}, 16, 192},
        {"tight: floor 4 below the banner", tightShown, {16, 368, 151}, 16, 44},
        {"tight: margin 4 above the bar", tightShown, {16, 368, 155}, 16, 41},
        {"tight: margin 6 above the edge, never above 4", tightHidden, {16, 368, 290}, 16, 4},
        {"too tall: the floor below the banner", shown, {16, 1248, 530}, 16, 68},
        {"too tall: maxY when it is higher up", shown, {16, 1248, 560}, 16, 39},
        {"taller than the stage stays 4 from the top", shown, {16, 1248, 700}, 16, 4},
        {"x kept 8 from the start", shown, {0, 100, 50}, 8, 541},
        {"x kept 8 from the end", shown, {1250, 100, 50}, 1172, 541},
        {"wider than the stage starts at 8", shown, {16, 1300, 50}, 8, 541},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A list of one card, so the expected values depend on that card's own box and the stage
        // alone.
        const auto placed = overlay_geo::placeCards(c.stack, {c.card});
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_NEAR(placed[0].x, c.x, 1e-9);
        EXPECT_NEAR(placed[0].y, c.y, 1e-9);
    }
}

TEST(StageOverlayGeometryTest, EveryCardIsPlacedOnItsOwnHeight) {
    const overlay_geo::StackMetrics shown{1280, 720, true, false, 52, 111, 60};
    const auto placed = overlay_geo::placeCards(shown, {{16, 1248, 150}, {16, 1248, 90}});
    ASSERT_EQ(placed.size(), 2u);
    // Both cards end at 609 − 18 = 591. They are not stacked on each other: a different height
    // moves only the top edge of that card.
    EXPECT_DOUBLE_EQ(placed[0].y + 150, 591);
    EXPECT_DOUBLE_EQ(placed[1].y + 90, 591);
    EXPECT_TRUE(overlay_geo::placeCards(shown, {}).empty());
}

} // namespace
} // namespace nimbral
