#include "presentation/widgets/details/cast_portrait_model.h"

namespace nimbral {

void CastPortraitModel::setRows(std::vector<CastPortraitRow> rows) {
    if (rows == m_rows) return;
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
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
