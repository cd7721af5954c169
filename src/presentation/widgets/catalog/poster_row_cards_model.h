#pragma once

#include "presentation/tail_resizable_list_model.h"
#include "presentation/widgets/catalog/poster_grid_model.h"

#include <QPointer>
#include <QtQmlIntegration>

namespace nimbral {

// The cards of one grid row: `cardCount` items of the grid's cards from `firstItem` on, with the roles of
// the grid's model and the item's index in it. A row handed to other items refreshes its cards in place,
// so a reused row keeps its card items. UI thread only.
class PosterRowCardsModel : public TailResizableListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(nimbral::PosterGridModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int firstItem READ firstItem WRITE setFirstItem NOTIFY firstItemChanged)
    Q_PROPERTY(int cardCount READ cardCount WRITE setCardCount NOTIFY cardCountChanged)

public:
    // After the grid model's roles.
    static constexpr int ItemIndexRole = PosterGridModel::EpisodeBadgeRole + 1;

    explicit PosterRowCardsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    PosterGridModel *source() const { return m_source; }
    void setSource(PosterGridModel *source);
    int firstItem() const { return m_firstItem; }
    void setFirstItem(int firstItem);
    int cardCount() const { return m_cardCount; }
    void setCardCount(int cardCount);

signals:
    void sourceChanged();
    void firstItemChanged();
    void cardCountChanged();

private:
    // Cards of the slice that the grid's model holds.
    int _available() const;
    // Adds or drops cards at the end; with `refresh` every kept card reads its item again.
    void _sync(bool refresh);
    void _onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<PosterGridModel> m_source;
    int m_firstItem = 0;
    int m_cardCount = 0;
    int m_shown = 0;
};

} // namespace nimbral
