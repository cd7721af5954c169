/*
 * Replaces a null episode list with an empty one, so episodes() can dereference it unchecked.
 */
#include "domain/models/series_season.h"

#include <utility>

namespace nimbral {

SeriesSeason::SeriesSeason(Fields fields) : m_fields(std::move(fields)) {
    if (!m_fields.episodes) m_fields.episodes = std::make_shared<const SeriesEpisodeList>();
}

} // namespace nimbral
