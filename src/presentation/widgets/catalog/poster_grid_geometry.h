#pragma once

#include "domain/models/catalog_poster_size.h"

#include <cstdint>

namespace nimbral::PosterGridGeometry {

inline constexpr double kPaddingLeft = 24;
inline constexpr double kPaddingTop = 18;
inline constexpr double kPaddingRight = 24;
inline constexpr double kPaddingBottom = 28;
inline constexpr double kMinContentWidth = 160;
inline constexpr double kMaxContentWidth = 8000;
inline constexpr double kPosterAspect = 1.5; // height over width

struct Metrics {
    double textScale = 1;    // s
    double labelHeight = 0;  // L: the text area under a poster
    double contentWidth = 0; // W
    int columns = 1;         // n
    double columnGap = 0;
    double rowGap = 0;
    double tileWidth = 0;
    double tileHeight = 0; // E: poster and text area
    double rowStride = 0;  // S: E plus the row gap
};

// The grid for the poster size, the layout's maximum width and the platform text scale.
Metrics compute(CatalogPosterSize size, double maxWidth, double platformTextScale);

// Rows needed for `itemCount` items.
int64_t rowCount(const Metrics &metrics, int64_t itemCount);
// Largest scroll offset of a grid of `itemCount` items in a view `viewportHeight` high (M).
double maxOffset(const Metrics &metrics, int64_t itemCount, double viewportHeight);

} // namespace nimbral::PosterGridGeometry
