#include "domain/models/continue_watching_policy.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ContinueWatchingPolicyTest, TracksFromFiveSecondsUntilTheItemIsFinished) {
    struct Case {
        int64_t duration;
        int64_t position;
        bool expected;
    };
    const Case cases[] = {
        {3600, 3540, false}, // 98.3 % with 60 s left: finished
        {3600, 3539, true},  // 61 s left
        {3600, 3600, false}, {3600, 4000, false}, {3600, 4, false}, {3600, 5, true}, {0, 10, true}, // unknown duration
        {-1, 5, true},       {0, 4, false},       {100, 99, false}, // at or past 98 % with 1 s left
        {100, 97, true},                                            // 97 %
        {10000, 9850, true},                                        // 98.5 % but 150 s left
        {10, 9, true},                                              // 90 %, so not finished; tracked from 5 s
        {10, 10, false},     {3600, -30, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " of " << c.duration);
        EXPECT_EQ(ContinueWatchingPolicy::shouldTrack(c.duration, c.position), c.expected);
    }
}

} // namespace
} // namespace nimbral
