#pragma once

#include "core/json/json.h"
#include "domain/models/cast_member.h"
#include "domain/models/media_technical_specs.h"
#include "domain/models/series_item.h"
#include "domain/models/series_season.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace nimbral {

// What the details page of one series shows beyond its catalogue item, with its seasons. Immutable;
// derived values are computed in the constructor, so any thread may read it.
class SeriesDetails {
public:
    struct Fields {
        SeriesItemPtr series{}; // required
        std::optional<QString> plot{};
        std::optional<QString> genre{};
        std::optional<QString> releaseDate{};
        std::optional<QString> rating{};
        std::optional<QString> director{};
        // A given list is kept as it is; otherwise `cast` (raw provider data, not kept) is parsed.
        std::optional<CastMemberList> castMembers{};
        json::Json cast{};
        std::optional<QString> country{};
        std::optional<QString> ageRating{};
        std::optional<QString> episodeRunTimeMinutes{};
        std::optional<QString> trailerUrl{}; // raw; the record keeps the normalised address
        std::optional<QString> posterUrl{};
        std::optional<QString> backdropUrl{};
        QStringList backdropUrls{};
        std::optional<MediaTechnicalSpecs> technicalSpecs{};
        text::IntakeCuts intakeCuts{};       // what reading the fields left out; the record adds its own cuts
        std::vector<SeriesSeason> seasons{}; // in display order
    };

    // Throws std::invalid_argument without a series.
    explicit SeriesDetails(Fields fields);

    const SeriesItem &series() const { return *m_fields.series; }
    const SeriesItemPtr &sharedSeries() const { return m_fields.series; }
    const std::optional<QString> &plot() const { return m_fields.plot; }
    const std::optional<QString> &genre() const { return m_fields.genre; }
    const std::optional<QString> &releaseDate() const { return m_fields.releaseDate; }
    const std::optional<QString> &rating() const { return m_fields.rating; }
    QString metadataSourceLabel() const { return QStringLiteral("Provider"); }
    const std::optional<QString> &director() const { return m_fields.director; }
    const CastMemberList &castMembers() const { return *m_fields.castMembers; }
    const std::optional<QString> &country() const { return m_fields.country; }
    const std::optional<QString> &ageRating() const { return m_fields.ageRating; }
    const std::optional<QString> &episodeRunTimeMinutes() const { return m_fields.episodeRunTimeMinutes; }
    const std::optional<QString> &trailerUrl() const { return m_fields.trailerUrl; }
    const std::optional<QString> &posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString> &backdropUrl() const { return m_fields.backdropUrl; }
    const QStringList &backdropUrls() const { return m_fields.backdropUrls; }
    const std::optional<MediaTechnicalSpecs> &technicalSpecs() const { return m_fields.technicalSpecs; }
    // What the record left out of what was read, to stay within the outside-data bounds.
    const text::IntakeCuts &intakeCuts() const { return m_fields.intakeCuts; }
    const std::vector<SeriesSeason> &seasons() const { return m_fields.seasons; }

    // The details' genre, or the series' only when the details have none, split at its separators.
    const QStringList &genreList() const { return m_genreList; }
    // "45m / ep" from the run time, else from the first episode with a usable duration.
    const std::optional<QString> &readableEpisodeRuntime() const { return m_readableEpisodeRuntime; }
    const std::optional<QString> &formattedRating() const { return m_formattedRating; }
    int64_t totalEpisodes() const { return m_totalEpisodes; }

private:
    Fields m_fields;
    QStringList m_genreList;
    std::optional<QString> m_readableEpisodeRuntime;
    std::optional<QString> m_formattedRating;
    int64_t m_totalEpisodes = 0;
};

} // namespace nimbral
