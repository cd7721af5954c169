/*
 * Completes the details of a movie at construction: it settles the cast, bounds the fields,
 * normalises the trailer address, and then derives the genre list, rating and duration. The order
 * matters, because the derived values are made from the fields as bounded. What the cast parsing
 * and the genre split leave out is gathered in the record's intakeCuts.
 */
#include "domain/models/vod_details.h"

#include "core/regex/regex.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "domain/models/details_intake_bounds.h"
#include "domain/models/media_rating_formatter.h"
#include "domain/models/trailer_url_normalizer.h"

#include <stdexcept>
#include <utility>

namespace nimbral {

QStringList splitDetailsGenres(const std::optional<QString> &detailsGenre, const std::optional<QString> &itemGenre,
                               text::IntakeCuts *cuts) {
    // A blank details genre is an answer of its own; only a missing one falls back to the item.
    const std::optional<QString> &genre = detailsGenre ? detailsGenre : itemGenre;
    if (!genre || text::isBlank(*genre)) return {};
    NIMBRAL_FIXED_REGEX(separators, "[,;/\u2022|]+", Regex::Flag::None);
    QStringList genres;
    // Separators with spaces between them leave blank pieces: "Action, / Drama" splits into
    // "Action", " " and " Drama", and the blank one is dropped after trimming.
    for (const QString &piece : separators.split(*genre)) {
        QString trimmed = text::trim(piece);
        if (!trimmed.isEmpty()) genres.append(std::move(trimmed));
    }
    text::IntakeCuts dropped;
    dropped.keepFirst(genres, text::kKeptGenres, u"genres");
    if (cuts) cuts->add(dropped);
    return genres;
}

VodDetails::VodDetails(Fields fields) : m_fields(std::move(fields)) {
    // Checked first, because the movie is dereferenced below and in movie() without another check.
    if (!m_fields.movie) throw std::invalid_argument("VodDetails needs its movie");
    // A given list, even an empty one, prevents parsing. Afterwards castMembers always holds a
    // value, which castMembers() relies on.
    if (!m_fields.castMembers)
        m_fields.castMembers = CastMember::parseFromProvider(m_fields.cast, {}, {}, &m_fields.intakeCuts);
    m_fields.cast = nullptr;
    boundDetailsFields(m_fields);
    m_fields.trailerUrl = TrailerUrlNormalizer::normalize(m_fields.trailerUrl);

    const VodItem &movie = *m_fields.movie;
    m_genreList = splitDetailsGenres(m_fields.genre, movie.genre(), &m_fields.intakeCuts);
    // The movie's rating is used only when the details have none, not when theirs cannot be
    // formatted.
    m_formattedRating = MediaRatingFormatter::formatOneDecimal(m_fields.rating ? m_fields.rating : movie.rating());
    m_readableDuration = MediaRatingFormatter::formatReadableDuration({
        .durationLabel = m_fields.durationLabel ? m_fields.durationLabel : movie.durationLabel(),
        .durationSeconds = m_fields.durationSeconds,
        .runTimeMinutes = m_fields.episodeRunTimeMinutes,
    });
}

} // namespace nimbral
