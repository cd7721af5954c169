#pragma once

#include "core/json/json.h"
#include "domain/models/cast_member.h"
#include "domain/models/media_technical_specs.h"
#include "domain/models/vod_item.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace nimbral {

// What the details page of one movie shows beyond its catalogue item. Immutable; derived values are
// computed in the constructor, so any thread may read it.
class VodDetails {
public:
    struct Fields {
        VodItemPtr movie{}; // required
        std::optional<QString> originalName{};
        std::optional<QString> plot{};
        std::optional<QString> genre{}; // as the provider gives it, possibly several joined by separators
        std::optional<QString> releaseYear{};
        std::optional<QString> releaseDate{};
        std::optional<QString> durationLabel{};
        std::optional<int64_t> durationSeconds{};
        std::optional<QString> episodeRunTimeMinutes{}; // minutes as text, possibly with words around them
        std::optional<QString> rating{};
        std::optional<QString> director{};
        // A given list is kept as it is; otherwise `cast` (raw provider data, not kept) is parsed.
        std::optional<CastMemberList> castMembers{};
        json::Json cast{};
        std::optional<QString> country{};
        std::optional<QString> ageRating{};
        std::optional<QString> trailerUrl{}; // raw; the record keeps the normalised address
        std::optional<QString> posterUrl{};
        std::optional<QString> backdropUrl{};
        QStringList backdropUrls{}; // in the builder's order of preference
        std::optional<MediaTechnicalSpecs> technicalSpecs{};
        text::IntakeCuts intakeCuts{}; // what reading the fields left out; the record adds its own cuts
    };

    // Throws std::invalid_argument without a movie.
    explicit VodDetails(Fields fields);

    const VodItem &movie() const { return *m_fields.movie; }
    const VodItemPtr &sharedMovie() const { return m_fields.movie; }
    const std::optional<QString> &originalName() const { return m_fields.originalName; }
    const std::optional<QString> &plot() const { return m_fields.plot; }
    const std::optional<QString> &genre() const { return m_fields.genre; }
    const std::optional<QString> &releaseYear() const { return m_fields.releaseYear; }
    const std::optional<QString> &releaseDate() const { return m_fields.releaseDate; }
    const std::optional<QString> &durationLabel() const { return m_fields.durationLabel; }
    const std::optional<int64_t> &durationSeconds() const { return m_fields.durationSeconds; }
    const std::optional<QString> &episodeRunTimeMinutes() const { return m_fields.episodeRunTimeMinutes; }
    const std::optional<QString> &rating() const { return m_fields.rating; }
    QString metadataSourceLabel() const { return QStringLiteral("Provider"); }
    const std::optional<QString> &director() const { return m_fields.director; }
    const CastMemberList &castMembers() const { return *m_fields.castMembers; }
    const std::optional<QString> &country() const { return m_fields.country; }
    const std::optional<QString> &ageRating() const { return m_fields.ageRating; }
    const std::optional<QString> &trailerUrl() const { return m_fields.trailerUrl; }
    const std::optional<QString> &posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString> &backdropUrl() const { return m_fields.backdropUrl; }
    const QStringList &backdropUrls() const { return m_fields.backdropUrls; }
    const std::optional<MediaTechnicalSpecs> &technicalSpecs() const { return m_fields.technicalSpecs; }
    // What the record left out of what was read, to stay within the outside-data bounds.
    const text::IntakeCuts &intakeCuts() const { return m_fields.intakeCuts; }

    // The details' genre, or the movie's only when the details have none, split at its separators.
    const QStringList &genreList() const { return m_genreList; }
    const std::optional<QString> &readableDuration() const { return m_readableDuration; } // "1h 52m"
    const std::optional<QString> &formattedRating() const { return m_formattedRating; }   // "7.5"

private:
    Fields m_fields;
    QStringList m_genreList;
    std::optional<QString> m_readableDuration;
    std::optional<QString> m_formattedRating;
};

// The genre list rule both details records share: split at runs of , ; / • |, pieces trimmed, empties dropped,
// the first text::kKeptGenres kept (`cuts`, when given, learns of the rest).
QStringList splitDetailsGenres(const std::optional<QString> &detailsGenre, const std::optional<QString> &itemGenre,
                               text::IntakeCuts *cuts = nullptr);

} // namespace nimbral
