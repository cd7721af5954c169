/*
 * Maps what is known of one movie to the values of the hero and the cast section, keeping no
 * state. Most hero values prefer the loaded details and fall back to the movie itself, while those
 * taken from the details alone stay unset without them. castInputs() gets its technical specs from
 * technicalSpecs(), which chooses among the details, the running stream and the file container.
 */
#include "presentation/widgets/details/movie_details_rules.h"

#include "domain/models/media_rating_formatter.h"
#include "l10n/app_localizations.h"

namespace nimbral::MovieDetailsRules {

namespace {

// A value of the details when they exist and set it, else the fallback.
template <typename Getter>
std::optional<QString> detailsOr(const std::optional<VodDetails> &details, Getter get,
                                 const std::optional<QString> &fallback) {
    if (details) {
        // The getters passed in return by value; binding the result to a const reference keeps
        // that temporary alive until the end of the block.
        const std::optional<QString> &value = get(*details);
        if (value) return value;
    }
    return fallback;
}

template <typename Getter> std::optional<QString> detailsOnly(const std::optional<VodDetails> &details, Getter get) {
    return details ? get(*details) : std::nullopt;
}

} // namespace

std::optional<MediaTechnicalSpecs> technicalSpecs(const MovieDetailsFacts &facts) {
    const VodItem &movie = *facts.movie;
    std::optional<MediaTechnicalSpecs> specs = facts.details ? facts.details->technicalSpecs() : std::nullopt;
    // Either of the movie's two ids counts, so the movie is recognised whether the playing channel
    // carries its own id or its playable channel id.
    const bool plays = facts.playingChannelId &&
                       (*facts.playingChannelId == movie.id() || *facts.playingChannelId == movie.playableChannelId());
    // Only the width is required; height and codec may still be unset. Verified specs are left
    // alone even while the movie plays.
    if ((!specs || !specs->hasVerifiedStreamSpecs()) && plays && facts.videoWidth) {
        MediaTechnicalSpecs::Fields fields;
        fields.width = facts.videoWidth;
        fields.height = facts.videoHeight;
        fields.videoCodec = facts.videoCodec;
        fields.container = movie.containerExtension();
        // The stream's specs replace unverified ones as a whole: nothing of the earlier object is
        // merged in.
        specs = MediaTechnicalSpecs(std::move(fields));
    }
    // Unverified specs are enough to skip this step. If the details bring some and another movie
    // is playing, those are returned as they are, and the container is consulted only when there
    // are none at all.
    if (!specs) {
        MediaTechnicalSpecs::XtreamProbe probe;
        probe.containerExtension = movie.containerExtension();
        specs = MediaTechnicalSpecs::fromXtreamProbe(probe);
    }
    return specs;
}

DetailsHeroInputs heroInputs(const MovieDetailsFacts &facts, const AppLocalizations &l10n) {
    const VodItem &movie = *facts.movie;
    const std::optional<VodDetails> &d = facts.details;
    DetailsHeroInputs inputs;
    inputs.sourceName = movie.name();
    inputs.title = movie.displayTitle();
    inputs.originalTitle = detailsOnly(d, [](const VodDetails &v) { return v.originalName(); });
    inputs.monogram = movie.monogram();
    inputs.categoryName = movie.category();
    inputs.posterUrl = detailsOr(
        d, [](const VodDetails &v) { return v.posterUrl(); }, movie.posterUrl());
    inputs.backdropUrl = detailsOr(
        d, [](const VodDetails &v) { return v.backdropUrl(); }, movie.backdropUrl());
    // There is no fallback for the list: without details it keeps its default, and only the single
    // backdrop above can come from the movie.
    if (d) inputs.backdropUrls = d->backdropUrls();
    inputs.yearText = detailsOr(
        d, [](const VodDetails &v) { return v.releaseYear(); }, movie.displayYear());
    // The fallback is an ordinary argument, so the movie's label is formatted even when the
    // duration of the details is then used.
    inputs.durationText = detailsOr(
        d, [](const VodDetails &v) { return v.readableDuration(); },
        MediaRatingFormatter::formatReadableDuration({movie.durationLabel()}));
    inputs.durationLabel = detailsOr(
        d, [](const VodDetails &v) { return v.durationLabel(); }, movie.durationLabel());
    inputs.ratingText = detailsOr(
        d, [](const VodDetails &v) { return v.formattedRating(); }, movie.formattedRating());
    inputs.ratingSourceLabel = l10n.detailsRatingSourceProvider();
    inputs.ageRating = detailsOnly(d, [](const VodDetails &v) { return v.ageRating(); });
    // The choice depends on whether details exist, not on whether they name a genre: loaded
    // details with an empty list give an empty list, and the movie's genre is not used.
    inputs.genres = d ? d->genreList() : splitDetailsGenres(std::nullopt, movie.genre());
    inputs.progress = facts.progress;
    inputs.primaryActionLabel =
        facts.progress ? l10n.detailsResumeWithTime(facts.progress->formattedPosition()) : l10n.moviesPlayTooltip();
    inputs.startOverLabel = l10n.cwStartOverButton();
    inputs.isFavorite = facts.isFavorite;
    inputs.trailerUrl = detailsOnly(d, [](const VodDetails &v) { return v.trailerUrl(); });
    // An empty plot of the details is the details' word: only an absent one falls back.
    inputs.synopsis = detailsOr(
        d, [](const VodDetails &v) { return v.plot(); }, movie.plot());
    inputs.isLoadingDetails = facts.isLoadingDetails;
    inputs.detailsError = facts.detailsError;
    return inputs;
}

CastSectionInputs castInputs(const MovieDetailsFacts &facts) {
    const std::optional<VodDetails> &d = facts.details;
    CastSectionInputs inputs;
    // Without details these four keep their defaults, but the specs below are still filled in from
    // the stream or the container.
    if (d) {
        inputs.castMembers = d->castMembers();
        inputs.director = d->director();
        inputs.country = d->country();
        inputs.releaseDate = d->releaseDate();
    }
    inputs.technicalSpecs = technicalSpecs(facts);
    return inputs;
}

} // namespace nimbral::MovieDetailsRules
