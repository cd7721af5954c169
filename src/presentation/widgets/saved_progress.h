#pragma once

#include "domain/models/continue_watching_entry.h"

namespace nimbral {

// The fill of an entry's progress bar. Without a known duration the bar is partly filled anyway, so that a
// started item still looks started.
inline double savedProgressBarValue(const ContinueWatchingEntry &entry) {
    return entry.durationSeconds() < 1 ? 0.35 : entry.progressFraction();
}

} // namespace nimbral
