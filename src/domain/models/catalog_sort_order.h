/*
 * Ties each sort order to its name and its display label through one table, which enumTable()
 * hands out and label() reads.
 */
#pragma once

#include "domain/models/enum_table.h"

namespace nimbral {

// Order of the movie and series lists; the controller does the sorting.
enum class CatalogSortOrder { sourceOrder, titleAsc, ratingDesc, yearDesc };

inline constexpr EnumTable<LabeledEnumEntry<CatalogSortOrder>, 4> kCatalogSortOrderTable{
    u"CatalogSortOrder",
    {{
        {CatalogSortOrder::sourceOrder, u"sourceOrder", u"Default Order"},
        {CatalogSortOrder::titleAsc, u"titleAsc", u"Title (A\u2013Z)"},
        {CatalogSortOrder::ratingDesc, u"ratingDesc", u"Highest Rated"},
        {CatalogSortOrder::yearDesc, u"yearDesc", u"Release Year (Newest)"},
    }}};
// Checked at compile time, so a table whose entries leave the order of the enumerators does not
// build.
static_assert(kCatalogSortOrderTable.isInDeclarationOrder());

// The argument's type picks this overload; its value is not read.
constexpr const auto &enumTable(CatalogSortOrder) {
    return kCatalogSortOrderTable;
}
inline QString label(CatalogSortOrder value) {
    return toQString(kCatalogSortOrderTable.entry(value).label);
}

} // namespace nimbral
