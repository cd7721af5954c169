#include "presentation/dialogs/search/global_search_kind_scan.h"

#include "presentation/dialogs/search/code_unit_search.h"

#include <algorithm>

namespace nimbral {

namespace {

using Chunk = GlobalSearchIndex::Chunk;

qsizetype positionIn(QStringView haystack, const QString &token) {
    const auto *begin = reinterpret_cast<const char16_t *>(haystack.utf16());
    const char16_t *end = begin + haystack.size();
    const char16_t *found = findCodeUnits(begin, end, reinterpret_cast<const char16_t *>(token.utf16()),
                                          static_cast<std::size_t>(token.size()));
    return found == end ? -1 : found - begin;
}

// The score of an item whose haystack begins with its primary text, from where each token first occurs:
// a token lies in the primary text exactly when its first occurrence ends inside it. `knownToken` (when
// below the token count) was already found at `knownPosition`.
int scoreItem(const Chunk &chunk, std::size_t item, const GlobalSearchQuery &query, std::size_t knownToken,
              qsizetype knownPosition) {
    const QStringView haystack = chunk.haystack(item);
    const std::uint32_t primaryLength = chunk.primaryLengths[item];
    if (primaryLength == GlobalSearchIndex::kPrimaryOutOfLine)
        return GlobalSearchQuery::scoreMatch(query.text, chunk.primary(item), haystack, query.tokens);
    bool everyTokenInPrimary = true;
    for (std::size_t t = 0; t < query.tokens.size(); ++t) {
        const QString &token = query.tokens[t];
        const qsizetype position = t == knownToken ? knownPosition : positionIn(haystack, token);
        if (position < 0) return 0;
        if (position + token.size() > primaryLength) everyTokenInPrimary = false;
    }
    const qsizetype queryLength = query.text.size();
    if (queryLength <= primaryLength && haystack.startsWith(query.text))
        return queryLength == primaryLength ? GlobalSearchQuery::kExactScore : GlobalSearchQuery::kPrefixScore;
    return everyTokenInPrimary ? GlobalSearchQuery::kNameScore : GlobalSearchQuery::kElsewhereScore;
}

// The token the whole chunk is searched for; the longest is the rarest as a rule.
std::size_t leadingToken(const GlobalSearchQuery &query) {
    std::size_t lead = 0;
    for (std::size_t t = 1; t < query.tokens.size(); ++t) {
        if (query.tokens[t].size() > query.tokens[lead].size()) lead = t;
    }
    return lead;
}

} // namespace

KindRestriction::KindRestriction(const GlobalSearchIndex::Kind &kind, const ParentalRestrictionSnapshot &parental)
    : m_active(parental.restricts()), m_blocksAdultNames(parental.blocksAdultContent()) {
    if (!m_active) return;
    m_hiddenCategories.reserve(kind.categories.size());
    for (const GlobalSearchIndex::Category &category : kind.categories) {
        const bool hidden =
            parental.isCategoryManuallyLocked(kind.section, category.id) || (m_blocksAdultNames && category.isAdult);
        m_hiddenCategories.push_back(hidden ? 1 : 0);
    }
}

std::int64_t KindRestriction::visibleCount(const GlobalSearchIndex::Kind &kind) const {
    if (!m_active) return static_cast<std::int64_t>(kind.itemCount);
    std::int64_t visible = 0;
    for (std::size_t c = 0; c < kind.categories.size(); ++c) {
        if (m_hiddenCategories[c] != 0) continue;
        const GlobalSearchIndex::Category &category = kind.categories[c];
        visible += category.itemCount - (m_blocksAdultNames ? category.adultNameCount : 0);
    }
    return visible;
}

int KindMatches::bucketScore(std::size_t bucket) {
    static constexpr std::array<int, 4> kScores{GlobalSearchQuery::kExactScore, GlobalSearchQuery::kPrefixScore,
                                                GlobalSearchQuery::kNameScore, GlobalSearchQuery::kElsewhereScore};
    return kScores[bucket];
}

void KindMatches::add(std::uint32_t item, int score) {
    ++count;
    if (candidates.size() < kMaxCandidates) candidates.push_back(item);
    const std::size_t bucket = score >= GlobalSearchQuery::kExactScore    ? 0
                               : score >= GlobalSearchQuery::kPrefixScore ? 1
                               : score >= GlobalSearchQuery::kNameScore   ? 2
                                                                          : 3;
    if (buckets[bucket].size() < kBucketCapacity) buckets[bucket].push_back(item);
}

void KindMatches::append(const KindMatches &later) {
    count += later.count;
    examined += later.examined;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const std::size_t room = kBucketCapacity - buckets[b].size();
        const std::size_t taken = std::min(room, later.buckets[b].size());
        buckets[b].insert(buckets[b].end(), later.buckets[b].begin(), later.buckets[b].begin() + taken);
    }
    const std::size_t room = kMaxCandidates - candidates.size();
    const std::size_t taken = std::min(room, later.candidates.size());
    candidates.insert(candidates.end(), later.candidates.begin(), later.candidates.begin() + taken);
}

KindMatches scanChunk(const GlobalSearchIndex::Kind &kind, std::size_t chunkIndex, const GlobalSearchQuery &query,
                      const KindRestriction &restriction) {
    const Chunk &chunk = kind.chunks[chunkIndex];
    KindMatches matches;
    matches.examined = static_cast<std::int64_t>(chunk.itemCount());
    const std::size_t lead = leadingToken(query);
    const QString &needle = query.tokens[lead];
    const char16_t *base = chunk.texts.data();
    const char16_t *end = base + chunk.texts.size();
    const char16_t *from = base;
    std::size_t item = 0;
    const std::size_t itemCount = chunk.itemCount();
    while (from < end) {
        const char16_t *found = findCodeUnits(from, end, reinterpret_cast<const char16_t *>(needle.utf16()),
                                              static_cast<std::size_t>(needle.size()));
        if (found == end) break;
        const auto offset = static_cast<std::uint32_t>(found - base);
        if (chunk.starts[item + 1] <= offset) {
            item = static_cast<std::size_t>(
                       std::upper_bound(chunk.starts.begin() + static_cast<std::ptrdiff_t>(item) + 1,
                                        chunk.starts.begin() + static_cast<std::ptrdiff_t>(itemCount) + 1, offset) -
                       chunk.starts.begin()) -
                   1;
        }
        // Searching on from the next haystack finds the first occurrence in each item.
        from = base + chunk.starts[item + 1];
        if (restriction.hides(chunk, item)) continue;
        const int score = scoreItem(chunk, item, query, lead, offset - chunk.starts[item]);
        if (score > 0) matches.add(static_cast<std::uint32_t>(chunk.firstItem + item), score);
    }
    return matches;
}

KindMatches scanCandidates(const GlobalSearchIndex::Kind &kind, const std::vector<std::uint32_t> &candidates,
                           const GlobalSearchQuery &query) {
    KindMatches matches;
    matches.examined = static_cast<std::int64_t>(candidates.size());
    for (const std::uint32_t item : candidates) {
        const Chunk &chunk = kind.chunkOf(item);
        const int score = scoreItem(chunk, item - chunk.firstItem, query, query.tokens.size(), -1);
        if (score > 0) matches.add(item, score);
    }
    return matches;
}

} // namespace nimbral
