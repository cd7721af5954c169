#pragma once

#include "domain/models/enum_table.h"

#include <QString>
#include <optional>

namespace nimbral {

// Size of the poster grids, chosen by the user and persisted by name.
enum class CatalogPosterSize { small, medium, large, extraLarge };

// Grid metrics in logical pixels, except artworkCacheWidth (physical pixels).
struct CatalogPosterSizeEntry {
    CatalogPosterSize value;
    std::u16string_view name;
    std::u16string_view shortLabel; // on the segments of the size selector
    std::u16string_view label;
    double tileWidth;     // target poster width from which the column count follows
    double columnSpacing; // horizontal gap, part of the column count too
    double rowSpacing;
    double titleFontSize;
    double metaFontSize;
    double ratingFontSize;
    double infoAreaHeight; // text area under a poster at normal text size
    int artworkCacheWidth; // decode width of poster images
    double cornerRadius;
    double favoriteIconSize;
};

inline constexpr EnumTable<CatalogPosterSizeEntry, 4> kCatalogPosterSizeTable{
    u"CatalogPosterSize",
    {{
        {CatalogPosterSize::small, u"small", u"S", u"Small", 142, 14, 18, 12.5, 11, 10.5, 64, 260, 9, 15},
        {CatalogPosterSize::medium, u"medium", u"M", u"Medium", 192, 18, 22, 13.5, 12, 11.5, 72, 300, 10, 16},
        {CatalogPosterSize::large, u"large", u"L", u"Large", 256, 22, 26, 15.5, 13, 12.5, 82, 380, 12, 18.5},
        {CatalogPosterSize::extraLarge, u"extraLarge", u"XL", u"Extra Large", 340, 26, 30, 17.5, 14, 14, 94, 480, 14,
         21},
    }}};
static_assert(kCatalogPosterSizeTable.isInDeclarationOrder());

constexpr const auto &enumTable(CatalogPosterSize) {
    return kCatalogPosterSizeTable;
}
constexpr const CatalogPosterSizeEntry &posterSizeMetrics(CatalogPosterSize value) {
    return kCatalogPosterSizeTable.entry(value);
}
inline QString label(CatalogPosterSize value) {
    return toQString(posterSizeMetrics(value).label);
}
inline QString shortLabel(CatalogPosterSize value) {
    return toQString(posterSizeMetrics(value).shortLabel);
}

// Trimmed; the exact name, or the label ignoring case ("extra large"); anything else is medium.
CatalogPosterSize catalogPosterSizeFromName(const std::optional<QString> &name);

// Columns of a poster grid for the available width W, from 1 to 16 (at least 2 from W = 360 on, and for a
// width that is not a finite number).
int computeCrossAxisCount(CatalogPosterSize size, double availableWidth);

} // namespace nimbral
