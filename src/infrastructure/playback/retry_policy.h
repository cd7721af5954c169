#pragma once

#include <chrono>
#include <cstdint>

namespace nimbral {

// The back-off of automatic playback retries. Holds no state and schedules nothing.
class RetryPolicy {
public:
    constexpr RetryPolicy() = default;

    int maxRetries() const { return m_maxRetries; }
    std::chrono::milliseconds baseDelay() const { return m_baseDelay; }

    // Doubles from the base delay for attempts 1 to 5 (below 1 counts as 1, above 5 as 5), kept
    // within 500 ms and 12 s: 2, 2, 4, 8, 12, 12 s for attempts 0 to 5.
    std::chrono::milliseconds delayForAttempt(int64_t attempt) const;

private:
    int m_maxRetries = 3;
    std::chrono::milliseconds m_baseDelay{2000};
};

} // namespace nimbral
