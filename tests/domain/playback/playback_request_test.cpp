/*
 * Builds playback requests around one fixed channel and checks two things they report: the open
 * timeout and the position playback should start from. The table test compares the position as
 * given with the one that takes effect.
 */
#include "domain/playback/playback_request.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

ChannelPtr channel() {
    return std::make_shared<const Channel>(Channel::Fields{.id = u"c1"_qs,
                                                           .number = 1,
                                                           .name = u"Movie"_qs,
                                                           .streamUrl = u"http://127.0.0.1/movie.mp4"_qs,
                                                           .group = u"Films"_qs});
}

TEST(PlaybackRequestTest, EveryRequestCarriesTheEighteenSecondOpenTimeout) {
    const PlaybackRequest request(channel(), true);
    EXPECT_EQ(request.openTimeout(), seconds(18));
}

TEST(PlaybackRequestTest, TheResumePointIsIgnoredForLiveStreamsAndBelowOneMicrosecond) {
    struct Case {
        const char *name;
        bool isLive;
        std::optional<microseconds> initial;
        std::optional<microseconds> effective;
    };
    // A start position takes effect for non-live content from 1 µs upwards: 95 s stays 95 s, while
    // 0, -5 µs or the same 95 s on a live stream give none.
    const Case cases[] = {
        {"movie resume", false, seconds(95), seconds(95)},
        {"one microsecond counts", false, microseconds(1), microseconds(1)},
        {"zero", false, microseconds(0), std::nullopt},
        {"negative", false, microseconds(-5), std::nullopt},
        {"live", true, seconds(95), std::nullopt},
        {"none", false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaybackRequest request(channel(), c.isLive, c.initial);
        // The given value stays readable even when it is not used, so -5 µs is still reported
        // here.
        EXPECT_EQ(request.initialPosition(), c.initial);
        EXPECT_EQ(request.effectiveInitialPosition(), c.effective);
    }
}

} // namespace
} // namespace nimbral
