/*
 * Keeps a display copy of the log entries, replaced as a whole by setEntries(). Rows hold finished
 * text, so data() does no formatting.
 */
#include "presentation/dialogs/settings/log_entries_model.h"

#include "core/logging/log_level.h"
#include "core/text/display_bound.h"

namespace nimbral {

void LogEntriesModel::setEntries(const QList<SafeLogEntry> &entries) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(entries.size()));
    // Walks backwards because the entries come oldest first. Long lines are bounded here, so the
    // comparison below is between texts as shown.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        rows.push_back(
            {text::boundForDisplay(entry->toString(), text::kShownParagraphLimit), logLevelName(entry->level())});
    // A reset makes attached views rebuild their rows and can lose their scroll position, so an
    // unchanged list must not cause one.
    if (rows == m_rows) return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LogEntriesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant LogEntriesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case LineRole: return row.text;
    case LevelRole: return row.level;
    default: return {};
    }
}

QHash<int, QByteArray> LogEntriesModel::roleNames() const {
    return {{LineRole, "line"}, {LevelRole, "level"}};
}

} // namespace nimbral
