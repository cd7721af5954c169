/*
 * Flattens the licences into one list of rows, built once in the constructor and not changed
 * afterwards. Each text passes through licensePieces(), which splits it into paragraphs and uses
 * cutLongLine() for overlong lines, so both limits hold for each row. Rows of one licence share
 * its entry number and follow its heading.
 */
#include "presentation/dialogs/settings/license_paragraphs_model.h"

#include <QStringView>

namespace nimbral {

using namespace Qt::StringLiterals;

namespace {

// A line longer than a piece may hold, cut after its last space within the limit (or at the limit, never inside
// a character).
QStringList cutLongLine(QStringView line, qsizetype maxChars) {
    QStringList parts;
    while (line.size() > maxChars) {
        // One character more than the limit is searched, so a word that ends exactly at it stays
        // whole: "abc def" with a limit of 3 gives "abc" and "def".
        qsizetype cut = line.left(maxChars + 1).lastIndexOf(u' ');
        // With no space to cut at, or just one at the very start, the cut falls at the limit, one
        // earlier if it would split a surrogate pair. `maxChars` must be at least 2, so that a
        // pair fits and each cut shortens the line.
        if (cut <= 0) {
            cut = maxChars;
            if (line[cut - 1].isHighSurrogate()) --cut;
        }
        parts.append(line.left(cut).toString());
        line = line.mid(cut);
        while (line.startsWith(u' ')) line = line.mid(1);
    }
    if (!line.isEmpty()) parts.append(line.toString());
    return parts;
}

} // namespace

std::vector<LicensePiece> licensePieces(const QString &text, int maxLines, qsizetype maxChars) {
    std::vector<LicensePiece> pieces;
    QStringList lines;
    qsizetype chars = 0;
    bool continued = false;
    // Uses the value `continued` has at the time of the call, so callers flush first and change
    // the flag afterwards. With no lines gathered it adds no piece, so repeated blank lines leave
    // no empty rows.
    const auto flush = [&] {
        if (!lines.isEmpty()) pieces.push_back({lines.join(u'\n'), continued});
        lines.clear();
        chars = 0;
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) {
            flush();
            continued = false;
            continue;
        }
        for (const QString &part : cutLongLine(line, maxChars)) {
            // The 1 is the line break that join() adds. With a limit of 10, lines of 4 and 5
            // characters share a piece, while 4 and 6 do not.
            if (!lines.isEmpty() && chars + 1 + part.size() > maxChars) {
                flush();
                continued = true;
            }
            chars += (lines.isEmpty() ? 0 : 1) + part.size();
            lines.append(part);
            // A paragraph of 50 lines with a limit of 24 gives pieces of 24, 24 and 2 lines, the
            // last two continued. If it ends exactly at the limit, the next blank line resets the
            // flag.
            if (lines.size() >= maxLines) {
                flush();
                continued = true;
            }
        }
    }
    // The last paragraph needs no blank line after it.
    flush();
    return pieces;
}

LicenseParagraphsModel::LicenseParagraphsModel(const QList<LicenseEntry> &licenses, QObject *parent)
    : QAbstractListModel(parent) {
    for (int entry = 0; entry < licenses.size(); ++entry) {
        const LicenseEntry &license = licenses[entry];
        QStringList details{license.version, license.licenseName};
        // An empty version or licence name is dropped before joining, so no separator is left
        // hanging.
        details.removeAll(QString());
        m_rows.push_back({entry, true, license.package, details.join(u" \u00B7 "_s)});
        for (LicensePiece &piece : licensePieces(license.text, kMaxParagraphLines, kMaxParagraphChars))
            m_rows.push_back({entry, false, std::move(piece.text), {}, piece.continued});
    }
}

int LicenseParagraphsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant LicenseParagraphsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case HeadingRole: return row.heading;
    case TextRole: return row.text;
    case DetailsRole: return row.details;
    case EntryRole: return row.entry;
    case ContinuedRole: return row.continued;
    default: return {};
    }
}

QHash<int, QByteArray> LicenseParagraphsModel::roleNames() const {
    return {{HeadingRole, "heading"},
            {TextRole, "text"},
            {DetailsRole, "details"},
            {EntryRole, "entry"},
            {ContinuedRole, "continued"}};
}

} // namespace nimbral
