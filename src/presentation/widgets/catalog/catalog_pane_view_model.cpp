/*
 * Drives one catalogue pane, for movies or for series, from the shared player controller. A
 * controller or language change schedules recompute, which syncs the search text and the details,
 * reads a set of memo keys and rebuilds rows, shelf and texts only if those keys differ from the
 * held ones. Layout comes from the view instead: it calls layoutGrid with its size and later
 * settleGrid, and both work on the same anchor state. User actions go to the controller, and their
 * effect returns through a recompute. The held keys must be replaced before a rebuild, since its
 * helpers read them.
 */
#include "presentation/widgets/catalog/catalog_pane_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/poster_size_texts.h"
#include "presentation/widgets/catalog/catalog_header.h"
#include "presentation/widgets/catalog/poster_card_rules.h"
#include "presentation/widgets/catalog/poster_grid_geometry.h"
#include "presentation/widgets/catalog/poster_grid_rows.h"

#include <cmath>

namespace nimbral {

namespace {

// Follows the section selected in the controller, which need not be the one this pane shows. The
// return after the switch serves values outside the enumerators.
const QString &sectionCategoryId(const PlayerController &controller) {
    switch (controller.selectedSection()) {
    case ContentSection::liveTv: return controller.selectedLiveCategoryId();
    case ContentSection::movies: return controller.selectedMovieCategoryId();
    case ContentSection::series: return controller.selectedSeriesCategoryId();
    case ContentSection::tvGuide: return controller.selectedTvGuideCategoryId();
    }
    return controller.selectedLiveCategoryId();
}

} // namespace

QString CatalogPaneViewModel::searchTimerName(Kind kind) {
    return kind == Kind::Movies ? QStringLiteral("moviesSearchReport") : QStringLiteral("seriesSearchReport");
}

// The initializers depend on the order of the members in the class: m_search is declared before
// m_initialSearchText, which copies the field text from it. The first recompute waits for the
// body, when the members it uses exist; nothing can be connected to this object's signals yet, so
// a view reads the first state through the properties.
CatalogPaneViewModel::CatalogPaneViewModel(Kind kind, PlayerController &controller, HomeScreenState &homeState,
                                           L10nBridge &l10n, PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_kind(kind), m_controller(controller), m_homeState(homeState), m_l10n(l10n),
      m_search(timers, searchTimerName(kind),
               kind == Kind::Movies ? controller.movieSearchQuery() : controller.seriesSearchQuery(),
               [this](const QString &text) {
                   // Reports to this pane's own section, so a delayed report still reaches the
                   // right search after the user has moved to another section.
                   m_controller.setSearchQuery(text, _isMovies() ? ContentSection::movies : ContentSection::series);
               }),
      m_initialSearchText(m_search.fieldText()), m_measurer(std::make_shared<ThemeTextMeasurer>()) {
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    recompute();
}

CatalogPaneViewModel::~CatalogPaneViewModel() = default;

QString CatalogPaneViewModel::gridControlKey() const {
    return _isMovies() ? QStringLiteral("movies_catalog_grid_view") : QStringLiteral("series_catalog_grid_view");
}

void CatalogPaneViewModel::setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    // A null measurer is ignored, which keeps m_measurer set for _updateCardLook to dereference.
    if (!measurer) return;
    m_measurer = std::move(measurer);
    _updateCardLook();
}

// Combines the held poster size, the last grid geometry, the measured label and the current
// language, so it is called again after a change to any of these. Before the first layout it works
// with a text scale of 1.0 and a grid whose sizes are 0; layoutGrid then replaces that look.
void CatalogPaneViewModel::_updateCardLook() {
    const AppLocalizations &l10n = m_l10n.localizations();
    const double textScale = m_lastLayout ? m_lastLayout->textScale : 1.0;
    const QString episodes = l10n.seriesEpisodesOverlay();
    const double labelWidth =
        PosterCardRules::measureEffectiveLabelWidth(*m_measurer, episodes, textScale, m_l10n.isRtl());
    // The label area is taken off the tile height, so the look is built for the artwork alone.
    PosterCardLook look =
        PosterCardLook::of(m_keys.posterSize, m_grid.tileWidth, m_grid.tileHeight - m_grid.labelHeight, labelWidth);
    look.playLabel = l10n.moviesPlayTooltip();
    look.detailsLabel = l10n.moviesDetailsTooltip();
    look.episodesLabel = episodes;
    if (look != m_cardLook) {
        m_cardLook = std::move(look);
        emit cardLookChanged();
    }
}

PosterCardMarks CatalogPaneViewModel::cardMarks(bool isFavorite, bool lit, bool active, bool hasEpisodeBadge) const {
    const PosterCardRules::Marks marks = PosterCardRules::marks(_isMovies(), isFavorite, lit, active, hasEpisodeBadge);
    return {marks.star.shown, marks.star.filled, marks.episodeBadgeShown, marks.overlayShown, marks.outlined};
}

void CatalogPaneViewModel::setPaneActive(bool active) {
    if (m_schedule.setActive(active)) emit paneActiveChanged();
}

// The address stands for the list's identity, which spares comparing the items. The void pointer
// lets movie and series lists share one key type.
const void *CatalogPaneViewModel::_items() const {
    return _isMovies() ? static_cast<const void *>(m_controller.filteredMovies().get())
                       : static_cast<const void *>(m_controller.filteredSeries().get());
}

// Collects what the catalogue depends on without changing the pane, so recompute can compare the
// result with the held keys first. Something that should trigger a rebuild has to be part of these
// keys.
CatalogPaneMemo::Keys CatalogPaneViewModel::_readKeys() const {
    const PlayerController &c = m_controller;
    const int64_t total = _isMovies() ? c.totalMovieCount() : c.totalSeriesCount();
    std::optional<QString> sectionError;
    // Without a playlist, or without an error for this section, the key stays unset.
    if (const PlaylistDocumentPtr &document = c.playlist()) {
        if (const QString *error =
                document->sectionErrors().find(_isMovies() ? ContentSection::movies : ContentSection::series))
            sectionError = *error;
    }
    std::optional<QString> playingId;
    if (const ChannelPtr &playing = c.currentSnapshot().activeChannel()) playingId = playing->id();
    // Filled by position, so the values must follow the member order of Keys. The two category ids
    // are neighbours of the same type: swapping them would compile and go unnoticed.
    return {_items(),
            total,
            _isMovies() ? c.selectedMovieCategoryId() : c.selectedSeriesCategoryId(),
            sectionCategoryId(c),
            c.activeSourceId(),
            CatalogPaneMemo::isBusy(c.isPlaylistLoading(), c.isRestoringSource(), c.isBackgroundRefreshing(), total),
            _isMovies() ? c.movieSortOrder() : c.seriesSortOrder(),
            c.playbackPreferences().posterSize(),
            _isMovies() ? c.movieSearchQuery() : c.seriesSearchQuery(),
            std::move(sectionError),
            std::move(playingId),
            CatalogPaneMemo::revisionHash(c.continueWatchingRevision(), c.userActivityRevision()),
            (_isMovies() ? c.continueWatchingEntries() : c.continueWatchingEpisodes()).get(),
            m_l10n.languageCode()};
}

// Runs in a fixed order: search text and details are brought up to date in each run, while the
// catalogue part may be left out. Returning early keeps the old m_keys, so the next run still sees
// the difference and catches up.
void CatalogPaneViewModel::recompute() {
    m_schedule.done();
    const QString &query = _isMovies() ? m_controller.movieSearchQuery() : m_controller.seriesSearchQuery();
    if (const std::optional<QString> adopted = m_search.receive(query)) emit searchTextAdopted(*adopted);
    _updateDetails();

    // Under the details the catalogue stays as it was; what changed meanwhile arrives when they close.
    if (m_details.shown && m_hasCatalogue) return;
    CatalogPaneMemo::Keys keys = _readKeys();
    // The first run must pass even if the keys equal their defaults; m_hasCatalogue stands for
    // that.
    if (m_hasCatalogue && keys == m_keys) return;

    // Both comparisons need the old keys and so come before the move below. A source switch counts
    // only if the last layout had the grid attached as a scroll view; otherwise there is no scroll
    // position to bring back.
    const bool sourceSwitch = m_hasCatalogue && m_lastLayout && m_lastLayout->attached &&
                              CatalogPaneMemo::isSourceSwitch(m_keys.activeSourceId, keys.activeSourceId);
    const bool posterSizeChanged = m_hasCatalogue && keys.posterSize != m_keys.posterSize;
    // Replaced before the rebuild, because _marks, layoutGrid and _updateCardLook read the poster
    // size and other values from m_keys.
    m_keys = std::move(keys);
    m_hasCatalogue = true;
    if (sourceSwitch) {
        // The anchor is cleared before the signal and before the rebuild, whose own layout call
        // works on the same anchor.
        GridAnchor::reset(m_anchor);
        emit gridResetToTop();
    }
    _rebuildCatalogue();
    // Emitted last, so a view that lays out the grid in its handler already meets the new rows and
    // keys.
    if (posterSizeChanged) emit relayoutRequested();
}

PosterGridMarks CatalogPaneViewModel::_marks() const {
    PosterGridMarks marks;
    marks.artworkCacheWidth = posterSizeMetrics(m_keys.posterSize).artworkCacheWidth;
    if (_isMovies()) {
        marks.favoriteIds = m_controller.favoriteMovieIds();
        marks.playingChannelId = m_keys.playingChannelId.value_or(QString());
        // Only movie entries give progress marks here; entries of other kinds in the same list are
        // passed over.
        for (const ContinueWatchingEntry &entry : *m_controller.continueWatchingEntries())
            if (entry.kind() == ContinueWatchingKind::movie)
                marks.progressById.insert(entry.itemId(), PosterCardRules::progressValue(entry));
        return marks;
    }
    marks.favoriteIds = m_controller.favoriteSeriesIds();
    // The latest episode watched of each series.
    QHash<QString, const ContinueWatchingEntry *> latest;
    // Keeps the newest entry of each series in one pass: with update times 10, 30 and 20 the entry
    // of 30 stays, and on a tie the one met first. Entries without a series id are skipped.
    for (const ContinueWatchingEntry &entry : *m_controller.continueWatchingEpisodes()) {
        if (!entry.seriesId()) continue;
        // A series met for the first time gets a null pointer from the hash, which the next test
        // treats as nothing held. The reference is good for this turn of the loop only, since a
        // later insertion can move the hash's values.
        const ContinueWatchingEntry *&held = latest[*entry.seriesId()];
        if (!held || entry.updatedAt() > held->updatedAt()) held = &entry;
    }
    // Stored under the series id rather than the episode's, because the grid shows one card for a
    // series.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        marks.progressById.insert(it.key(), PosterCardRules::progressValue(**it));
    return marks;
}

// The rows are set first: the layout call, the counter and the empty state all read the count or
// identity of the new list from m_rows.
void CatalogPaneViewModel::_rebuildCatalogue() {
    const AppLocalizations &l10n = m_l10n.localizations();
    if (_isMovies())
        m_rows.setMovies(m_controller.filteredMovies(), _marks());
    else
        m_rows.setSeries(m_controller.filteredSeries(), _marks());

    // A new list is recorded by the layout at once: it never anchors, not even at the next resize.
    if (m_lastLayout && m_laidOutItems != m_rows.listIdentity())
        layoutGrid(m_lastLayout->maxWidth, m_lastLayout->maxHeight, m_lastLayout->textScale, m_lastLayout->attached, 0);

    ContinueWatchingListPtr continueWatching =
        _isMovies() ? m_controller.continueWatchingEntries() : m_controller.continueWatchingEpisodes();
    // The shelf gives way as soon as the search holds more than blanks, leaving the pane to the
    // results.
    const bool shelfVisible = continueWatching && !continueWatching->empty() && text::isBlank(m_keys.searchQuery);
    ContinueWatchingListPtr shelf = shelfVisible ? std::move(continueWatching) : nullptr;
    // Compares the list pointers, not their contents, so a new list object signals a change even
    // if its entries are equal.
    if (shelf != m_shelfEntries) {
        m_shelfEntries = std::move(shelf);
        emit shelfChanged();
    }
    // Every recompute: the cards' texts follow the language; unchanged cards stay as they are.
    m_shelfCards.setEntries(m_shelfEntries ? *m_shelfEntries : ContinueWatchingList{}, l10n);

    const PlayerController &c = m_controller;
    // Needs a known source, by descriptor or by id, and no foreground load in progress. A
    // background refresh or a restore does not block it here, although either can make the pane
    // busy.
    const bool canRefresh = (c.activeSourceDescriptor() || c.activeSourceId()) && !c.isPlaylistLoading();
    // A row of this model is one item, not one line of cards, so this is the number of items left
    // after filtering.
    const int64_t shown = m_rows.rowCount();
    CatalogPaneTexts texts;
    texts.searchHint = _isMovies() ? l10n.moviesSearchHint() : l10n.seriesSearchHint();
    texts.shelfTitle = _isMovies() ? l10n.homeContinueWatching() : l10n.seriesContinueWatchingHeading();
    texts.sectionError = m_keys.sectionError.value_or(QString());
    texts.busy = m_keys.busy;
    texts.canRefresh = canRefresh;
    texts.isEmpty = shown == 0;
    texts.shelfVisible = shelfVisible;
    texts.title = CatalogHeader::title(l10n, _isMovies(), m_keys.paneCategoryId);
    texts.counter = CatalogHeader::counter(l10n, _isMovies(), shown, m_keys.totalCount);
    texts.clearSearchToolTip = l10n.channelClearSearchTooltip();
    texts.sortEntries = CatalogHeader::sortEntries(l10n);
    texts.sortIndex = static_cast<int>(m_keys.sortOrder);
    texts.posterSizes = posterSizeSelectorValues(l10n, m_keys.posterSize);
    if (m_keys.sectionError && shown > 0)
        texts.bannerText = CatalogHeader::sectionErrorText(l10n, *m_keys.sectionError);
    texts.retryLabel = canRefresh ? l10n.actionRetry() : QString();
    // Chosen from the held keys and the count just taken, so the state, its texts and the counter
    // describe the same moment.
    const CatalogHeader::EmptyState empty =
        CatalogHeader::emptyState({_isMovies(), shown, m_keys.busy, m_keys.searchQuery, m_keys.sectionError,
                                   m_keys.totalCount, m_keys.sectionCategoryId});
    texts.emptyState = static_cast<int>(empty);
    const CatalogHeader::EmptyTexts emptyTexts = CatalogHeader::emptyTexts(
        l10n, _isMovies(), empty, m_keys.searchQuery, m_keys.sectionError.value_or(QString()), canRefresh);
    texts.emptyMessage = emptyTexts.message;
    texts.emptySecondary = emptyTexts.secondary;
    texts.emptyButton = emptyTexts.button;
    // All texts travel as one value, so a rebuild sends at most one textsChanged however many
    // fields differ.
    if (texts != m_texts) {
        m_texts = std::move(texts);
        emit textsChanged();
    }
    // Needed even if no layout ran above: the labels follow the language and the look follows the
    // poster size.
    _updateCardLook();
}

// Starts from an empty value, so a cleared selection hides the layer and drops the old item's
// texts. The fade key contains the item's id and thus changes when one selected item replaces
// another.
void CatalogPaneViewModel::_updateDetails() {
    CatalogPaneDetails details;
    const AppLocalizations &l10n = m_l10n.localizations();
    if (_isMovies()) {
        if (const VodItemPtr &movie = m_controller.selectedMovie())
            details = {true, movie->id(), movie->name(), QStringLiteral("movie_details_fade_") + movie->id(),
                       l10n.detailsBackToMovies()};
    } else if (const SeriesItemPtr &series = m_controller.selectedSeries()) {
        details = {true, series->id(), series->name(), QStringLiteral("series_details_fade_") + series->id(),
                   l10n.detailsBackToSeries()};
    }
    if (details != m_details) {
        m_details = std::move(details);
        emit detailsChanged();
    }
}

// Calls start once, before it returns. The callers rely on that: their lambdas capture a local
// item by reference and move it into the controller call.
void CatalogPaneViewModel::_focusStageThen(const std::function<QCoro::Task<>()> &start, const QString &what) {
    m_homeState.requestStageFocus();
    // Started only now: a task runs up to its first wait as soon as it is made.
    // The logger outlives the pane, which may be gone when the operation fails.
    async::runDetached(start(), [&log = m_controller.logger(), what](QString failure) {
        log.error(QStringLiteral("CatalogPane"), what + QStringLiteral(" failed: ") + failure);
    });
}

// A row without an item does nothing and leaves the focus where it was; the index may be out of
// date if the list changed after the view sent it.
void CatalogPaneViewModel::openRow(int row) {
    if (_isMovies()) {
        if (VodItemPtr movie = m_rows.movieAt(row))
            _focusStageThen([&] { return m_controller.openMovieDetails(std::move(movie)); },
                            QStringLiteral("Opening a movie"));
    } else if (SeriesItemPtr series = m_rows.seriesAt(row)) {
        _focusStageThen([&] { return m_controller.selectSeries(std::move(series)); },
                        QStringLiteral("Opening a series"));
    }
}

// Has no series branch: a row that yields no movie is ignored.
void CatalogPaneViewModel::playRow(int row) {
    if (VodItemPtr movie = m_rows.movieAt(row))
        _focusStageThen([&] { return m_controller.selectMovie(std::move(movie)); }, QStringLiteral("Playing a movie"));
}

// Needs no look at the pane's kind, since it asks for a movie first and for a series only if there
// is none.
void CatalogPaneViewModel::toggleFavoriteRow(int row) {
    if (const VodItemPtr movie = m_rows.movieAt(row))
        m_controller.toggleFavoriteMovie(*movie);
    else if (const SeriesItemPtr series = m_rows.seriesAt(row))
        m_controller.toggleFavoriteSeries(*series);
}

void CatalogPaneViewModel::closeDetails() {
    if (_isMovies())
        m_controller.closeSelectedMovie();
    else
        m_controller.closeSelectedSeries();
}

// Leaves the keyboard focus alone, unlike opening a row, because the details are already on
// screen.
void CatalogPaneViewModel::retryDetails() {
    async::runDetached(_isMovies() ? m_controller.retryLoadMovieDetails() : m_controller.retryLoadSeriesDetails(),
                       [&log = m_controller.logger()](QString failure) {
                           log.error(QStringLiteral("CatalogPane"),
                                     QStringLiteral("Retrying details failed: ") + failure);
                       });
}

void CatalogPaneViewModel::refresh() {
    // Uses the value of the last rebuild, the same one the view shows, so a call made while no
    // retry is offered does nothing.
    if (!m_texts.canRefresh) return;
    // The controller is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which is gone once refresh returns.
    // Capturing it here would leave the resumed task with a dangling reference.
    auto task = [](PlayerController &controller) -> QCoro::Task<> { co_await controller.refreshCurrentSource(); };
    async::runDetached(task(m_controller), [&log = m_controller.logger()](QString failure) {
        log.error(QStringLiteral("CatalogPane"), QStringLiteral("Refreshing the source failed: ") + failure);
    });
}

void CatalogPaneViewModel::setSortOrder(int index) {
    // Checked before the cast, with yearDesc as the highest accepted value. An index of -1, as a
    // combo box without a selection has, is ignored.
    if (index < 0 || index > static_cast<int>(CatalogSortOrder::yearDesc)) return;
    const auto order = static_cast<CatalogSortOrder>(index);
    if (_isMovies())
        m_controller.setMovieSortOrder(order);
    else
        m_controller.setSeriesSortOrder(order);
}

// Changes nothing in the pane itself. The new size comes back as a memo key in a later recompute,
// which rebuilds the catalogue and then asks for a new layout.
void CatalogPaneViewModel::setPosterSize(const QString &sizeName) {
    async::runDetached(m_controller.setPosterSize(catalogPosterSizeFromName(sizeName)), [&log = m_controller.logger()](
                                                                                            QString failure) {
        log.error(QStringLiteral("CatalogPane"), QStringLiteral("Saving the poster size failed: ") + failure);
    });
}

void CatalogPaneViewModel::emptyStateAction() {
    // Acts on the state last published in m_texts rather than a fresh one, so the button does what
    // its label says.
    switch (static_cast<CatalogHeader::EmptyState>(m_texts.emptyState)) {
    case CatalogHeader::EmptyState::search: clearSearch(); break;
    case CatalogHeader::EmptyState::category:
        // Series have no button in this state, so only movies act. The id is the one CatalogHeader
        // reads as all movies.
        if (_isMovies()) m_controller.selectCategory(QStringLiteral("__all__"));
        break;
    case CatalogHeader::EmptyState::source:
    case CatalogHeader::EmptyState::error: refresh(); break;
    case CatalogHeader::EmptyState::none:
    case CatalogHeader::EmptyState::loading: break;
    }
}

double CatalogPaneViewModel::searchFieldWidth(double headerInnerWidth) const {
    return CatalogHeader::searchFieldWidth(headerInnerWidth);
}

void CatalogPaneViewModel::searchEdited(const QString &text) {
    m_search.edited(text);
}

void CatalogPaneViewModel::searchSubmitted(const QString &text) {
    m_search.submitted(text);
}

void CatalogPaneViewModel::clearSearch() {
    m_search.cleared();
    // The empty state's button also comes here without touching the field, so the field has to be
    // told to show an empty text.
    emit searchTextAdopted(QString());
}

void CatalogPaneViewModel::setSearchFocused(bool focused) {
    m_search.setFocused(focused);
}

void CatalogPaneViewModel::registerSearchField(QQuickItem *field) {
    m_homeState.registerSearchField(_isMovies() ? HomeScreenState::MoviesSearch : HomeScreenState::SeriesSearch, field);
}

// Called by the view for a new size or scale and by _rebuildCatalogue for a new list. It computes
// the geometry, lets the anchor choose an offset, then publishes the grid and the card look. The
// rebuild ignores the returned offset, as a new list has no anchor row to keep.
double CatalogPaneViewModel::layoutGrid(double maxWidth, double maxHeight, double textScale, bool attached,
                                        double offset) {
    const PosterGridGeometry::Metrics metrics = PosterGridGeometry::compute(m_keys.posterSize, maxWidth, textScale);
    // Read before the next line records the list: swapped, the comparison would always be false
    // and a new list would be anchored like a resized one.
    const bool newList = m_laidOutItems != m_rows.listIdentity();
    m_laidOutItems = m_rows.listIdentity();
    m_lastLayout = LayoutInputs{maxWidth, maxHeight, textScale, attached};
    const std::optional<double> target =
        GridAnchor::relayout(m_anchor, metrics, {newList, m_rows.rowCount(), attached, offset, maxHeight});

    // The row stride is split into whole pixels and a rest: a stride of 312.4 gives a row height
    // of 312 and a spacing of 0.4, which puts row 10 at 3124. Filled by position, so the order
    // must match the struct.
    const CatalogGridLayout grid{true,
                                 metrics.columns,
                                 metrics.tileWidth + metrics.columnGap,
                                 metrics.rowStride,
                                 metrics.tileWidth,
                                 metrics.tileHeight,
                                 metrics.labelHeight,
                                 metrics.rowGap,
                                 metrics.contentWidth,
                                 static_cast<int>(std::floor(metrics.rowStride)),
                                 metrics.rowStride - std::floor(metrics.rowStride),
                                 maxWidth,
                                 posterSizeMetrics(m_keys.posterSize).artworkCacheWidth};
    // Regrouped before gridChanged, so handlers find rows that already have the new number of
    // columns.
    m_gridRows.setColumns(metrics.columns);
    if (grid != m_grid) {
        m_grid = grid;
        emit gridChanged();
    }
    _updateCardLook();
    return target.value_or(-1);
}

// Works on item indexes: the count passed is the number of items, and the columns are those of the
// last layout. QML gets -1 in place of an empty optional, as in layoutGrid and settleGrid.
int CatalogPaneViewModel::neighbourCard(int item, int key, bool mirrored) const {
    return PosterGridRows::neighbour(item, static_cast<Qt::Key>(key), mirrored, m_gridRows.columns(), m_rows.rowCount())
        .value_or(-1);
}

int CatalogPaneViewModel::gridRowOf(int item) const {
    return PosterGridRows::rowOfItem(item, m_gridRows.columns());
}

// Second step of a relayout. layoutGrid picks its target from computed geometry; this one checks
// it against the extent the view really has after the frame, using the same anchor state.
double CatalogPaneViewModel::settleGrid(double target, double realMaxOffset, double currentOffset) {
    return GridAnchor::settle(m_anchor, target, realMaxOffset, currentOffset).value_or(-1);
}

} // namespace nimbral
