#include "domain/models/vod_item.h"

#include "core/text/text.h"
#include "domain/models/media_rating_formatter.h"
#include "domain/models/media_title_cleaner.h"
#include "domain/models/release_year.h"

#include <utility>

namespace nimbral {

VodItem::VodItem(Fields fields) : m_fields(std::move(fields)) {
    m_normalizedName = text::toLower(m_fields.name);
    m_searchText = m_normalizedName + QLatin1Char(' ') + text::toLower(m_fields.category);
    m_numericRating = MediaRatingFormatter::parsePositiveRating(m_fields.rating);
    m_formattedRating = MediaRatingFormatter::formatOneDecimal(m_fields.rating);
    m_numericYear = findReleaseYear(m_fields.releaseYear, m_fields.name);
    m_displayTitle = MediaTitleCleaner::cleanDisplayTitle(m_fields.name);
    m_monogram = Channel::buildMonogram(m_displayTitle);
    if (m_fields.releaseYear && !text::isBlank(*m_fields.releaseYear)) {
        m_displayYear = m_fields.releaseYear;
    } else if (m_numericYear) {
        m_displayYear = QString::number(*m_numericYear);
    }
}

Channel VodItem::toPlayableChannel() const {
    return Channel({
        .id = QStringLiteral("movie_") + m_fields.id,
        .number = m_fields.number,
        .name = m_fields.name,
        .streamUrl = m_fields.streamUrl,
        .group = QStringLiteral("Movies \u2022 ") + m_fields.category,
        .logoUrl = m_fields.posterUrl,
        .httpHeaders = m_fields.httpHeaders,
    });
}

} // namespace nimbral
