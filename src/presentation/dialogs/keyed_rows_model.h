#pragma once

#include <QAbstractListModel>
#include <algorithm>
#include <vector>

namespace nimbral {

// A list model over rows with an `id`: the same ids in the same order update the rows that changed in
// place, so a delegate keeps its state; any other change resets.
template <typename Row> class KeyedRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const std::vector<Row> &rows() const { return m_rows; }

    void setRows(std::vector<Row> rows) {
        const bool sameIds = std::equal(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(),
                                        [](const Row &a, const Row &b) { return a.id == b.id; });
        if (!sameIds) {
            this->beginResetModel();
            m_rows = std::move(rows);
            this->endResetModel();
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (m_rows[i] == rows[i]) continue;
            m_rows[i] = std::move(rows[i]);
            emit this->dataChanged(this->index(static_cast<int>(i)), this->index(static_cast<int>(i)));
        }
    }

protected:
    // The row at `index`, or null outside the list.
    const Row *_rowAt(const QModelIndex &index) const {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return nullptr;
        return &m_rows[static_cast<size_t>(index.row())];
    }

private:
    std::vector<Row> m_rows;
};

} // namespace nimbral
