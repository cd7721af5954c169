#pragma once

#include "presentation/dialogs/settings/sources_page_state.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// The source cards of the settings window. The same sources in the same order update their rows in place;
// any other change resets the list.
class SourceCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sources page owns its cards.")

public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        NameRole,
        KindLabelRole,
        KindGlyphRole,
        OriginRole,
        CountsLineRole,
        IsActiveRole,
        IsBusyRole,
        SessionOnlyRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<SourceCardState> cards);
    const std::vector<SourceCardState> &cards() const { return m_cards; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<SourceCardState> m_cards;
};

} // namespace nimbral
