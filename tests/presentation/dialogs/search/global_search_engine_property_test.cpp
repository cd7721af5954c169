/*
 * Checks the search engine against simpler computations on random but repeatable catalogues.
 * Generator makes documents and query edits from a seed, and PlainSearch works out the expected
 * answer by scanning the records without index, chunks or cache. The first test passes each
 * result's cache to the next request, as typing does; the second compares indexes split in several
 * ways with an index in one chunk. PlainSearch calls GlobalSearchQuery and the interleave
 * functions directly, so what is tested is the choice of candidates, the ranking, the limits and
 * the counts rather than the scoring itself.
 */
#include "presentation/dialogs/search/global_search_engine.h"

#include "presentation/dialogs/search/global_search_interleave.h"
#include "presentation/dialogs/search/global_search_query.h"
#include "search_test_catalogue.h"

#include <QSet>
#include <gtest/gtest.h>

#include <array>
#include <random>

namespace nimbral {
namespace {

using testing::parentalSnapshot;
using testing::ShownResults;

// Names and categories from pieces that overlap a lot, so short queries match many items and extensions
// narrow them; with adult keywords, built-in ids, non-BMP text and several kinds of white space. "š" (U+0161)
// and U+2009 would read as "a" and a tab if cut to one byte.
const std::array<const char16_t *, 20> kPieces{u"ma",         u"mat", u"rix",   u"News", u"sport",  u"s",    u"One",
                                               u"t",          u"x",   u"Adult", u"XXX",  u"18+",    u"café", u"ÉTÉ",
                                               u"\U0001F600", u" ",   u"  ",    u"\t",   u"\u00A0", u"šport"};
// The snapshots further down lock names from this list, so the locks meet generated records.
// "__all__" and the empty name are there for the locks "liveTv:__all__" and "liveTv:".
const std::array<const char16_t *, 12> kCategories{u"News",      u"Sports",   u"Kids",  u"Adult",
                                                   u"XXX Night", u"Films",    u"Drama", u"Music",
                                                   u"__all__",   u"Ma Group", u"",      u"Sport Extra"};

// One random engine feeds all the methods, so the order of calls is part of the outcome: an added
// or removed draw changes everything generated after it.
class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Gives a number from 0 to bound - 1, so below(3) gives 0, 1 or 2. The bound must be at least
    // 1, as 0 - 1 would wrap to the largest value. The distribution's algorithm is left to the
    // standard library, so another library may produce other data from the same seed.
    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random); }

    QString name() {
        QString text;
        // Joins one to four pieces with nothing between them. A name can thus run together, as
        // "mat" and "rix" do in "matrix", or consist of white space alone.
        for (std::size_t n = 1 + below(4); n > 0; --n)
            text += QString::fromUtf16(kPieces[below(kPieces.size())]);
        return text;
    }
    QString category() { return QString::fromUtf16(kCategories[below(kCategories.size())]); }

    // Movie and series ids are unique, while about one channel in twenty shares the id "dup".
    // Optional fields are left unset for part of the records, so both forms occur.
    PlaylistDocumentPtr document(int channels, int movies, int series) {
        ChannelList channelList;
        for (int n = 0; n < channels; ++n) {
            std::optional<QString> tvgId;
            // About one channel in three gets this value.
            if (below(3) == 0) tvgId = name();
            // A repeated id now and then: the browse list names each id once.
            const QString id = below(20) == 0 ? u"dup"_qs : u"c"_qs + QString::number(n);
            channelList.push_back(testing::searchChannel(id, name(), category(), tvgId));
        }
        VodItemList movieList;
        for (int n = 0; n < movies; ++n)
            movieList.push_back(testing::movieItem(u"m"_qs + QString::number(n), name(), category()));
        SeriesItemList seriesList;
        for (int n = 0; n < series; ++n) {
            std::optional<QString> genre;
            if (below(2) == 0) genre = name();
            seriesList.push_back(testing::seriesItem(u"s"_qs + QString::number(n), name(), category(), genre));
        }
        return testing::catalogue(std::move(channelList), std::move(movieList), std::move(seriesList));
    }

    // The next text of the field: mostly one more character, sometimes one less, a new start or a clear.
    QString edit(const QString &query) {
        // The string is indexed by UTF-16 unit and the emoji takes two, so an edit can append half
        // of a surrogate pair. Queries that are not well-formed text are thus part of the test.
        static const QString keys = u"matrixnewsport 1+éÉ\U0001F600š\u2009\t"_qs;
        // Out of ten equal draws one shortens the query, one clears it, one starts anew with up to
        // three units, and the other seven append. Appending dominates because only a query that
        // extends the cached one can narrow.
        switch (below(10)) {
        case 0: return query.isEmpty() ? query : query.chopped(1);
        case 1: return u""_qs;
        case 2: return name().left(3);
        default: return query + keys[static_cast<qsizetype>(below(static_cast<std::size_t>(keys.size())))];
        }
    }

