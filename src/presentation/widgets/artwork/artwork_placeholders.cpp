/*
 * Maps a decode width to its size class and hands that class's metrics to QML as one value.
 */
#include "presentation/widgets/artwork/artwork_placeholders.h"

namespace nimbral {

PlaceholderLook ArtworkPlaceholders::look(int cacheWidth) const {
    const ArtworkPolicy::PlaceholderMetrics m =
        ArtworkPolicy::placeholderMetrics(ArtworkPolicy::placeholderClass(cacheWidth));
    return PlaceholderLook{m.inset, m.discDiameter, m.monogramFontSize, m.titleFontSize, m.subtitleFontSize};
}

} // namespace nimbral
