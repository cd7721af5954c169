/*
 * Decides whether a playback position is worth keeping as a resume point.
 */
#include "domain/models/continue_watching_policy.h"

namespace nimbral {

bool ContinueWatchingPolicy::shouldTrack(int64_t durationSeconds, int64_t positionSeconds) {
    // Near the end both limits must hold: at 7056 of 7200 s, 98% is reached but 144 s remain, so
    // it is unfinished; at 7140 s it is finished.
    const bool finished = durationSeconds > 0 && positionSeconds > 0 &&
                          (positionSeconds >= durationSeconds ||
                           (static_cast<double>(positionSeconds) / static_cast<double>(durationSeconds) >= 0.98 &&
                            durationSeconds - positionSeconds <= 60));
    // With an unknown duration nothing counts as finished, so only the 5 s minimum applies.
    return !finished && positionSeconds >= 5;
}

} // namespace nimbral