private:
    std::mt19937 m_random;
};

// The rules written out plainly over the records, with the snapshot's own item tests.
class PlainSearch {
public:
    // The restriction of each record is worked out once here and kept by position. The body reads
    // m_document because the parameter has been moved from.
    PlainSearch(PlaylistDocumentPtr document, const ParentalRestrictionSnapshot &parental)
        : m_document(std::move(document)), m_parental(parental) {
        for (const ChannelPtr &channel : m_document->channels())
            m_hiddenChannels.push_back(parental.isChannelRestricted(*channel));
        for (const VodItemPtr &movie : m_document->movies())
            m_hiddenMovies.push_back(parental.isMovieRestricted(*movie));
        for (const SeriesItemPtr &series : m_document->series())
            m_hiddenSeries.push_back(parental.isSeriesRestricted(*series));
    }

    // `shown` holds the limited lists, while the match vectors are unlimited, for comparison with
    // the cached candidates. They stay empty for an empty query.
    struct Answer {
        ShownResults shown;
        std::vector<std::uint32_t> liveMatches, movieMatches, seriesMatches; // every match, in document order
    };

    Answer search(const QString &raw, const ChannelList &recentChannels) const {
        const GlobalSearchQuery query = GlobalSearchQuery::fromRaw(raw);
        Answer answer;
        if (query.isEmpty()) {
            answer.shown = browse(recentChannels);
            return answer;
        }
        // Each call fills its match vector as a side effect, so the three calls must come before
        // the counts below are read from those vectors.
        const auto live = ranked<LiveChannelHit>(m_document->channels(), m_hiddenChannels, query, answer.liveMatches);
        const auto movies = ranked<MovieHit>(m_document->movies(), m_hiddenMovies, query, answer.movieMatches);
        const auto series = ranked<SeriesHit>(m_document->series(), m_hiddenSeries, query, answer.seriesMatches);
        // The counts come from the match vectors and not from the lists: 70 matching movies give a
        // list of 60 and a count of 70.
        answer.shown = testing::ShownResults{testing::describe(live),
                                             testing::describe(movies),
                                             testing::describe(series),
                                             testing::describe(interleaveHitsByScore(live, movies, series)),
                                             static_cast<std::int64_t>(answer.liveMatches.size()),
                                             static_cast<std::int64_t>(answer.movieMatches.size()),
                                             static_cast<std::int64_t>(answer.seriesMatches.size())};
        return answer;
    }

private:
    template <typename Hit, typename Records>
    static std::vector<Hit> ranked(const Records &records, const std::vector<bool> &hidden,
                                   const GlobalSearchQuery &query, std::vector<std::uint32_t> &matches) {
        // One bucket per score, best first, each in document order. Joining them sorts by score
        // and keeps the document order among equals, without a sort.
        std::array<std::vector<Hit>, 4> buckets;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Hidden records are passed over before scoring, so they are neither listed nor
            // counted nor among the matches.
            if (hidden[i]) continue;
            const int score = GlobalSearchQuery::scoreMatch(query.text, records[i]->normalizedName(),
                                                            records[i]->searchText(), query.tokens);
            if (score == 0) continue;
            // Recorded before the limit on the bucket applies, so the matches beyond the sixtieth
            // are kept too.
            matches.push_back(static_cast<std::uint32_t>(i));
            auto &bucket = buckets[score == 400 ? 0 : score == 300 ? 1 : score == 200 ? 2 : 3];
            // A bucket can hold 60 because the list may have to be filled from it alone; a later
            // hit of the same score could not be listed anyway.
            if (bucket.size() < 60) bucket.push_back(Hit{records[i], score});
        }
        std::vector<Hit> joined;
        for (const auto &bucket : buckets)
            joined.insert(joined.end(), bucket.begin(), bucket.end());
        // The four buckets may hold 240 hits together. With 50 hits at 400 and 30 at 300, the list
        // keeps the 50 and the first 10 of the others.
        if (joined.size() > 60) joined.resize(60);
        return joined;
    }

    // The browse list of movies and series: the first 20 records that are not hidden, with the
    // fixed score 200.
    template <typename Hit, typename Records>
    static std::vector<Hit> firstVisible(const Records &records, const std::vector<bool> &hidden) {
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < records.size() && hits.size() < 20; ++i) {
            if (!hidden[i]) hits.push_back(Hit{records[i], 200});
        }
        return hits;
    }

    // Counts records and not ids, so channels that share an id are each counted although the
    // browse list names the id once.
    static std::int64_t visible(const std::vector<bool> &hidden) {
        return static_cast<std::int64_t>(std::count(hidden.begin(), hidden.end(), false));
    }

    // Recent channels lead with score 300, then the document fills the list up to 20 with score
    // 200. `listed` spans both loops, so a recent channel does not return in the second part.
    ShownResults browse(const ChannelList &recentChannels) const {
        std::vector<LiveChannelHit> live;
        QSet<QString> listed;
        for (const ChannelPtr &channel : recentChannels) {
            // A hidden or repeated recent channel is skipped before it is added, so it does not
            // use up one of the eight places.
            if (m_parental.isChannelRestricted(*channel) || listed.contains(channel->id())) continue;
            listed.insert(channel->id());
            live.push_back(LiveChannelHit{channel, 300});
            if (live.size() == 8) break;
        }
        const ChannelList &channels = m_document->channels();
        // The limit of 20 includes the recent ones: three of them leave room for 17 from the
        // document.
        for (std::size_t i = 0; i < channels.size() && live.size() < 20; ++i) {
            if (m_hiddenChannels[i] || listed.contains(channels[i]->id())) continue;
            listed.insert(channels[i]->id());
            live.push_back(LiveChannelHit{channels[i], 200});
        }
        const auto movies = firstVisible<MovieHit>(m_document->movies(), m_hiddenMovies);
        const auto series = firstVisible<SeriesHit>(m_document->series(), m_hiddenSeries);
        // The kinds are interleaved without regard to score here, unlike in a search; otherwise
        // the recent channels at 300 would all come before the first movie.
        return ShownResults{testing::describe(live),   testing::describe(movies),
                            testing::describe(series), testing::describe(interleaveHits(live, movies, series)),
                            visible(m_hiddenChannels), visible(m_hiddenMovies),
                            visible(m_hiddenSeries)};
    }

    PlaylistDocumentPtr m_document;
    ParentalRestrictionSnapshot m_parental;
    // The flag at position i belongs to the record at position i of the matching document list, so
    // the order must stay that of the document.
    std::vector<bool> m_hiddenChannels, m_hiddenMovies, m_hiddenSeries;
};

