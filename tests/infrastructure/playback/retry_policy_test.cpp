/*
 * Checks the wait before each retry and the number of retries allowed.
 */
#include "infrastructure/playback/retry_policy.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;

// Attempt 3 waits 8 s; attempt 4 would double to 16 s and is held at 12 s. Attempts below 1 count
// as the first, and the extreme values must not overflow.
TEST(RetryPolicyTest, DelayDoublesFromTwoSecondsAndStopsAtTwelve) {
    struct Case {
        int64_t attempt;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {{-3, 2s}, {0, 2s},  {1, 2s},    {2, 4s},          {3, 8s},
                          {4, 12s}, {5, 12s}, {100, 12s}, {INT64_MAX, 12s}, {INT64_MIN, 2s}};
    const RetryPolicy policy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(policy.delayForAttempt(c.attempt), c.delay);
    }
    EXPECT_EQ(policy.maxRetries(), 3);
}

} // namespace
} // namespace nimbral
