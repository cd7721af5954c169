/*
 * Pins down the engine's rules on small catalogues made by hand: score order and limits,
 * narrowing, the life of the cache, the empty query, restricted items, and requests with no
 * document or with the index of another. Session plays the part of an open dialog: type sends a
 * request built from the session's fields and stores the cache it gets back, so the order of the
 * type calls decides what can narrow. Expected rows read as kind, id and score, as in
 * "movie:e0@400". The `stats` fields show how an answer was reached, which the lists alone cannot
 * tell.
 */
#include "presentation/dialogs/search/global_search_engine.h"

#include "search_test_catalogue.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::catalogue;
using testing::describe;
using testing::movieItem;
using testing::parentalSnapshot;
using testing::searchChannel;
using testing::seriesItem;

QString numbered(const char *prefix, int n) {
    return QString::fromUtf8(prefix) + QString::number(n);
}

// The channels share one name and differ only in id, with ids counted from 0: prefix "n" gives n0,
// n1 and so on.
ChannelList channelsNamed(const char *idPrefix, int count, const QString &name) {
    ChannelList channels;
    for (int n = 0; n < count; ++n)
        channels.push_back(searchChannel(numbered(idPrefix, n), name));
    return channels;
}

// One dialog session: each recompute starts from the cache the previous one left.
struct Session {
    PlaylistDocumentPtr document;
    GlobalSearchIndexPtr index;
    ParentalRestrictionSnapshot parental;
    ChannelList recentChannels;
    // Replaced after each type call; some tests also set it by hand to offer a cache from
    // elsewhere.
    GlobalSearchPrefixCache cache;

    explicit Session(PlaylistDocumentPtr doc) : document(std::move(doc)) {
        // Reads the member, as the parameter has been moved from. Chunks of four make even a
        // catalogue of six channels span two chunks. Without a document the index stays unset.
        if (document) index = GlobalSearchIndex::build(document, sequentialChunkRunner(), 4);
    }

    GlobalSearchResults type(const QString &query) {
        GlobalSearchRequest request{.document = document,
                                    .index = index,
                                    .parental = parental,
                                    .recentChannels = recentChannels,
                                    .query = query,
                                    .cache = cache};
        GlobalSearchResults results = GlobalSearchEngine::recomputeMatches(request);
        // Stores whatever the engine returns, which may be the earlier cache or an empty one.
        cache = results.cache;
        return results;
    }
};

TEST(GlobalSearchEngineTest, EachKindListsSixtyFromTheBestBucketDownAndCountsEveryMatch) {
    VodItemList exactOnly;
    for (int n = 0; n < 70; ++n)
        exactOnly.push_back(movieItem(numbered("e", n), u"Matrix"_qs));
    // Seventy equal matches: e0 to e59 fill the list, and the count still says 70.
    Session seventy(catalogue({}, exactOnly));
    GlobalSearchResults results = seventy.type(u"matrix"_qs);
    ASSERT_EQ(results.movieHits.size(), 60u);
    EXPECT_EQ(describe(results.movieHits).front(), "movie:e0@400");
    EXPECT_EQ(describe(results.movieHits).back(), "movie:e59@400");
    EXPECT_EQ(results.movieCount, 70);
    EXPECT_EQ(results.liveCount + results.seriesCount, 0);

    // Prefix matches come first in the document; the exact ones still lead the list.
    VodItemList mixed;
    for (int n = 0; n < 50; ++n)
        mixed.push_back(movieItem(numbered("p", n), u"Matrix Reloaded"_qs));
    for (int n = 0; n < 50; ++n)
        mixed.push_back(movieItem(numbered("e", n), u"Matrix"_qs));
    Session hundred(catalogue({}, mixed));
    results = hundred.type(u"Matrix"_qs);
    const std::vector<std::string> listed = describe(results.movieHits);
    // The 50 exact matches leave ten places, which go to p0 to p9, the first prefix matches in
    // document order.
    ASSERT_EQ(listed.size(), 60u);
    EXPECT_EQ(listed[0], "movie:e0@400");
    EXPECT_EQ(listed[49], "movie:e49@400");
    EXPECT_EQ(listed[50], "movie:p0@300");
    EXPECT_EQ(listed[59], "movie:p9@300");
    EXPECT_EQ(results.movieCount, 100);
}

