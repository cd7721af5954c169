#pragma once

// Shared by the engine files only.
#include "domain/playback/playback_status.h"

namespace nimbral {

// Playing or buffering: the stream is under way, not opening, paused or over.
inline bool isActiveStatus(PlaybackStatus status) {
    return status == PlaybackStatus::playing || status == PlaybackStatus::buffering;
}

} // namespace nimbral
