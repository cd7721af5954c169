/*
 * Finds and scores the items of one index kind that match a query. A chunk keeps its haystacks end
 * to end in one buffer, so scanChunk searches that buffer for the leading token, maps each find
 * back to its item, drops hidden items and scores the rest. scanCandidates skips the search and
 * scores the items it is handed. Both end in scoreItem, run in the unit type of the chunk's texts,
 * and collect into a KindMatches. The query needs at least one token, because the scan reads the
 * leading one without a check.
 */
#include "presentation/dialogs/search/global_search_kind_scan.h"

#include "presentation/dialogs/search/code_unit_search.h"

#include <algorithm>
#include <utility>

namespace nimbral {

namespace {

using Chunk = GlobalSearchIndex::Chunk;

// `fits` is only ever cleared here, so one flag can gather the verdict over several texts; the
// caller starts it as true. Once it is false the units are cut to their low byte (U+0416 becomes
// 0x16) and must not be compared with anything.
template <typename Unit> std::basic_string<Unit> unitsOf(const QString &text, bool &fits) {
    std::basic_string<Unit> units(static_cast<std::size_t>(text.size()), Unit{});
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (sizeof(Unit) == 1 && unit > 0xFF) fits = false;
        units[static_cast<std::size_t>(i)] = static_cast<Unit>(unit);
    }
    return units;
}

// Text and tokens get separate flags because the white space between tokens belongs to the text
// alone: a wide separator spoils the prefix test but leaves the tokens usable.
template <typename Unit> UnitQuery<Unit> unitQueryOf(const GlobalSearchQuery &query) {
    UnitQuery<Unit> form;
    form.text = unitsOf<Unit>(query.text, form.textFits);
    for (const QString &token : query.tokens)
        form.tokens.push_back(unitsOf<Unit>(token, form.tokensFit));
    return form;
}

// Unit has to agree with chunk.isNarrow; scanChunk and scanCandidates choose it from that flag.
template <typename Unit> const Unit *textsOf(const Chunk &chunk) {
    if constexpr (sizeof(Unit) == 1) {
        return chunk.narrowTexts.data();
    } else {
        return chunk.wideTexts.data();
    }
}

template <typename Unit> std::size_t textSizeOf(const Chunk &chunk) {
    if constexpr (sizeof(Unit) == 1) {
        return chunk.narrowTexts.size();
    } else {
        return chunk.wideTexts.size();
    }
}

template <typename Unit> const UnitQuery<Unit> &formOf(const ScanQuery &query) {
    if constexpr (sizeof(Unit) == 1) {
        return query.narrow;
    } else {
        return query.wide;
    }
}

// The score of an item whose haystack begins with its primary text, from where each token first occurs:
// a token lies in the primary text exactly when its first occurrence ends inside it. `knownToken` (when
// below the token count) was already found at `knownPosition`.
template <typename Unit>
int scoreItem(const Chunk &chunk, std::size_t item, const ScanQuery &scan, std::size_t knownToken,
              std::ptrdiff_t knownPosition) {
    const GlobalSearchIndex::Entry *entry = &chunk.entries[item];
    const std::uint32_t primaryLength = entry->primaryLength;
    // With this marker the primary text cannot be read as the front of the haystack, so the string
    // comparison decides. The test has to come before primaryLength is used as a length.
    if (primaryLength == GlobalSearchIndex::kPrimaryOutOfLine) {
        return GlobalSearchQuery::scoreMatch(scan.query.text, chunk.primary(item), chunk.haystack(item),
                                             scan.query.tokens);
    }
    const UnitQuery<Unit> &query = formOf<Unit>(scan);
    if (!query.tokensFit) return 0;
    const Unit *haystack = textsOf<Unit>(chunk) + entry[0].start;
    // The next entry's start bounds this haystack, less the one unit that lies between two
    // haystacks: starts 0 and 12 leave units 0 to 10. The last item relies on the extra entry
    // after it.
    const Unit *haystackEnd = textsOf<Unit>(chunk) + entry[1].start - 1;
    bool everyTokenInPrimary = true;
    for (std::size_t t = 0; t < query.tokens.size(); ++t) {
        const std::basic_string<Unit> &token = query.tokens[t];
        // Counted from the start of the haystack, not of the chunk. It is replaced for every token
        // but the known one.
        std::ptrdiff_t position = knownPosition;
        if (t != knownToken) {
            const Unit *found = findCodeUnits(haystack, haystackEnd, token.data(), token.size());
            if (found == haystackEnd) return 0;
            position = found - haystack;
        }
        // With a primary length of 10, a token of 4 units found at 7 ends at 11 and so lies partly
        // outside. Later occurrences end later still, so the first one is enough to decide.
        if (static_cast<std::size_t>(position) + token.size() > primaryLength) everyTokenInPrimary = false;
    }
    const std::size_t queryLength = query.text.size();
    // The first unit settles most items without a call to compare the rest.
    if (query.textFits && queryLength <= primaryLength && haystack[0] == query.text[0] &&
        std::equal(query.text.begin() + 1, query.text.end(), haystack + 1))
        return queryLength == primaryLength ? GlobalSearchQuery::kExactScore : GlobalSearchQuery::kPrefixScore;
    // Reached only when every token was found. One token outside the primary text is enough for
    // the lower score.
    return everyTokenInPrimary ? GlobalSearchQuery::kNameScore : GlobalSearchQuery::kElsewhereScore;
}

// The item whose haystack holds the offset, at or after `item`: galloping forward, then halving, so nearby
// matches cost a step or two and distant ones only touch entries on the way.
std::size_t itemHolding(const Chunk &chunk, std::size_t item, std::uint32_t offset) {
    // Reading entry `next` is valid up to and including itemCount(), thanks to the closing entry.
    const auto startsAfter = [&](std::size_t next) { return chunk.entries[next].start > offset; };
    if (startsAfter(item + 1)) return item;
    const std::size_t last = chunk.itemCount(); // its start is the end of the texts, past every offset
    std::size_t below = item + 1;               // starts at or before the offset
    std::size_t step = 1;
    std::size_t above = below + step;
    // For an offset in item 9, starting from item 0 in a chunk of 100, `below` goes 1, 2, 4, 8 and
    // `above` stops at 16; halving then tries 12, 10 and 9 and returns 9.
    while (above < last && !startsAfter(above)) {
        below = above;
        step *= 2;
        above = below + step;
    }
    // The last doubling may overshoot the entries. The closing entry starts after every offset, so
    // it serves as the upper bound without being tested.
    above = std::min(above, last);
    // Throughout, entry `below` starts at or before the offset and entry `above` after it; when
    // they are neighbours, `below` holds the offset.
    while (above - below > 1) {
        const std::size_t middle = below + (above - below) / 2;
        if (startsAfter(middle)) {
            above = middle;
        } else {
            below = middle;
        }
    }
    return below;
}

// One search runs over the whole buffer instead of one per item, so items without the leading
// token cost no call of their own.
template <typename Unit>
void scanTexts(const Chunk &chunk, const ScanQuery &scan, const KindRestriction &restriction, KindMatches &matches) {
    const UnitQuery<Unit> &query = formOf<Unit>(scan);
    if (!query.tokensFit) return;
    const std::basic_string<Unit> &needle = query.tokens[scan.leadingToken];
    const Unit *base = textsOf<Unit>(chunk);
    const Unit *end = base + textSizeOf<Unit>(chunk);
    const Unit *from = base;
    // Finds come in ascending order, so the item of the last find is a valid starting point for
    // locating the next.
    std::size_t item = 0;
    while (from < end) {
        const Unit *found = findCodeUnits(from, end, needle.data(), needle.size());
        if (found == end) break;
        const auto offset = static_cast<std::uint32_t>(found - base);
        item = itemHolding(chunk, item, offset);
        // Searching on from the next haystack finds the first occurrence in each item.
        from = base + chunk.entries[item + 1].start;
        // Tested only after `from` has moved on; skipping earlier would find the same hidden item
        // again without end.
        if (restriction.hides(chunk, item)) continue;
        // The leading token's first occurrence is already known, so it is passed on relative to
        // the item's haystack and scoreItem searches only for the other tokens.
        const int score = scoreItem<Unit>(chunk, item, scan, scan.leadingToken, offset - chunk.entries[item].start);
        // Turns the position within the chunk into the position in the kind's whole list.
        if (score > 0) matches.add(static_cast<std::uint32_t>(chunk.firstItem + item), score);
    }
}

} // namespace