TEST(GlobalSearchEngineTest, ALongerQueryScansOnlyTheCandidatesOfTheCachedOne) {
    // The names are chosen so that each longer query loses some matches: "ma" is in Mat A, Max,
    // Emma and Matt, "mat" in Mat A and Matt, "matt" in Matt alone.
    Session session(
        catalogue({searchChannel(u"c0"_qs, u"Mat A"_qs), searchChannel(u"c1"_qs, u"Max"_qs),
                   searchChannel(u"c2"_qs, u"Emma"_qs), searchChannel(u"c3"_qs, u"Tom"_qs),
                   searchChannel(u"c4"_qs, u"Matt"_qs), searchChannel(u"c5"_qs, u"Mt Zion"_qs)},
                  {movieItem(u"m0"_qs, u"Matilda"_qs), movieItem(u"m1"_qs, u"Mama"_qs), movieItem(u"m2"_qs, u"Up"_qs)},
                  {seriesItem(u"s0"_qs, u"Mad Men"_qs), seriesItem(u"s1"_qs, u"Lost"_qs)}));
    // Runs the query without a cache, so it scans the whole document and gives the answer that a
    // narrowed scan has to equal.
    const auto fresh = [&](const QString &query) {
        GlobalSearchRequest request;
        request.document = session.document;
        request.index = session.index;
        request.query = query;
        return testing::shown(GlobalSearchEngine::recomputeMatches(request));
    };
    struct Step {
        const char16_t *query;
        bool narrowed;
        std::int64_t examinedChannels, examinedMovies, examinedSeries;
    };
    // The steps share a session and must stay in this order: where a step narrows, the numbers it
    // examines are the matches of the step before. "matt" examines the two channels of "mat" and
    // finds one, so the repeated "matt" examines one.
    const Step steps[] = {
        {u"ma", false, 6, 3, 2},   // the document
        {u"mat", true, 4, 2, 1},   // the four, two and one matches of "ma"
        {u"matt", true, 2, 1, 0},  // the matches of "mat"
        {u"matt", true, 1, 0, 0},  // the same query again narrows too
        {u"mt", false, 6, 3, 2},   // does not extend "matt"
        {u" MT Z", true, 1, 0, 0}, // normalised before the comparison
    };
    for (const Step &step : steps) {
        const QString query = QString::fromUtf16(step.query);
        SCOPED_TRACE(query.toStdString());
        const GlobalSearchResults results = session.type(query);
        EXPECT_EQ(results.stats.narrowed, step.narrowed);
        EXPECT_EQ(results.stats.examinedChannels, step.examinedChannels);
        EXPECT_EQ(results.stats.examinedMovies, step.examinedMovies);
        EXPECT_EQ(results.stats.examinedSeries, step.examinedSeries);
        EXPECT_EQ(testing::shown(results), fresh(query));
    }
}

TEST(GlobalSearchEngineTest, MoreThanEightThousandMatchesLeaveTheEarlierCacheInPlace) {
    struct Case {
        int newsChannels;
        bool replacesCache;
    };
    // The two cases stand on either side of the limit: 8000 matches are still cached, 8001 are
    // not.
    for (const Case c : {Case{8000, true}, Case{8001, false}}) {
        SCOPED_TRACE(c.newsChannels);
        ChannelList channels = channelsNamed("n", c.newsChannels, u"News"_qs);
        // The group "Films" keeps this channel out of the matches of "news", so their number is
        // exactly newsChannels.
        channels.push_back(searchChannel(u"x0"_qs, u"Matrix TV"_qs, u"Films"_qs));
        channels.push_back(searchChannel(u"x1"_qs, u"Mars"_qs, u"Films"_qs));
        Session session(catalogue(std::move(channels)));
        session.type(u"ma"_qs);
        // The copy shares its lists with the session's cache, which is why the comparisons below
        // can test for identity and not just for equal content.
        const GlobalSearchPrefixCache before = session.cache;
        ASSERT_EQ(before.query, u"ma");

        const GlobalSearchResults news = session.type(u"news"_qs);
        // The limit concerns the cache alone: the count stays exact and the list still holds 60.
        EXPECT_EQ(news.liveCount, c.newsChannels);
        EXPECT_EQ(news.liveHits.size(), 60u);
        if (c.replacesCache) {
            EXPECT_EQ(session.cache.query, u"news");
            EXPECT_EQ(session.cache.channels->size(), 8000u);
            continue;
        }
        EXPECT_EQ(session.cache.query, u"ma");
        EXPECT_EQ(session.cache.channels, before.channels); // the very same lists
        EXPECT_EQ(session.cache.movies, before.movies);

        const GlobalSearchResults extended = session.type(u"mat"_qs);
        EXPECT_TRUE(extended.stats.narrowed);
        // "mat" extends the "ma" that was kept, so only Matrix TV and Mars are examined out of
        // 8003 channels, and Mars drops out.
        EXPECT_EQ(extended.stats.examinedChannels, 2);
        EXPECT_EQ(describe(extended.liveHits), std::vector<std::string>{"live:x0@300"});
    }
}

