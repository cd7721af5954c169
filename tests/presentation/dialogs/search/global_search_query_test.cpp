/*
 * Checks how typed text becomes a query and how that query scores a record. fromRaw yields a
 * trimmed, lower-cased text and its tokens; the text decides the two upper scores, the tokens the
 * two lower ones. The scoring table runs through scoreMatch on a single record and through
 * GlobalSearchEngine::recomputeMatches on a catalogue built from the same record, so the direct
 * rule and the indexed scan must agree on the same expected number.
 */
#include "presentation/dialogs/search/global_search_query.h"

#include "search_test_catalogue.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::catalogue;
using testing::movieItem;
using testing::searchChannel;
using testing::seriesItem;

// The text keeps inner white space as typed, while the tokens drop it: "Sports  One" stays "sports
// one" with two spaces but still gives the tokens "sports" and "one". That difference later
// separates a prefix match from a mere token match.
TEST(GlobalSearchQueryTest, TrimsLowerCasesAndSplitsAtRunsOfWhiteSpaceOnly) {
    struct Case {
        const char16_t *raw;
        const char16_t *text;
        std::vector<QString> tokens;
    };
    const Case cases[] = {
        {u"  Sports One\t", u"sports one", {u"sports"_qs, u"one"_qs}},
        {u"Sports  One", u"sports  one", {u"sports"_qs, u"one"_qs}},
        {u"\uFEFFCafé\u00A0Noir\u3000", u"café\u00A0noir", {u"café"_qs, u"noir"_qs}},
        {u"a\u0085b", u"a\u0085b", {u"a\u0085b"_qs}}, // trimmed at the ends, but no token break
        {u"sports-one,hd", u"sports-one,hd", {u"sports-one,hd"_qs}},
        {u" \t\u2028 ", u"", {}},
    };
    for (const Case &c : cases) {
        const GlobalSearchQuery query = GlobalSearchQuery::fromRaw(QString::fromUtf16(c.raw));
        SCOPED_TRACE(QString::fromUtf16(c.raw).toStdString());
        EXPECT_EQ(query.text, QString::fromUtf16(c.text));
        EXPECT_EQ(query.tokens, c.tokens);
        // A query counts as empty exactly when it has no tokens, so input made of white space
        // alone is the same as no input.
        EXPECT_EQ(query.isEmpty(), c.tokens.empty());
    }
}