KindRestriction::KindRestriction(const GlobalSearchIndex::Kind &kind, const ParentalRestrictionSnapshot &parental)
    : m_active(parental.restricts()), m_blocksAdultNames(parental.blocksAdultContent()) {
    // The category flags stay empty in this case, which is why hides and visibleCount test
    // m_active before they read them.
    if (!m_active) return;
    // Indexed like kind.categories, so a restriction may only be asked about the kind it was built
    // from.
    m_hiddenCategories.assign(kind.categories.size(), 0);
    if (m_blocksAdultNames) {
        for (std::size_t c = 0; c < kind.categories.size(); ++c)
            m_hiddenCategories[c] = kind.categories[c].isAdult ? 1 : 0;
    }
    for (const QString &locked : parental.manuallyLockedCategoryIds(kind.section)) {
        const auto found = kind.categoryIds.constFind(locked);
        // Locked ids that this kind does not have are passed over.
        if (found != kind.categoryIds.constEnd()) m_hiddenCategories[*found] = 1;
    }
}

// Adds up per-category counts instead of visiting items: a visible category of 50 items, 3 of them
// with adult names, adds 47 when such names are blocked and 50 otherwise.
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
    // The order has to mirror the bucket choice in add.
    static constexpr std::array<int, 4> kScores{GlobalSearchQuery::kExactScore, GlobalSearchQuery::kPrefixScore,
                                                GlobalSearchQuery::kNameScore, GlobalSearchQuery::kElsewhereScore};
    return kScores[bucket];
}

