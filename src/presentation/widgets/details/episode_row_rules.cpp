/*
 * Holds the stateless rules of an episode row: its measures by width, its progress value, and the
 * image source of its still, which stays empty unless the trimmed address passes the check.
 */
#include "presentation/widgets/details/episode_row_rules.h"

#include "core/text/text.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/saved_progress.h"

namespace nimbral::EpisodeRowRules {

EpisodeRowLayout layout(double innerWidth) {
    if (innerWidth < 460) return {true, 96, 54, 10};
    return {false, 124, 70, 14};
}

double progressValue(const ContinueWatchingEntry &entry) {
    return savedProgressBarValue(entry);
}

bool isLoadableThumbnail(QStringView address) {
    return !address.isEmpty() && !ArtworkPolicy::isPlaceholderDomain(address) &&
           (address.startsWith(u"http://") || address.startsWith(u"https://"));
}

ImageSource thumbnailSource(const std::optional<QString> &address, const ArtworkCache *cache) {
    if (!address) return {};
    const QString trimmed = text::trim(*address);
    // The check sees the trimmed text, since a leading space would fail its prefix test.
    if (!isLoadableThumbnail(trimmed)) return {};
    // Source and cache lookup use the same address and decode width, so the flag describes exactly
    // the image being requested.
    return {artworkImageSource(trimmed, kThumbnailDecodeWidth),
            cache && cache->contains(trimmed, kThumbnailDecodeWidth)};
}

} // namespace nimbral::EpisodeRowRules
