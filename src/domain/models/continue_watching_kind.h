/*
 * Ties each kind of resume point to the name stored in its JSON; renaming one here would make
 * already saved entries fall back to movie.
 */
#pragma once

#include "domain/models/enum_table.h"

namespace nimbral {

enum class ContinueWatchingKind { movie, episode };

inline constexpr EnumTable<EnumEntry<ContinueWatchingKind>, 2> kContinueWatchingKindTable{
    u"ContinueWatchingKind",
    {{
        {ContinueWatchingKind::movie, u"movie"},
        {ContinueWatchingKind::episode, u"episode"},
    }}};
static_assert(kContinueWatchingKindTable.isInDeclarationOrder());

constexpr const auto &enumTable(ContinueWatchingKind) {
    return kContinueWatchingKindTable;
}

} // namespace nimbral
