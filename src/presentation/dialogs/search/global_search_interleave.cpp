/*
 * Merges the live, movie and series hits into one list by taking turns: the first of each, then
 * the second of each, and so on. A list that runs out is skipped while the others go on. For a
 * query this is done score by score, so a better score comes before a worse one whatever its kind;
 * the browse merge ignores scores and keeps the order of its input lists.
 */
#include "presentation/dialogs/search/global_search_interleave.h"

#include "presentation/dialogs/search/global_search_query.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace nimbral {

namespace {

constexpr std::size_t kMergedByScoreLimit = 120;
constexpr std::size_t kMergedBrowseLimit = 60;

// Appends round k of the three lists, each where it has an entry; returns whether the result is full.
template <typename L, typename M, typename S>
void appendRounds(std::vector<GlobalSearchHit> &result, std::span<const L> live, std::span<const M> movies,
                  std::span<const S> series, std::size_t limit, bool &full) {
    // The longest list sets the number of rounds, so nothing is left out before the limit is
    // reached.
    const std::size_t rounds = std::max({live.size(), movies.size(), series.size()});
    for (std::size_t k = 0; k < rounds && !full; ++k) {
        if (k < live.size()) result.emplace_back(live[k]);
        if (k < movies.size()) result.emplace_back(movies[k]);
        if (k < series.size()) result.emplace_back(series[k]);
        // Tested after a whole round, so kinds in the same round are treated alike and the result
        // may end up to two entries past the limit.
        full = result.size() >= limit;
    }
}

// The hits with that score, in list order.
template <typename Hit> std::vector<Hit> withScore(const std::vector<Hit> &hits, int score) {
    std::vector<Hit> selected;
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(selected),
                 [score](const Hit &hit) { return hit.score == score; });
    return selected;
}

} // namespace

std::vector<GlobalSearchHit> interleaveHitsByScore(const std::vector<LiveChannelHit> &live,
                                                   const std::vector<MovieHit> &movies,
                                                   const std::vector<SeriesHit> &series) {
    std::vector<GlobalSearchHit> result;
    bool full = false;
    // Runs from the best score down. Live hits of exact and elsewhere score with a movie of prefix
    // score give live, movie, live. A hit with any other score would be left out.
    for (const int score : {GlobalSearchQuery::kExactScore, GlobalSearchQuery::kPrefixScore,
                            GlobalSearchQuery::kNameScore, GlobalSearchQuery::kElsewhereScore}) {
        const auto liveTier = withScore(live, score);
        const auto movieTier = withScore(movies, score);
        const auto seriesTier = withScore(series, score);
        // The spans are spelled out because the template cannot deduce its hit types from vectors.
        appendRounds(result, std::span<const LiveChannelHit>(liveTier), std::span<const MovieHit>(movieTier),
                     std::span<const SeriesHit>(seriesTier), kMergedByScoreLimit, full);
        if (full) break;
    }
    return result;
}

std::vector<GlobalSearchHit> interleaveHits(const std::vector<LiveChannelHit> &live,
                                            const std::vector<MovieHit> &movies, const std::vector<SeriesHit> &series) {
    std::vector<GlobalSearchHit> result;
    bool full = false;
    // Three full browse lists of 20 hits fill the limit of 60 exactly.
    appendRounds(result, std::span<const LiveChannelHit>(live), std::span<const MovieHit>(movies),
                 std::span<const SeriesHit>(series), kMergedBrowseLimit, full);
    return result;
}

} // namespace nimbral
