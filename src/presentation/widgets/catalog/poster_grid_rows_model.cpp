/*
 * Derives grid rows from the card model's count and the column count, storing no rows of its own.
 * Resets of the card model are passed on, and a column change is turned into a resize at the end
 * plus a refresh of the rows that stay.
 */
#include "presentation/widgets/catalog/poster_grid_rows_model.h"

#include "presentation/widgets/catalog/poster_grid_model.h"
#include "presentation/widgets/catalog/poster_grid_rows.h"

#include <algorithm>

namespace nimbral {

PosterGridRowsModel::PosterGridRowsModel(const PosterGridModel &cards, QObject *parent)
    : TailResizableListModel(parent), m_cards(cards) {
    // Both halves of the reset are forwarded, so this model is already resetting while the card
    // count that rowCount() reads changes.
    connect(&m_cards, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_cards, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

int PosterGridRowsModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid()) return 0;
    return PosterGridRows::rowCount(m_cards.rowCount(), m_columns);
}

QVariant PosterGridRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case FirstItemRole: return PosterGridRows::firstItem(index.row(), m_columns);
    case CardCountRole: return PosterGridRows::cardsInRow(index.row(), m_columns, m_cards.rowCount());
    default: return {};
    }
}

QHash<int, QByteArray> PosterGridRowsModel::roleNames() const {
    return {{FirstItemRole, "firstItem"}, {CardCountRole, "cardCount"}};
}

void PosterGridRowsModel::setColumns(int columns) {
    columns = std::max(0, columns);
    if (columns == m_columns) return;
    const int after = PosterGridRows::rowCount(m_cards.rowCount(), columns);
    // rowCount() depends on m_columns, so the old count is taken first and the assignment is left
    // to the callback.
    const int kept = resizeAtEnd(rowCount(), after, [&] { m_columns = columns; });
    // Kept rows change too: 13 items stay at 3 rows when 6 columns become 5, but row 1 then starts
    // at item 5, not 6.
    if (kept > 0) emit dataChanged(index(0), index(kept - 1), {FirstItemRole, CardCountRole});
}

} // namespace nimbral
