/*
 * Gathers one poster size's metrics, its spacing and the overlay sizes for a given poster area
 * into a single PosterCardLook value.
 */
#include "presentation/widgets/catalog/poster_card_look.h"

#include "presentation/widgets/catalog/poster_card_rules.h"

namespace nimbral {

PosterCardLook PosterCardLook::of(CatalogPosterSize size, double posterWidth, double posterHeight, double labelWidth) {
    const CatalogPosterSizeEntry &metrics = posterSizeMetrics(size);
    const PosterCardRules::Spacing spacing = PosterCardRules::spacing(size);
    // Lit is passed as true just to ask for sizes: movieOverlay() picks them from the width alone,
    // and its shown flag is not copied into the look.
    const PosterCardRules::MovieOverlay movie = PosterCardRules::movieOverlay(true, false, posterWidth);
    const PosterCardRules::SeriesOverlay series =
        PosterCardRules::seriesOverlay(true, posterWidth, posterHeight, labelWidth);
    PosterCardLook look;
    look.titleFontSize = metrics.titleFontSize;
    look.titleLineHeight = metrics.titleFontSize * 1.2;
    look.metaFontSize = metrics.metaFontSize;
    look.ratingFontSize = metrics.ratingFontSize;
    look.favoriteIconSize = metrics.favoriteIconSize;
    look.cornerRadius = metrics.cornerRadius;
    look.badgeHorizontal = spacing.badgeHorizontal;
    look.badgeVertical = spacing.badgeVertical;
    look.insetHorizontal = spacing.insetHorizontal;
    look.insetVertical = spacing.insetVertical;
    look.playIcon = movie.playIcon;
    look.playPadding = movie.playPadding;
    look.detailsIcon = movie.detailsIcon;
    look.detailsPadding = movie.detailsPadding;
    look.overlayGap = movie.gap;
    // For a pill, seriesPadding comes out as 0, since that padding belongs to the round button.
    look.seriesPill = series.pill;
    look.seriesIcon = series.icon;
    look.seriesPadding = series.padding;
    look.pillLabelSize = PosterCardRules::kPillLabelSize;
    look.pillLabelWeight = PosterCardRules::kPillLabelWeight;
    // The tooltip delays, transition time and texts still hold the struct's defaults here.
    return look;
}

} // namespace nimbral
