/*
 * Turns a poster size and the available width into column, tile and row measures, then derives the
 * row count and scroll extent from them.
 */
#include "presentation/widgets/catalog/poster_grid_geometry.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <cmath>

namespace nimbral::PosterGridGeometry {

Metrics compute(CatalogPosterSize size, double maxWidth, double platformTextScale) {
    const CatalogPosterSizeEntry &entry = posterSizeMetrics(size);
    Metrics m;
    // Scales below 1 count as 1, and the label area stops growing at 1.5.
    m.textScale = num::clamp(platformTextScale, 1.0, 1.5);
    m.labelHeight = std::ceil(entry.infoAreaHeight * m.textScale);
    m.contentWidth = num::clamp(maxWidth - (kPaddingLeft + kPaddingRight), kMinContentWidth, kMaxContentWidth);
    m.columns = computeCrossAxisCount(size, m.contentWidth);
    m.columnGap = entry.columnSpacing;
    m.rowGap = entry.rowSpacing;
    // Gaps lie only between columns: a content width of 1000 with 5 columns and a gap of 10 gives
    // (1000 - 40) / 5 = 192.
    m.tileWidth = (m.contentWidth - (m.columns - 1) * m.columnGap) / m.columns;
    m.tileHeight = m.tileWidth * kPosterAspect + m.labelHeight;
    m.rowStride = m.tileHeight + m.rowGap;
    return m;
}

int64_t rowCount(const Metrics &metrics, int64_t itemCount) {
    if (itemCount <= 0) return 0;
    return (itemCount + metrics.columns - 1) / metrics.columns;
}

double maxOffset(const Metrics &metrics, int64_t itemCount, double viewportHeight) {
    const int64_t rows = rowCount(metrics, itemCount);
    // rowStride would add a gap after the last row too, so the height is summed from the tiles and
    // rows - 1 gaps.
    const double gaps = rows >= 2 ? static_cast<double>(rows - 1) * metrics.rowGap : 0;
    return std::max(0.0, static_cast<double>(rows) * metrics.tileHeight + kPaddingTop + kPaddingBottom + gaps -
                             viewportHeight);
}

} // namespace nimbral::PosterGridGeometry
