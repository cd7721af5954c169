/*
 * Checks the two models that turn a flat list of posters into a grid: one that has an entry per
 * grid row, and one that holds the slice of cards a single row shows. Both read from a
 * PosterGridModel, so each test fills that first, attaches the model under test, and then changes
 * the columns, the slice or the list. The signal spies matter as much as the values: a change of
 * columns or slice has to arrive as insertions, removals and data changes, not as a reset.
 */
#include "presentation/widgets/catalog/poster_grid_rows_model.h"
#include "presentation/widgets/catalog/poster_row_cards_model.h"
#include "support/qstring_print.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// An id is the prefix plus the index, so "m5" is item 5, and another prefix gives a list that
// shares no id with the first.
VodItemListPtr movies(int count, const QString &prefix = QStringLiteral("m")) {
    auto list = std::make_shared<VodItemList>();
    for (int i = 0; i < count; ++i) {
        VodItem::Fields fields;
        fields.id = prefix + QString::number(i);
        fields.name = QStringLiteral("Film %1").arg(i);
        list->push_back(std::make_shared<const VodItem>(std::move(fields)));
    }
    return list;
}

QStringList idsOf(const QAbstractItemModel &model, int role) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row, 0), role).toString();
    return ids;
}

TEST(PosterGridRowsModelTest, NewColumnsAddOrDropRowsAtTheEndAndMoveEveryRowsFirstItem) {
    PosterGridModel cards;
    cards.setMovies(movies(12), {});
    PosterGridRowsModel rows(cards);
    EXPECT_EQ(rows.rowCount(), 0) << "no rows before the grid knows its columns";

    rows.setColumns(5);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.data(rows.index(2), PosterGridRowsModel::FirstItemRole), 10);
    EXPECT_EQ(rows.data(rows.index(2), PosterGridRowsModel::CardCountRole), 2);

    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    // Going from 5 to 3 columns, 12 items need 4 rows: row 3 is inserted at the end, and rows 0 to
    // 2 report a change, as row 1 now starts at item 3 instead of 5.
    rows.setColumns(3);
    ASSERT_EQ(rows.rowCount(), 4);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2) << "the rows kept show other items";
    EXPECT_EQ(rows.data(rows.index(1), PosterGridRowsModel::FirstItemRole), 3);
    EXPECT_EQ(rows.data(rows.index(3), PosterGridRowsModel::CardCountRole), 3);

    // Two rows of 6 hold all 12 items, so rows 2 and 3 go.
    rows.setColumns(6);
    ASSERT_EQ(rows.rowCount(), 2);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(resets.count(), 0);

    // Another card list resets the rows with it.
    cards.setMovies(movies(13, QStringLiteral("n")), {});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.rowCount(), 3);
}

TEST(PosterRowCardsModelTest, ARowShowsItsSliceAndRefreshesItInPlace) {
    PosterGridModel cards;
    const VodItemListPtr list = movies(12);
    cards.setMovies(list, {});
    PosterRowCardsModel row;
    row.setSource(&cards);
    row.setCardCount(5);
    row.setFirstItem(5);
    EXPECT_EQ(idsOf(row, PosterGridModel::ItemIdRole), QStringList({"m5", "m6", "m7", "m8", "m9"}));
    // This role counts in the whole list, not in the row: first item 5 plus card 1 gives 6.
    EXPECT_EQ(row.data(row.index(1), PosterRowCardsModel::ItemIndexRole), 6);
    EXPECT_EQ(row.roleNames().value(PosterRowCardsModel::ItemIndexRole), "itemIndex");
    EXPECT_EQ(row.roleNames().value(PosterGridModel::TitleRole), "title");

    QSignalSpy resets(&row, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&row, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&row, &QAbstractItemModel::dataChanged);

    // Reused for the last row: the cards kept read their new items, the rest go.
    row.setFirstItem(10);
    row.setCardCount(2);
    EXPECT_EQ(idsOf(row, PosterGridModel::ItemIdRole), QStringList({"m10", "m11"}));
    // The two setters together may cause one removal only, of cards 2 to 4, although 12 items
    // leave just two from item 10 on as soon as the first setter runs.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 4);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);

    // A favourite of an item in the row changes that card alone; one elsewhere changes none.
    changed.clear();
    PosterGridMarks marks;
    // The row starts at item 10, so m11 is its card 1, while m3 lies outside it.
    marks.favoriteIds = {QStringLiteral("m11"), QStringLiteral("m3")};
    cards.setMovies(list, marks);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(row.data(row.index(1), PosterGridModel::IsFavoriteRole), true);

    // A shorter list under the same row drops the cards it no longer holds and refreshes the rest.
    changed.clear();
    // Eleven items end at n10, so a row that asks for 2 cards from item 10 gets one.
    cards.setMovies(movies(11, QStringLiteral("n")), {});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(idsOf(row, PosterGridModel::ItemIdRole), QStringList({"n10"}));
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace nimbral