// The count goes on past both limits, which is how overflowed can tell that the candidate list is
// incomplete. Items have to arrive in ascending order, since the lists are not sorted afterwards.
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
        // Cannot wrap below zero, because add and append both keep a bucket within its capacity. A
        // bucket of 55 takes the first 5 of a later bucket's 20, while the count takes all of
        // them.
        const std::size_t room = kBucketCapacity - buckets[b].size();
        const std::size_t taken = std::min(room, later.buckets[b].size());
        buckets[b].insert(buckets[b].end(), later.buckets[b].begin(), later.buckets[b].begin() + taken);
    }
    const std::size_t room = kMaxCandidates - candidates.size();
    const std::size_t taken = std::min(room, later.candidates.size());
    candidates.insert(candidates.end(), later.candidates.begin(), later.candidates.begin() + taken);
}

ScanQuery::ScanQuery(GlobalSearchQuery normalised)
    : query(std::move(normalised)), narrow(unitQueryOf<char>(query)), wide(unitQueryOf<char16_t>(query)) {
    // On equal lengths the earlier token stays: lengths 4, 6, 6 choose index 1.
    for (std::size_t t = 1; t < query.tokens.size(); ++t) {
        if (query.tokens[t].size() > query.tokens[leadingToken].size()) leadingToken = t;
    }
}

KindMatches scanChunk(const GlobalSearchIndex::Kind &kind, std::size_t chunkIndex, const ScanQuery &query,
                      const KindRestriction &restriction) {
    const Chunk &chunk = kind.chunks[chunkIndex];
    KindMatches matches;
    // Counts hidden items too, since the scan passes over their texts as well.
    matches.examined = static_cast<std::int64_t>(chunk.itemCount());
    if (chunk.isNarrow) {
        scanTexts<char>(chunk, query, restriction, matches);
    } else {
        scanTexts<char16_t>(chunk, query, restriction, matches);
    }
    return matches;
}

KindMatches scanCandidates(const GlobalSearchIndex::Kind &kind, std::span<const std::uint32_t> candidates,
                           const ScanQuery &query) {
    KindMatches matches;
    matches.examined = static_cast<std::int64_t>(candidates.size());
    // One past the last token index, so scoreItem searches for every token and never reads the -1
    // passed as position.
    const std::size_t noKnownToken = query.query.tokens.size();
    // Candidates lie all over the index: ask for an entry two strides ahead and for its text one stride ahead,
    // so both have arrived when the item's turn comes.
    constexpr std::size_t kStride = 16;
    const auto entryOf = [&kind](std::uint32_t item) -> const GlobalSearchIndex::Entry & {
        const Chunk &chunk = kind.chunkOf(item);
        return chunk.entries[item - chunk.firstItem];
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // The item at index 40 has its entry requested at i = 8, that entry read to request its
        // text at i = 24, and is scored at i = 40. Near the end of the list the bounds tests
        // simply leave the requests out.
        if (i + 2 * kStride < candidates.size()) __builtin_prefetch(&entryOf(candidates[i + 2 * kStride]));
        if (i + kStride < candidates.size()) {
            const std::uint32_t ahead = candidates[i + kStride];
            const Chunk &chunk = kind.chunkOf(ahead);
            const std::uint32_t start = chunk.entries[ahead - chunk.firstItem].start;
            __builtin_prefetch(chunk.isNarrow ? static_cast<const void *>(chunk.narrowTexts.data() + start)
                                              : static_cast<const void *>(chunk.wideTexts.data() + start));
        }
        const std::uint32_t item = candidates[i];
        const Chunk &chunk = kind.chunkOf(item);
        const std::size_t local = item - chunk.firstItem;
        const int score = chunk.isNarrow ? scoreItem<char>(chunk, local, query, noKnownToken, -1)
                                         : scoreItem<char16_t>(chunk, local, query, noKnownToken, -1);
        if (score > 0) matches.add(item, score);
    }
    return matches;
}

} // namespace nimbral
