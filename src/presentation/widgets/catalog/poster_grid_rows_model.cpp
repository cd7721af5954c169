#include "presentation/widgets/catalog/poster_grid_rows_model.h"

#include "presentation/widgets/catalog/poster_grid_model.h"
#include "presentation/widgets/catalog/poster_grid_rows.h"

#include <algorithm>

namespace nimbral {

PosterGridRowsModel::PosterGridRowsModel(const PosterGridModel &cards, QObject *parent)
    : QAbstractListModel(parent), m_cards(cards) {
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
    const int before = rowCount();
    const int after = PosterGridRows::rowCount(m_cards.rowCount(), columns);
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_columns = columns;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_columns = columns;
        endInsertRows();
    }
    m_columns = columns;
    const int kept = std::min(before, after);
    if (kept > 0) emit dataChanged(index(0), index(kept - 1), {FirstItemRole, CardCountRole});
}

} // namespace nimbral