TEST(GlobalSearchEngineTest, TheEmptyQueryListsRecentChannelsThenTheDocumentAndDropsTheCache) {
    VodItemList movies;
    for (int n = 0; n < 25; ++n)
        movies.push_back(movieItem(numbered("m", n), u"Film"_qs));
    ChannelList channels;
    for (int n = 0; n < 30; ++n)
        channels.push_back(searchChannel(numbered("c", n), numbered("Channel ", n)));
    Session session(catalogue(channels, movies, {seriesItem(u"s0"_qs, u"Show"_qs)}));
    // Fills the cache first, so that the empty cache at the end shows that the empty query dropped
    // it.
    session.type(u"channel"_qs);
    ASSERT_FALSE(session.cache.isEmpty());

    // c5 is given twice but takes one place, the earlier one.
    session.recentChannels = {channels[5], channels[2], channels[5], channels[9]};
    // Two spaces count as the empty query.
    GlobalSearchResults results = session.type(u"  "_qs);
    std::vector<std::string> expectedLive{"live:c5@300", "live:c2@300", "live:c9@300"};
    // Three recent channels leave 17 places of 20. The document fills them in order and passes
    // over 2, 5 and 9, which are listed already.
    for (int n : {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        expectedLive.push_back("live:c" + std::to_string(n) + "@200");
    EXPECT_EQ(describe(results.liveHits), expectedLive);
    EXPECT_EQ(results.movieHits.size(), 20u);
    EXPECT_EQ(describe(results.seriesHits), std::vector<std::string>{"series:s0@200"});
    EXPECT_EQ((std::vector<std::int64_t>{results.liveCount, results.movieCount, results.seriesCount}),
              (std::vector<std::int64_t>{30, 25, 1}));
    const std::vector<std::string> all = describe(results.allHits);
    // 20 channels, 20 of the 25 movies and the one series make 41.
    ASSERT_EQ(all.size(), 41u);
    // The kinds take turns whatever the score, so a movie at 200 comes before the second channel
    // at 300. Once the only series is used, channels and movies alternate.
    EXPECT_EQ(
        (std::vector<std::string>(all.begin(), all.begin() + 5)),
        (std::vector<std::string>{"live:c5@300", "movie:m0@200", "series:s0@200", "live:c2@300", "movie:m1@200"}));
    EXPECT_TRUE(session.cache.isEmpty());

    // At most eight recent ones; those beyond return in document order.
    session.recentChannels.assign(channels.begin(), channels.begin() + 10);
    // Of the ten recent channels c0 to c7 keep the score 300; c8 and c9 come back at 200 as
    // ordinary channels of the document.
    results = session.type(u""_qs);
    const std::vector<std::string> live = describe(results.liveHits);
    ASSERT_EQ(live.size(), 20u);
    EXPECT_EQ(live[7], "live:c7@300");
    EXPECT_EQ(live[8], "live:c8@200");
    EXPECT_EQ(live[19], "live:c19@200");
}

TEST(GlobalSearchEngineTest, WhileTheFilterIsOnARestrictedItemIsNeitherListedCountedNorCached) {
    const ChannelList channels{
        searchChannel(u"kids"_qs, u"Kids News"_qs, u"Kids"_qs), // locked group
        searchChannel(u"news1"_qs, u"News 1"_qs),
        searchChannel(u"late"_qs, u"XXX Late"_qs),             // adult name in an innocent group
        searchChannel(u"news2"_qs, u"News 2"_qs, u"Adult"_qs), // adult group
    };
    Session session(catalogue(channels,
                              {movieItem(u"m0"_qs, u"News Reel"_qs, u"Horror"_qs), movieItem(u"m1"_qs, u"News"_qs)},
                              {seriesItem(u"s0"_qs, u"Newsroom"_qs, u"Drama"_qs, u"erotic"_qs), // genre is not tested
                               seriesItem(u"s1"_qs, u"Adult Swim Classics"_qs, u"Cartoons"_qs)}));
    // With the filter on, two of the three recent channels are hidden, so news1 is the only one
    // left to lead the list.
    session.recentChannels = {channels[0], channels[2], channels[1]};
    // Together with the adult words this leaves one item of each kind: news1, m1 and s0.
    const ParentalRestrictionSnapshot locked = parentalSnapshot(true, true, {"liveTv:Kids", "movies:Horror"});

    struct Step {
        ParentalRestrictionSnapshot parental;
        const char16_t *query;
        std::vector<std::string> all;
        std::vector<std::int64_t> counts;
        bool narrowed;
    };
    // In a search the score comes first and the kinds take turns among equals: the movie at 400
    // leads, then channel, movie, series and channel follow at 300. The steps run in order on one
    // session, so "news" narrows from "new" only while the filter is the same. Candidates
    // collected under the stricter filter lack the hidden items, so reusing them after the change
    // would lose those.
    const Step steps[] = {
        {locked, u"", {"live:news1@300", "movie:m1@200", "series:s0@200"}, {1, 1, 1}, false},
        {locked, u"new", {"live:news1@300", "movie:m1@300", "series:s0@300"}, {1, 1, 1}, false},
        {locked, u"news", {"movie:m1@400", "live:news1@300", "series:s0@300"}, {1, 1, 1}, true},
        // The same query under another filter scans the document again.
        {parentalSnapshot(false, true),
         u"news",
         {"movie:m1@400", "live:news1@300", "movie:m0@300", "series:s0@300", "live:news2@300", "live:kids@200",
          "live:late@100"},
         {4, 2, 1},
         false},
        {parentalSnapshot(false, true),
         u"",
         {"live:kids@300", "movie:m0@200", "series:s0@200", "live:late@300", "movie:m1@200", "series:s1@200",
          "live:news1@300", "live:news2@200"},
         {4, 2, 2},
         false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QString::fromUtf16(step.query).toStdString());
        // Set before the query, as type copies the current filter into its request.
        session.parental = step.parental;
        const GlobalSearchResults results = session.type(QString::fromUtf16(step.query));
        EXPECT_EQ(describe(results.allHits), step.all);
        EXPECT_EQ((std::vector<std::int64_t>{results.liveCount, results.movieCount, results.seriesCount}), step.counts);
        EXPECT_EQ(results.stats.narrowed, step.narrowed);
        if (!results.cache.isEmpty()) {
            // The cached candidates number as many as the visible matches, so no restricted
            // channel waits in the cache.
            EXPECT_EQ(results.cache.channels->size(), step.counts[0]);
        }
    }
}

TEST(GlobalSearchEngineTest, WithoutADocumentEverythingIsEmpty) {
    Session loaded(catalogue({searchChannel(u"c0"_qs, u"Sports"_qs)}));
    loaded.type(u"sp"_qs);

    Session unloaded(nullptr);
    // "sports" extends the cached "sp", so the session is offered candidates that it has no
    // document for.
    unloaded.cache = loaded.cache;
    GlobalSearchResults results = unloaded.type(u"sports"_qs);
    EXPECT_EQ(testing::shown(results), testing::ShownResults{});
    EXPECT_EQ(results.cache.query, u"sp"); // a query changes nothing else

    // A recent channel is given, yet nothing may be listed while there is no document.
    unloaded.recentChannels = {searchChannel(u"c9"_qs, u"Stale"_qs)};
    results = unloaded.type(u""_qs);
    EXPECT_EQ(testing::shown(results), testing::ShownResults{});
    // The empty query drops the cache even without a document, whereas the query above left it as
    // it was.
    EXPECT_TRUE(results.cache.isEmpty());
}

TEST(GlobalSearchEngineTest, TheCacheOfAnotherDocumentIsNeverNarrowedFrom) {
    Session first(catalogue({searchChannel(u"a"_qs, u"Mars"_qs)}));
    first.type(u"ma"_qs);
    Session second(catalogue({searchChannel(u"b"_qs, u"Mast"_qs), searchChannel(u"c"_qs, u"Mask"_qs)}));
    // "mas" extends "ma", so by its text alone this cache would qualify. It holds only position 0
    // of the first document, and narrowing from it would miss the channel "c" at position 1.
    second.cache = first.cache;
    const GlobalSearchResults results = second.type(u"mas"_qs);
    EXPECT_FALSE(results.stats.narrowed);
    EXPECT_EQ(describe(results.liveHits), (std::vector<std::string>{"live:b@300", "live:c@300"}));

    // A request whose index belongs to another document is indexed afresh.
    GlobalSearchRequest request;
    request.document = second.document;
    // The first index knows only Mars, which does not match "mas", so a count of 2 can come only
    // from the request's own document.
    request.index = first.index;
    request.query = u"mas"_qs;
    EXPECT_EQ(GlobalSearchEngine::recomputeMatches(request).liveCount, 2);
}

} // namespace
} // namespace nimbral
