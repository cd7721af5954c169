#include "presentation/dialogs/search/global_search_interleave.h"

#include "search_test_catalogue.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::describe;

// Hits named "<prefix><n>" for n = first … first + count - 1, all with one score.
template <typename Hit, typename Make>
void addHits(std::vector<Hit> &hits, Make make, const char *prefix, int first, int count, int score) {
    for (int n = first; n < first + count; ++n)
        hits.push_back(Hit{make(QString::fromUtf8(prefix) + QString::number(n), u"x"_qs), score});
}

const auto makeLive = [](const QString &id, const QString &name) { return testing::liveChannel(id, name); };
const auto makeMovie = [](const QString &id, const QString &name) { return testing::movieItem(id, name); };
const auto makeSeries = [](const QString &id, const QString &name) { return testing::seriesItem(id, name); };

TEST(GlobalSearchInterleaveTest, ThreeFullTopTiersMergeToOneHundredTwentyAlternating) {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;
    addHits(live, makeLive, "l", 0, 60, 400);
    addHits(movies, makeMovie, "m", 0, 60, 400);
    addHits(series, makeSeries, "s", 0, 60, 400);

    const std::vector<std::string> merged = describe(interleaveHitsByScore(live, movies, series));
    ASSERT_EQ(merged.size(), 120u);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const std::string n = std::to_string(i / 3);
        const char *expected[] = {"live:l", "movie:m", "series:s"};
        EXPECT_EQ(merged[i], expected[i % 3] + n + "@400") << i;
    }
}

TEST(GlobalSearchInterleaveTest, TiersComeFirstThenKindsAlternateWhileMoreThanOneHasHits) {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;
    addHits(live, makeLive, "l", 0, 1, 400);
    addHits(live, makeLive, "l", 1, 2, 100);
    addHits(movies, makeMovie, "m", 0, 3, 400);
    addHits(movies, makeMovie, "m", 3, 1, 300);
    addHits(series, makeSeries, "s", 0, 1, 200);

    EXPECT_EQ(describe(interleaveHitsByScore(live, movies, series)),
              (std::vector<std::string>{"live:l0@400", "movie:m0@400", "movie:m1@400", "movie:m2@400", "movie:m3@300",
                                        "series:s0@200", "live:l1@100", "live:l2@100"}));
}

TEST(GlobalSearchInterleaveTest, OneLiveAndSixtyMovieHitsAtTheTopPutTheLiveHitFirst) {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;
    addHits(live, makeLive, "l", 0, 1, 400);
    addHits(movies, makeMovie, "m", 0, 60, 400);
    addHits(live, makeLive, "l", 1, 59, 200);
    addHits(series, makeSeries, "s", 0, 60, 100);

    const std::vector<std::string> merged = describe(interleaveHitsByScore(live, movies, series));
    EXPECT_EQ(merged[0], "live:l0@400");
    EXPECT_EQ(merged[1], "movie:m0@400");
    EXPECT_EQ(merged[60], "movie:m59@400");
    EXPECT_EQ(merged[61], "live:l1@200"); // then the lower tiers
    // The 200 tier adds 59 more (120 reached inside it), so the 100 tier never starts.
    EXPECT_EQ(merged.size(), 120u);
    EXPECT_EQ(merged.back(), "live:l59@200");
}

TEST(GlobalSearchInterleaveTest, ARoundIsCompletedPastTheLimit) {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;
    addHits(live, makeLive, "l", 0, 41, 300);
    addHits(movies, makeMovie, "m", 0, 41, 300);
    addHits(series, makeSeries, "s", 0, 41, 300);
    // Round 39 reaches 120: the two rounds left are never taken.
    EXPECT_EQ(interleaveHitsByScore(live, movies, series).size(), 120u);

    std::vector<LiveChannelHit> uneven;
    addHits(uneven, makeLive, "l", 0, 61, 300);
    std::vector<MovieHit> oneMovie;
    addHits(oneMovie, makeMovie, "m", 0, 60, 300);
    std::vector<SeriesHit> oneSeries;
    addHits(oneSeries, makeSeries, "s", 0, 1, 300);
    // Round 59 reaches 120 with its live hit and still adds its movie hit.
    EXPECT_EQ(interleaveHitsByScore(uneven, oneMovie, oneSeries).size(), 121u);
}

TEST(GlobalSearchInterleaveTest, BrowseListsAlternateUpToSixty) {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;
    addHits(live, makeLive, "l", 0, 20, 200);
    addHits(movies, makeMovie, "m", 0, 20, 200);
    addHits(series, makeSeries, "s", 0, 20, 200);
    std::vector<std::string> merged = describe(interleaveHits(live, movies, series));
    ASSERT_EQ(merged.size(), 60u);
    EXPECT_EQ(merged[57], "live:l19@200");

    std::vector<LiveChannelHit> noLive;
    std::vector<SeriesHit> fewSeries;
    addHits(fewSeries, makeSeries, "s", 0, 2, 200);
    merged = describe(interleaveHits(noLive, movies, fewSeries));
    ASSERT_EQ(merged.size(), 22u);
    EXPECT_EQ(
        (std::vector<std::string>(merged.begin(), merged.begin() + 5)),
        (std::vector<std::string>{"movie:m0@200", "series:s0@200", "movie:m1@200", "series:s1@200", "movie:m2@200"}));
}

} // namespace
} // namespace nimbral
