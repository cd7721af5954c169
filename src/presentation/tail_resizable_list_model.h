#pragma once

#include <QAbstractListModel>
#include <algorithm>

namespace nimbral {

// A list model whose new contents keep the rows they share with the old ones: rows are added or dropped at
// the end only, so a view keeps (and reuses) the delegates of the kept rows instead of rebuilding them all.
class TailResizableListModel : public QAbstractListModel {
protected:
    using QAbstractListModel::QAbstractListModel;

    // Goes from `before` to `after` rows; `commit` switches the model to its new contents between the begin
    // and end calls (or alone when the count stays). Returns how many rows were kept, which the caller
    // reports changed as far as they did.
    template <typename Commit> int resizeAtEnd(int before, int after, Commit &&commit) {
        if (after < before) {
            beginRemoveRows({}, after, before - 1);
            commit();
            endRemoveRows();
        } else if (after > before) {
            beginInsertRows({}, before, after - 1);
            commit();
            endInsertRows();
        } else {
            commit();
        }
        return std::min(before, after);
    }
};

} // namespace nimbral
