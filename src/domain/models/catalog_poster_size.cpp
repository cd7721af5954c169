/*
 * Turns a size name into a poster size, and a poster size plus a width into a column count, both
 * from the table in the header.
 */
#include "domain/models/catalog_poster_size.h"

#include "core/text/number_text.h"
#include "core/text/text.h"

#include <cmath>

namespace nimbral {

CatalogPosterSize catalogPosterSizeFromName(const std::optional<QString> &name) {
    if (!name || name->isEmpty()) return CatalogPosterSize::medium;
    const QString trimmed = text::trim(*name);
    const QString lowered = text::toLower(trimmed);
    for (const CatalogPosterSizeEntry &entry : kCatalogPosterSizeTable.entries) {
        if (toQString(entry.name) == trimmed) return entry.value;
        if (text::toLower(toQString(entry.label)) == lowered) return entry.value;
    }
    return CatalogPosterSize::medium;
}

int computeCrossAxisCount(CatalogPosterSize size, double availableWidth) {
    constexpr double kMaxColumns = 16;
    const double lowerBound = (std::isnan(availableWidth) || availableWidth >= 360) ? 2 : 1;
    // An infinite or NaN width would make the count meaningless; the lower bound keeps the grid usable.
    if (!std::isfinite(availableWidth)) return lowerBound == 2 ? 2 : 1;
    const CatalogPosterSizeEntry &metrics = posterSizeMetrics(size);
    // One spacing is added to the width because n columns have only n - 1 gaps. Rounding up keeps
    // tiles at or below the target width until the cap is reached: medium at 1000 gives 1018 / 210
    // = 4.8, so 5 columns of 185.6 each.
    const double count =
        std::ceil((availableWidth + metrics.columnSpacing) / (metrics.tileWidth + metrics.columnSpacing));
    const double columns = num::clamp(count, lowerBound, kMaxColumns);
    return static_cast<int>(num::toInt64Checked(columns).value_or(static_cast<int64_t>(lowerBound)));
}

} // namespace nimbral
