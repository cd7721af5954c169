/*
 * Builds the category rows and item lists shown for live TV, the guide, movies and series from the
 * loaded playlist, the selected categories, the search texts and the sort orders. A setter stores
 * its input, runs the matching recompute and then emits changed(), so that order has to be kept.
 * Channel lists are ready when the recompute returns; a large movie or series list may be sorted
 * on a worker, and that coroutine later swaps in the result and emits changed() itself. Moving to
 * another section or to the home screen also stops guide and cast photo work and saves the
 * position of a playback being left.
 */
#include "application/catalogue_lists.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/async/worker.h"
#include "core/logging/safe_logger.h"

#include <atomic>
#include <type_traits>

namespace nimbral {

namespace {

// How many of the ids the document holds, through its index: no list is walked.
template <typename Ids, typename Index> int64_t countPresent(const Ids &ids, const Index &index) {
    int64_t count = 0;
    // Favourites a, b and c with b absent from the index give 2, so a count shown beside a
    // category leaves out ids this playlist lacks.
    for (const QString &id : ids)
        count += index.contains(id) ? 1 : 0;
    return count;
}

// Takes over the commit task and lets it finish by itself, so the caller can go on changing
// sections without waiting. A failure ends as a warning in the log. The callback holds the logger
// by reference, so the logger has to outlive the task.
void commitProgressInBackground(QCoro::Task<> commit, SafeLogger &logger) {
    async::runDetached(std::move(commit), [&logger](QString failure) {
        logger.warning(QString::fromUtf8(PlayerController::kLogTag),
                       QStringLiteral("Saving the playback position failed: ") + failure);
    });
}

} // namespace

QStringList PlayerController::_normalizedSearchTerms(QStringView text) {
    return catalogue::normalizedSearchTerms(text);
}

bool PlayerController::_isParentalSessionRestricted() const {
    // Unlocking lifts the restrictions for the session while parental control itself stays active.
    return isParentalControlActive() && !m_isParentalSessionUnlocked;
}

// ----- Recomputes: derived state only, never a notification.

void PlayerController::_recomputeAllSections() {
    _invalidateContinueWatchingCache();
    _recomputeLiveCategoriesAndChannels();
    _recomputeMovieCategoriesAndMovies();
    _recomputeSeriesCategoriesAndSeries();
}

void PlayerController::_recomputeLiveCategoriesAndChannels() {
    // Without a playlist the pointers are set to empty lists, not to null: totalCategoryCount()
    // dereferences the category list without a check.
    if (!m_playlist) {
        m_liveCategories = std::make_shared<const PlaylistCategoryList>();
        m_filteredChannels = catalogue::emptyList<Channel>();
        m_filteredTvGuideChannels = catalogue::emptyList<Channel>();
        return;
    }
    const ChannelsById &channels = m_playlist->channelsById();
    // The rows carry the favourite and recent counts, so they go stale when either id list
    // changes, even if the playlist stays the same.
    m_liveCategories =
        catalogue::buildLiveCategories(m_playlist->channelCategories(), countPresent(m_favoriteChannelIds, channels),
                                       countPresent(m_recentChannelIds, channels));
    _recomputeFilteredChannelsOnly();
    _recomputeFilteredTvGuideChannelsOnly();
}

void PlayerController::_recomputeMovieCategoriesAndMovies() {
    if (!m_playlist) {
        m_movieCategories = std::make_shared<const PlaylistCategoryList>();
        m_filteredMovies = catalogue::emptyList<VodItem>();
        return;
    }
    // Movies and series pass only a favourites count; unlike live TV they have no count of recent
    // items.
    m_movieCategories = catalogue::buildVodCategories(m_playlist->movieCategories(),
                                                      countPresent(m_favoriteMovieIds, m_playlist->movieIdSet()));
    _recomputeFilteredMoviesOnly();
}

void PlayerController::_recomputeSeriesCategoriesAndSeries() {
    if (!m_playlist) {
        m_seriesCategories = std::make_shared<const PlaylistCategoryList>();
        m_filteredSeries = catalogue::emptyList<SeriesItem>();
        return;
    }
    m_seriesCategories = catalogue::buildVodCategories(m_playlist->seriesCategories(),
                                                       countPresent(m_favoriteSeriesIds, m_playlist->seriesIdSet()));
    _recomputeFilteredSeriesOnly();
}

// One pipeline for the four lists: a locked selected category while restricted shows nothing; otherwise
// the category's base list without restricted items, narrowed by the search terms and sorted.
template <typename Item>
std::optional<PlayerController::SectionBase<Item>> PlayerController::_sectionBase(ContentSection section,
                                                                                  const QString &categoryId) const {
    // An empty optional means "show nothing", for a missing playlist as well as a locked category.
    // Callers turn it into an empty list.
    if (!m_playlist) return std::nullopt;
    const bool restricted = _isParentalSessionRestricted();
    // This refuses the category as a whole. Items restricted inside a category that is open are
    // dropped later, through isRestricted.
    if (restricted && isCategoryLockedById(section, categoryId)) return std::nullopt;
    const PlaylistDocument::Fields &document = m_playlist->shared();
    SectionBase<Item> base;
    if constexpr (std::is_same_v<Item, Channel>) {
        // Handed over as a function, so the recent channels are gathered only if the base list
        // asks for them.
        const std::function<ChannelListPtr()> recent = [this] {
            return std::make_shared<const ChannelList>(recentChannels());
        };
        base.items = catalogue::baseListForCategory<Channel>(
            categoryId, document.channels, *document.channelsByCategory, m_favoriteChannelIds, recent);
        // The predicate is set only while restricted and stays unset otherwise. It captures this,
        // so it must not leave the controller's thread or outlive the controller; the background
        // sort is therefore given finished lists and no predicate.
        if (restricted) base.isRestricted = [this](const Channel &channel) { return isChannelRestricted(channel); };
    } else if constexpr (std::is_same_v<Item, VodItem>) {
        base.items = catalogue::baseListForCategory<VodItem>(categoryId, document.movies, *document.moviesByCategory,
                                                             m_favoriteMovieIds, {});
        if (restricted) base.isRestricted = [this](const VodItem &movie) { return isMovieRestricted(movie); };
    } else {
        base.items = catalogue::baseListForCategory<SeriesItem>(categoryId, document.series, *document.seriesByCategory,
                                                                m_favoriteSeriesIds, {});
        if (restricted) base.isRestricted = [this](const SeriesItem &series) { return isSeriesRestricted(series); };
    }
    return base;
}

ChannelListPtr PlayerController::_filteredChannelList(ContentSection section, const QString &categoryId,
                                                      const QString &query) const {
    // Live TV and the guide share this path but pass their own category and search text, so
    // filtering one leaves the other alone. No sort order is applied to channels.
    const std::optional<SectionBase<Channel>> base = _sectionBase<Channel>(section, categoryId);
    if (!base) return catalogue::emptyList<Channel>();
    return catalogue::selectItems<Channel>(base->items, base->isRestricted, _normalizedSearchTerms(query));
}

void PlayerController::_recomputeFilteredChannelsOnly() {
    m_filteredChannels = _filteredChannelList(ContentSection::liveTv, m_selectedLiveCategoryId, m_liveSearchQuery);
}

void PlayerController::_recomputeFilteredTvGuideChannelsOnly() {
    m_filteredTvGuideChannels =
        _filteredChannelList(ContentSection::tvGuide, m_selectedTvGuideCategoryId, m_tvGuideSearchQuery);
}

// A superseded sort is stopped and never applied. A sorted base in hand serves the new selection at once; a
// small selection is sorted here; a large one shows in the order it has until the worker's sort is in place.
template <typename Item> void PlayerController::_recomputeSortedSection(bool onlyTheOrderChanged) {
    constexpr bool isMovies = std::is_same_v<Item, VodItem>;
    constexpr ContentSection section = isMovies ? ContentSection::movies : ContentSection::series;
    // The references below bind the movie or the series members once, so the rest of the method is
    // the same for both. A write to shown changes the list on screen.
    CatalogueSectionSort<Item> &sort = [this]() -> CatalogueSectionSort<Item> & {
        if constexpr (isMovies)
            return m_movieSort;
        else
            return m_seriesSort;
    }();
    catalogue::ItemListPtr<Item> &shown = [this]() -> catalogue::ItemListPtr<Item> & {
        if constexpr (isMovies)
            return m_filteredMovies;
        else
            return m_filteredSeries;
    }();
    const QString &categoryId = isMovies ? m_selectedMovieCategoryId : m_selectedSeriesCategoryId;
    const QString &query = isMovies ? m_movieSearchQuery : m_seriesSearchQuery;
    const CatalogSortOrder order = isMovies ? m_movieSortOrder : m_seriesSortOrder;

    // Comes before every early return: even a path that starts no new sort must keep an older one
    // from overwriting the list chosen here.
    sort.running.cancelCurrent();
    // A sorted base is usable only with the playlist it was made from, so another document drops
    // it.
    if (sort.document != m_playlist.get()) sort.forget();
    const std::optional<SectionBase<Item>> base = _sectionBase<Item>(section, categoryId);
    if (!base) {
        shown = catalogue::emptyList<Item>();
        return;
    }
    const QStringList terms = _normalizedSearchTerms(query);
    // Source order never uses the sorted base, because the base list already has that order.
    if (order != CatalogSortOrder::sourceOrder && sort.holds(base->items, order)) {
        // The stored base was sorted before restrictions and search were applied, so a new search
        // text or lock state only needs filtering here, and the items keep their sorted order.
        shown = catalogue::selectItems<Item>(sort.sortedBase, base->isRestricted, terms);
        return;
    }
    catalogue::ItemListPtr<Item> selection = catalogue::selectItems<Item>(base->items, base->isRestricted, terms);
    // The size that counts is that of the selection, not of the category: a narrow search in a
    // huge category is sorted here. A selection one item below kBackgroundSortFrom is sorted at
    // once, one of exactly that size goes to the worker. This path stores no sorted base.
    if (order == CatalogSortOrder::sourceOrder || selection->size() < catalogue::kBackgroundSortFrom) {
        shown = catalogue::sortedCopy<Item>(selection, order);
        return;
    }
    // Only the order changed: the list shown holds the same items, so it stays until the new order is ready.
    if (!onlyTheOrderChanged) shown = selection;
    // The next recompute cancels this token through cancelCurrent(), which both stops the worker
    // and keeps the coroutine from applying its lists.
    std::shared_ptr<OperationToken> token = sort.running.beginNext();
    // The whole base travels along with the selection, so that later searches in this category can
    // be served from its sorted form.
    async::runDetached(_sortSectionInBackground<Item>(std::move(token), base->items, std::move(selection), order),
                       [&logger = m_logger](QString failure) {
                           logger.warning(QString::fromUtf8(kLogTag),
                                          QStringLiteral("Sorting the catalogue failed: ") + failure);
                       });
}

template <typename Item>
QCoro::Task<> PlayerController::_sortSectionInBackground(std::shared_ptr<OperationToken> token,
                                                         typename CatalogueSectionSort<Item>::List base,
                                                         typename CatalogueSectionSort<Item>::List selection,
                                                         CatalogSortOrder order) {
    constexpr bool isMovies = std::is_same_v<Item, VodItem>;
    // Taken before the first await, because the controller may be destroyed while the worker
    // sorts. After an await no member may be touched until this has been tested.
    const std::weak_ptr<bool> alive = m_alive;
    // The worker sees only this flag, not the token. Shared ownership keeps it valid for whichever
    // side finishes last, and relaxed order is enough because no other data is published through
    // it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    token->onCancel([stop] { stop->store(true, std::memory_order_relaxed); });
    // The job captures the lists, the order and the flag but not this, so it can run on after the
    // controller is gone.
    auto job = [base, selection, order, stop] {
        return catalogue::sortBaseAndSelection<Item>(base, selection, order, stop.get());
    };
    QCoro::Task<catalogue::SortedLists<Item>> sorting = async::onWorker(&catalogue::sortThread(), std::move(job));
    catalogue::SortedLists<Item> sorted = co_await sorting;
    if (alive.expired() || token->isCanceled()) co_return;
    // The same test stands on both sides of this await, since a newer selection or the
    // controller's end may come at either suspension point.
    co_await _awaitSortedList(isMovies ? ContentSection::movies : ContentSection::series, order);
    if (alive.expired() || token->isCanceled()) co_return;

    CatalogueSectionSort<Item> &sort = [this]() -> CatalogueSectionSort<Item> & {
        if constexpr (isMovies)
            return m_movieSort;
        else
            return m_seriesSort;
    }();
    // No await lies between the last test and the signal, so the stored sort and the list shown
    // change together. The unsorted base is kept beside the sorted one because holds() is asked
    // with an unsorted base and an order.
    sort.document = m_playlist.get();
    sort.base = std::move(base);
    sort.order = order;
    sort.sortedBase = std::move(sorted.base);
    if constexpr (isMovies)
        m_filteredMovies = std::move(sorted.selection);
    else
        m_filteredSeries = std::move(sorted.selection);
    // The setter that began the sort sent its signal before the result was there, so the new order
    // needs one of its own.
    emit changed();
}

QCoro::Task<> PlayerController::_awaitSortedList(ContentSection, CatalogSortOrder) {
    // Completes at once for any section and order, so it adds no delay before a sorted list is
    // applied.
    co_return;
}

void PlayerController::_recomputeFilteredMoviesOnly() {
    // Passing false says the set of items may have changed: the list on screen could be wrong, so
    // the unsorted selection replaces it while a background sort runs.
    _recomputeSortedSection<VodItem>(false);
}

void PlayerController::_recomputeFilteredSeriesOnly() {
    _recomputeSortedSection<SeriesItem>(false);
}

// ----- Counts.

int64_t PlayerController::totalChannelCount() const {
    // The totals count the whole playlist, whatever category, search or parental restriction is in
    // force.
    return m_playlist ? static_cast<int64_t>(m_playlist->channels().size()) : 0;
}

int64_t PlayerController::totalMovieCount() const {
    return m_playlist ? static_cast<int64_t>(m_playlist->movies().size()) : 0;
}

int64_t PlayerController::totalSeriesCount() const {
    return m_playlist ? static_cast<int64_t>(m_playlist->series().size()) : 0;
}

int64_t PlayerController::totalCategoryCount() const {
    switch (m_selectedSection) {
    case ContentSection::movies: return static_cast<int64_t>(m_movieCategories->size());
    case ContentSection::series: return static_cast<int64_t>(m_seriesCategories->size());
    // The guide has no category list of its own and reports the live TV one.
    case ContentSection::liveTv:
    case ContentSection::tvGuide: break;
    }
    return static_cast<int64_t>(m_liveCategories->size());
}

// ----- Sections, categories, search, sort.

void PlayerController::_pauseHiddenTvGuideActivity() {
    cancelAllVisibleEpgRequests();
    if (!m_isLoadingEpg) return;
    // The snapshot may have no active channel, so the pointer is tested before ids are compared.
    // While a movie or episode context is active, no channel counts as playing.
    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    // That load serves the channel on screen, hidden guide or not.
    const bool servesPlayingChannel =
        !m_activeVodContext && m_guideChannel && playing && m_guideChannel->id() == playing->id();
    if (servesPlayingChannel) return;
    m_channelEpgTracker.cancelCurrent();
    // Cleared together with the cancel, so the loading state does not stay on for a request that
    // was stopped.
    m_isLoadingEpg = false;
}

void PlayerController::selectSection(ContentSection section) {
    // Selecting the current section again does nothing only if nothing covers it and theater mode
    // needs no change. With movies selected and theater mode on, selecting movies goes on and
    // turns that mode off.
    if (section == m_selectedSection && !m_isHomeOpen && !m_isDedicatedPlaybackOpen &&
        (section == ContentSection::liveTv || !m_isTheaterMode))
        return;
    // Has to start before the flags below change: a QCoro task runs at once up to its first
    // suspension, so that part of the commit still sees the playback as open.
    if (m_isDedicatedPlaybackOpen) commitProgressInBackground(_commitActiveVodProgress(true, false, false), m_logger);
    if (section != ContentSection::tvGuide) _pauseHiddenTvGuideActivity();
    if (section != m_selectedSection) m_castPhotoTracker.cancelCurrent();
    if (section != ContentSection::liveTv) m_isTheaterMode = false;
    m_selectedSection = section;
    m_isHomeOpen = false;
    m_isDedicatedPlaybackOpen = false;

    // Leaving a section cancelled its cast photo work. The details stay selected, so coming back
    // starts it again from their cast list.
    if (section == ContentSection::movies && m_selectedMovieDetails)
        _startCastPhotoEnrichment(m_selectedMovieDetails->castMembers());
    else if (section == ContentSection::series && m_selectedSeriesDetails)
        _startCastPhotoEnrichment(m_selectedSeriesDetails->castMembers());

    if (section == ContentSection::liveTv || section == ContentSection::tvGuide) {
        // A guide channel is picked only if there is none yet: the playing channel, or the first
        // of the playlist when nothing or a movie or episode is playing. front() needs the check
        // for an empty list.
        if (!m_guideChannel && m_playlist && !m_playlist->channels().empty()) {
            const ChannelPtr &playing = m_currentSnapshot.activeChannel();
            m_guideChannel = !m_activeVodContext && playing ? playing : m_playlist->channels().front();
        }
        if (m_guideChannel) _startLoadEpgForChannel(m_guideChannel);
    }
    emit changed();
}

void PlayerController::selectCategory(QString categoryId) {
    // Each section remembers its own category, so switching sections does not reset the others.
    // Selecting the same category again returns without a recompute or a signal.
    switch (m_selectedSection) {
    case ContentSection::liveTv:
        if (categoryId == m_selectedLiveCategoryId) return;
        m_selectedLiveCategoryId = std::move(categoryId);
        _recomputeFilteredChannelsOnly();
        break;
    case ContentSection::movies:
        if (categoryId == m_selectedMovieCategoryId) return;
        m_selectedMovieCategoryId = std::move(categoryId);
        // A real change of category closes an open movie; selecting the current category again has
        // already returned and leaves it open.
        if (m_selectedMovie) _closeSelectedMovieInternal();
        _recomputeFilteredMoviesOnly();
        break;
    case ContentSection::series:
        if (categoryId == m_selectedSeriesCategoryId) return;
        m_selectedSeriesCategoryId = std::move(categoryId);
        if (m_selectedSeries) _closeSelectedSeriesInternal();
        _recomputeFilteredSeriesOnly();
        break;
    case ContentSection::tvGuide:
        if (categoryId == m_selectedTvGuideCategoryId) return;
        m_selectedTvGuideCategoryId = std::move(categoryId);
        // The rows are about to change, so requests made for the old ones are dropped before the
        // new list is built.
        cancelAllVisibleEpgRequests();
        _recomputeFilteredTvGuideChannelsOnly();
        break;
    }
    emit changed();
}

void PlayerController::setSearchQuery(QString text, std::optional<ContentSection> section) {
    // A caller may set the text of a section that is not on screen; without a section the selected
    // one is meant. Texts are compared as typed, before they are split into normalized terms.
    switch (section.value_or(m_selectedSection)) {
    case ContentSection::liveTv:
        if (text == m_liveSearchQuery) return;
        m_liveSearchQuery = std::move(text);
        _recomputeFilteredChannelsOnly();
        break;
    case ContentSection::movies:
        if (text == m_movieSearchQuery) return;
        m_movieSearchQuery = std::move(text);
        _recomputeFilteredMoviesOnly();
        break;
    case ContentSection::series:
        if (text == m_seriesSearchQuery) return;
        m_seriesSearchQuery = std::move(text);
        _recomputeFilteredSeriesOnly();
        break;
    case ContentSection::tvGuide:
        if (text == m_tvGuideSearchQuery) return;
        m_tvGuideSearchQuery = std::move(text);
        cancelAllVisibleEpgRequests();
        _recomputeFilteredTvGuideChannelsOnly();
        break;
    }
    emit changed();
}

void PlayerController::setMovieSortOrder(CatalogSortOrder order) {
    if (order == m_movieSortOrder) return;
    m_movieSortOrder = order;
    // Passing true says the items are the same, so a large list keeps its old order on screen
    // until the worker is done.
    _recomputeSortedSection<VodItem>(true);
    emit changed();
}

void PlayerController::setSeriesSortOrder(CatalogSortOrder order) {
    if (order == m_seriesSortOrder) return;
    m_seriesSortOrder = order;
    _recomputeSortedSection<SeriesItem>(true);
    emit changed();
}

QCoro::Task<> PlayerController::setPosterSize(CatalogPosterSize size) {
    if (size == m_playbackPreferences.posterSize()) co_return;
    PlaybackPreferences::Changes changes;
    changes.posterSize = size;
    m_playbackPreferences = m_playbackPreferences.copyWith(changes);
    // The new size shows before it is saved. If saving throws, the size stays in use in memory and
    // the failure goes to whoever awaits this task.
    emit changed();
    co_await _savePlaybackPreferences(m_playbackPreferences);
}

void PlayerController::openHome() {
    // Home being open is not enough to return: a dedicated playback may lie over it and still has
    // to be closed.
    if (!m_playlist || (m_isHomeOpen && !m_isDedicatedPlaybackOpen)) return;
    _pauseHiddenTvGuideActivity();
    m_castPhotoTracker.cancelCurrent();
    if (m_isDedicatedPlaybackOpen) commitProgressInBackground(_commitActiveVodProgress(true, false, false), m_logger);
    // The selected section is left as it is. Picking it again still works, because selectSection()
    // does not return early while home is open.
    m_isHomeOpen = true;
    m_isDedicatedPlaybackOpen = false;
    emit changed();
}

} // namespace nimbral
