/*
 * Turns a details page's inputs into the flat values its hero draws, keeping nothing between
 * calls. The callbacks for the primary action, starting over and removing progress are only tested
 * for presence and become shown flags; none is called or stored here. Missing optional texts end
 * up empty, and poster and backdrop go through one helper that pairs an image source with whether
 * the cache holds it.
 */
#include "presentation/widgets/details/details_hero_state.h"

#include "core/text/display_bound.h"
#include "core/text/text.h"
#include "domain/models/media_title_cleaner.h"
#include "domain/models/trailer_url_normalizer.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/details/details_backdrop.h"
#include "presentation/widgets/saved_progress.h"

namespace nimbral {

namespace {

QString trimmedOrEmpty(const std::optional<QString> &value) {
    return value ? text::trim(*value) : QString();
}

// A label joins the duration in brackets only when it differs: "120 min" with the label "2h" gives
// "120 min (2h)", while a label equal to the duration is dropped. Without a duration the label
// alone shows nothing.
QString durationPill(const DetailsHeroInputs &inputs) {
    if (!inputs.durationText || inputs.durationText->isEmpty()) return QString();
    const QString &duration = *inputs.durationText;
    if (inputs.durationLabel && !inputs.durationLabel->isEmpty() && *inputs.durationLabel != duration)
        return duration + QStringLiteral(" (") + *inputs.durationLabel + u')';
    return duration;
}

struct ImageSource {
    QString source;
    bool cached = false;
};

// An absent or refused address gives an empty source that is not cached. The cache is asked with
// the same decode width the source is built with, so both speak of the same image; without a cache
// nothing counts as cached.
ImageSource imageSource(const std::optional<QString> &address, int decodeWidth, const ArtworkCache *cache) {
    if (!address || !ArtworkPolicy::shouldLoad(*address, false, false)) return {};
    return {artworkImageSource(*address, decodeWidth), cache && cache->contains(*address, decodeWidth)};
}

} // namespace

QString originalTitleLine(const DetailsHeroInputs &inputs, const AppLocalizations &l10n) {
    if (!inputs.originalTitle) return QString();
    const QString original = text::trim(*inputs.originalTitle);
    const QString cleaned = text::trim(MediaTitleCleaner::cleanDisplayTitle(original));
    // The cleaned form is compared with the title and the uncleaned one with the source name, as
    // that name is unprocessed too. The line itself shows the uncleaned text.
    if (cleaned.isEmpty() || text::equalsIgnoringCase(cleaned, text::trimmedView(inputs.title)) ||
        text::equalsIgnoringCase(original, text::trimmedView(inputs.sourceName)))
        return QString();
    return l10n.detailsOriginalTitle(original);
}

DetailsHeroState detailsHeroState(const DetailsHeroInputs &inputs, const AppLocalizations &l10n,
                                  const ArtworkCache *cache) {
    DetailsHeroState state;
    state.title = text::boundForDisplay(inputs.title, text::kShownNameLimit);
    state.originalTitleLine = originalTitleLine(inputs, l10n);
    state.monogram = inputs.monogram;
    state.categoryName = inputs.categoryName;

    const ImageSource poster = imageSource(inputs.posterUrl, kDetailsPosterDecodeWidth, cache);
    state.posterSource = poster.source;
    state.posterCached = poster.cached;
    const ImageSource backdrop =
        imageSource(DetailsBackdrop::resolveBestBackdropUrl(inputs.backdropUrl, inputs.backdropUrls, inputs.posterUrl),
                    DetailsBackdrop::kDecodeWidth, cache);
    state.backdropSource = backdrop.source;
    state.backdropCached = backdrop.cached;

    // A blank rating leaves its source label empty as well, so no source stands without a number.
    if (inputs.ratingText && !text::isBlank(*inputs.ratingText)) {
        state.ratingText = *inputs.ratingText + QStringLiteral(" / 10");
        state.ratingSource = inputs.ratingSourceLabel;
    }
    state.yearText = trimmedOrEmpty(inputs.yearText);
    state.durationText = durationPill(inputs);
    state.seasonSummary = inputs.seasonSummary.value_or(QString());
    state.ageRating = trimmedOrEmpty(inputs.ageRating);
    state.genres = inputs.genres;

    if (inputs.progress) {
        const ContinueWatchingEntry &entry = *inputs.progress;
        state.bannerShown = true;
        state.bannerText = l10n.detailsSavedProgressPrefix(savedProgressSummary(entry, l10n));
        state.bannerProgress = savedProgressBarValue(entry);
        state.removeShown = static_cast<bool>(inputs.onRemoveProgress);
        state.removeLabel = l10n.actionRemove();
    }
    state.primaryShown = static_cast<bool>(inputs.onPrimaryAction);
    state.primaryLabel = inputs.primaryActionLabel;
    // Starting over needs saved progress as well as a handler.
    state.startOverShown = inputs.progress && inputs.onStartOver;
    state.startOverLabel = inputs.startOverLabel;
    state.isFavorite = inputs.isFavorite;
    state.favoriteLabel = inputs.isFavorite ? l10n.detailsInFavorites() : l10n.favoriteAddTooltip();
    // Only whether the address normalizes is kept; the address itself does not enter the state.
    state.trailerShown = TrailerUrlNormalizer::normalize(inputs.trailerUrl).has_value();
    state.trailerLabel = l10n.detailsWatchTrailer();
    return state;
}

} // namespace nimbral
