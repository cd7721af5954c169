/*
 * Opens, reloads and closes the details pages of movies and series. Both pages follow one path:
 * cancel earlier work, select the item, then take its details from the cache, from the item itself
 * or from the provider. A `DetailsPage` binds that shared path to the controller's fields for one
 * page, and its tracker decides whether a finished fetch may still write to them. The caches are
 * kept in order of use, oldest first, by rebuilding the map. The two pages share one cast photo
 * tracker, so opening or closing either one cancels the photo lookup of the other.
 */
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/xtream/xtream_exception.h"

namespace nimbral {

namespace {

// Enforced only by insertions that ask for eviction, so a cache can hold more than this in
// between.
constexpr std::size_t kDetailsCacheLimit = 60;

// The cache without `key`, then, when evicting, without its first entries until fewer than the limit remain;
// `value` goes last. The map has no removal, and sixty entries are cheap to copy.
template <typename Details>
void putLast(OrderedMap<QString, Details> &cache, const QString &key, Details value, bool evict) {
    // Pointers into the old map avoid copying entries that are about to be dropped. They hold
    // until `cache` is replaced on the last line.
    std::vector<const std::pair<QString, Details> *> kept;
    kept.reserve(cache.size());
    for (const auto &entry : cache)
        if (entry.first != key) kept.push_back(&entry);
    std::size_t first = 0;
    // One place is left for `value`. With 60 other entries, first is 60 - 59 = 1, so the oldest
    // goes and the result holds 60; with 75, the first 16 go.
    if (evict && kept.size() >= kDetailsCacheLimit) first = kept.size() - (kDetailsCacheLimit - 1);
    OrderedMap<QString, Details> rebuilt;
    rebuilt.reserve(kept.size() - first + 1);
    for (std::size_t i = first; i < kept.size(); ++i)
        rebuilt.insertOrAssign(kept[i]->first, kept[i]->second);
    rebuilt.insertOrAssign(key, std::move(value));
    cache = std::move(rebuilt);
}

// The remaining entries keep their order, and with it their age. An absent key leaves the map
// untouched.
template <typename Details> void removeKey(OrderedMap<QString, Details> &cache, const QString &key) {
    if (!cache.contains(key)) return;
    OrderedMap<QString, Details> rebuilt;
    for (const auto &entry : cache)
        if (entry.first != key) rebuilt.insertOrAssign(entry.first, entry.second);
    cache = std::move(rebuilt);
}

// A cache hit becomes the newest entry; none when the key is absent.
template <typename Details>
std::optional<Details> takeAsNewest(OrderedMap<QString, Details> &cache, const QString &key) {
    const Details *found = cache.find(key);
    if (!found) return std::nullopt;
    // Copied before the call below, which replaces the map that `found` points into.
    Details details = *found;
    // No eviction is needed, since moving a hit to the end adds no entry.
    putLast(cache, key, details, false);
    return details;
}

// The fields of one details page.
template <typename Item, typename Details> struct DetailsPage {
    // References to the controller's own fields, so copying the struct into a coroutine copies no
    // state, and a copy is usable only while the controller exists.
    LatestOperationTracker &tracker;
    std::shared_ptr<const Item> &selected;
    std::optional<Details> &shown;
    bool &loading;
    std::optional<QString> &error;
    OrderedMap<QString, Details> &cache;
};

// Opens the page on `item`: the details end the loading, and `afterShown` receives their cast.
template <typename Item, typename Details, typename AfterShown>
void showDetails(DetailsPage<Item, Details> page, Details details, AfterShown afterShown) {
    // Taken out before `details` is moved from. The fields are final before `afterShown` runs,
    // because that callback announces the change.
    CastMemberList cast = details.castMembers();
    page.shown = std::move(details);
    page.loading = false;
    afterShown(std::move(cast));
}

// The provider fetch of one page: loading while it runs, then the details or the error text, applied only
// while the page still waits for this fetch of this item. A cancelled fetch leaves no trace.
template <typename Item, typename Details, typename Fetch, typename AfterShown>
QCoro::Task<> fetchIntoPage(DetailsPage<Item, Details> page, std::weak_ptr<bool> alive,
                            std::shared_ptr<const Item> item, Fetch fetch, AfterShown afterShown,
                            std::function<void()> notify) {
    // The token identifies this fetch: a later one on the same tracker makes it outdated, and the
    // check after the await then discards the result.
    const std::shared_ptr<OperationToken> token = page.tracker.beginNext();
    page.shown.reset();
    page.loading = true;
    notify();
    // Results are only collected inside the try block. The page is written after the check below,
    // which success and failure both have to pass.
    std::optional<Details> details;
    std::optional<QString> error;
    try {
        details = co_await fetch(token);
    } catch (const OperationCanceledException &) {
    } catch (const XtreamException &failure) {
        // The provider client's own message is shown as given, while the text of other failures is
        // redacted first.
        error = failure.message();
    } catch (const std::exception &failure) {
        error = SafeLogger::sanitizeText(failureTextForm(failure));
    }
    // `alive` is tested first because `page` refers to fields of the controller, which may be gone
    // after the await. The item is compared by id, so another object for the same item still
    // accepts the result.
    if (alive.expired() || !page.tracker.isCurrent(token) || !page.selected || page.selected->id() != item->id())
        co_return;
    if (details) {
        // The cache gets a copy, since the details themselves are moved into the page next.
        putLast(page.cache, item->id(), *details, true);
        showDetails(page, std::move(*details), std::move(afterShown));
    } else if (error) {
        // A failure is not cached, so opening the item again starts a new fetch.
        page.loading = false;
        page.error = std::move(error);
        notify();
    }
}

} // namespace

void PlayerController::_putMovieDetailsCache(const QString &movieId, VodDetails details) {
    putLast(m_movieDetailsCache, movieId, std::move(details), true);
}

void PlayerController::_putSeriesDetailsCache(const QString &seriesId, SeriesDetails details) {
    putLast(m_seriesDetailsCache, seriesId, std::move(details), true);
}

// Lets the cache grow past the limit, for instance to 75 entries; the next evicting insertion of a
// new key brings it back to 60.
void PlayerController::_putSeriesDetailsCacheWithoutEviction(const QString &seriesId, SeriesDetails details) {
    putLast(m_seriesDetailsCache, seriesId, std::move(details), false);
}

// The active server's credentials win over those of a source still pending. An empty result makes
// the two pages differ: a movie is shown from its item, a series reports an error.
std::optional<XtreamCredentials> PlayerController::_detailsFetchCredentials() const {
    if (std::optional<XtreamCredentials> credentials = _resolveActiveServerXtreamCredentials()) return credentials;
    if (m_pendingSourceDescriptor) return m_pendingSourceDescriptor->credentials;
    return std::nullopt;
}

// Only the provider branch suspends on a fetch; the other three fill the page before the first
// suspension.
QCoro::Task<> PlayerController::openMovieDetails(VodItemPtr movie) {
    const DetailsPage<VodItem, VodDetails> page{m_movieDetailsTracker,   m_selectedMovie,     m_selectedMovieDetails,
                                                m_isLoadingMovieDetails, m_movieDetailsError, m_movieDetailsCache};
    const auto afterShown = [this](CastMemberList cast) {
        _startCastPhotoEnrichment(std::move(cast));
        emit changed();
    };
    // Done before the item changes and on every path, including those that start no fetch of their
    // own, so earlier work cannot write into the new page.
    page.tracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    page.selected = movie;
    page.error.reset();

    if (std::optional<VodDetails> cached = takeAsNewest(page.cache, movie->id())) {
        showDetails(page, std::move(*cached), afterShown);
    } else if (!movie->isXtream()) {
        VodDetails built = _buildMovieDetailsFromItem(movie, false);
        _putMovieDetailsCache(movie->id(), built);
        showDetails(page, std::move(built), afterShown);
    } else if (const std::optional<XtreamCredentials> credentials = _detailsFetchCredentials()) {
        const auto fetch = [this, credentials, movie](std::shared_ptr<OperationToken> token) {
            return m_xtreamClient->fetchVodDetails(*credentials, movie, std::move(token));
        };
        // Awaited here, so the `page` and the lambdas in this frame outlive the fetch. The
        // controller's `alive` flag is passed along for the check after it.
        co_await fetchIntoPage(page, m_alive, movie, fetch, afterShown, [this] { emit changed(); });
    } else {
        // Not cached, unlike the playlist case: once credentials exist, opening the movie again
        // fetches the full details.
        showDetails(page, _buildMovieDetailsFromItem(movie, true), afterShown);
    }
}

// Follows the same four cases as a movie, but a provider series without credentials ends in an
// error, as its episodes come from the fetch.
QCoro::Task<> PlayerController::selectSeries(SeriesItemPtr series) {
    const DetailsPage<SeriesItem, SeriesDetails> page{m_seriesDetailsTracker,  m_selectedSeries,
                                                      m_selectedSeriesDetails, m_isLoadingSeriesDetails,
                                                      m_seriesDetailsError,    m_seriesDetailsCache};
    const auto afterShown = [this](CastMemberList cast) {
        _startCastPhotoEnrichment(std::move(cast));
        emit changed();
    };
    page.tracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    page.selected = series;
    // An index left from the previous series could lie beyond the seasons of this one.
    m_selectedSeasonIndex = 0;
    page.error.reset();

    if (std::optional<SeriesDetails> cached = takeAsNewest(page.cache, series->id())) {
        showDetails(page, std::move(*cached), afterShown);
    } else if (!series->isXtream()) {
        SeriesDetails built = _buildM3uSeriesDetails(series);
        _putSeriesDetailsCache(series->id(), built);
        showDetails(page, std::move(built), afterShown);
    } else if (const std::optional<XtreamCredentials> credentials = _detailsFetchCredentials()) {
        const auto fetch = [this, credentials, series](std::shared_ptr<OperationToken> token) {
            return m_xtreamClient->fetchSeriesDetails(*credentials, series, std::move(token));
        };
        co_await fetchIntoPage(page, m_alive, series, fetch, afterShown, [this] { emit changed(); });
    } else {
        // Details of the previously opened series may still be here and would otherwise stand
        // beside the error.
        page.shown.reset();
        page.loading = false;
        page.error = QStringLiteral("No active Xtream credentials available to fetch series episodes.");
        emit changed();
    }
}

QCoro::Task<> PlayerController::retryLoadMovieDetails() {
    if (!m_selectedMovie) co_return;
    // Holds its own reference, since opening the page assigns the selected field again. The cached
    // entry has to go first, or the reload would be answered from the cache.
    const VodItemPtr movie = m_selectedMovie;
    removeKey(m_movieDetailsCache, movie->id());
    co_await openMovieDetails(movie);
}

QCoro::Task<> PlayerController::retryLoadSeriesDetails() {
    if (!m_selectedSeries) co_return;
    const SeriesItemPtr series = m_selectedSeries;
    removeKey(m_seriesDetailsCache, series->id());
    co_await selectSeries(series);
}

void PlayerController::closeSelectedMovie() {
    _closeSelectedMovieInternal();
    emit changed();
}

void PlayerController::closeSelectedSeries() {
    _closeSelectedSeriesInternal();
    emit changed();
}

// With three seasons, 0 to 2 are accepted. Before details are shown, outside that range, or for
// the season already selected, nothing changes and no signal is sent.
void PlayerController::selectSeasonIndex(int index) {
    if (!m_selectedSeriesDetails || index < 0 ||
        static_cast<std::size_t>(index) >= m_selectedSeriesDetails->seasons().size() || index == m_selectedSeasonIndex)
        return;
    m_selectedSeasonIndex = index;
    emit changed();
}

// Sends no signal, so a caller can combine it with other changes and announce them once.
// Cancelling comes first, so no running fetch refills the cleared fields.
void PlayerController::_closeSelectedMovieInternal() {
    m_movieDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_selectedMovie.reset();
    m_selectedMovieDetails.reset();
    m_isLoadingMovieDetails = false;
    m_movieDetailsError.reset();
}

void PlayerController::_closeSelectedSeriesInternal() {
    m_seriesDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_selectedSeries.reset();
    m_selectedSeriesDetails.reset();
    m_isLoadingSeriesDetails = false;
    m_seriesDetailsError.reset();
    m_selectedSeasonIndex = 0;
}

} // namespace nimbral
