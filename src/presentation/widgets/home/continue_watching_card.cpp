/*
 * Flattens a continue-watching entry into the plain values a shelf card displays, so that two
 * cards can be compared field by field to see whether anything shown has changed.
 */
#include "presentation/widgets/home/continue_watching_card.h"

#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/saved_progress.h"

namespace nimbral {

namespace {

// A missing poster address is handed to the artwork policy as an empty string, and a refused
// address yields an empty source.
QString posterSourceOf(const ContinueWatchingEntry &entry) {
    const QString address = entry.posterUrl().value_or(QString());
    if (!ArtworkPolicy::shouldLoad(address, false, false)) return QString();
    return artworkImageSource(address, kShelfPosterDecodeWidth);
}

} // namespace

ContinueWatchingCard continueWatchingCard(const ContinueWatchingEntry &entry, const AppLocalizations &l10n) {
    // The values are matched to the struct's fields by position, so their order must follow the
    // declaration.
    return {entry.contentKey(),
            entry.displayHeading(),
            entry.displaySubtitle(),
            entry.episodeBadge().value_or(QString()),
            savedProgressSummary(entry, l10n),
            savedProgressBarValue(entry),
            entry.kind() == ContinueWatchingKind::episode,
            posterSourceOf(entry)};
}

} // namespace nimbral
