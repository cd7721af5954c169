/*
 * Ties each origin of a playlist document to the text name it is looked up by, checked at compile
 * time.
 */
#pragma once

#include "domain/models/enum_table.h"

namespace nimbral {

// Where a playlist document came from.
enum class PlaylistSourceType { builtInSample, localFile, remoteUrl, xtreamCodes, syntheticBenchmark, directStream };

inline constexpr EnumTable<EnumEntry<PlaylistSourceType>, 6> kPlaylistSourceTypeTable{
    u"PlaylistSourceType",
    {{
        {PlaylistSourceType::builtInSample, u"builtInSample"},
        {PlaylistSourceType::localFile, u"localFile"},
        {PlaylistSourceType::remoteUrl, u"remoteUrl"},
        {PlaylistSourceType::xtreamCodes, u"xtreamCodes"},
        {PlaylistSourceType::syntheticBenchmark, u"syntheticBenchmark"},
        {PlaylistSourceType::directStream, u"directStream"},
    }}};
// Stops the build when a row is out of step with the enum, so a new enumerator needs its row in
// the same place.
static_assert(kPlaylistSourceTypeTable.isInDeclarationOrder());

// The argument only picks the overload by its type; its value is ignored.
constexpr const auto &enumTable(PlaylistSourceType) {
    return kPlaylistSourceTypeTable;
}

} // namespace nimbral
