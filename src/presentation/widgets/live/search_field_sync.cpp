/*
 * Tracks the query received last, the text reported last and the text in the field, to tell an
 * echo of the field's own edit from a change made elsewhere.
 */
#include "presentation/widgets/live/search_field_sync.h"

namespace nimbral {

// The members are initialized in the order they are declared, so the move into m_fieldText comes
// after both copies.
SearchFieldSync::SearchFieldSync(QString initialQuery)
    : m_previousQuery(initialQuery), m_lastReported(initialQuery), m_fieldText(std::move(initialQuery)) {}

QString SearchFieldSync::edited(const QString &fieldText) {
    m_fieldText = fieldText;
    m_lastReported = fieldText;
    return fieldText;
}

QString SearchFieldSync::cleared() {
    m_fieldText.clear();
    m_lastReported.clear();
    return QString();
}

std::optional<QString> SearchFieldSync::receive(const QString &query, bool reportPending) {
    // Both tests must come before m_previousQuery is overwritten, which would hide the change from
    // isChangedElsewhere.
    const bool changedElsewhere = isChangedElsewhere(query);
    const bool idleFieldDiffers = !m_focused && !reportPending && query != m_fieldText;
    m_previousQuery = query;
    if (!changedElsewhere && !idleFieldDiffers) return std::nullopt;
    m_lastReported = query;
    m_fieldText = query;
    return query;
}

} // namespace nimbral
