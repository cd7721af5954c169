/*
 * Checks the plain functions that decide what a poster card shows, without any QML: star, rating
 * and episode badges, progress, overlays and the width of the series button's label. Inputs are
 * simple values or small fixture items, and widths come from fake text measurers, so the results
 * do not depend on installed fonts. The tables place their cases on both sides of each limit.
 */
#include "presentation/widgets/catalog/fake_text_measurers.h"
#include "presentation/widgets/catalog/poster_card_rules.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace rules = PosterCardRules;

using testing::EmWideMeasurer;
using testing::NarrowIMeasurer;

// Builds an entry in which only position and duration vary, as the progress rule is tested on
// these two.
ContinueWatchingEntry entryAt(int64_t position, int64_t duration) {
    ContinueWatchingEntry::Fields fields;
    fields.kind = ContinueWatchingKind::movie;
    fields.itemId = QStringLiteral("m1");
    fields.positionSeconds = position;
    fields.durationSeconds = duration;
    return ContinueWatchingEntry(std::move(fields));
}

// Covers the small rules one by one; the next test checks how they combine on a card.
TEST(PosterCardRulesTest, StarRatingEpisodesAndProgress) {
    EXPECT_EQ(rules::star(true, false).shown, true); // a favourite shows its filled star unlit
    EXPECT_EQ(rules::star(true, false).filled, true);
    EXPECT_EQ(rules::star(false, false).shown, false);
    EXPECT_EQ(rules::star(false, true).shown, true); // outlined, only while lit
    EXPECT_EQ(rules::star(false, true).filled, false);

    EXPECT_EQ(rules::ratingBadge(QStringLiteral("7.3")), QStringLiteral("★ 7.3"));
    EXPECT_EQ(rules::ratingBadge(std::nullopt), std::nullopt);

    // The badge shows the number of episodes in the list, so twelve entries give 12 EP. A series
    // with an empty list gets no badge, whichever way its fixture was made.
    SeriesEpisodeList twelve;
    for (int n = 1; n <= 12; ++n)
        twelve.push_back(testing::seriesEpisode(QString::number(n), 1, n));
    const SeriesItemPtr playlistSeries = testing::showSeries("s1", twelve);
    const SeriesItemPtr providerSeries = testing::showSeries("s2", {}, true);
    EXPECT_EQ(rules::episodeBadge(*playlistSeries, false), QStringLiteral("12 EP"));
    EXPECT_EQ(rules::episodeBadge(*playlistSeries, true), std::nullopt); // the star takes the place when lit
    EXPECT_EQ(rules::episodeBadge(*providerSeries, false), std::nullopt);
    EXPECT_EQ(rules::episodeBadge(*testing::showSeries("s3"), false), std::nullopt);

    // A duration of zero or less cannot be divided by, so the bar falls back to a fixed 0.35. With
    // a usable duration it is the plain share, 3000 / 6000 = 0.5.
    EXPECT_DOUBLE_EQ(rules::progressValue(entryAt(600, 0)), 0.35);
    EXPECT_DOUBLE_EQ(rules::progressValue(entryAt(600, -5)), 0.35);
    EXPECT_DOUBLE_EQ(rules::progressValue(entryAt(3000, 6000)), 0.5);

    EXPECT_DOUBLE_EQ(rules::spacing(CatalogPosterSize::small).badgeHorizontal, 5.5);
    EXPECT_DOUBLE_EQ(rules::spacing(CatalogPosterSize::extraLarge).insetVertical, 9);
}

