#pragma once

#include <cstdint>

namespace nimbral {

class ContinueWatchingPolicy {
public:
    ContinueWatchingPolicy() = delete;

    // Whether a position is worth keeping as a resume point: from 5 s on, unless the item is finished
    // (at or past its end, or at 98 % or more with at most 60 s left). An unknown duration is 0 or less.
    static bool shouldTrack(int64_t durationSeconds, int64_t positionSeconds);
};

} // namespace nimbral
