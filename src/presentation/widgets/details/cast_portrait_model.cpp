#include "presentation/widgets/details/cast_portrait_model.h"

#include <algorithm>

namespace nimbral {

void CastPortraitModel::setRows(std::vector<CastPortraitRow> rows) {
    if (rows == m_rows) return;
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

int CastPortraitModel::rowOf(int castIndex) const {
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), castIndex,
                                        [](const CastPortraitRow &row, int index) { return row.castIndex < index; });
    if (found == m_rows.end() || found->castIndex != castIndex) return -1;
    return static_cast<int>(found - m_rows.begin());
}

void CastPortraitModel::removeRowAt(int row) {
    if (row < 0 || row >= count()) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    emit countChanged();
}

void CastPortraitModel::revealThroughRow(int row) {
    if (row < 0 || count() == 0) return;
    row = std::min(row, count() - 1);
    const int castIndex = m_rows[static_cast<std::size_t>(row)].castIndex;
    if (castIndex <= m_revealedThroughCastIndex) return;
    const int firstNew =
        static_cast<int>(std::upper_bound(m_rows.begin(), m_rows.end(), m_revealedThroughCastIndex,
                                          [](int index, const CastPortraitRow &r) { return index < r.castIndex; }) -
                         m_rows.begin());
    m_revealedThroughCastIndex = castIndex;
    emit dataChanged(index(firstNew), index(row), {PhotoSourceRole});
}

void CastPortraitModel::forgetReveal() {
    if (m_revealedThroughCastIndex < 0) return;
    m_revealedThroughCastIndex = -1;
    if (count() > 0) emit dataChanged(index(0), index(count() - 1), {PhotoSourceRole});
}

bool CastPortraitModel::photoRevealed(int row) const {
    return row >= 0 && row < count() && m_rows[static_cast<std::size_t>(row)].castIndex <= m_revealedThroughCastIndex;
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
    case PhotoSourceRole: return photoRevealed(index.row()) ? row.photoSource : QString();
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
