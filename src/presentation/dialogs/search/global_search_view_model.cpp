/*
 * Keeps the state behind the search dialog: query, filter, results, selected row and status. A new
 * query goes, at once or after a pause, to the runner, whose answer replaces the results and
 * refills the list model from the part the filter chooses. Changes of the controller are gathered
 * into one queued call, which searches again only when the playlist has been replaced. Results and
 * changes that arrive while the dialog is closed are ignored, and each opening starts with an
 * empty query.
 */
#include "presentation/dialogs/search/global_search_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"

#include <Qt>
#include <utility>

namespace nimbral {
namespace {

constexpr const char *kGlobalSearchLogTag = "GlobalSearch";

// Holds the controller by reference across the wait, so the controller has to outlive the task.
QCoro::Task<> completeCatalogue(PlayerController &controller) {
    co_await controller.ensureActiveServerCatalogLoaded();
}

bool isControllerBusy(const PlayerController &controller) {
    return controller.isSyncingCatalogFromServer() || controller.isBackgroundRefreshing() ||
           controller.isPlaylistLoading() || controller.isRestoringSource();
}

// Wraps each hit in the common hit type, since the model takes one list type whatever the filter.
template <typename Hit> std::vector<GlobalSearchHit> asHits(const std::vector<Hit> &kindHits) {
    return std::vector<GlobalSearchHit>(kindHits.begin(), kindHits.end());
}

} // namespace

GlobalSearchViewModel::GlobalSearchViewModel(PlayerController &controller, PlaybackTimerSource &timers,
                                             GlobalSearchCallbacks callbacks, GlobalSearchRunner::Worker worker,
                                             ChunkRunner runChunks, QObject *parent)
    : QObject(parent), m_controller(controller), m_callbacks(std::move(callbacks)),
      m_debounceTimer(timers.createTimer(debounceTimerName())),
      m_runner(
          std::move(worker), std::move(runChunks),
          [this](GlobalSearchResults results) { _applyResults(std::move(results)); },
          [&controller](QString failure) {
              controller.logger().error(QString::fromLatin1(kGlobalSearchLogTag),
                                        QStringLiteral("Search failed: ") + failure);
          }),
      m_texts(&GlobalSearchTexts::forLanguage(QString())) {
    // m_texts already points to a valid set, so this only swaps it, and signals, when the
    // interface language calls for the other one.
    _updateLanguage();
    connect(&m_controller.localeNotifier(), &LocaleNotifier::valueChanged, this, [this] {
        _updateLanguage();
        // A closed dialog needs only the new texts; open() rebuilds the status and the list
        // itself.
        if (!m_isOpen) return;
        _updateStatus();
        _showVisibleList();
    });
}

// Both the timer's callback and the runner's answer use this object, so neither may fire any more.
GlobalSearchViewModel::~GlobalSearchViewModel() {
    m_debounceTimer->stop();
    m_runner.cancel();
}

bool GlobalSearchViewModel::showClearButton() const {
    return !text::isBlank(m_queryText);
}

// The order has to match the tab labels in texts(): all, live, movies, series.
QStringList GlobalSearchViewModel::tabCounts() const {
    const std::int64_t total = m_results.liveCount + m_results.movieCount + m_results.seriesCount;
    return {QString::number(total), QString::number(m_results.liveCount), QString::number(m_results.movieCount),
            QString::number(m_results.seriesCount)};
}

// Busy wins over the query, so "no matches" is not claimed while the catalogue is still being
// loaded.
int GlobalSearchViewModel::emptyState() const {
    if (m_observedBusy) return Syncing;
    return text::isBlank(m_queryText) ? Explore : NoMatches;
}

QString GlobalSearchViewModel::emptyText() const {
    switch (emptyState()) {
    case Syncing: return m_texts->emptySyncing;
    case NoMatches: return m_texts->emptyNoMatches;
    default: return m_texts->emptyExplore;
    }
}

// The kind badges and the channel number prefix are not listed here: they reach the model with the
// whole set of texts in setHits.
QVariantMap GlobalSearchViewModel::texts() const {
    const GlobalSearchTexts &t = *m_texts;
    return {
        {QStringLiteral("queryHint"), t.queryHint},
        {QStringLiteral("clearTooltip"), t.clearTooltip},
        {QStringLiteral("escapeBadge"), t.escapeBadge},
        {QStringLiteral("syncServer"), t.syncServer},
        {QStringLiteral("tabLabels"), QStringList{t.tabAll, t.tabLive, t.tabMovies, t.tabSeries}},
        {QStringLiteral("emptySyncHint"), t.emptySyncHint},
        {QStringLiteral("footer"), t.footer},
        {QStringLiteral("playMovieTooltip"), t.playMovieTooltip},
    };
}

void GlobalSearchViewModel::open() {
    if (m_isOpen) return;
    m_isOpen = true;
    m_queryText.clear();
    m_filter = All;
    m_observedPlaylist = m_controller.playlist();
    // Taken together with the playlist before listening starts, so that the first change is
    // compared with the state at opening.
    m_observedBusy = isControllerBusy(m_controller);
    m_controllerListener = connect(&m_controller, &PlayerController::changed, this, [this] {
        // One recompute for all the notifications of one operation.
        if (m_controllerChangePosted) return;
        m_controllerChangePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the handling, so a change raised during it queues another call
                // instead of being lost.
                m_controllerChangePosted = false;
                _handleControllerChanged();
            },
            Qt::QueuedConnection);
    });
    _updateStatus();
    // Nothing of an earlier opening shows while the browse lists are computed.
    m_results = GlobalSearchResults{};
    _showVisibleList();
    emit queryTextChanged();
    emit filterChanged();
    emit isOpenChanged();
    // Last, after the signals have announced the emptied state. The blank query brings the browse
    // lists.
    _recomputeMatches(QString());
}

