/*
 * Checks a clock that moves by hand and reports UTC whatever flag it was given, and a system clock
 * whose reading has to fall between two calls to std::time.
 */
#include "core/time/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace nimbral {
namespace {

TEST(Clock, FakeClockMovesOnlyWhenToldAndStaysUtc) {
    FakeClock clock(Instant::fromMillis(1'000, false));
    const Clock &asClock = clock;
    EXPECT_EQ(asClock.now(), Instant::fromMillis(1'000, true));
    EXPECT_EQ(asClock.now(), asClock.now());
    clock.advance(std::chrono::seconds(18));
    EXPECT_EQ(asClock.now(), Instant::fromMillis(19'000, true));
    clock.set(Instant::fromMicros(-5, false));
    EXPECT_EQ(asClock.now(), Instant::fromMicros(-5, true));
}

TEST(Clock, SystemClockReadsTheCurrentUtcMoment) {
    const std::time_t before = std::time(nullptr);
    const Instant now = SystemClock().now();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(now.isUtc());
    EXPECT_GE(now.millis(), static_cast<int64_t>(before) * 1000);
    // std::time drops the fraction, so the reading may lie up to 999 ms past the second in after.
    EXPECT_LT(now.millis(), (static_cast<int64_t>(after) + 1) * 1000);
}

} // namespace
} // namespace nimbral
