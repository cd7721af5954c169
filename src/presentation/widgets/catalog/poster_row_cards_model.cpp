/*
 * Shows a window of the card model as a small list of its own, translating row numbers by
 * m_firstItem in both directions: data() adds it, and incoming change signals have it subtracted.
 * m_shown is the number of rows announced to the view, and it is changed only inside a reset or
 * through resizeAtEnd. The setters store the new bounds, bring the rows in line, and then emit
 * their own signal.
 */
#include "presentation/widgets/catalog/poster_row_cards_model.h"

#include <algorithm>

namespace nimbral {

PosterRowCardsModel::PosterRowCardsModel(QObject *parent) : TailResizableListModel(parent) {}

int PosterRowCardsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shown;
}

QVariant PosterRowCardsModel::data(const QModelIndex &index, int role) const {
    // The source is a QPointer, so it turns null when the source is destroyed, while m_shown may
    // still be above 0.
    if (!m_source || !index.isValid() || index.row() >= m_shown) return {};
    const int item = m_firstItem + index.row();
    if (role == ItemIndexRole) return item;
    return m_source->data(m_source->index(item), role);
}

QHash<int, QByteArray> PosterRowCardsModel::roleNames() const {
    QHash<int, QByteArray> names = PosterGridModel::cardRoleNames();
    names.insert(ItemIndexRole, "itemIndex");
    return names;
}

void PosterRowCardsModel::setSource(PosterGridModel *source) {
    if (source == m_source) return;
    beginResetModel();
    // Otherwise changes in the former source would keep reaching this row.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::dataChanged, this, &PosterRowCardsModel::_onSourceDataChanged);
        // After a reset the same positions can hold other items, so the kept cards are refreshed
        // as well as the count.
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] { _sync(true); });
    }
    m_shown = _available();
    endResetModel();
    emit sourceChanged();
}

void PosterRowCardsModel::setFirstItem(int firstItem) {
    firstItem = std::max(0, firstItem);
    if (firstItem == m_firstItem) return;
    m_firstItem = firstItem;
    _sync(true);
    emit firstItemChanged();
}

void PosterRowCardsModel::setCardCount(int cardCount) {
    cardCount = std::max(0, cardCount);
    if (cardCount == m_cardCount) return;
    m_cardCount = cardCount;
    // No refresh is needed: the cards that stay still show the same items.
    _sync(false);
    emit cardCountChanged();
}

int PosterRowCardsModel::_available() const {
    if (!m_source) return 0;
    // With 13 items and a slice of 6 from item 12, 1 card is available; from item 18 the
    // difference is -5 and gives 0.
    return std::clamp(m_source->rowCount() - m_firstItem, 0, m_cardCount);
}

void PosterRowCardsModel::_sync(bool refresh) {
    const int after = _available();
    const int kept = resizeAtEnd(m_shown, after, [&] { m_shown = after; });
    if (refresh && kept > 0) emit dataChanged(index(0), index(kept - 1));
}

void PosterRowCardsModel::_onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                               const QList<int> &roles) {
    // Cuts the changed range to this slice. For items 12 to 17, a change of 10 to 14 becomes rows
    // 0 to 2, while a change of 0 to 5 gives last = -7 and is dropped.
    const int first = std::max(topLeft.row(), m_firstItem) - m_firstItem;
    const int last = std::min(bottomRight.row(), m_firstItem + m_shown - 1) - m_firstItem;
    if (first <= last) emit dataChanged(index(first), index(last), roles);
}

} // namespace nimbral
