/*
 * Names the kinds of saved source twice over, once as a key for storage and once as a label for
 * display, and reads a kind back from its key with a fallback.
 */
#pragma once

#include "domain/models/enum_table.h"

#include <QString>
#include <optional>

namespace nimbral {

enum class SavedSourceKind { xtream, m3uUrl, m3uFile };

// Saved records are written with the second column, so changing a name there makes older records
// read back as xtream; the third column is only returned by label().
inline constexpr EnumTable<LabeledEnumEntry<SavedSourceKind>, 3> kSavedSourceKindTable{
    u"SavedSourceKind",
    {{
        {SavedSourceKind::xtream, u"xtream", u"Xtream Codes"},
        {SavedSourceKind::m3uUrl, u"m3uUrl", u"M3U URL"},
        {SavedSourceKind::m3uFile, u"m3uFile", u"Local M3U File"},
    }}};
static_assert(kSavedSourceKindTable.isInDeclarationOrder());

constexpr const auto &enumTable(SavedSourceKind) {
    return kSavedSourceKindTable;
}
inline QString label(SavedSourceKind value) {
    return toQString(kSavedSourceKindTable.entry(value).label);
}

// The exact name; anything else, none included, is xtream.
inline SavedSourceKind savedSourceKindFromName(const std::optional<QString> &name) {
    if (!name) return SavedSourceKind::xtream;
    return kSavedSourceKindTable.fromName(*name, SavedSourceKind::xtream);
}

} // namespace nimbral
