/*
 * Decides what a poster card shows and how large its parts are, from the arguments alone and
 * without keeping state. marks() combines the lit, favourite and playing inputs, building on
 * star(), while the overlay functions choose sizes by fixed width steps.
 * measureEffectiveLabelWidth() gives a label width in the form seriesOverlay() weighs against the
 * room for a pill.
 */
#include "presentation/widgets/catalog/poster_card_rules.h"

#include "presentation/widgets/saved_progress.h"

#include <algorithm>
#include <cmath>

namespace nimbral::PosterCardRules {

namespace {

constexpr double kRoomyMovieOverlay = 136;
constexpr double kPillMinWidth = 152;
constexpr double kPillMinHeight = 44;
constexpr double kPillChrome = 41.5; // padding 10, icon 17, gap 4.5, padding 10
constexpr double kOverlayMargins = 12;
constexpr double kNarrowSeriesOverlay = 110;

} // namespace

Star star(bool isFavorite, bool lit) {
    return {isFavorite || lit, isFavorite};
}

Marks marks(bool movie, bool isFavorite, bool lit, bool active, bool hasEpisodeBadge) {
    // Active counts for movies only; a series card gets its overlay and outline from lit alone.
    const bool playing = movie && active;
    Marks result;
    result.star = star(isFavorite, lit);
    result.episodeBadgeShown = !movie && hasEpisodeBadge && !result.star.shown;
    result.overlayShown = lit || playing;
    result.outlined = lit || playing;
    return result;
}

std::optional<QString> ratingBadge(const std::optional<QString> &formattedRating) {
    if (!formattedRating) return std::nullopt;
    return QStringLiteral("★ ") + *formattedRating;
}

std::optional<QString> episodeBadge(const SeriesItem &series, bool starShown) {
    if (starShown || series.isXtream() || series.m3uEpisodes().empty()) return std::nullopt;
    return QString::number(series.m3uEpisodes().size()) + QStringLiteral(" EP");
}

double progressValue(const ContinueWatchingEntry &entry) {
    return savedProgressBarValue(entry);
}

Spacing spacing(CatalogPosterSize size) {
    switch (size) {
    case CatalogPosterSize::small: return {5.5, 2, 9, 6};
    case CatalogPosterSize::medium: return {6, 2.5, 10, 7};
    case CatalogPosterSize::large: return {7.5, 3.5, 12, 8};
    case CatalogPosterSize::extraLarge: return {9, 4.5, 14, 9};
    }
    // Reached only by a value outside the four enumerators, which then gets the medium spacing.
    return {6, 2.5, 10, 7};
}

MovieOverlay movieOverlay(bool lit, bool active, double overlayWidth) {
    const bool roomy = overlayWidth >= kRoomyMovieOverlay;
    MovieOverlay overlay =
        roomy ? MovieOverlay{true, true, 24, 10, 19, 9, 10} : MovieOverlay{true, false, 20, 8, 17, 7.5, 8};
    overlay.shown = lit || active;
    return overlay;
}

SeriesOverlay seriesOverlay(bool lit, double overlayWidth, double overlayHeight, double labelWidth) {
    const double available = std::max(0.0, overlayWidth - kOverlayMargins);
    // At a width of 152 the room is 152 - 12 = 140, so a label of up to 98.5 fits beside the 41.5
    // of chrome.
    const bool pill =
        overlayWidth >= kPillMinWidth && labelWidth + kPillChrome <= available && overlayHeight >= kPillMinHeight;
    if (pill) return {lit, true, 17, 0};
    if (overlayWidth < kNarrowSeriesOverlay) return {lit, false, 20, 8};
    return {lit, false, 24, 10};
}

double measureEffectiveLabelWidth(const TextMeasurer &measurer, const QString &label, double textScale,
                                  bool rightToLeft) {
    double width = measurer.lineWidth(label, kPillLabelSize, kPillLabelWeight, textScale, rightToLeft);
    const double narrow = measurer.lineWidth(QStringLiteral("iii"), kPillLabelSize, kPillLabelWeight, textScale, false);
    // The limit means an average of 0.9 em per "i": at scale 1 it is 2.7 * 12 = 32.4, so a
    // measured 33 halves a label width of 100 to 50.
    if (narrow >= 2.7 * kPillLabelSize * textScale) width /= 2;
    return std::ceil(width);
}

} // namespace nimbral::PosterCardRules
