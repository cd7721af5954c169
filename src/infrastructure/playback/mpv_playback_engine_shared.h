#pragma once

// Shared by the engine files only.
#include "domain/playback/playback_status.h"

#include <QString>

namespace nimbral {

// libmpv's list of the loaded file's tracks, observed afresh for each load.
inline const QString kTrackListProperty = QStringLiteral("track-list");

// Playing or buffering: the stream is under way, not opening, paused or over.
inline bool isActiveStatus(PlaybackStatus status) {
    return status == PlaybackStatus::playing || status == PlaybackStatus::buffering;
}

} // namespace nimbral
