#include "domain/models/channel.h"

#include "core/regex/regex.h"
#include "core/text/text.h"

#include <utility>

namespace nimbral {

Channel::Channel(Fields fields) : m_fields(std::move(fields)) {
    m_normalizedName = text::toLower(m_fields.name);
    m_searchText = m_normalizedName + QLatin1Char(' ') + text::toLower(m_fields.group);
    if (m_fields.tvgId && !m_fields.tvgId->isEmpty()) {
        m_searchText += QLatin1Char(' ') + text::toLower(*m_fields.tvgId);
    }
    m_monogram = buildMonogram(m_fields.name);
}

QString Channel::buildMonogram(QStringView text) {
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return QStringLiteral("TV");

    NIMBRAL_FIXED_REGEX(wordSplit, "[\\s\\-_:|]+", Regex::Flag::None);
    QStringList pieces = wordSplit.split(trimmed);
    pieces.removeIf([](const QString &piece) { return piece.isEmpty(); });

    // Code units, not characters: half of a surrogate pair may be taken, as elsewhere in text handling.
    if (pieces.size() < 2) return text::toUpper(QStringView(trimmed).left(trimmed.size() == 1 ? 1 : 2));
    const QString initials = QString(pieces[0].at(0)) + pieces[1].at(0);
    return text::toUpper(initials);
}

} // namespace nimbral
