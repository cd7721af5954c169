#include "presentation/widgets/artwork/artwork_cache.h"

#include <chrono>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QString address(int i) {
    return QStringLiteral("https://img.example/%1.png").arg(i);
}

// 2048 × 2048 ARGB32 is 16 MiB, so four fill the byte budget exactly. Copies share the pixels.
const QImage &sixteenMebibytes() {
    static const QImage image(2048, 2048, QImage::Format_ARGB32);
    return image;
}

TEST(ArtworkCacheTest, TheTwoHundredFiftyFirstImageDropsTheLeastRecentlyUsedOne) {
    ArtworkCache cache;
    const QImage tiny(1, 1, QImage::Format_ARGB32);
    for (int i = 0; i < 250; ++i)
        cache.insert(address(i), 76, tiny);
    EXPECT_EQ(cache.size(), 250u);
    ASSERT_TRUE(cache.find(address(0), 76));     // now the most recent
    EXPECT_TRUE(cache.contains(address(1), 76)); // looking does not refresh it

    cache.insert(address(250), 76, tiny);
    EXPECT_EQ(cache.size(), 250u);
    EXPECT_TRUE(cache.contains(address(0), 76));
    EXPECT_FALSE(cache.contains(address(1), 76));
    EXPECT_TRUE(cache.contains(address(2), 76));
    EXPECT_TRUE(cache.contains(address(250), 76));
    EXPECT_EQ(cache.bytes(), 250 * tiny.sizeInBytes());
}

TEST(ArtworkCacheTest, PassingTheByteBudgetDropsTheLeastRecentlyUsedUntilItHolds) {
    ArtworkCache cache;
    for (int i = 0; i < 4; ++i)
        cache.insert(address(i), 260, sixteenMebibytes());
    EXPECT_EQ(cache.bytes(), 67'108'864);
    EXPECT_EQ(cache.size(), 4u);
    ASSERT_TRUE(cache.find(address(0), 260));

    cache.insert(address(4), 260, QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_FALSE(cache.contains(address(1), 260));
    EXPECT_TRUE(cache.contains(address(0), 260));
    EXPECT_EQ(cache.bytes(), 3 * 16'777'216 + 4);

    // One image that needs two slots' worth of bytes drops the two least recent.
    cache.insert(address(5), 260, QImage(2048, 4096, QImage::Format_ARGB32));
    EXPECT_FALSE(cache.contains(address(2), 260));
    EXPECT_FALSE(cache.contains(address(3), 260));
    EXPECT_TRUE(cache.contains(address(0), 260));
    EXPECT_TRUE(cache.contains(address(4), 260));
    EXPECT_EQ(cache.bytes(), 3 * 16'777'216 + 4);
}

TEST(ArtworkCacheTest, KeysAreAddressAndWidthAndAReplacementIsCountedOnce) {
    ArtworkCache cache;
    cache.insert(address(1), 260, QImage(10, 10, QImage::Format_ARGB32));
    cache.insert(address(1), 480, QImage(20, 20, QImage::Format_ARGB32));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find(address(1), 260)->width(), 10);
    EXPECT_EQ(cache.find(address(1), 480)->width(), 20);
    EXPECT_FALSE(cache.find(address(1), 300));

    cache.insert(address(1), 260, QImage(5, 5, QImage::Format_ARGB32));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 5 * 5 * 4 + 20 * 20 * 4);
}

TEST(ArtworkCacheTest, AnImageLargerThanTheWholeBudgetIsNotKeptAndDropsNothing) {
    ArtworkCache cache;
    cache.insert(address(1), 260, QImage(1, 1, QImage::Format_ARGB32));
    cache.insert(address(2), 260, QImage(4096, 4097, QImage::Format_ARGB32));
    EXPECT_FALSE(cache.contains(address(2), 260));
    EXPECT_TRUE(cache.contains(address(1), 260));
    EXPECT_EQ(cache.bytes(), 4);
}

// Failed addresses come from strangers, so their memory is bounded like the images': by count, and by
// length, since one address can be very long. The least recently seen goes first.
TEST(ArtworkCacheTest, RememberedFailuresStayWithinTheirCountAndLength) {
    ArtworkCache cache;
    for (int i = 0; i < int(ArtworkCache::kMaxFailures); ++i)
        cache.rememberFailure(address(i), ArtworkFailure::final);
    ASSERT_TRUE(cache.hasFailed(address(0))); // now the most recent
    cache.rememberFailure(address(-1), ArtworkFailure::final);
    EXPECT_TRUE(cache.hasFailed(address(0)));
    EXPECT_FALSE(cache.hasFailed(address(1)));
    EXPECT_TRUE(cache.hasFailed(address(2)));
    EXPECT_TRUE(cache.hasFailed(address(-1)));

    ArtworkCache longer;
    const QString quarter(ArtworkCache::kMaxFailureUnits / 4, u'x');
    for (const char16_t tail : {u'a', u'b', u'c'})
        longer.rememberFailure(quarter + tail, ArtworkFailure::final);
    ASSERT_TRUE(longer.hasFailed(quarter + u'a'));
    longer.rememberFailure(quarter + u'd', ArtworkFailure::passing);
    EXPECT_FALSE(longer.hasFailed(quarter + u'b'));
    EXPECT_TRUE(longer.hasFailed(quarter + u'a'));
    EXPECT_TRUE(longer.hasFailed(quarter + u'c'));
    EXPECT_TRUE(longer.hasFailed(quarter + u'd'));

    const QString tooLong(ArtworkCache::kMaxFailureUnits + 1, u'y');
    longer.rememberFailure(tooLong, ArtworkFailure::final);
    EXPECT_FALSE(longer.hasFailed(tooLong));
    EXPECT_TRUE(longer.hasFailed(quarter + u'a')) << "an address past the whole budget drops nothing";
}

// A final failure stands for the session; a passing one only for the pause, and a passing failure of an address
// that failed for good does not shorten its stay. Forgetting them all leaves every address free to ask.
TEST(ArtworkCacheTest, APassingFailureIsHeldForThePauseAndAFinalOneForTheSession) {
    std::chrono::steady_clock::time_point now;
    ArtworkCache cache(ArtworkCache::kMaxImages, ArtworkCache::kMaxBytes, [&now] { return now; });
    cache.rememberFailure(address(1), ArtworkFailure::final);
    cache.rememberFailure(address(2), ArtworkFailure::passing);
    cache.rememberFailure(address(3), ArtworkFailure::final);
    cache.rememberFailure(address(3), ArtworkFailure::passing);

    now += ArtworkCache::kPassingFailurePause - std::chrono::milliseconds(1);
    EXPECT_TRUE(cache.hasFailed(address(1)));
    EXPECT_TRUE(cache.hasFailed(address(2)));
    EXPECT_TRUE(cache.hasFailed(address(3)));

    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(cache.hasFailed(address(1)));
    EXPECT_FALSE(cache.hasFailed(address(2)));
    EXPECT_TRUE(cache.hasFailed(address(3)));

    // Failing again starts a new pause.
    cache.rememberFailure(address(2), ArtworkFailure::passing);
    EXPECT_TRUE(cache.hasFailed(address(2)));

    cache.forgetFailures();
    for (int i : {1, 2, 3})
        EXPECT_FALSE(cache.hasFailed(address(i))) << i;
    // The length budget starts afresh too.
    const QString whole(ArtworkCache::kMaxFailureUnits, u'x');
    cache.rememberFailure(whole, ArtworkFailure::final);
    EXPECT_TRUE(cache.hasFailed(whole));
}

} // namespace
} // namespace nimbral
