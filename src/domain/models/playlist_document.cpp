/*
 * Completes a playlist document so that its collections are never null and its items can be looked
 * up by id. The constructor fills missing collections with shared empty ones, builds the id
 * indexes and sets that were not supplied, hands the big collections of a large document over to
 * background release, and counts the real channel categories. That order matters, since each step
 * dereferences what the earlier ones filled in. copyWith goes through the same constructor but
 * passes the existing collections along, so nothing is indexed again.
 */
#include "domain/models/playlist_document.h"

#include "domain/models/background_release.h"

#include <utility>

namespace nimbral {

namespace {

// One empty instance per type, shared by every document that lacks the collection.
template <typename T> const std::shared_ptr<const T> &sharedEmpty() {
    // A local static is initialized once even when several threads arrive together.
    static const std::shared_ptr<const T> empty = std::make_shared<const T>();
    return empty;
}

template <typename T> void fillIfNull(std::shared_ptr<const T> &collection) {
    if (!collection) collection = sharedEmpty<T>();
}

// Calls visit(item) for each item in order. A large list's items lie all over memory, and indexing one
// waits mostly for its record and id to arrive; asking for them some items ahead hides that wait.
template <typename List, typename Visit> void forEachPrefetched(const List &items, Visit &&visit) {
    // The record has to be asked for earlier than the id, since finding the id text means reading
    // the record. Item 16 has its record requested at step 0, its id text at step 8, and is
    // visited at step 16.
    constexpr std::size_t kRecordAhead = 16;
    constexpr std::size_t kIdAhead = 8;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) __builtin_prefetch(items[i + kRecordAhead].get());
        // Reads through the item pointer, so the list must hold no null items.
        if (i + kIdAhead < count) __builtin_prefetch(items[i + kIdAhead]->id().constData());
        visit(items[i]);
    }
}

// Walking in order and assigning makes a repeated id keep its first position with the later item.
template <typename Map, typename List> std::shared_ptr<const Map> buildIdIndex(const List &items) {
    if (items.empty()) return sharedEmpty<Map>();
    auto index = std::make_shared<Map>();
    index->reserve(items.size());
    // For ids a, b, a the index holds a, then b, with a leading to the third item.
    forEachPrefetched(items, [&index](const auto &item) { index->insertOrAssign(item->id(), item); });
    return index;
}

template <typename List> std::shared_ptr<const IdSet> buildIdSet(const List &items) {
    if (items.empty()) return sharedEmpty<IdSet>();
    auto ids = std::make_shared<IdSet>();
    ids->reserve(items.size());
    // A repeated id is inserted once, so the set can be smaller than the list.
    forEachPrefetched(items, [&ids](const auto &item) { ids->insert(item->id()); });
    return ids;
}

} // namespace

PlaylistDocument::PlaylistDocument(Fields fields) : m_fields(std::move(fields)) {
    fillIfNull(m_fields.channels);
    fillIfNull(m_fields.channelCategories);
    fillIfNull(m_fields.channelsByCategory);
    fillIfNull(m_fields.movies);
    fillIfNull(m_fields.movieCategories);
    fillIfNull(m_fields.moviesByCategory);
    fillIfNull(m_fields.series);
    fillIfNull(m_fields.seriesCategories);
    fillIfNull(m_fields.seriesByCategory);
    fillIfNull(m_fields.sectionErrors);

    // A supplied index is taken as it is, without comparing it with the list, so it must have been
    // built from that same list.
    if (!m_fields.channelsById) m_fields.channelsById = buildIdIndex<ChannelsById>(*m_fields.channels);
    if (!m_fields.moviesById) m_fields.moviesById = buildIdIndex<MoviesById>(*m_fields.movies);
    if (!m_fields.seriesById) m_fields.seriesById = buildIdIndex<SeriesById>(*m_fields.series);
    if (!m_fields.movieIdSet) m_fields.movieIdSet = buildIdSet(*m_fields.movies);
    if (!m_fields.seriesIdSet) m_fields.seriesIdSet = buildIdSet(*m_fields.series);

    // Runs after the indexes are built so that they are handed over too.
    if (isLarge()) releaseCollectionsInBackground();

    // Virtual entries such as "__all__" are left out, and movie and series categories do not count
    // here.
    for (const PlaylistCategoryPtr &category : *m_fields.channelCategories) {
        if (!category->isVirtual()) ++m_totalCategories;
    }
}

// Episodes count as items: 4,000 channels, 3,000 movies and 500 series with 2,500 episodes reach
// the limit of 10,000 exactly and make the document large.
bool PlaylistDocument::isLarge() const {
    constexpr std::size_t kLargeItemCount = 10000;
    std::size_t items = channels().size() + movies().size() + series().size();
    for (const SeriesItemPtr &item : series())
        items += item->m3uEpisodes().size();
    return items >= kLargeItemCount;
}

// Dropping a large document must not stall the thread that drops it.
void PlaylistDocument::releaseCollectionsInBackground() {
    // Each pointer is moved in, so the document keeps no second reference beside the one it gets
    // back. The category lists and section errors stay as they are.
    m_fields.channels = releasedInBackground(std::move(m_fields.channels));
    m_fields.channelsByCategory = releasedInBackground(std::move(m_fields.channelsByCategory));
    m_fields.movies = releasedInBackground(std::move(m_fields.movies));
    m_fields.moviesByCategory = releasedInBackground(std::move(m_fields.moviesByCategory));
    m_fields.series = releasedInBackground(std::move(m_fields.series));
    m_fields.seriesByCategory = releasedInBackground(std::move(m_fields.seriesByCategory));
    m_fields.channelsById = releasedInBackground(std::move(m_fields.channelsById));
    m_fields.moviesById = releasedInBackground(std::move(m_fields.moviesById));
    m_fields.seriesById = releasedInBackground(std::move(m_fields.seriesById));
    m_fields.movieIdSet = releasedInBackground(std::move(m_fields.movieIdSet));
    m_fields.seriesIdSet = releasedInBackground(std::move(m_fields.seriesIdSet));
}

// Copying Fields copies pointers, not items, so both documents share their collections. An unset
// argument keeps the old text, while an empty string replaces it.
PlaylistDocument PlaylistDocument::copyWith(std::optional<QString> title,
                                            std::optional<QString> sanitizedSourceLabel) const {
    Fields fields = m_fields;
    if (title) fields.title = std::move(*title);
    if (sanitizedSourceLabel) fields.sanitizedSourceLabel = std::move(*sanitizedSourceLabel);
    return PlaylistDocument(std::move(fields));
}

} // namespace nimbral
