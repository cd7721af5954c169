/*
 * Exposes the offered guide channels to a QML list by role name, on top of the row storage in the
 * base class.
 */
#include "presentation/dialogs/guide/guide_channel_rows_model.h"

namespace nimbral {

QVariant GuideChannelRowsModel::data(const QModelIndex &index, int role) const {
    const GuideChannelRow *row = _rowAt(index);
    // An index without a row gives an invalid QVariant.
    if (!row) return {};
    switch (role) {
    case ChannelIdRole: return row->id;
    case DisplayNameRole: return row->displayName;
    case SelectedRole: return row->selected;
    default: return {};
    }
}

QHash<int, QByteArray> GuideChannelRowsModel::roleNames() const {
    return {{ChannelIdRole, "channelId"}, {DisplayNameRole, "displayName"}, {SelectedRole, "selected"}};
}

} // namespace nimbral
