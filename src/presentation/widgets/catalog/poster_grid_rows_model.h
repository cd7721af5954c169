#pragma once

#include "presentation/tail_resizable_list_model.h"

#include <QtQmlIntegration>

namespace nimbral {

class PosterGridModel;

// The poster grid's rows over its cards: row r shows the cards of items r × columns onwards. A list view of
// these rows pools and reuses whole rows with their cards. A new card list resets the rows; new columns
// add or drop rows at the end and move every row's first item, so the rows on screen stay built. UI thread
// only.
class PosterGridRowsModel : public TailResizableListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A catalogue pane's view model owns its grid's rows.")

public:
    enum Role {
        FirstItemRole = Qt::UserRole + 1,
        CardCountRole,
    };
    Q_ENUM(Role)

    explicit PosterGridRowsModel(const PosterGridModel &cards, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int columns() const { return m_columns; }
    // 0 until the grid is laid out: no rows.
    void setColumns(int columns);

private:
    const PosterGridModel &m_cards;
    int m_columns = 0;
};

} // namespace nimbral