void GlobalSearchViewModel::close() {
    if (!m_isOpen) return;
    // Set before anything is signalled, so that slots which call back in find the dialog closed
    // and a second close() does nothing.
    m_isOpen = false;
    m_debounceTimer->stop();
    m_runner.cancel();
    disconnect(m_controllerListener);
    m_controllerChangePosted = false;
    m_queryText.clear();
    emit queryTextChanged();
    emit isOpenChanged();
}

void GlobalSearchViewModel::setQuery(const QString &text) {
    // Unchanged text is ignored, so it neither restarts the pause nor cancels a running search.
    if (!m_isOpen || text == m_queryText) return;
    m_queryText = text;
    emit queryTextChanged();
    emit emptyStateChanged();
    _onSearchQueryChanged();
}

void GlobalSearchViewModel::_onSearchQueryChanged() {
    m_debounceTimer->stop();
    // An answer to an earlier keystroke is never shown.
    m_runner.cancel();
    const PlaylistDocumentPtr &document = m_controller.playlist();
    // Only a real query on a large catalogue waits; a catalogue of exactly kDebounceThreshold
    // items is still searched at once.
    if (!text::isBlank(m_queryText) && document && document->totalItemsAcrossSections() > kDebounceThreshold) {
        m_debounceTimer->start(kDebounce, false, [this] {
            // Reads the query when the timer fires, so the latest text is searched.
            if (m_isOpen) _recomputeMatches(m_queryText);
        });
        return;
    }
    _recomputeMatches(m_queryText);
}

// Recomputes and asks for the focus even when the query was already empty; only the two change
// signals depend on a real change.
void GlobalSearchViewModel::clearQuery() {
    if (!m_isOpen) return;
    m_debounceTimer->stop();
    const bool changed = !m_queryText.isEmpty();
    m_queryText.clear();
    if (changed) {
        emit queryTextChanged();
        emit emptyStateChanged();
    }
    _recomputeMatches(QString());
    emit queryFocusRequested();
}

// Collects the playlist and parental state anew for each search, so both are as current as the
// request. The cache comes from the last applied results; an answer that was cancelled leaves it
// as it was.
void GlobalSearchViewModel::_recomputeMatches(const QString &query) {
    GlobalSearchRequest request;
    request.document = m_controller.playlist();
    request.parental = m_controller.parentalRestrictionSnapshot();
    if (text::isBlank(query)) request.recentChannels = m_controller.recentChannels();
    request.query = query;
    request.cache = m_results.cache;
    m_runner.request(std::move(request));
}

void GlobalSearchViewModel::_applyResults(GlobalSearchResults results) {
    // Drops an answer that arrives after closing, so the next opening does not inherit it.
    if (!m_isOpen) return;
    m_results = std::move(results);
    _showVisibleList();
}

void GlobalSearchViewModel::_showVisibleList() {
    switch (m_filter) {
    case LiveTv: m_model.setHits(asHits(m_results.liveHits), *m_texts); break;
    case Movies: m_model.setHits(asHits(m_results.movieHits), *m_texts); break;
    case Series: m_model.setHits(asHits(m_results.seriesHits), *m_texts); break;
    default: m_model.setHits(m_results.allHits, *m_texts); break;
    }
    // -1 makes the next call see a change and signal it even if row 0 was selected before. Row 0
    // is set for an empty list too, so users of the index have to check the row count.
    m_selectedIndex = -1;
    _setSelectedIndex(0);
    emit resultsChanged();
}

