/*
 * Computes the retry delay by bit shift, clamping the attempt first so the shift stays between 0
 * and 4.
 */
#include "infrastructure/playback/retry_policy.h"

#include "core/text/number_text.h"

namespace nimbral {

std::chrono::milliseconds RetryPolicy::delayForAttempt(int64_t attempt) const {
    constexpr int64_t minDelayMs = 500;
    constexpr int64_t maxDelayMs = 12000;
    const int64_t n = num::clamp<int64_t>(attempt, 1, 5);
    // Attempt 4 gives 2000 * 8 = 16000, which the clamp cuts to 12000.
    const int64_t delayMs = m_baseDelay.count() * (int64_t{1} << (n - 1));
    return std::chrono::milliseconds(num::clamp(delayMs, minDelayMs, maxDelayMs));
}

} // namespace nimbral
