#pragma once

#include "presentation/theme/license_registry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

// One row's worth of a licence text: a paragraph, or a part of one that goes on from the piece before.
struct LicensePiece {
    QString text;
    // Cut from the same paragraph as the piece before, so it follows it without a gap.
    bool continued = false;

    friend bool operator==(const LicensePiece &, const LicensePiece &) = default;
};

// A licence text cut at its blank lines, each piece at most `maxLines` lines and `maxChars` characters long (a
// longer line is cut after a space), so a list shows one piece per row and no row is cut short by the cap on what
// a display text holds; the line breaks inside a piece stay. Blank lines are dropped: the list's gap between paragraphs stands for
// them.
std::vector<LicensePiece> licensePieces(const QString &text, int maxLines, qsizetype maxChars);

// The rows of the licences page: for each licence its heading (the package's name, and version and licence name
// as details), then its text in paragraphs. The page's list creates only the rows on screen, so the texts (about
// half a megabyte) are never laid out at once.
class LicenseParagraphsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The licences page's view model owns its rows.")

public:
    // A paragraph is this many lines at most.
    static constexpr int kMaxParagraphLines = 24;
    // And this many characters, well within what a display text shows whole.
    static constexpr qsizetype kMaxParagraphChars = 3000;

    enum Role {
        HeadingRole = Qt::UserRole + 1,
        TextRole,
        DetailsRole,
        EntryRole,
        ContinuedRole,
    };

    struct Row {
        int entry = 0;
        bool heading = false;
        // The package's name in a heading, else the paragraph.
        QString text;
        // "<version> · <licence>" in a heading, when known.
        QString details;
        // A paragraph's piece that goes on from the row before.
        bool continued = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit LicenseParagraphsModel(const QList<LicenseEntry> &licenses, QObject *parent = nullptr);

    const std::vector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> m_rows;
};

} // namespace nimbral
