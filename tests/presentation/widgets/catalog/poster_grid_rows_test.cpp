/*
 * Checks the arithmetic behind the poster grid: how many rows a number of items needs, which cards
 * a row holds, and where an arrow key leads from an item. The functions take plain numbers, so
 * tables of cases cover them without a model or a window, including the grid that has no items or
 * no columns yet.
 */
#include "presentation/widgets/catalog/poster_grid_rows.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace rows = PosterGridRows;

TEST(PosterGridRowsTest, RowsAndTheCardsEachHolds) {
    struct Case {
        const char *name;
        int items;
        int columns;
        int rowCount;
        int lastRowCards;
    };
    const Case cases[] = {
        {"full rows", 10, 5, 2, 5}, {"a short last row", 12, 5, 3, 2},
        {"one column", 3, 1, 3, 1}, {"fewer items than columns", 3, 16, 1, 3},
        {"no items", 0, 5, 0, 0},   {"columns not known yet", 12, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows::rowCount(c.items, c.columns), c.rowCount);
        // With no rows the last row is -1, so the two empty cases also ask for a negative row, one
        // of them with 0 columns, and expect 0 cards.
        EXPECT_EQ(rows::cardsInRow(c.rowCount - 1, c.columns, c.items), c.lastRowCards);
        EXPECT_EQ(rows::cardsInRow(c.rowCount, c.columns, c.items), 0) << "past the end";
    }
    EXPECT_EQ(rows::firstItem(2, 5), 10);
    // Whole division: 10 / 3 gives row 3, and 9 / 5 gives row 1.
    EXPECT_EQ(rows::rowOfItem(10, 3), 3);
    EXPECT_EQ(rows::rowOfItem(9, 5), 1);
}

TEST(PosterGridRowsTest, ArrowKeysStepInReadingOrderAndKeepTheColumnUpAndDown) {
    struct Case {
        const char *name;
        int item;
        Qt::Key key;
        bool mirrored;
        std::optional<int> target;
    };
    // 12 items in 5 columns: rows 0–4, 5–9, 10–11.
    const Case cases[] = {
        {"right goes on", 4, Qt::Key_Right, false, 5},
        {"left goes back", 5, Qt::Key_Left, false, 4},
        {"mirrored, left goes on", 4, Qt::Key_Left, true, 5},
        {"mirrored, right goes back", 5, Qt::Key_Right, true, 4},
        {"down keeps the column", 2, Qt::Key_Down, false, 7},
        {"up keeps the column", 7, Qt::Key_Up, true, 2},
        {"nothing below in a short last row", 8, Qt::Key_Down, false, std::nullopt},
        {"nothing above the first row", 3, Qt::Key_Up, false, std::nullopt},
        {"nothing before the first item", 0, Qt::Key_Left, false, std::nullopt},
        {"nothing after the last item", 11, Qt::Key_Right, false, std::nullopt},
        {"other keys", 3, Qt::Key_Tab, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Down from item 2 is 2 + 5 = 7, but from item 8 it would be 13, past the last item 11, so
        // there is no target.
        EXPECT_EQ(rows::neighbour(c.item, c.key, c.mirrored, 5, 12), c.target);
    }
}

} // namespace
} // namespace nimbral
