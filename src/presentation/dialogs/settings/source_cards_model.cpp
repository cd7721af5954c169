/*
 * Serves the computed source cards to the view as a flat list. setCards weighs the new cards
 * against the held ones and chooses between silence, a row update and a reset; data then reads one
 * field of a card by the roles that roleNames publishes.
 */
#include "presentation/dialogs/settings/source_cards_model.h"

#include <algorithm>

namespace nimbral {

void SourceCardsModel::setCards(std::vector<SourceCardState> cards) {
    if (cards == m_cards) return;
    // Only the ids count here, and this form of std::equal also fails on different lengths. A, B
    // with a new name for B keeps its rows; B, A does not.
    const bool sameRows = std::equal(cards.begin(), cards.end(), m_cards.begin(), m_cards.end(),
                                     [](const auto &a, const auto &b) { return a.sourceId == b.sourceId; });
    if (!sameRows) {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        return;
    }
    m_cards = std::move(cards);
    // The list cannot be empty here, since two empty lists are equal and returned above, so both
    // indexes are valid.
    emit dataChanged(index(0), index(rowCount() - 1));
}

int SourceCardsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant SourceCardsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SourceCardState &card = m_cards[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SourceIdRole: return card.sourceId;
    case NameRole: return card.name;
    case KindLabelRole: return card.kindLabel;
    case KindGlyphRole: return card.kindGlyph;
    case OriginRole: return card.origin;
    case CountsLineRole: return card.countsLine;
    case IsActiveRole: return card.isActive;
    case IsBusyRole: return card.isBusy;
    case SessionOnlyRole: return card.sessionOnly;
    default: return {};
    }
}

QHash<int, QByteArray> SourceCardsModel::roleNames() const {
    return {{SourceIdRole, "sourceId"},   {NameRole, "name"},     {KindLabelRole, "kindLabel"},
            {KindGlyphRole, "kindGlyph"}, {OriginRole, "origin"}, {CountsLineRole, "countsLine"},
            {IsActiveRole, "isActive"},   {IsBusyRole, "isBusy"}, {SessionOnlyRole, "sessionOnly"}};
}

} // namespace nimbral
