/*
 * Reads the system clock, cuts it to whole microseconds and wraps it as UTC.
 */
#include "core/time/clock.h"

namespace nimbral {

Instant SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Instant::fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count(), true);
}

} // namespace nimbral
