/*
 * Gives each way of matching its stored name and its display label through one constexpr table,
 * indexed directly by value and scanned when looked up by name.
 */
#pragma once

#include "domain/models/enum_table.h"

#include <QString>
#include <optional>

namespace nimbral {

// How a playlist channel was tied to guide data.
enum class EpgMatchMethod { none, xtreamStreamId, tvgIdExact, manualMapping };

inline constexpr EnumTable<LabeledEnumEntry<EpgMatchMethod>, 4> kEpgMatchMethodTable{
    u"EpgMatchMethod",
    {{
        {EpgMatchMethod::none, u"none", u"Unmapped"},
        {EpgMatchMethod::xtreamStreamId, u"xtreamStreamId", u"Xtream Channel EPG"},
        {EpgMatchMethod::tvgIdExact, u"tvgIdExact", u"Matched via tvg-id"},
        {EpgMatchMethod::manualMapping, u"manualMapping", u"Manual Mapping"},
    }}};
// entry() uses the enumerator's number as the array index, so a misplaced row would return another
// method's texts; this stops the build instead.
static_assert(kEpgMatchMethodTable.isInDeclarationOrder());

// The argument only picks this overload by its type.
constexpr const auto &enumTable(EpgMatchMethod) {
    return kEpgMatchMethodTable;
}
inline QString label(EpgMatchMethod value) {
    return toQString(kEpgMatchMethodTable.entry(value).label);
}

// The exact name; anything else, none included, is EpgMatchMethod::none.
inline EpgMatchMethod epgMatchMethodFromName(const std::optional<QString> &name) {
    if (!name) return EpgMatchMethod::none;
    return kEpgMatchMethodTable.fromName(*name, EpgMatchMethod::none);
}

} // namespace nimbral