// Three settings with different locks, so the hidden records differ in number and place from one
// run to the next. A lock is written as the kind, a colon and the category.
std::vector<ParentalRestrictionSnapshot> snapshots() {
    return {
        parentalSnapshot(false, true, {"liveTv:News"}),
        parentalSnapshot(true, true, {"liveTv:Kids", "movies:Drama", "series:Music", "liveTv:__all__", "liveTv:"}),
        parentalSnapshot(true, false, {"liveTv:Sports", "movies:Films", "series:Ma Group"}),
    };
}

// Reads a list that is not set as an empty one, so the two compare equal.
std::vector<std::uint32_t> positions(const GlobalSearchPrefixCache::Positions &list) {
    return list ? *list : std::vector<std::uint32_t>{};
}

// Typing sessions in which every recompute starts from the cache the previous one left: whatever was narrowed,
// the lists, counts and cached candidates equal a plain scan of the whole document.
TEST(GlobalSearchEnginePropertyTest, NarrowedRecomputesEqualAPlainScanOfTheDocument) {
    Generator generate(7);
    const PlaylistDocumentPtr document = generate.document(700, 400, 300);
    // Chunks of four: some hold only one-byte units, others not.
    const GlobalSearchIndexPtr index = GlobalSearchIndex::build(document, sequentialChunkRunner(), 4);
    // Position 3 appears twice to test that a repeated recent channel is listed once.
    const ChannelList recent{document->channels()[3], document->channels()[650], document->channels()[3],
                             document->channels()[42]};
    int narrowed = 0;
    for (const ParentalRestrictionSnapshot &parental : snapshots()) {
        const PlainSearch plain(document, parental);
        // Cache and query start empty for each setting, so no session begins with candidates
        // collected under another one.
        GlobalSearchPrefixCache cache;
        QString query;
        for (int step = 0; step < 60; ++step) {
            query = generate.edit(query);
            SCOPED_TRACE(query.toStdString());
            GlobalSearchRequest request;
            request.document = document;
            request.index = index;
            request.parental = parental;
            request.recentChannels = recent;
            request.query = query;
            request.cache = cache;
            const GlobalSearchResults results = GlobalSearchEngine::recomputeMatches(request);
            const PlainSearch::Answer expected = plain.search(query, recent);
            ASSERT_EQ(testing::shown(results), expected.shown);
            // The cached lists can be compared only when the cache belongs to the current query.
            // After an empty query there is none, and the engine may also hand back the cache of
            // an earlier query.
            if (!results.cache.isEmpty() && results.cache.query == GlobalSearchQuery::fromRaw(query).text) {
                EXPECT_EQ(positions(results.cache.channels), expected.liveMatches);
                EXPECT_EQ(positions(results.cache.movies), expected.movieMatches);
                EXPECT_EQ(positions(results.cache.series), expected.seriesMatches);
            }
            narrowed += results.stats.narrowed ? 1 : 0;
            // Passing the cache on is what links the steps: a wrong candidate list would show up
            // in a later, narrowed answer.
            cache = results.cache;
        }
    }
    EXPECT_GT(narrowed, 20); // the sessions did exercise narrowing
}

