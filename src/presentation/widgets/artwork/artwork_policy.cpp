/*
 * Decides whether an image view may load an address and which sizes its drawn placeholder takes,
 * from the arguments alone.
 */
#include "presentation/widgets/artwork/artwork_policy.h"

#include "domain/models/synthetic_benchmark_domain.h"

namespace nimbral::ArtworkPolicy {

bool isPlaceholderDomain(QStringView address) {
    // Host names ignore case, so an address spelled in capitals names the same placeholder host.
    static const QString domainPath = kSyntheticBenchmarkPseudoDomain.toString() + u'/';
    // The slash ends the host name, so a longer host that merely begins with the domain does not
    // match.
    return address.contains(domainPath, Qt::CaseInsensitive);
}

bool shouldLoad(QStringView address, bool synthetic, bool deferring) {
    return !address.isEmpty() && !synthetic && !isPlaceholderDomain(address) && !deferring;
}

PlaceholderClass placeholderClass(int cacheWidth) {
    if (cacheWidth >= 380) return PlaceholderClass::large;
    if (cacheWidth <= 260) return PlaceholderClass::small;
    return PlaceholderClass::medium;
}

PlaceholderMetrics placeholderMetrics(PlaceholderClass sizeClass) {
    switch (sizeClass) {
    case PlaceholderClass::large: return {14, 56, 16, 13.5, 12};
    case PlaceholderClass::medium: return {14, 48, 14, 12.5, 11};
    case PlaceholderClass::small: return {10, 40, 12.5, 11.5, 11};
    }
    // Reached only by a value outside the enum, which gets the medium sizes.
    return {14, 48, 14, 12.5, 11};
}

} // namespace nimbral::ArtworkPolicy
