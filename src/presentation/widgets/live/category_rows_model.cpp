/*
 * Serves the category list to QML from two parallel sequences, the categories and their tile
 * states, which share one row index. setTiles() takes a complete new set and resets the model only
 * if the section or the rows themselves differ. refreshChangedTiles() is the cheaper path for a
 * rebuilt list in which few categories were replaced, and it asks for states of those rows only.
 * Both paths announce just the rows whose state or item count changed, so a view keeps its
 * delegates and scroll position.
 */
#include "presentation/widgets/live/category_rows_model.h"

#include <utility>

namespace nimbral {

CategoryRowsModel::CategoryRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int CategoryRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_categories->size());
}

QHash<int, QByteArray> CategoryRowsModel::roleNames() const {
    return {{CategoryIdRole, "categoryId"},
            {DisplayNameRole, "displayName"},
            {ToolTipRole, "toolTip"},
            {CountTextRole, "countText"},
            {IsSelectedRole, "isSelected"},
            {GlyphRole, "glyph"},
            {GlyphColorRole, "glyphColor"},
            {LockBadgeShownRole, "lockBadgeShown"},
            {LockBadgeGlyphRole, "lockBadgeGlyph"},
            {LockBadgeColorRole, "lockBadgeColor"},
            {LockToggleShownRole, "lockToggleShown"},
            {LockToggleGlyphRole, "lockToggleGlyph"},
            {LockToggleColorRole, "lockToggleColor"}};
}

QVariant CategoryRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // The same row indexes both sequences, so there must be one state per category, in the same
    // order.
    const PlaylistCategory &category = *(*m_categories)[row];
    const CategoryTileState &state = m_states[row];
    switch (role) {
    case CategoryIdRole: return category.id();
    case DisplayNameRole: return state.displayName;
    // A category named News with 12 items reads "News (12)".
    case ToolTipRole: return state.displayName + QStringLiteral(" (") + QString::number(category.itemCount()) + u')';
    case CountTextRole: return QString::number(category.itemCount());
    case IsSelectedRole: return state.isSelected;
    // Computed on each read from the section and the id, not stored in the tile state.
    case GlyphRole: return static_cast<int>(categoryGlyph(m_section, category.id()));
    case GlyphColorRole: return categoryGlyphColor(category.id(), state.isSelected);
    case LockBadgeShownRole: return state.lockMarks.badgeShown;
    case LockBadgeGlyphRole: return static_cast<int>(state.lockMarks.badgeGlyph);
    case LockBadgeColorRole: return state.lockMarks.badgeColor;
    case LockToggleShownRole: return state.lockMarks.toggleShown;
    case LockToggleGlyphRole: return static_cast<int>(state.lockMarks.toggleGlyph);
    case LockToggleColorRole: return state.lockMarks.toggleColor;
    default: return {};
    }
}

void CategoryRowsModel::setTiles(PlaylistCategoryListPtr categories, ContentSection section,
                                 std::vector<CategoryTileState> states) {
    // An empty list stands in for null, so the other methods can dereference the stored pointer
    // without a check.
    if (!categories) categories = std::make_shared<const PlaylistCategoryList>();
    // The glyphs depend on the section, so changing it resets the model even when the ids are the
    // same.
    if (section != m_section || states.size() != m_states.size() || !_sameRows(*categories)) {
        beginResetModel();
        m_categories = std::move(categories);
        m_section = section;
        m_states = std::move(states);
        endResetModel();
        return;
    }
    // The controller rebuilds its category list on every played channel; the rows stay and only the
    // tiles that read differently change, so the list keeps its delegates.
    const PlaylistCategoryListPtr previous = std::exchange(m_categories, std::move(categories));
    for (std::size_t row = 0; row < states.size(); ++row) {
        // The count is read from the category itself, so it is compared separately from the state.
        // The previous list is held for this comparison.
        const bool sameCount = (*previous)[row]->itemCount() == (*m_categories)[row]->itemCount();
        if (states[row] == m_states[row] && sameCount) continue;
        m_states[row] = std::move(states[row]);
        const QModelIndex changed = index(static_cast<int>(row));
        // No roles are named, which tells views to read all of them again.
        emit dataChanged(changed, changed);
    }
}

// Works in two passes: the first only compares and collects rows, the second stores and notifies.
// A false result therefore means that the model is untouched and the caller needs setTiles()
// instead.
bool CategoryRowsModel::refreshChangedTiles(
    PlaylistCategoryListPtr categories, const std::function<CategoryTileState(const PlaylistCategory &)> &stateOf) {
    if (!categories || categories->size() != m_categories->size()) return false;
    std::vector<std::size_t> changed;
    for (std::size_t row = 0; row < categories->size(); ++row) {
        const PlaylistCategoryPtr &next = (*categories)[row];
        const PlaylistCategoryPtr &shown = (*m_categories)[row];
        // The same object counts as unchanged, and its state is not asked for again. A change that
        // lies outside the category objects, such as another selection, goes unnoticed here and
        // needs setTiles().
        if (next == shown) continue;
        if (next->id() != shown->id()) return false;
        changed.push_back(row);
    }
    // Stored before the loop, so a view that reads a row on dataChanged already gets the new
    // category.
    const PlaylistCategoryListPtr previous = std::exchange(m_categories, std::move(categories));
    for (const std::size_t row : changed) {
        // If one of 300 categories was replaced, this runs once.
        CategoryTileState state = stateOf(*(*m_categories)[row]);
        const bool sameCount = (*previous)[row]->itemCount() == (*m_categories)[row]->itemCount();
        if (state == m_states[row] && sameCount) continue;
        m_states[row] = std::move(state);
        const QModelIndex index = this->index(static_cast<int>(row));
        emit dataChanged(index, index);
    }
    return true;
}

// Compares ids position by position, so the same categories in another order count as different
// rows.
bool CategoryRowsModel::_sameRows(const PlaylistCategoryList &categories) const {
    if (categories.size() != m_categories->size()) return false;
    for (std::size_t row = 0; row < categories.size(); ++row)
        if (categories[row]->id() != (*m_categories)[row]->id()) return false;
    return true;
}

PlaylistCategoryPtr CategoryRowsModel::categoryAt(int row) const {
    // A row of -1, the usual index for no selection, gives null like a row past the end.
    if (row < 0 || row >= rowCount()) return nullptr;
    return (*m_categories)[static_cast<std::size_t>(row)];
}

const CategoryTileState *CategoryRowsModel::stateAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    // Points into the model's own storage, so a reset in setTiles() invalidates it; callers should
    // read it at once and not keep it.
    return &m_states[static_cast<std::size_t>(row)];
}

} // namespace nimbral
