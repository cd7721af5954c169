#pragma once

#include <chrono>
#include <cstdint>

namespace nimbral {

// Truncated toward zero, the way positions and durations are counted and logged in seconds.
inline int64_t wholeSeconds(std::chrono::microseconds value) {
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

} // namespace nimbral
