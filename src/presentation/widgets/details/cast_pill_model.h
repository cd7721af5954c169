#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// One name-only pill as the delegate shows it.
struct CastPillRow {
    int castIndex = 0;
    QString name;
    QString characterLine; // " • " and the isolated character, "" for none

    bool operator==(const CastPillRow &) const = default;
};

// The name-only pills the wrapping row lays out, in cast order: the first few of them, never more than the
// view shows at once. It resets only when its rows differ; a member that joins moves in as one row.
class CastPillModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The cast section owns its pill model.")

public:
    enum Role { CastIndexRole = Qt::UserRole + 1, NameRole, CharacterLineRole };

    explicit CastPillModel(int capacity, QObject *parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<CastPillRow> &rows() const { return m_rows; }
    // The first `capacity` rows are kept.
    void setRows(std::vector<CastPillRow> rows);
    // Places the row by its cast index; the last row leaves when the model is full. False when it falls past
    // the last place.
    bool insertInOrder(CastPillRow row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int m_capacity;
    std::vector<CastPillRow> m_rows;
};

} // namespace nimbral
