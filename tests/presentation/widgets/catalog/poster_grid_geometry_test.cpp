/*
 * Checks the arithmetic that turns an available width, a poster size and a text scale into
 * columns, tile size and row stride, and from these the number of rows and the furthest scroll
 * offset. Both tests are tables of hand-computed results, with cases at the points where an input
 * is clamped.
 */
#include "presentation/widgets/catalog/poster_grid_geometry.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace grid_geo = PosterGridGeometry;

TEST(PosterGridGeometryTest, MetricsFromTheWidthPosterSizeAndTextScale) {
    struct Case {
        const char *name;
        CatalogPosterSize size;
        double maxWidth; // content width + 48
        double textScale;
        double contentWidth;
        int columns;
        double tileWidth;
        double labelHeight;
        double tileHeight;
        double rowStride;
    };
    // The clamps apply before the division. A width of 200 leaves 152, which is raised to 160, and
    // the text scale is held between 1.0 and 1.5. The small label at scale 1.1 is 64 · 1.1 = 70.4,
    // rounded up to 71.
    const Case cases[] = {
        {"medium 900", CatalogPosterSize::medium, 948, 1, 900, 5, 165.6, 72, 320.4, 342.4},
        {"medium 600", CatalogPosterSize::medium, 648, 1, 600, 3, 188, 72, 354, 376},
        {"medium 300", CatalogPosterSize::medium, 348, 1, 300, 2, 141, 72, 283.5, 305.5},
        {"medium 160", CatalogPosterSize::medium, 208, 1, 160, 1, 160, 72, 312, 334},
        {"small 3000 caps at 16 columns", CatalogPosterSize::small, 3048, 1, 3000, 16, 174.375, 64, 325.5625, 343.5625},
        {"a maximum width of 200 counts as 160", CatalogPosterSize::medium, 200, 1, 160, 1, 160, 72, 312, 334},
        {"9000 counts as 8000", CatalogPosterSize::extraLarge, 9000, 1, 8000, 16, 475.625, 94, 807.4375, 837.4375},
        {"text scale 2.0 counts as 1.5", CatalogPosterSize::medium, 948, 2.0, 900, 5, 165.6, 108, 356.4, 378.4},
        {"text scale 0.8 counts as 1.0", CatalogPosterSize::medium, 948, 0.8, 900, 5, 165.6, 72, 320.4, 342.4},
        {"the label height is rounded up", CatalogPosterSize::small, 948, 1.1, 900, 6, 830.0 / 6, 71, 278.5, 296.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const grid_geo::Metrics m = grid_geo::compute(c.size, c.maxWidth, c.textScale);
        EXPECT_DOUBLE_EQ(m.contentWidth, c.contentWidth);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_NEAR(m.tileWidth, c.tileWidth, 1e-9);
        EXPECT_DOUBLE_EQ(m.labelHeight, c.labelHeight);
        EXPECT_NEAR(m.tileHeight, c.tileHeight, 1e-9);
        EXPECT_NEAR(m.rowStride, c.rowStride, 1e-9);
    }
}

TEST(PosterGridGeometryTest, MaximumOffset) {
    const grid_geo::Metrics medium600 =
        grid_geo::compute(CatalogPosterSize::medium, 648, 1); // 3 columns, E 354, gap 22
    struct Case {
        const char *name;
        int64_t items;
        double viewport;
        int64_t rows;
        double maxOffset;
    };
    // A started row counts in full, so 200 items in 3 columns make 67 rows. In the last case the
    // content is 354 + 46 = 400 high in a view of 800, and the offset stops at 0 instead of going
    // negative.
    const Case cases[] = {
        {"200 items", 200, 800, 67, 24416}, // 67 · 354 + 46 + 66 · 22 − 800
        {"two rows", 4, 300, 2, 476},       // 2 · 354 + 46 + 22 − 300
        {"one row has no row gap", 3, 300, 1, 100},
        {"shorter than the view", 3, 800, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid_geo::rowCount(medium600, c.items), c.rows);
        EXPECT_NEAR(grid_geo::maxOffset(medium600, c.items, c.viewport), c.maxOffset, 1e-9);
    }
}

} // namespace
} // namespace nimbral
