/*
 * Checks the two plain functions behind the visible-rows reports, with no view model or timers.
 * One turns a scroll position into a range of rows, both ends included, or into nothing for an
 * empty list; the other turns the source, the range and the ids into the string by which a
 * repeated report is recognised.
 */
#include "presentation/widgets/guide/guide_visible_rows.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbral {
namespace {

using GuideVisibleRows::RowRange;

TEST(GuideVisibleRowsTest, VisibleRange) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        int64_t rows;
        bool laidOut;
        double offset;
        double viewport;
        std::optional<RowRange> expected;
    };
    // The first row is offset / 70 rounded down and kept within the list: 1000 gives 14, and 14 +
    // 9 + 2 = 25 is cut to 19. Before layout the offset 700 has no effect. Negative and unknown
    // offsets start at row 0, and a viewport that is not above 0 counts as 520.
    const Case cases[] = {
        {"empty list", 0, true, 0, 600, std::nullopt},
        {"empty list before layout", 0, false, 0, 0, std::nullopt},
        {"5 channels before layout", 5, false, 0, 0, RowRange{0, 4}},
        {"30 channels before layout", 30, false, 700, 600, RowRange{0, 11}},
        {"offset 350, viewport 600", 100, true, 350, 600, RowRange{5, 16}},
        {"viewport 0 counts as 520", 100, true, 0, 0, RowRange{0, 10}},
        {"a negative viewport counts as 520", 100, true, 0, -3, RowRange{0, 10}},
        {"an unknown viewport counts as 520", 100, true, 0, nan, RowRange{0, 10}},
        {"the last row clamps to n − 1", 20, true, 1000, 600, RowRange{14, 19}},
        {"scrolled past the end", 10, true, 100000, 600, RowRange{9, 9}},
        {"pulled above the top", 100, true, -35, 600, RowRange{0, 11}},
        {"just short of the second row", 100, true, 69.9, 600, RowRange{0, 11}},
        {"at the second row", 100, true, 70, 600, RowRange{1, 12}},
        {"an unknown offset starts at the top", 100, true, nan, 600, RowRange{0, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto range = GuideVisibleRows::visibleRange(c.rows, c.laidOut, c.offset, c.viewport);
        // A mismatch stops the test here, so the block below can read c.expected whenever range
        // holds a value.
        ASSERT_EQ(range.has_value(), c.expected.has_value());
        if (range) {
            EXPECT_EQ(range->first, c.expected->first);
            EXPECT_EQ(range->last, c.expected->last);
        }
    }
}

TEST(GuideVisibleRowsTest, Signature) {
    struct Case {
        std::optional<QString> source;
        RowRange range;
        QStringList ids;
        QString expected;
    };
    // Ids are joined with commas and not escaped, so an id with commas goes in as it is. A missing
    // source reads "null", an empty one leaves nothing before the colon.
    const Case cases[] = {
        {QStringLiteral("xtream_1"), {5, 7}, {"a", "b", "c"}, QStringLiteral("xtream_1:5_7:a,b,c")},
        {std::nullopt, {0, 0}, {"x"}, QStringLiteral("null:0_0:x")},
        {QString(), {0, 1}, {"x", "y"}, QStringLiteral(":0_1:x,y")}, // an empty id is not a missing one
        {QStringLiteral("s"), {12, 12}, {"id,with,commas"}, QStringLiteral("s:12_12:id,with,commas")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(GuideVisibleRows::visibleRowsSignature(c.source, c.range, c.ids), c.expected);
    }
}

} // namespace
} // namespace nimbral
