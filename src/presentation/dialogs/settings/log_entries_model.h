#pragma once

#include "core/logging/safe_log_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// The logger's entries in memory, newest first, each as its log line and its level name ("debug", "info",
// "warning", "error"). A new set of entries resets the list; the same entries leave it alone.
class LogEntriesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The advanced page owns its log list.")

public:
    enum Role {
        LineRole = Qt::UserRole + 1,
        LevelRole,
    };

    struct Row {
        QString text;
        QString level;

        friend bool operator==(const Row &, const Row &) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // Oldest first, as the logger hands them out.
    void setEntries(const QList<SafeLogEntry> &entries);
    const std::vector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> m_rows;
};

} // namespace nimbral
