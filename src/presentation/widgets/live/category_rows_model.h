#pragma once

#include "domain/models/content_section.h"
#include "domain/models/playlist_category.h"
#include "presentation/widgets/live/category_tile_format.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>
#include <functional>
#include <vector>

namespace nimbral {

// What one tile shows besides its category's own fields.
struct CategoryTileState {
    QString displayName;
    bool isSelected = false;
    CategoryLockMarks lockMarks;

    bool operator==(const CategoryTileState &) const = default;
};

// The tiles of the category sidebar. A new category list object resets the model; otherwise only the
// tiles whose selection, name or lock marks changed are updated. UI thread only.
class CategoryRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The category sidebar's view model owns its tiles.")

public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        ToolTipRole,
        CountTextRole,
        IsSelectedRole,
        GlyphRole,
        GlyphColorRole,
        LockBadgeShownRole,
        LockBadgeGlyphRole,
        LockBadgeColorRole,
        LockToggleShownRole,
        LockToggleGlyphRole,
        LockToggleColorRole,
    };
    Q_ENUM(Role)

    explicit CategoryRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `states` has one entry per category, in order.
    void setTiles(PlaylistCategoryListPtr categories, ContentSection section, std::vector<CategoryTileState> states);

    // A list the controller built anew with the same rows: only the rows whose category object changed (the
    // virtual ones, on every played channel) are read again through `stateOf` and updated. False, changing
    // nothing, when the list holds other rows.
    bool refreshChangedTiles(PlaylistCategoryListPtr categories,
                             const std::function<CategoryTileState(const PlaylistCategory &)> &stateOf);

    PlaylistCategoryPtr categoryAt(int row) const;
    const CategoryTileState *stateAt(int row) const;

private:
    // Whether `categories` holds the shown categories in the same order, by id.
    bool _sameRows(const PlaylistCategoryList &categories) const;

    PlaylistCategoryListPtr m_categories = std::make_shared<const PlaylistCategoryList>();
    ContentSection m_section = ContentSection::liveTv;
    std::vector<CategoryTileState> m_states;
};

} // namespace nimbral
