// Stand-ins for operations of other concerns that movie and episode playback calls. Each keeps the contract
// its callers rely on until its concern replaces it.
#include "application/player_controller.h"

#include "domain/models/series_season.h"

namespace nimbral {

// Stand-in until restore and details land.
std::optional<XtreamCredentials> PlayerController::_resolveActiveServerXtreamCredentials() const {
    return m_activeXtreamCredentials;
}

// Stand-in until restore and details land: one season of the playlist episodes as listed.
SeriesDetails PlayerController::_buildM3uSeriesDetails(const SeriesItemPtr &series) const {
    SeriesSeason::Fields season;
    season.name = QStringLiteral("Episodes");
    season.episodes = series->sharedM3uEpisodes();
    SeriesDetails::Fields fields;
    fields.series = series;
    fields.seasons.emplace_back(std::move(season));
    return SeriesDetails(std::move(fields));
}

// Stand-in until restore and details land.
void PlayerController::_putSeriesDetailsCacheWithoutEviction(const QString &seriesId, SeriesDetails details) {
    m_seriesDetailsCache.insertOrAssign(seriesId, std::move(details));
}

bool PlayerController::_hasStrippedStreamDetails(const QString &sourceId) const {
    return m_sourcesWithStrippedStreamDetails.contains(sourceId);
}

} // namespace nimbral