void GlobalSearchViewModel::_setSelectedIndex(int index) {
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

// Needs no new search, since the results already hold a list for each filter. Choosing the current
// filter again still refills the list and returns the selection to the first row.
void GlobalSearchViewModel::selectFilter(int filter) {
    if (!m_isOpen || filter < All || filter > Series) return;
    if (filter != m_filter) {
        m_filter = filter;
        emit filterChanged();
    }
    _showVisibleList();
}

void GlobalSearchViewModel::hoverRow(int row) {
    if (row >= 0 && row < rowCount()) _setSelectedIndex(row);
}

void GlobalSearchViewModel::activateRow(int row) {
    if (!m_isOpen || row < 0 || row >= rowCount()) return;
    // A copy, because the signals of close() and the callback may lead to the model's hits being
    // replaced.
    const GlobalSearchHit hit = m_model.hits()[static_cast<std::size_t>(row)];
    // Closed first, so the callback runs with the dialog already out of the way.
    close();
    std::visit(
        [this](const auto &kindHit) {
            using Hit = std::decay_t<decltype(kindHit)>;
            if constexpr (std::is_same_v<Hit, LiveChannelHit>) {
                if (m_callbacks.onPlayChannel) m_callbacks.onPlayChannel(kindHit.item);
            } else if constexpr (std::is_same_v<Hit, MovieHit>) {
                if (m_callbacks.onOpenMovie) m_callbacks.onOpenMovie(kindHit.item);
            } else {
                if (m_callbacks.onOpenSeries) m_callbacks.onOpenSeries(kindHit.item);
            }
        },
        hit);
}

void GlobalSearchViewModel::playMovieAt(int row) {
    if (!m_isOpen || row < 0 || row >= rowCount()) return;
    // Null for a channel or series row, in which case nothing happens and the dialog stays open.
    const auto *movie = std::get_if<MovieHit>(&m_model.hits()[static_cast<std::size_t>(row)]);
    if (!movie) return;
    // `movie` points into the model, so the item is taken out before close() sends its signals.
    const VodItemPtr item = movie->item;
    close();
    if (m_callbacks.onPlayMovie) m_callbacks.onPlayMovie(item);
}

// Starts the load and returns at once; a failure is only logged. The handler captures the logger
// rather than this object, which may be gone by then.
void GlobalSearchViewModel::syncServer() {
    // The controller outlives the dialog; the task may outlive it too.
    async::runDetached(completeCatalogue(m_controller), [&logger = m_controller.logger()](QString failure) {
        logger.error(QString::fromLatin1(kGlobalSearchLogTag), QStringLiteral("Sync Server failed: ") + failure);
    });
}

// The result says whether the key was used. Up and Down are used even when the list is empty,
// while Enter is passed back when there is no row to open.
bool GlobalSearchViewModel::handleKey(int key) {
    const int n = rowCount();
    switch (key) {
    case Qt::Key_Down:
        // Wraps at both ends: with 5 rows, Down from row 4 gives 5 % 5 = 0, and Up from row 0
        // gives (0 + 5 - 1) % 5 = 4. Adding n first keeps the remainder from going negative.
        if (n > 0) _setSelectedIndex((m_selectedIndex + 1) % n);
        return true;
    case Qt::Key_Up:
        if (n > 0) _setSelectedIndex((m_selectedIndex + n - 1) % n);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (n == 0 || m_selectedIndex < 0 || m_selectedIndex >= n) return false;
        activateRow(m_selectedIndex);
        return true;
    default: return false;
    }
}

void GlobalSearchViewModel::_handleControllerChanged() {
    if (!m_isOpen) return;
    const bool busy = isControllerBusy(m_controller);
    if (m_controller.playlist() != m_observedPlaylist) {
        m_observedPlaylist = m_controller.playlist();
        m_observedBusy = busy;
        // The cache was made for the old playlist. It has to go before the recompute, which copies
        // it into the request.
        m_results.cache = GlobalSearchPrefixCache{};
        _updateStatus();
        // The search below already uses the newest query, so a pending one would only repeat it.
        m_debounceTimer->stop();
        _recomputeMatches(m_queryText);
        return;
    }
    // The flag, and with it the names and messages of the status row; nothing is recomputed.
    m_observedBusy = busy;
    _updateStatus();
}

// Signals only when something shown differs, since the controller reports many changes that do not
// touch this row. The busy flag is compared as well because the empty state depends on it.
void GlobalSearchViewModel::_updateStatus() {
    const QString line =
        m_texts->statusLine(m_controller.activeServerDisplayName(), m_controller.activeServerHostLabel());
    const QString busyText =
        m_observedBusy ? m_texts->busyStatus(m_controller.catalogSyncMessage(), m_controller.playlistLoadingMessage())
                       : QString();
    if (line == m_statusLine && busyText == m_busyStatus && m_observedBusy == m_shownBusy) return;
    m_statusLine = line;
    m_busyStatus = busyText;
    m_shownBusy = m_observedBusy;
    emit statusChanged();
    emit emptyStateChanged();
}

void GlobalSearchViewModel::_updateLanguage() {
    const GlobalSearchTexts &texts =
        GlobalSearchTexts::forLanguage(QLocale::languageToCode(m_controller.uiLocale().language()));
    // Comparing addresses is enough, as there are just two sets: going from French to German keeps
    // the English one and signals nothing.
    if (&texts == m_texts) return;
    m_texts = &texts;
    emit textsChanged();
    emit emptyStateChanged();
}

} // namespace nimbral
