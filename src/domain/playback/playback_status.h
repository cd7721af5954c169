/*
 * Defines the player's states and ties each to its text name through a table.
 */
#pragma once

#include "domain/models/enum_table.h"

#include <QString>

namespace nimbral {

enum class PlaybackStatus { idle, opening, buffering, playing, paused, retrying, error, completed };

inline constexpr EnumTable<EnumEntry<PlaybackStatus>, 8> kPlaybackStatusTable{
    u"PlaybackStatus",
    {{
        {PlaybackStatus::idle, u"idle"},
        {PlaybackStatus::opening, u"opening"},
        {PlaybackStatus::buffering, u"buffering"},
        {PlaybackStatus::playing, u"playing"},
        {PlaybackStatus::paused, u"paused"},
        {PlaybackStatus::retrying, u"retrying"},
        {PlaybackStatus::error, u"error"},
        {PlaybackStatus::completed, u"completed"},
    }}};
// Stops the build when the table fails its order check, for example after a state is inserted in
// the enum alone.
static_assert(kPlaybackStatusTable.isInDeclarationOrder());

// The argument's value is ignored; its type alone picks this overload.
constexpr const auto &enumTable(PlaybackStatus) {
    return kPlaybackStatusTable;
}

} // namespace nimbral
