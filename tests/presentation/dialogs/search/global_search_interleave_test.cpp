/*
 * Checks how ranked live, movie and series hits are merged into one list. RankedLists builds the
 * three inputs run by run, passes them to interleaveHitsByScore or interleaveHits, and turns the
 * result into strings such as "live:l0@400", so one comparison covers kind, id, score and
 * position. The score merge is tested for tier order, alternation inside a tier and its stop at
 * 120; the plain merge is tested for alternation alone.
 */
#include "presentation/dialogs/search/global_search_interleave.h"

#include "search_test_catalogue.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::describe;

// The three ranked lists of one recompute, filled run by run: hits "<prefix><n>" for n = first … first +
// count - 1, all with one score.
struct RankedLists {
    std::vector<LiveChannelHit> live;
    std::vector<MovieHit> movies;
    std::vector<SeriesHit> series;

    // Appends, so a list stays ranked only if its runs are added from the highest score down.
    // Starting at first keeps ids unique across runs: addLive(0, 1, 400).addLive(1, 2, 100) gives
    // l0@400, l1@100, l2@100.
    RankedLists &addLive(int first, int count, int score) {
        for (int n = first; n < first + count; ++n)
            live.push_back(LiveChannelHit{testing::searchChannel(id("l", n), u"x"_qs), score});
        return *this;
    }
    RankedLists &addMovies(int first, int count, int score) {
        for (int n = first; n < first + count; ++n)
            movies.push_back(MovieHit{testing::movieItem(id("m", n), u"x"_qs), score});
        return *this;
    }
    RankedLists &addSeries(int first, int count, int score) {
        for (int n = first; n < first + count; ++n)
            series.push_back(SeriesHit{testing::seriesItem(id("s", n), u"x"_qs), score});
        return *this;
    }

    std::vector<std::string> byScore() const { return describe(interleaveHitsByScore(live, movies, series)); }
    std::vector<std::string> alternating() const { return describe(interleaveHits(live, movies, series)); }

private:
    static QString id(const char *prefix, int n) { return QString::fromUtf8(prefix) + QString::number(n); }
};

TEST(GlobalSearchInterleaveTest, ThreeFullTopTiersMergeToOneHundredTwentyAlternating) {
    const std::vector<std::string> merged =
        RankedLists().addLive(0, 60, 400).addMovies(0, 60, 400).addSeries(0, 60, 400).byScore();
    ASSERT_EQ(merged.size(), 120u);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // Each round takes one hit of each kind, so i / 3 is the round and i % 3 the kind:
        // position 7 is round 2, kind 1, "movie:m2@400".
        const std::string n = std::to_string(i / 3);
        const char *expected[] = {"live:l", "movie:m", "series:s"};
        EXPECT_EQ(merged[i], expected[i % 3] + n + "@400") << i;
    }
}

TEST(GlobalSearchInterleaveTest, TiersComeFirstThenKindsAlternateWhileMoreThanOneHasHits) {
    RankedLists lists;
    lists.addLive(0, 1, 400).addLive(1, 2, 100);
    lists.addMovies(0, 3, 400).addMovies(3, 1, 300);
    lists.addSeries(0, 1, 200);
    // The 400 tier alternates only for l0 and m0, then runs on with m1 and m2 because live has no
    // more hits there. l1 and l2 wait for the 100 tier although live has had just one turn.
    EXPECT_EQ(lists.byScore(),
              (std::vector<std::string>{"live:l0@400", "movie:m0@400", "movie:m1@400", "movie:m2@400", "movie:m3@300",
                                        "series:s0@200", "live:l1@100", "live:l2@100"}));
}

TEST(GlobalSearchInterleaveTest, OneLiveAndSixtyMovieHitsAtTheTopPutTheLiveHitFirst) {
    const std::vector<std::string> merged =
        RankedLists().addLive(0, 1, 400).addLive(1, 59, 200).addMovies(0, 60, 400).addSeries(0, 60, 100).byScore();
    // The 400 tier holds 1 + 60 = 61 hits, positions 0 to 60, so the first hit of the 200 tier
    // lands at 61.
    EXPECT_EQ(merged[0], "live:l0@400");
    EXPECT_EQ(merged[1], "movie:m0@400");
    EXPECT_EQ(merged[60], "movie:m59@400");
    EXPECT_EQ(merged[61], "live:l1@200"); // then the lower tiers
    // The 200 tier adds 59 more (120 reached inside it), so the 100 tier never starts.
    EXPECT_EQ(merged.size(), 120u);
    EXPECT_EQ(merged.back(), "live:l59@200");
}

TEST(GlobalSearchInterleaveTest, ARoundIsCompletedPastTheLimit) {
    // Round 39 reaches 120: the two rounds left are never taken.
    EXPECT_EQ(RankedLists().addLive(0, 41, 300).addMovies(0, 41, 300).addSeries(0, 41, 300).byScore().size(), 120u);
    // Round 59 reaches 120 with its live hit and still adds its movie hit.
    EXPECT_EQ(RankedLists().addLive(0, 61, 300).addMovies(0, 60, 300).addSeries(0, 1, 300).byScore().size(), 121u);
}

TEST(GlobalSearchInterleaveTest, BrowseListsAlternateUpToSixty) {
    std::vector<std::string> merged =
        RankedLists().addLive(0, 20, 200).addMovies(0, 20, 200).addSeries(0, 20, 200).alternating();
    ASSERT_EQ(merged.size(), 60u);
    // 57 / 3 = 19 with no remainder: the last round, and its first kind.
    EXPECT_EQ(merged[57], "live:l19@200");

    merged = RankedLists().addMovies(0, 20, 200).addSeries(0, 2, 200).alternating();
    ASSERT_EQ(merged.size(), 22u);
    // Series run out after two rounds and live never takes part, so the movies fill the rest
    // without gaps: 20 + 2 = 22 entries.
    EXPECT_EQ(
        (std::vector<std::string>(merged.begin(), merged.begin() + 5)),
        (std::vector<std::string>{"movie:m0@200", "series:s0@200", "movie:m1@200", "series:s1@200", "movie:m2@200"}));
}

} // namespace
} // namespace nimbral
