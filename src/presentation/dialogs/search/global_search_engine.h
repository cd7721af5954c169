#pragma once

#include "application/parental_restriction_snapshot.h"
#include "domain/models/channel.h"
#include "domain/models/playlist_document.h"
#include "presentation/dialogs/search/chunk_runner.h"
#include "presentation/dialogs/search/global_search_hit.h"
#include "presentation/dialogs/search/global_search_index.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbral {

// The matches of the last query that did not overflow, from which a longer query narrows. Positions in the
// lists of the indexed document, in document order.
struct GlobalSearchPrefixCache {
    using Positions = std::shared_ptr<const std::vector<std::uint32_t>>;

    QString query; // normalised; "" means no cache
    GlobalSearchIndexPtr index;
    ParentalRestrictionSnapshot parental; // the filter the candidates passed
    Positions channels;
    Positions movies;
    Positions series;

    bool isEmpty() const { return query.isEmpty(); }
};

// Everything one recompute reads, by value.
struct GlobalSearchRequest {
    PlaylistDocumentPtr document; // none: nothing is loaded
    GlobalSearchIndexPtr index;   // prepared for `document`; built on the spot when missing and needed
    ParentalRestrictionSnapshot parental;
    ChannelList recentChannels;    // most recent first
    QString query;                 // the raw text of the field
    GlobalSearchPrefixCache cache; // as the previous recompute left it
};

// How much of the catalogue a recompute looked at.
struct GlobalSearchScanStats {
    bool narrowed = false;
    std::int64_t examinedChannels = 0;
    std::int64_t examinedMovies = 0;
    std::int64_t examinedSeries = 0;
};

struct GlobalSearchResults {
    std::vector<LiveChannelHit> liveHits; // at most 60 each
    std::vector<MovieHit> movieHits;
    std::vector<SeriesHit> seriesHits;
    std::vector<GlobalSearchHit> allHits;
    // A query: every match of the kind. The empty query: every item of the kind the user may see.
    std::int64_t liveCount = 0;
    std::int64_t movieCount = 0;
    std::int64_t seriesCount = 0;
    GlobalSearchPrefixCache cache; // to keep for the next recompute
    GlobalSearchScanStats stats;
};

// Matching and ranking of the global search: the ranked lists of each kind with their counts, the merged
// list, the browse lists of the empty query, the parental filter and the prefix cache. Pure and synchronous;
// any thread.
class GlobalSearchEngine {
public:
    static constexpr std::size_t kListCapacity = 60;
    static constexpr std::size_t kBrowseRecentLimit = 8;
    static constexpr std::size_t kBrowseListLimit = 20;
    static constexpr int kRecentScore = 300;
    static constexpr int kBrowseScore = 200;

    // Throws OperationCanceledException once `canceled` is set; chunks of the scan run through `runChunks`.
    static GlobalSearchResults recomputeMatches(const GlobalSearchRequest &request,
                                                const ChunkRunner &runChunks = sequentialChunkRunner(),
                                                const std::atomic_bool *canceled = nullptr);

    // Whether recomputeMatches reads the document's index (else it answers from the records alone).
    static bool needsIndex(const GlobalSearchRequest &request);
};

} // namespace nimbral
