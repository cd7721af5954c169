/*
 * Answers one global search request: a query that is empty after normalising goes to browse, other
 * text goes to search. Search splits the work into parts, either index chunks or runs of cached
 * positions, scans them through the chunk runner, joins the matches per kind, and builds the
 * ranked lists, the merged list, the counts and the next prefix cache. Browse puts recent channels
 * first, then the first visible records, and reads the index only under a filter that restricts.
 * Nothing is kept between calls, so the caller must pass the cache of one result into the next
 * request for narrowing to work.
 */
#include "presentation/dialogs/search/global_search_engine.h"

#include "core/async/operation_token.h"
#include "core/text/text.h"
#include "presentation/dialogs/search/global_search_interleave.h"
#include "presentation/dialogs/search/global_search_kind_scan.h"
#include "presentation/dialogs/search/global_search_query.h"

#include <QSet>
#include <array>
#include <optional>
#include <span>
#include <utility>

namespace nimbral {

namespace {

using Kind = GlobalSearchIndex::Kind;

// Unscoped so that the values index arrays directly. The order must match kindsOf and the cached
// lists in search, or hits would be looked up in the wrong record list.
enum KindSlot : std::size_t { kLive, kMovies, kSeries, kKindCount };

// Narrowing scans this many candidates in one piece of work.
constexpr std::size_t kCandidatesPerPart = 1024;

// Reuses the prepared index when it was built for this very document object; positions from
// another document would point at the wrong records. An index built here is a new object, so the
// cache test in search fails and the scan is a full one.
GlobalSearchIndexPtr indexFor(const GlobalSearchRequest &request, const ChunkRunner &runChunks,
                              const std::atomic_bool *canceled) {
    if (request.index && request.index->document() == request.document) return request.index;
    return GlobalSearchIndex::build(request.document, runChunks, GlobalSearchIndex::kDefaultChunkItems, canceled);
}

// The pointers lead into the index, so the caller must keep it alive for as long as it uses them.
std::array<const Kind *, kKindCount> kindsOf(const GlobalSearchIndex &index) {
    return {&index.channels(), &index.movies(), &index.series()};
}

// The buckets joined from the best score down, cut to the list's capacity.
template <typename Hit, typename Records>
std::vector<Hit> rankedHits(const KindMatches &matches, const Records &records) {
    // Bucket 0 has the best score. With 10 positions in bucket 0 and 70 in bucket 1, all 10 are
    // taken, then the first 50 of bucket 1, which makes 60.
    std::vector<Hit> hits;
    for (std::size_t bucket = 0; bucket < matches.buckets.size(); ++bucket) {
        for (const std::uint32_t position : matches.buckets[bucket]) {
            if (hits.size() == GlobalSearchEngine::kListCapacity) return hits;
            hits.push_back(Hit{records[position], KindMatches::bucketScore(bucket)});
        }
    }
    return hits;
}

// The lists are shared and constant, so copying a cache between results and requests copies
// pointers and not the positions.
GlobalSearchPrefixCache::Positions sharedPositions(std::vector<std::uint32_t> positions) {
    return std::make_shared<const std::vector<std::uint32_t>>(std::move(positions));
}

// One piece of a scan: a chunk of the index, or a run of cached candidates.
struct ScanPart {
    std::size_t kind = 0;
    std::size_t chunk = 0;
    std::span<const std::uint32_t> candidates;
};

// Runs the parts through `runChunks` and joins their matches per kind in part order, which is document order.
std::array<KindMatches, kKindCount> scanParts(const GlobalSearchIndex &index, const std::vector<ScanPart> &parts,
                                              bool narrowing, const ScanQuery &query,
                                              const ParentalRestrictionSnapshot &parental, const ChunkRunner &runChunks,
                                              const std::atomic_bool *canceled) {
    const auto kinds = kindsOf(index);
    std::vector<KindRestriction> restrictions;
    // Cached candidates passed an equivalent filter when they were collected, so narrowing does
    // not test the restrictions again. A full scan prepares them once per kind and shares them
    // among its parts.
    if (!narrowing) {
        for (const Kind *kind : kinds)
            restrictions.emplace_back(*kind, parental);
    }
    // Sized before the run so that each part writes to its own slot; the workers need no lock, and
    // the order in which they finish does not matter.
    std::vector<KindMatches> partMatches(parts.size());
    runChunksChecked(
        runChunks, static_cast<int>(parts.size()),
        [&](int p) {
            const ScanPart &part = parts[static_cast<std::size_t>(p)];
            partMatches[static_cast<std::size_t>(p)] =
                narrowing ? scanCandidates(*kinds[part.kind], part.candidates, query)
                          : scanChunk(*kinds[part.kind], part.chunk, query, restrictions[part.kind]);
        },
        canceled);
    std::array<KindMatches, kKindCount> matches;
    // Joining in part order and not in finishing order keeps the positions ascending, which both
    // the ranking within a bucket and the cached lists rely on.
    for (std::size_t p = 0; p < parts.size(); ++p)
        matches[parts[p].kind].append(partMatches[p]);
    return matches;
}

GlobalSearchResults search(const GlobalSearchRequest &request, const GlobalSearchQuery &query,
                           const ChunkRunner &runChunks, const std::atomic_bool *canceled) {
    GlobalSearchResults results;
    // Start from the previous cache, so that a return without a document and an overflow both hand
    // it back unchanged.
    results.cache = request.cache;
    if (!request.document) return results;
    const PlaylistDocument &document = *request.document;
    const GlobalSearchIndexPtr index = indexFor(request, runChunks, canceled);

    // Every match of a query also matches each query it extends, so the candidates of a shorter query hold
    // all matches of a longer one; but only of the same document under the same filter.
    const GlobalSearchPrefixCache &cache = request.cache;
    // A cache for "spo" serves "spo" and "spor", but not "sp", which needs a full scan. Comparing
    // the index pointers also settles that the document is the same. The three lists are tested
    // for null because they are dereferenced below.
    const bool narrowing = !cache.isEmpty() && query.text.startsWith(cache.query) && cache.index == index &&
                           cache.parental.hidesSameAs(request.parental) && cache.channels && cache.movies &&
                           cache.series;
    const ScanQuery scan(query);
    const auto kinds = kindsOf(*index);
    std::vector<ScanPart> parts;
    if (narrowing) {
        const std::array<const std::vector<std::uint32_t> *, kKindCount> cached{cache.channels.get(),
                                                                                cache.movies.get(), cache.series.get()};
        for (std::size_t k = 0; k < kKindCount; ++k) {
            const std::span<const std::uint32_t> candidates(*cached[k]);
            // 2500 candidates become parts of 1024, 1024 and 452. An empty list adds no part, so
            // its kind ends up with no matches.
            for (std::size_t first = 0; first < candidates.size(); first += kCandidatesPerPart)
                parts.push_back(ScanPart{
                    .kind = k,
                    .candidates = candidates.subspan(first, std::min(kCandidatesPerPart, candidates.size() - first))});
        }
    } else {
        // Parts are added by kind and ascending chunk, the order scanParts joins them in.
        for (std::size_t k = 0; k < kKindCount; ++k) {
            for (std::size_t c = 0; c < kinds[k]->chunks.size(); ++c)
                parts.push_back(ScanPart{.kind = k, .chunk = c, .candidates = {}});
        }
    }
    std::array<KindMatches, kKindCount> matches =
        scanParts(*index, parts, narrowing, scan, request.parental, runChunks, canceled);
    // The hit lists stop at 60 per kind while the counts below come from the scan itself, so a
    // count can be larger than its list.
    results.liveHits = rankedHits<LiveChannelHit>(matches[kLive], document.channels());
    results.movieHits = rankedHits<MovieHit>(matches[kMovies], document.movies());
    results.seriesHits = rankedHits<SeriesHit>(matches[kSeries], document.series());
    results.allHits = interleaveHitsByScore(results.liveHits, results.movieHits, results.seriesHits);
    results.liveCount = matches[kLive].count;
    results.movieCount = matches[kMovies].count;
    results.seriesCount = matches[kSeries].count;
    results.stats = GlobalSearchScanStats{.narrowed = narrowing,
                                          .examinedChannels = matches[kLive].examined,
                                          .examinedMovies = matches[kMovies].examined,
                                          .examinedSeries = matches[kSeries].examined};

    // An overflow of any kind leaves the previous cache exactly as it was.
    const bool overflowed =
        matches[kLive].overflowed() || matches[kMovies].overflowed() || matches[kSeries].overflowed();
    // One query text stands for all three lists, so they are replaced together or not at all. If
    // "spor" is cached and "s" overflows, the cache for "spor" stays and a later "sport" can still
    // narrow from it.
    if (!overflowed) {
        // The candidates are moved out here, so anything that reads them from `matches` has to
        // come before this point.
        results.cache = GlobalSearchPrefixCache{.query = query.text,
                                                .index = index,
                                                .parental = request.parental,
                                                .channels = sharedPositions(std::move(matches[kLive].candidates)),
                                                .movies = sharedPositions(std::move(matches[kMovies].candidates)),
                                                .series = sharedPositions(std::move(matches[kSeries].candidates))};
    }
    return results;
}

// The first visible items of a list, up to the browse limit.
template <typename Hit, typename Records>
std::vector<Hit> firstVisible(const Records &records, const Kind *kind, const KindRestriction *restriction) {
    // Hidden items do not use up the limit; the loop goes on until 20 visible ones are found or
    // the records end. `kind` may be null when `restriction` is null, as it is then not read.
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < records.size() && hits.size() < GlobalSearchEngine::kBrowseListLimit; ++i) {
        if (restriction && restriction->hidesItem(*kind, i)) continue;
        hits.push_back(Hit{records[i], GlobalSearchEngine::kBrowseScore});
    }
    return hits;
}

GlobalSearchResults browse(const GlobalSearchRequest &request, const ChunkRunner &runChunks,
                           const std::atomic_bool *canceled) {
    GlobalSearchResults results; // the cache stays empty: the empty query drops it
    if (!request.document) return results;
    const PlaylistDocument &document = *request.document;
    const ParentalRestrictionSnapshot &parental = request.parental;

    // Declared outside the block because `kinds` points into the index until the end of the
    // function, and an index built here has no other owner. Without a filter the browse lists need
    // no index, so none is built.
    GlobalSearchIndexPtr index;
    std::array<const Kind *, kKindCount> kinds{};
    std::vector<KindRestriction> restrictions;
    if (parental.restricts()) {
        index = indexFor(request, runChunks, canceled);
        kinds = kindsOf(*index);
        for (const Kind *kind : kinds)
            restrictions.emplace_back(*kind, parental);
    }
    // Null means that no filter applies. Callers must test for it before they read `kinds`, whose
    // pointers are null in the same case.
    const auto restrictionOf = [&](std::size_t k) { return restrictions.empty() ? nullptr : &restrictions[k]; };

    // Shared by both loops below, so a recent channel is not listed again from the document, and
    // two entries with the same id appear once.
    QSet<QString> listedIds;
    for (const ChannelPtr &channel : request.recentChannels) {
        // Recent channels arrive as objects without a position in the index, so the parental rule
        // is asked about each channel directly.
        if (!channel || (parental.restricts() && parental.isChannelRestricted(*channel))) continue;
        if (listedIds.contains(channel->id())) continue;
        listedIds.insert(channel->id());
        results.liveHits.push_back(LiveChannelHit{channel, GlobalSearchEngine::kRecentScore});
        if (results.liveHits.size() == GlobalSearchEngine::kBrowseRecentLimit) break;
    }
    const ChannelList &channels = document.channels();
    // Recent channels count towards the limit: after 8 of them, at most 12 more are added from the
    // document.
    for (std::size_t i = 0; i < channels.size() && results.liveHits.size() < GlobalSearchEngine::kBrowseListLimit;
         ++i) {
        if (const KindRestriction *restriction = restrictionOf(kLive);
            restriction && restriction->hidesItem(*kinds[kLive], i))
            continue;
        if (listedIds.contains(channels[i]->id())) continue;
        listedIds.insert(channels[i]->id());
        results.liveHits.push_back(LiveChannelHit{channels[i], GlobalSearchEngine::kBrowseScore});
    }
    results.movieHits = firstVisible<MovieHit>(document.movies(), kinds[kMovies], restrictionOf(kMovies));
    results.seriesHits = firstVisible<SeriesHit>(document.series(), kinds[kSeries], restrictionOf(kSeries));
    results.allHits = interleaveHits(results.liveHits, results.movieHits, results.seriesHits);

    // Under a filter the count comes from the restriction, otherwise it is the plain list size.
    // Neither depends on the browse limits above.
    const auto visible = [&](std::size_t k, std::size_t size) {
        const KindRestriction *restriction = restrictionOf(k);
        return restriction ? restriction->visibleCount(*kinds[k]) : static_cast<std::int64_t>(size);
    };
    results.liveCount = visible(kLive, channels.size());
    results.movieCount = visible(kMovies, document.movies().size());
    results.seriesCount = visible(kSeries, document.series().size());
    return results;
}

} // namespace

GlobalSearchResults GlobalSearchEngine::recomputeMatches(const GlobalSearchRequest &request,
                                                         const ChunkRunner &runChunks,
                                                         const std::atomic_bool *canceled) {
    const GlobalSearchQuery query = GlobalSearchQuery::fromRaw(request.query);
    GlobalSearchResults results =
        query.isEmpty() ? browse(request, runChunks, canceled) : search(request, query, runChunks, canceled);
    // Also catches a cancel that arrives after the last chunk. An unfiltered browse does not look
    // at the flag anywhere else. Relaxed order is enough because the flag carries no other data.
    if (canceled && canceled->load(std::memory_order_relaxed)) throw OperationCanceledException();
    return results;
}

// Follows the branches of recomputeMatches and has to change with them. If it says false where an
// index is read, indexFor builds one in the middle of the recompute.
bool GlobalSearchEngine::needsIndex(const GlobalSearchRequest &request) {
    if (!request.document) return false;
    return !text::isBlank(request.query) || request.parental.restricts();
}

} // namespace nimbral