// However the index splits the catalogue, and whether the pieces run in one thread or many, a scan gives what
// one sequential pass over a single chunk gives, overflowing kinds and narrowing over many pieces included.
TEST(GlobalSearchEnginePropertyTest, AnySplitOfTheScanEqualsOneSequentialPass) {
    Generator generate(11);
    const PlaylistDocumentPtr document = generate.document(9000, 300, 200);
    // The limit of 1,048,576 items per chunk is far above the 9000 channels, so each kind fits in
    // one chunk.
    const GlobalSearchIndexPtr whole = GlobalSearchIndex::build(document, sequentialChunkRunner(), 1 << 20);
    struct Split {
        std::size_t chunkItems;
        ChunkRunner runChunks;
    };
    // The sizes include single items, a size that divides 9000 evenly (1000) and some that leave a
    // short last chunk: 4096 leaves 808. Both runners get a small and a large size.
    const Split splits[] = {{1, sequentialChunkRunner()},
                            {7, threadPoolChunkRunner()},
                            {1000, sequentialChunkRunner()},
                            {4096, threadPoolChunkRunner()}};
    // Each query, then its extension narrowed from the first one's candidates.
    const std::pair<QString, QString> queries[] = {
        {u"s"_qs, u"sp"_qs}, {u"ma"_qs, u"mat"_qs},      {u"news"_qs, u"news one"_qs}, {u"x"_qs, u"xx"_qs},
        {u""_qs, u"t"_qs},   {u"café"_qs, u"café s"_qs}, {u"t"_qs, u"t t"_qs}};
    // The candidate lists are compared by content, as the two results come from separate runs and
    // do not share them.
    const auto expectSameResults = [](const GlobalSearchResults &results, const GlobalSearchResults &expected) {
        ASSERT_EQ(testing::shown(results), testing::shown(expected));
        EXPECT_EQ(results.cache.query, expected.cache.query);
        EXPECT_EQ(positions(results.cache.channels), positions(expected.cache.channels));
        EXPECT_EQ(positions(results.cache.movies), positions(expected.cache.movies));
        EXPECT_EQ(positions(results.cache.series), positions(expected.cache.series));
    };
    int narrowedOverManyPieces = 0;
    for (const ParentalRestrictionSnapshot &parental : snapshots()) {
        for (const Split &split : splits) {
            const GlobalSearchIndexPtr index = GlobalSearchIndex::build(document, split.runChunks, split.chunkItems);
            // In the pair "" and "t" the first query leaves no cache, so the second is a full
            // scan; the other pairs offer their extension something to narrow from.
            for (const auto &[query, extended] : queries) {
                SCOPED_TRACE(query.toStdString() + " in chunks of " + std::to_string(split.chunkItems));
                GlobalSearchRequest request;
                request.document = document;
                request.parental = parental;
                request.query = query;
                // Only the index and the runner differ between the two runs. The expected one uses
                // the single chunk and the default runner.
                request.index = whole;
                const GlobalSearchResults expected = GlobalSearchEngine::recomputeMatches(request);
                request.index = index;
                const GlobalSearchResults results = GlobalSearchEngine::recomputeMatches(request, split.runChunks);
                expectSameResults(results, expected);

                request.query = extended;
                request.index = whole;
                // The request has no cache yet at this point, so the expected extension comes from
                // a full scan. Setting the cache earlier would let both sides narrow and hide an
                // error they share.
                const GlobalSearchResults expectedExtension = GlobalSearchEngine::recomputeMatches(request);
                request.index = index;
                // The candidates come from the split scan, so the extension also tests that the
                // positions it cached are right.
                request.cache = results.cache;
                const GlobalSearchResults extension = GlobalSearchEngine::recomputeMatches(request, split.runChunks);
                expectSameResults(extension, expectedExtension);
                // Notes narrowed scans with many candidates. The check after the loops fails if
                // there were none, since narrowing would then have been tested on short lists
                // only.
                if (extension.stats.narrowed && extension.stats.examinedChannels > 1024) ++narrowedOverManyPieces;
            }
        }
    }
    EXPECT_GT(narrowedOverManyPieces, 0);
}

} // namespace
} // namespace nimbral
