/*
 * Holds a short, sorted list of pills for a view and tells it of each change. setRows replaces the
 * whole list, while insertInOrder adds a single row to it; both keep the count within the
 * capacity. The search by cast index relies on setRows being given rows in rising order.
 */
#include "presentation/widgets/details/cast_pill_model.h"

#include <algorithm>

namespace nimbral {

CastPillModel::CastPillModel(int capacity, QObject *parent) : QAbstractListModel(parent), m_capacity(capacity) {}

void CastPillModel::setRows(std::vector<CastPillRow> rows) {
    if (rows.size() > static_cast<std::size_t>(m_capacity)) rows.resize(static_cast<std::size_t>(m_capacity));
    if (rows == m_rows) return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool CastPillModel::insertInOrder(CastPillRow row) {
    const auto place = std::lower_bound(m_rows.begin(), m_rows.end(), row.castIndex,
                                        [](const CastPillRow &r, int index) { return r.castIndex < index; });
    const int position = static_cast<int>(place - m_rows.begin());
    // With a capacity of 3 and indexes 1, 4, 6, a 9 would land at position 3 and is refused, while
    // a 2 takes position 1 and pushes out the 6.
    if (position >= m_capacity) return false;
    // The last row goes first so that the view is not told of more rows than the capacity. The
    // position stays valid, being at most the new end.
    if (count() == m_capacity) {
        beginRemoveRows({}, count() - 1, count() - 1);
        m_rows.pop_back();
        endRemoveRows();
    }
    beginInsertRows({}, position, position);
    m_rows.insert(m_rows.begin() + position, std::move(row));
    endInsertRows();
    return true;
}

int CastPillModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CastPillModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const CastPillRow &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case CastIndexRole: return row.castIndex;
    case NameRole: return row.name;
    case CharacterLineRole: return row.characterLine;
    default: return {};
    }
}

QHash<int, QByteArray> CastPillModel::roleNames() const {
    return {{CastIndexRole, "castIndex"}, {NameRole, "name"}, {CharacterLineRole, "characterLine"}};
}

} // namespace nimbral