// Each case is scored twice: by the plain rule on the record's texts, and by the engine's indexed scan of a
// catalogue holding only that record (0: not listed).
TEST(GlobalSearchQueryTest, ScoresRankTheNameFirstAndTheIndexedScanAgrees) {
    // One row sets exactly one of channel, movie and series and leaves the others null; the test
    // relies on this when it picks the record to score.
    struct Case {
        const char16_t *query;
        ChannelPtr channel;
        VodItemPtr movie;
        SeriesItemPtr series;
        int expected;
    };
    // The expected scores: 400 when the name equals the query text, 300 when it starts with it,
    // 200 when all tokens occur in the name, 100 when some are found only in the record's other
    // texts, 0 when a token is found nowhere. "sports  one" against "Sports One HD" gets 200, not
    // 300, since the doubled space spoils the prefix but not the tokens.
    const Case cases[] = {
        {u"sports", searchChannel(u"1"_qs, u"Sports"_qs), nullptr, nullptr, 400},
        {u"sports", searchChannel(u"2"_qs, u"Sports One"_qs), nullptr, nullptr, 300},
        {u"sports", searchChannel(u"3"_qs, u"World Sports"_qs), nullptr, nullptr, 200},
        {u"sports", searchChannel(u"4"_qs, u"Arena 1"_qs, u"Sports"_qs), nullptr, nullptr, 100},
        {u"sports one", searchChannel(u"5"_qs, u"Sports One HD"_qs), nullptr, nullptr, 300},
        {u"sports  one", searchChannel(u"6"_qs, u"Sports One HD"_qs), nullptr, nullptr, 200},
        {u"sports one", searchChannel(u"7"_qs, u"Sports One"_qs), nullptr, nullptr, 400},
        {u"sports\tone", searchChannel(u"8"_qs, u"Sports One"_qs), nullptr, nullptr, 200},
        {u"world news", searchChannel(u"9"_qs, u"World Report"_qs, u"News"_qs), nullptr, nullptr, 100},
        {u"world golf", searchChannel(u"10"_qs, u"World Report"_qs, u"News"_qs), nullptr, nullptr, 0},
        {u"bbc1", searchChannel(u"11"_qs, u"Channel"_qs, u"UK"_qs, u"BBC1.uk"_qs), nullptr, nullptr, 100},
        {u"bbc1", searchChannel(u"12"_qs, u"Channel"_qs, u"UK"_qs), nullptr, nullptr, 0},
        {u"news uk", searchChannel(u"13"_qs, u"Daily"_qs, u"News"_qs, u"uk"_qs), nullptr, nullptr, 100},
        {u"one sports", searchChannel(u"14"_qs, u"Sports One"_qs), nullptr, nullptr, 200}, // tokens in any order
        {u"sports-one", searchChannel(u"15"_qs, u"Sports One"_qs), nullptr, nullptr, 0},
        {u"  SPORTS\u00A0", searchChannel(u"16"_qs, u"Sports"_qs), nullptr, nullptr, 400},
        {u"ports", searchChannel(u"17"_qs, u"Sports"_qs, u"Sports"_qs), nullptr, nullptr, 200},
        {u"s n", searchChannel(u"18"_qs, u"Sports"_qs, u"News"_qs), nullptr, nullptr, 100}, // "n" only in the group
        {u"café", searchChannel(u"19"_qs, u"CAFÉ"_qs), nullptr, nullptr, 400},
        {u"\U0001F600", searchChannel(u"20"_qs, u"Smile \U0001F600"_qs), nullptr, nullptr, 200},
        // U+2009 splits the query and is no tab, though it reads as one when cut to a byte.
        {u"ma\u2009trix", searchChannel(u"21"_qs, u"Ma\tTrix"_qs), nullptr, nullptr, 200},
        {u"ša", searchChannel(u"22"_qs, u"Aa"_qs), nullptr, nullptr, 0}, // "š" is no "a" either
        {u"drama", nullptr, movieItem(u"m1"_qs, u"Heat"_qs, u"Drama"_qs), nullptr, 100},
        {u"heat drama", nullptr, movieItem(u"m2"_qs, u"Heat"_qs, u"Drama"_qs), nullptr, 100},
        {u"heat", nullptr, movieItem(u"m3"_qs, u"Heat (1995)"_qs, u"Drama"_qs), nullptr, 300},
        {u"crime", nullptr, nullptr, seriesItem(u"s1"_qs, u"Wire"_qs, u"Drama"_qs, u"Crime"_qs), 100},
        {u"wire  drama", nullptr, nullptr, seriesItem(u"s2"_qs, u"Wire"_qs, u"Drama"_qs), 100},
        {u"drama crime", nullptr, nullptr, seriesItem(u"s4"_qs, u"Wire"_qs, u"Drama"_qs), 0}, // no genre
        {u"wire", nullptr, nullptr, seriesItem(u"s3"_qs, u"The Wire"_qs, u"Drama"_qs), 200},
    };
    for (const Case &c : cases) {
        const QString raw = QString::fromUtf16(c.query);
        SCOPED_TRACE(raw.toStdString());
        const GlobalSearchQuery query = GlobalSearchQuery::fromRaw(raw);
        // Generic because channels, movies and series are separate types that share
        // normalizedName() and searchText().
        const auto score = [&](const auto &record) {
            return GlobalSearchQuery::scoreMatch(query.text, record.normalizedName(), record.searchText(),
                                                 query.tokens);
        };
        // The last branch dereferences series without a test, so a row with all three pointers
        // null would crash here.
        const int plain = c.channel ? score(*c.channel) : c.movie ? score(*c.movie) : score(*c.series);
        EXPECT_EQ(plain, c.expected);

        GlobalSearchRequest request;
        // The two lists without a record stay empty, so a hit can come only from the record under
        // test.
        request.document = catalogue(c.channel ? ChannelList{c.channel} : ChannelList{},
                                     c.movie ? VodItemList{c.movie} : VodItemList{},
                                     c.series ? SeriesItemList{c.series} : SeriesItemList{});
        request.query = raw;
        const GlobalSearchResults results = GlobalSearchEngine::recomputeMatches(request);
        // Has to be an ASSERT: a catalogue of one record can give one hit at most, and a longer
        // list would make the look at the front hit meaningless.
        ASSERT_LE(results.allHits.size(), 1u);
        // An unmatched record is left out of the hits rather than listed with score 0, so an empty
        // list stands for 0 here.
        EXPECT_EQ(results.allHits.empty() ? 0 : scoreOf(results.allHits.front()), c.expected);
        // The counts must agree with the list: their sum is 1 for a match of whichever kind and 0
        // otherwise.
        EXPECT_EQ(results.liveCount + results.movieCount + results.seriesCount, c.expected > 0 ? 1 : 0);
    }
}

} // namespace
} // namespace nimbral
