#include "domain/models/series_item.h"

#include "core/text/text.h"
#include "domain/models/media_rating_formatter.h"
#include "domain/models/media_title_cleaner.h"
#include "domain/models/release_year.h"

#include <utility>

namespace nimbral {

namespace {

const SeriesEpisodeListPtr &noEpisodes() {
    static const SeriesEpisodeListPtr empty = std::make_shared<const SeriesEpisodeList>();
    return empty;
}

} // namespace

SeriesItem::SeriesItem(Fields fields) : m_fields(std::move(fields)) {
    if (!m_fields.m3uEpisodes) m_fields.m3uEpisodes = noEpisodes();
    m_normalizedName = text::toLower(m_fields.name);
    m_searchText = m_normalizedName + QLatin1Char(' ') + text::toLower(m_fields.category) + QLatin1Char(' ') +
                   text::toLower(m_fields.genre.value_or(QString()));
    m_numericRating = MediaRatingFormatter::parsePositiveRating(m_fields.rating);
    m_formattedRating = MediaRatingFormatter::formatOneDecimal(m_fields.rating);
    m_numericYear = findReleaseYear(m_fields.releaseDate, m_fields.name);
    m_displayTitle = MediaTitleCleaner::cleanDisplayTitle(m_fields.name);
    m_monogram = Channel::buildMonogram(m_displayTitle);
    if (m_numericYear) m_displayYear = QString::number(*m_numericYear);
}

} // namespace nimbral
