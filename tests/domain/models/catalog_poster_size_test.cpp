/*
 * Checks how a stored name becomes a poster size, how many columns fit a given width, and a few of
 * the fixed measures per size. The first two are tables run through one free function each, with
 * odd input mixed in: absent or padded names, and widths that are negative, infinite or not a
 * number. In each of those cases a usable size or count is expected, never a failure.
 */
#include "domain/models/catalog_poster_size.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbral {
namespace {

using testing::optionalText;
using testing::utf8;

TEST(CatalogPosterSizeTest, FromNameTakesTheNameOrTheLabelIgnoringCase) {
    struct Case {
        const char16_t *name;
        CatalogPosterSize expected;
    };
    // The identifier must match in case, the label need not: "LARGE" matches a label, but
    // "EXTRALARGE" matches neither form and falls back to medium. White space is trimmed at the
    // ends but not collapsed inside, so two spaces in "extra  large" also give medium.
    const Case cases[] = {
        {u"extraLarge", CatalogPosterSize::extraLarge},
        {u"Extra Large", CatalogPosterSize::extraLarge},
        {u" extra large ", CatalogPosterSize::extraLarge},
        {u"\uFEFFsmall\u00A0", CatalogPosterSize::small},
        {u"LARGE", CatalogPosterSize::large}, // the label "Large", ignoring case
        {u"small", CatalogPosterSize::small},
        {u"EXTRALARGE", CatalogPosterSize::medium},
        {u"XL", CatalogPosterSize::medium}, // short labels are not accepted
        {u"S", CatalogPosterSize::medium},
        {u"extra  large", CatalogPosterSize::medium},
        {u"", CatalogPosterSize::medium},
        {u"  ", CatalogPosterSize::medium},
        {nullptr, CatalogPosterSize::medium},
    };
    for (const Case &c : cases) {
        const std::optional<QString> name = optionalText(c.name);
        SCOPED_TRACE(name ? utf8(*name) : "none");
        EXPECT_EQ(catalogPosterSizeFromName(name), c.expected);
    }
}

TEST(CatalogPosterSizeTest, ComputeCrossAxisCount) {
    struct Case {
        CatalogPosterSize size;
        double width;
        int expected;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The result stays within 1 to 16. Large at 813 gives 835 / 278, just over 3, hence 4. A width
    // of 1e308 is finite and is simply capped at 16, while infinity and NaN take the fixed answer
    // 2.
    const Case cases[] = {
        {CatalogPosterSize::medium, 1000, 5}, // ceil(1018 / 210)
        {CatalogPosterSize::small, 100, 1},          {CatalogPosterSize::extraLarge, 300, 1},
        {CatalogPosterSize::extraLarge, 340, 1}, // ceil(366 / 366)
        {CatalogPosterSize::extraLarge, 360, 2}, // the lower bound rises to 2 at 360
        {CatalogPosterSize::large, 812, 3},      // ceil(834 / 278) is exactly 3
        {CatalogPosterSize::large, 813, 4},          {CatalogPosterSize::small, 100000, 16},
        {CatalogPosterSize::extraLarge, 100000, 16}, {CatalogPosterSize::medium, -5000, 1},
        {CatalogPosterSize::medium, nan, 2},         {CatalogPosterSize::medium, infinity, 2},
        {CatalogPosterSize::medium, -infinity, 1},   {CatalogPosterSize::medium, 1e308, 16},
        {CatalogPosterSize::medium, -1e308, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(enumName(c.size)) + " " + std::to_string(c.width));
        EXPECT_EQ(computeCrossAxisCount(c.size, c.width), c.expected);
    }
}

TEST(CatalogPosterSizeTest, MetricsAndLabels) {
    const CatalogPosterSizeEntry &xl = posterSizeMetrics(CatalogPosterSize::extraLarge);
    EXPECT_EQ(utf8(shortLabel(CatalogPosterSize::extraLarge)), "XL");
    EXPECT_EQ(utf8(label(CatalogPosterSize::extraLarge)), "Extra Large");
    EXPECT_EQ(xl.tileWidth, 340);
    EXPECT_EQ(xl.artworkCacheWidth, 480);
    // Halves such as 18.5 and 10.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(posterSizeMetrics(CatalogPosterSize::large).favoriteIconSize, 18.5);
    EXPECT_EQ(posterSizeMetrics(CatalogPosterSize::small).ratingFontSize, 10.5);
    EXPECT_EQ(posterSizeMetrics(CatalogPosterSize::medium).infoAreaHeight, 72);
}

} // namespace
} // namespace nimbral
