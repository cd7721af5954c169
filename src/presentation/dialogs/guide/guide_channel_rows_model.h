#pragma once

#include "presentation/dialogs/keyed_rows_model.h"

#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// One offered guide channel as the mapping list shows it.
struct GuideChannelRow {
    QString id;
    QString displayName;
    bool selected = false;
    friend bool operator==(const GuideChannelRow &, const GuideChannelRow &) = default;
};

// The mapping dialog's filtered guide channels; a move of the selection alone is a dataChanged.
class GuideChannelRowsModel : public KeyedRowsModel<GuideChannelRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The mapping dialog's view model owns its rows.")

public:
    enum Role { ChannelIdRole = Qt::UserRole + 1, DisplayNameRole, SelectedRole };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace nimbral
