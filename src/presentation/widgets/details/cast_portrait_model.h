#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// One portrait of the cast row as the delegate shows it.
struct CastPortraitRow {
    int castIndex = 0;
    QString name;
    QString character;   // trimmed; "" when the member has none
    QString photoSource; // an image://art source
    bool photoCached = false;
    QString accessibleName; // the name, or name + ", " + character

    bool operator==(const CastPortraitRow &) const = default;
};

// The portraits of the cast row, in cast order. A new cast resets it; the same cast rebuilt changes only the rows
// that differ, so a portrait a later lookup adds joins as one row and the others keep their delegates and photos.
class CastPortraitModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The cast section owns its portrait model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CastIndexRole = Qt::UserRole + 1,
        NameRole,
        CharacterRole,
        PhotoSourceRole,
        PhotoCachedRole,
        AccessibleNameRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<CastPortraitRow> &rows() const { return m_rows; }
    // Another cast: every row anew.
    void resetRows(std::vector<CastPortraitRow> rows);
    // The same cast again: rows that left are removed, rows that joined are inserted and rows that changed say so.
    // Returns how many joined.
    int updateRows(std::vector<CastPortraitRow> rows);

    // The row of that cast index; -1 when it has no portrait.
    int rowOf(int castIndex) const;
    void removeRowAt(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<CastPortraitRow> m_rows;
};

} // namespace nimbral
