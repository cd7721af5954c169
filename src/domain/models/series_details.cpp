/*
 * Builds the details record of a series entirely in its constructor: raw cast data is parsed, the
 * fields are bounded, the trailer address is normalised, and then the genres, rating, run time and
 * episode total are derived. The order matters because the derived values read the fields as the
 * earlier steps leave them. Cast parsing and genre splitting both report into the record's own
 * intakeCuts.
 */
#include "domain/models/series_details.h"

#include "domain/models/details_intake_bounds.h"
#include "domain/models/media_rating_formatter.h"
#include "domain/models/trailer_url_normalizer.h"
#include "domain/models/vod_details.h"

#include <stdexcept>
#include <utility>

namespace nimbral {

namespace {

// Seasons and episodes are tried in list order, and an episode without a readable duration is
// passed over.
std::optional<QString> firstEpisodeRuntime(const std::vector<SeriesSeason> &seasons) {
    for (const SeriesSeason &season : seasons) {
        for (const SeriesEpisode &episode : season.episodes()) {
            const std::optional<QString> readable = MediaRatingFormatter::formatReadableDuration({
                .durationLabel = episode.durationLabel(),
                .durationSeconds = episode.durationSeconds(),
            });
            if (readable && !readable->isEmpty()) return readable;
        }
    }
    return std::nullopt;
}

} // namespace

SeriesDetails::SeriesDetails(Fields fields) : m_fields(std::move(fields)) {
    // Must come first, as the series is dereferenced below for its genre and rating.
    if (!m_fields.series) throw std::invalid_argument("SeriesDetails needs its series");
    if (!m_fields.castMembers)
        m_fields.castMembers = CastMember::parseFromProvider(m_fields.cast, {}, {}, &m_fields.intakeCuts);
    m_fields.cast = nullptr;
    boundDetailsFields(m_fields);
    m_fields.trailerUrl = TrailerUrlNormalizer::normalize(m_fields.trailerUrl);

    const SeriesItem &series = *m_fields.series;
    m_genreList = splitDetailsGenres(m_fields.genre, series.genre(), &m_fields.intakeCuts);
    m_formattedRating = MediaRatingFormatter::formatOneDecimal(m_fields.rating ? m_fields.rating : series.rating());

    const std::optional<QString> runTime =
        MediaRatingFormatter::formatReadableDuration({.runTimeMinutes = m_fields.episodeRunTimeMinutes});
    const std::optional<QString> perEpisode = runTime ? runTime : firstEpisodeRuntime(m_fields.seasons);
    if (perEpisode) m_readableEpisodeRuntime = *perEpisode + QStringLiteral(" / ep");

    for (const SeriesSeason &season : m_fields.seasons)
        m_totalEpisodes += static_cast<int64_t>(season.episodes().size());
}

} // namespace nimbral
