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

// The portraits of the cast row, in cast order. It resets only when its rows differ, so a rebuild with the same
// cast keeps the delegates and their loaded photos. A portrait hands out its photo only once the row has shown it
// (`revealThroughRow`): one that slides into view because another left waits until the user moves the row.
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
    void setRows(std::vector<CastPortraitRow> rows);

    // The row of that cast index; -1 when it has no portrait.
    int rowOf(int castIndex) const;
    void removeRowAt(int row);

    // Portraits up to this row, and any with a lower cast index, may load their photos from now on.
    void revealThroughRow(int row);
    // No portrait loads its photo until the row shows it again.
    void forgetReveal();
    bool photoRevealed(int row) const;
    bool anyRevealed() const { return m_revealedThroughCastIndex >= 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<CastPortraitRow> m_rows;
    int m_revealedThroughCastIndex = -1;
};

} // namespace nimbral
