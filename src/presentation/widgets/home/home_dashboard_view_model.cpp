/*
 * Feeds the dashboard's QML properties from the player controller and the language bridge, and
 * sends user actions back. A change schedules recompute(), which takes one snapshot of inputs,
 * builds the header, notice, cards and subscription from it, and emits a signal just for those
 * that differ. The switcher, shelf and banner are separate objects that receive their data in the
 * same pass. The layout stands apart and depends only on the width. Actions go to the controller
 * or to the supplied callbacks, some of them guarded by the state computed last.
 */
#include "presentation/widgets/home/home_dashboard_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/theme/l10n_bridge.h"

#include <QQmlEngine>

namespace nimbral {

namespace {

// Virtual categories are left out, so the result can be smaller than the list. Entries are
// dereferenced unchecked and must not be null.
int64_t realCategoryCount(const PlaylistCategoryList &categories) {
    return std::count_if(categories.begin(), categories.end(),
                         [](const PlaylistCategoryPtr &category) { return !category->isVirtual(); });
}

// The controller outlives the dashboard; the switch shows in its next notification.
QCoro::Task<> selectSource(PlayerController *controller, QString sourceId) {
    // The id is a by-value parameter, so it lives in the coroutine's frame and stays valid across
    // the suspension, after the caller's string is gone.
    co_await controller->selectSavedSource(std::move(sourceId));
}

} // namespace

HomeDashboardViewModel::HomeDashboardViewModel(PlayerController &controller, L10nBridge &l10n,
                                               HomeDashboardActions actions, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_actions(std::move(actions)), m_shelf(controller),
      m_banner(controller, l10n, {m_actions.returnToPlayer, m_actions.togglePlayPause, m_actions.stop}) {
    // These three are members of this object, so the QML engine must never take ownership and
    // delete them.
    for (QObject *owned : std::initializer_list<QObject *>{&m_switcher, &m_shelf, &m_banner})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
    // The two connections differ on purpose: changed() respects a hidden pane, while post() is
    // used for the language so that texts are renewed regardless.
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    // Runs directly instead of being posted, so the properties are filled when the constructor
    // returns.
    recompute();
}

void HomeDashboardViewModel::setPaneActive(bool active) {
    // A false result ends the call here, so neither the banner nor the notify signal is touched.
    if (!m_schedule.setActive(active)) return;
    m_banner.setActive(active);
    emit paneActiveChanged();
}

void HomeDashboardViewModel::setWidth(double width) {
    m_width = width;
    const HomeDashboardLayout layout = HomeDashboardLayout::forWidth(width);
    // Compares layouts, not widths. Going from 1000 to 1100 changes the column from 952 to 1052
    // and notifies; going from 1500 to 1600 leaves it at 1320 and emits nothing.
    if (layout == m_layout) return;
    m_layout = layout;
    emit layoutChanged();
}

// Collects everything in one go, so the states built from it describe the same moment. The
// playlist is dereferenced unchecked: call this only while there is one, as recompute() does after
// its early return.
HomeDashboardInputs HomeDashboardViewModel::_gatherInputs() const {
    HomeDashboardInputs in;
    const PlaylistDocument &document = *m_controller.playlist();
    in.playlistTitle = document.title();
    in.sourceType = document.sourceType();
    in.loadedAt = document.loadedAt();
    in.activeRecord = m_controller.activeSourceRecord();
    in.savedSources = m_controller.savedSources();
    in.activeSourceId = m_controller.activeSourceId();
    in.isBackgroundRefreshing = m_controller.isBackgroundRefreshing();
    in.isPlaylistLoading = m_controller.isPlaylistLoading();
    in.loadingMessage = m_controller.playlistLoadingMessage();
    in.isShowingCachedLibrary = m_controller.isShowingCachedLibrary();
    // Without a retryRefresh action this is false whatever the controller reports, which keeps the
    // header's refresh control disabled.
    in.canRetryRefresh = static_cast<bool>(m_actions.retryRefresh) && m_controller.canRefresh();
    in.isCloudSyncing = m_controller.companionState().isSyncing();
    in.languageNativeName = m_controller.currentLanguageOption().nativeName;
    in.saveFailure = m_controller.saveFailure();
    in.backgroundRefreshError = m_controller.backgroundRefreshError();
    in.playlistErrorMessage = m_controller.playlistErrorMessage();
    in.playlistErrorOfOtherSource = m_controller.playlistErrorSourceName().has_value();
    // Only the error text is kept; the section it belongs to is dropped.
    for (const auto &[section, error] : document.sectionErrors())
        in.sectionErrors << error;
    in.channelCount = static_cast<int64_t>(document.channels().size());
    in.movieCount = static_cast<int64_t>(document.movies().size());
    in.seriesCount = static_cast<int64_t>(document.series().size());
    in.liveCategoryCount = realCategoryCount(document.channelCategories());
    in.movieCategoryCount = realCategoryCount(document.movieCategories());
    in.seriesCategoryCount = realCategoryCount(document.seriesCategories());
    in.favoriteChannelCount = static_cast<int64_t>(m_controller.favoriteChannelIds().size());
    in.favoriteMovieCount = static_cast<int64_t>(m_controller.favoriteMovieIds().size());
    in.favoriteSeriesCount = static_cast<int64_t>(m_controller.favoriteSeriesIds().size());
    in.recentChannelCount = static_cast<int64_t>(m_controller.recentChannels().size());
    in.accountInfo = document.xtreamAccountInfo();
    return in;
}

void HomeDashboardViewModel::recompute() {
    m_schedule.done();
    const bool hasPlaylist = m_controller.playlist() != nullptr;
    if (hasPlaylist != m_hasPlaylist) {
        // Set before the signal, because bindings read hasPlaylist() again while it is being
        // emitted.
        m_hasPlaylist = hasPlaylist;
        emit hasPlaylistChanged();
    }
    // Comes before the early return, so that losing the playlist also clears the banner's channel.
    m_banner.setChannel(hasPlaylist ? m_controller.currentSnapshot().activeChannel() : nullptr);
    // Only the rename target and the shelf are emptied here. Header, notice, cards and
    // subscription keep their last values, and hasPlaylist tells QML that they no longer apply.
    if (!hasPlaylist) {
        m_activeRecord.reset();
        m_shelf.setEntries({}, m_l10n.localizations());
        return;
    }
    const AppLocalizations &l10n = m_l10n.localizations();
    const HomeDashboardInputs inputs = _gatherInputs();
    m_activeRecord = inputs.activeRecord;

    // Shared by the four states below. An unequal value is moved in first and the given signal
    // emitted afterwards, so listeners read the new value; an equal one leaves no trace.
    const auto update = [this](auto &member, auto value, void (HomeDashboardViewModel::*signal)()) {
        if (value == member) return;
        member = std::move(value);
        emit(this->*signal)();
    };
    update(m_header, homeHeaderState(inputs, l10n), &HomeDashboardViewModel::headerChanged);
    update(m_notice, homeNoticeState(inputs, l10n), &HomeDashboardViewModel::noticeChanged);
    update(m_cards, homeCardsState(inputs, l10n), &HomeDashboardViewModel::cardsChanged);
    update(m_subscription, homeSubscriptionState(inputs, l10n), &HomeDashboardViewModel::subscriptionChanged);
    // The switcher and the shelf are handed their entries on each full pass, without a comparison
    // or a signal from this class.
    m_switcher.setEntries(sourceSwitcherEntries(inputs, l10n));
    m_shelf.setEntries(*m_controller.continueWatchingEntries(), l10n);
}

// Calling an empty std::function throws, so an action that was not supplied is skipped and its
// control does nothing.
void HomeDashboardViewModel::_call(const std::function<void()> &action) {
    if (action) action();
}

// Same check as in _call(), which cannot be used because this action takes an argument.
void HomeDashboardViewModel::_openSection(ContentSection section) {
    if (m_actions.openSection) m_actions.openSection(section);
}

void HomeDashboardViewModel::reloadCloudPlaylists() {
    _call(m_actions.reloadCloudPlaylists);
}

void HomeDashboardViewModel::openAccountDevice() {
    _call(m_actions.openAccountDevice);
}

void HomeDashboardViewModel::openGlobalSearch() {
    _call(m_actions.openGlobalSearch);
}

void HomeDashboardViewModel::openTvGuide() {
    _openSection(ContentSection::tvGuide);
}

void HomeDashboardViewModel::refresh() {
    // Checks the flag computed last, so a call that arrives while a refresh is running is dropped
    // here, whatever the control in QML looks like.
    if (m_header.refresh.enabled) _call(m_actions.retryRefresh);
}

void HomeDashboardViewModel::manageSources() {
    _call(m_actions.manageSources);
}

void HomeDashboardViewModel::openLanguagePicker() {
    _call(m_actions.openLanguagePicker);
}

void HomeDashboardViewModel::openSettings() {
    _call(m_actions.openSettings);
}

void HomeDashboardViewModel::renamePlaylist() {
    // The action takes the record by value and so gets its own copy, which a later recompute
    // cannot reset.
    if (m_activeRecord && m_actions.renamePlaylist) m_actions.renamePlaylist(*m_activeRecord);
}

void HomeDashboardViewModel::chooseSwitcherEntry(const QString &value) {
    static const QString selectPrefix = QStringLiteral("select:");
    // Whatever follows the prefix is the id, passed on unchanged: "select:abc" switches to "abc".
    if (value.startsWith(selectPrefix)) {
        // Detached, so this method returns without waiting for the switch. The failure handler
        // captures the logger and not this object, because the switch may end after the dashboard
        // is gone.
        async::runDetached(selectSource(&m_controller, value.mid(selectPrefix.size())), [&log = m_controller.logger()](
                                                                                            const QString &failure) {
            log.error(QStringLiteral("HomeDashboard"), QStringLiteral("Switching sources failed: ") + failure);
        });
    } else if (value == u"cloud_reload") {
        _call(m_actions.reloadCloudPlaylists);
    } else if (value == u"account_device") {
        _call(m_actions.openAccountDevice);
    } else if (value == u"add_xtream") {
        _call(m_actions.addXtreamAccount);
    } else if (value == u"add_m3u") {
        _call(m_actions.importPlaylist);
    } else if (value == u"manage") {
        _call(m_actions.manageSources);
    }
}

void HomeDashboardViewModel::retryRefresh() {
    // Depends on the notice's own retry flag, not on the header's refresh control that refresh()
    // checks.
    if (m_notice.retryShown) _call(m_actions.retryRefresh);
}

void HomeDashboardViewModel::dismissNotice() {
    // The notice shows the unsaved changes before anything else.
    if (m_controller.saveFailure()) {
        m_controller.dismissSaveFailure();
    } else {
        // Reached only when no save failure is pending. One call dismisses one kind, so a playlist
        // error behind a save failure needs a second call.
        m_controller.clearPlaylistError();
    }
}

void HomeDashboardViewModel::openLiveTv() {
    _openSection(ContentSection::liveTv);
}

void HomeDashboardViewModel::openMovies() {
    _openSection(ContentSection::movies);
}

void HomeDashboardViewModel::openSeries() {
    _openSection(ContentSection::series);
}

void HomeDashboardViewModel::openAccountDetails() {
    // Leads to the same action as manageSources(), but only while the subscription card is shown.
    if (m_subscription.shown) _call(m_actions.manageSources);
}

} // namespace nimbral
