/*
 * Picks the hero's backdrop in two steps: the preferred address first, then the listed ones in
 * their order. The scheme and domain checks run on trimmed text and the address returned is
 * trimmed too, so padding around an address neither disqualifies it nor reaches the caller.
 */
#include "presentation/widgets/details/details_backdrop.h"

#include "core/text/text.h"
#include "domain/models/series_episode.h"
#include "domain/models/synthetic_benchmark_domain.h"

namespace nimbral::DetailsBackdrop {

namespace {

bool hasRemoteScheme(QStringView trimmed) {
    return trimmed.startsWith(u"http://") || trimmed.startsWith(u"https://");
}

bool onPlaceholderDomain(QStringView trimmed) {
    return trimmed.contains(kSyntheticBenchmarkPseudoDomain, Qt::CaseInsensitive);
}

} // namespace

bool isValidRemoteUrl(const std::optional<QString> &url) {
    if (!url) return false;
    const QStringView trimmed = text::trimmedView(*url);
    return !trimmed.isEmpty() && !onPlaceholderDomain(trimmed) && hasRemoteScheme(trimmed);
}

std::optional<QString> resolveBestBackdropUrl(const std::optional<QString> &backdropUrl,
                                              const QStringList &backdropUrls,
                                              const std::optional<QString> &posterUrl) {
    if (isValidRemoteUrl(backdropUrl) && !SeriesEpisode::isSameArtworkAsset(backdropUrl, posterUrl))
        return text::trim(*backdropUrl);
    // Computed once, as the poster stays the same for the whole scan.
    const std::optional<QString> posterKey = SeriesEpisode::normalizeArtworkAssetKey(posterUrl);
    for (const QString &candidate : backdropUrls) {
        const QString trimmed = text::trim(candidate);
        if (trimmed.isEmpty() || onPlaceholderDomain(trimmed) || !hasRemoteScheme(trimmed)) continue;
        const std::optional<QString> key = SeriesEpisode::normalizeArtworkAssetKey(trimmed);
        // A missing key on either side counts as different artwork, so without a poster key the
        // first listed remote address wins.
        if (!key || !posterKey || *key != *posterKey) return trimmed;
    }
    return std::nullopt;
}

} // namespace nimbral::DetailsBackdrop