// Pins how the marks exclude each other. The star shows for a favourite or a lit card and is
// filled only for a favourite; the episode badge needs a series with episodes and no star in its
// place; overlay and outline go together, for a lit card or a playing movie.
TEST(PosterCardRulesTest, MarksFollowFavouriteLightAndPlaying) {
    struct Case {
        const char *name;
        // The first row of flags is the input and the second the expected result. The cases fill
        // them by position, so a new flag must be added in the same place in every row.
        bool movie, favorite, lit, active, hasEpisodes;
        bool star, filled, episodes, overlay, outlined;
    };
    // For the playing favourite unlit, favourite gives a filled star, and active alone gives
    // overlay and outline although nothing hovers. The last case sets active on a series, which
    // must change nothing.
    const Case cases[] = {
        {"a favourite unlit: the filled star only", true, true, false, false, false, true, true, false, false, false},
        {"a plain movie unlit: nothing", true, false, false, false, false, false, false, false, false, false},
        {"a plain movie lit: outlined star", true, false, true, false, false, true, false, false, true, true},
        {"the playing movie unlit", true, false, false, true, false, false, false, false, true, true},
        {"the playing favourite unlit", true, true, false, true, false, true, true, false, true, true},
        {"the playing movie lit", true, false, true, true, false, true, false, false, true, true},
        {"a playlist series unlit: the badge", false, false, false, false, true, false, false, true, false, false},
        {"a playlist series lit: the star", false, false, true, false, true, true, false, false, true, true},
        {"a favourite playlist series: the star", false, true, false, false, true, true, true, false, false, false},
        {"a series is never active", false, false, false, true, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const rules::Marks marks = rules::marks(c.movie, c.favorite, c.lit, c.active, c.hasEpisodes);
        EXPECT_EQ(marks.star.shown, c.star);
        EXPECT_EQ(marks.star.filled, c.filled);
        EXPECT_EQ(marks.episodeBadgeShown, c.episodes);
        EXPECT_EQ(marks.overlayShown, c.overlay);
        EXPECT_EQ(marks.outlined, c.outlined);
    }
}

// Tests the movie and the series overlay at the sizes where their layout changes.
TEST(PosterCardRulesTest, OverlaysFollowTheirRoom) {
    struct MovieCase {
        bool lit, active;
        double width;
        bool shown, roomy;
        double playIcon;
    };
    // Room depends on the width alone: the first case is roomy though nothing is shown. The limit
    // of 136 is inclusive, as 135.9 already gets the smaller icon.
    const MovieCase movies[] = {{false, false, 200, false, true, 24},
                                {false, true, 200, true, true, 24}, // the playing movie without hover
                                {true, false, 136, true, true, 24},
                                {true, false, 135.9, true, false, 20}};
    for (const MovieCase &c : movies) {
        const rules::MovieOverlay overlay = rules::movieOverlay(c.lit, c.active, c.width);
        EXPECT_EQ(overlay.shown, c.shown);
        EXPECT_EQ(overlay.roomy, c.roomy);
        EXPECT_EQ(overlay.playIcon, c.playIcon);
    }

    struct SeriesCase {
        const char *name;
        double width, height, label;
        bool pill;
        double icon;
    };
    // The pill needs enough width, enough height and room for its label. At 152 wide a label of
    // 98.5 leaves 53.5 and fits, while one of 99 leaves 53 and does not. Without the pill, the
    // icon alone grows from 20 to 24 at a width of 110.
    const SeriesCase series[] = {
        {"151 wide: the icon", 151, 200, 40, false, 24},
        {"152 wide with room: the pill", 152, 200, 98.5, true, 17},
        {"152 wide, label too long", 152, 200, 99, false, 24},
        {"43 high: never the pill", 300, 43, 40, false, 24},
        {"109 wide: the small icon", 109, 200, 40, false, 20},
        {"110 wide: the large icon", 110, 200, 40, false, 24},
    };
    for (const SeriesCase &c : series) {
        SCOPED_TRACE(c.name);
        const rules::SeriesOverlay overlay = rules::seriesOverlay(true, c.width, c.height, c.label);
        EXPECT_EQ(overlay.pill, c.pill);
        EXPECT_EQ(overlay.icon, c.icon);
    }
    // The size would allow a pill here, so it is the unlit card that keeps the overlay hidden.
    EXPECT_FALSE(rules::seriesOverlay(false, 200, 200, 40).shown);
}

// Glyphs that are all one em wide make a label far wider than ordinary text, so that measurement
// is halved. Other measurements count in full and are rounded up, as 130.5 to 131. The text scale
// enters before the halving: 18 characters of 12 · 1.5 = 18 give 324, and half of that is 162.
TEST(PosterCardRulesTest, AFontOfEmWideGlyphsCountsTheLabelHalf) {
    const QString label = QStringLiteral("Seasons & Episodes");                                   // 18 characters
    EXPECT_EQ(rules::measureEffectiveLabelWidth(EmWideMeasurer(), label, 1.0, false), 108);       // 18 · 12 / 2
    EXPECT_EQ(rules::measureEffectiveLabelWidth(NarrowIMeasurer(0.625), label, 1.0, false), 131); // ceil(130.5)
    EXPECT_EQ(rules::measureEffectiveLabelWidth(EmWideMeasurer(), label, 1.5, false), 162);
}

} // namespace
} // namespace nimbral
