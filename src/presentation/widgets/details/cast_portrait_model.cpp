/*
 * Holds the portrait rows sorted by cast index and turns each change into the model signals a view
 * needs. resetRows discards everything, updateRows merges a new list into the old one in place,
 * and removeRowAt takes out one row. The merge and the search in rowOf both need rows in rising
 * cast order without repeats.
 */
#include "presentation/widgets/details/cast_portrait_model.h"

#include <algorithm>

namespace nimbral {

void CastPortraitModel::resetRows(std::vector<CastPortraitRow> rows) {
    if (rows == m_rows) return;
    // Compared before the move below empties the incoming list.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

int CastPortraitModel::updateRows(std::vector<CastPortraitRow> rows) {
    if (rows == m_rows) return 0;
    const int before = count();
    int joined = 0;
    // Both lists run in cast order: one walk pairs them by cast index.
    std::size_t at = 0;
    std::size_t next = 0;
    const auto earlier = [](const CastPortraitRow &a, const CastPortraitRow &b) { return a.castIndex < b.castIndex; };
    // From 1, 3, 5 to 1, 2, 5: the 1 pairs up, the 2 is inserted before the 3, the 3 is removed
    // and the 5 pairs up. One row joined, and the count is the same as before.
    while (at < m_rows.size() || next < rows.size()) {
        if (next == rows.size() || (at < m_rows.size() && earlier(m_rows[at], rows[next]))) {
            // Neighbouring rows that left go in one removal, up to the first old row that is not
            // earlier than the next new one.
            std::size_t end = at + 1;
            while (end < m_rows.size() && (next == rows.size() || earlier(m_rows[end], rows[next])))
                ++end;
            beginRemoveRows({}, static_cast<int>(at), static_cast<int>(end) - 1);
            // `at` stays put, since the erase brings the next old row to it.
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(at),
                         m_rows.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
        } else if (at == m_rows.size() || earlier(rows[next], m_rows[at])) {
            // New rows that belong before the same old row are gathered into one insertion.
            std::size_t end = next + 1;
            while (end < rows.size() && (at == m_rows.size() || earlier(rows[end], m_rows[at])))
                ++end;
            const int added = static_cast<int>(end - next);
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(at) + added - 1);
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at),
                          std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(next)),
                          std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(end)));
            endInsertRows();
            // Steps past the rows just inserted, back to the old row they were put in front of;
            // without this they would be compared with later new rows and removed again.
            at += static_cast<std::size_t>(added);
            next = end;
            joined += added;
        } else {
            CastPortraitRow &row = m_rows[at];
            // Whether the photo is decoded already matters only to a delegate being made: a delegate that shows
            // it is not told.
            row.photoCached = rows[next].photoCached;
            // With the cached flag already copied, only a difference the delegate must show is
            // left to find.
            if (row != rows[next]) {
                row = std::move(rows[next]);
                emit dataChanged(index(static_cast<int>(at)), index(static_cast<int>(at)));
            }
            ++at;
            ++next;
        }
    }
    // Sent once after the walk, and not at all when as many rows left as joined.
    if (count() != before) emit countChanged();
    return joined;
}

int CastPortraitModel::rowOf(int castIndex) const {
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), castIndex,
                                        [](const CastPortraitRow &row, int index) { return row.castIndex < index; });
    if (found == m_rows.end() || found->castIndex != castIndex) return -1;
    return static_cast<int>(found - m_rows.begin());
}

void CastPortraitModel::removeRowAt(int row) {
    // Also takes in the -1 that rowOf gives for a member without a portrait.
    if (row < 0 || row >= count()) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    emit countChanged();
}

int CastPortraitModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CastPortraitModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const CastPortraitRow &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case CastIndexRole: return row.castIndex;
    case NameRole: return row.name;
    case CharacterRole: return row.character;
    case PhotoSourceRole: return row.photoSource;
    case PhotoCachedRole: return row.photoCached;
    case AccessibleNameRole: return row.accessibleName;
    default: return {};
    }
}

QHash<int, QByteArray> CastPortraitModel::roleNames() const {
    return {{CastIndexRole, "castIndex"},     {NameRole, "name"},
            {CharacterRole, "character"},     {PhotoSourceRole, "photoSource"},
            {PhotoCachedRole, "photoCached"}, {AccessibleNameRole, "accessibleName"}};
}

} // namespace nimbral
