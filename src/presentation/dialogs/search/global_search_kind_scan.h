#pragma once

#include "application/parental_restriction_snapshot.h"
#include "presentation/dialogs/search/global_search_index.h"
#include "presentation/dialogs/search/global_search_query.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nimbral {

// Which items of one kind a parental snapshot hides, answered from the index without testing texts again.
class KindRestriction {
public:
    KindRestriction(const GlobalSearchIndex::Kind &kind, const ParentalRestrictionSnapshot &parental);

    bool isActive() const { return m_active; }
    bool hides(const GlobalSearchIndex::Chunk &chunk, std::size_t item) const {
        if (!m_active) return false;
        const GlobalSearchIndex::Entry &entry = chunk.entries[item];
        return m_hiddenCategories[entry.categoryId()] != 0 || (m_blocksAdultNames && entry.hasAdultName());
    }
    bool hidesItem(const GlobalSearchIndex::Kind &kind, std::size_t item) const {
        const GlobalSearchIndex::Chunk &chunk = kind.chunkOf(item);
        return hides(chunk, item - chunk.firstItem);
    }
    // Items of the kind left visible.
    std::int64_t visibleCount(const GlobalSearchIndex::Kind &kind) const;

private:
    bool m_active = false;
    bool m_blocksAdultNames = false;
    std::vector<std::uint8_t> m_hiddenCategories; // by category of the kind
};

// What one scan keeps of the matches of a kind: positions in the document's list, in list order.
struct KindMatches {
    static constexpr std::size_t kBucketCapacity = 60;
    static constexpr std::size_t kMaxCandidates = 8000;

    std::int64_t count = 0;
    // Scores 400, 300, 200 and anything lower, at most kBucketCapacity each.
    std::array<std::vector<std::uint32_t>, 4> buckets;
    std::vector<std::uint32_t> candidates; // every match, as long as there are at most kMaxCandidates
    std::int64_t examined = 0;             // items the scan looked at

    bool overflowed() const { return count > static_cast<std::int64_t>(kMaxCandidates); }
    static int bucketScore(std::size_t bucket);

    void add(std::uint32_t item, int score);
    // Appends the matches of the items that follow this scan's items.
    void append(const KindMatches &later);
};

// The query in the units of one text form of the index. In the narrow form (one byte a unit) a text with a
// unit past U+00FF cannot occur.
template <typename Unit> struct UnitQuery {
    std::basic_string<Unit> text;
    bool textFits = true;
    std::vector<std::basic_string<Unit>> tokens;
    bool tokensFit = true;
};

// A query ready to scan either text form.
struct ScanQuery {
    GlobalSearchQuery query;
    UnitQuery<char> narrow;
    UnitQuery<char16_t> wide;
    std::size_t leadingToken = 0; // the token whole chunks are searched for: the longest, as a rule the rarest

    explicit ScanQuery(GlobalSearchQuery normalised);
};

// Every item of one chunk that the restriction leaves visible. Chunks scan independently; appending their
// matches in chunk order gives the matches of the whole kind.
KindMatches scanChunk(const GlobalSearchIndex::Kind &kind, std::size_t chunk, const ScanQuery &query,
                      const KindRestriction &restriction);

// Only the given items (ascending positions), with no parental test: they passed it when they were collected.
KindMatches scanCandidates(const GlobalSearchIndex::Kind &kind, std::span<const std::uint32_t> candidates,
                           const ScanQuery &query);

} // namespace nimbral
