/*
 * Builds the view models of the home screen's panes and ties them to the controller, the dialogs
 * and the view modes. Stage commands reach the stage host, which passes them to the dialogs or,
 * once attachViewModes has run, to the view-mode controller. The dashboard and the guide openers
 * get closures made while the constructor's initializer list runs, so the order of the members in
 * the class matters. Tasks started from the dashboard run detached, and their failures end in the
 * controller's log.
 */
#include "presentation/screens/home_screen_panes.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/view_mode_controller.h"

#include <QQmlEngine>

namespace nimbral {

void HomeScreenStageHost::openAudioTracks() {
    m_dialogs.openAudioTrackSelector();
}

void HomeScreenStageHost::openSubtitleTracks() {
    m_dialogs.openSubtitleTrackSelector();
}

void HomeScreenStageHost::toggleFullscreen() {
    // The inner call makes the task and start takes it over together with a label. Before a
    // controller is attached the command is dropped.
    if (m_viewModes) m_viewModes->start(m_viewModes->toggleFullscreen(), QStringLiteral("toggleFullscreen"));
}

void HomeScreenStageHost::toggleDesktopPip() {
    if (m_viewModes) m_viewModes->start(m_viewModes->toggleDesktopPip(), QStringLiteral("toggleDesktopPip"));
}

void HomeScreenStageHost::restoreFromMiniOrPip() {
    if (m_viewModes) m_viewModes->start(m_viewModes->restoreFromMiniOrPip(), QStringLiteral("restoreFromMiniOrPip"));
}

void HomeScreenStageHost::closeMiniOrPip() {
    if (m_viewModes) m_viewModes->start(m_viewModes->closeMiniOrPip(), QStringLiteral("closeMiniOrPip"));
}

// Drags and edge resizes go straight to the controller, not through start with a label.
void HomeScreenStageHost::startWindowDrag() {
    if (m_viewModes) m_viewModes->startWindowDrag();
}

void HomeScreenStageHost::startWindowResize(int edge) {
    if (m_viewModes) m_viewModes->startWindowResize(edge);
}

void HomeScreenStageHost::resizePipWindowByDelta(int edge, QPointF delta) {
    if (m_viewModes) m_viewModes->resizePipWindowByDelta(edge, delta);
}

void HomeScreenStageHost::endWindowResize() {
    if (m_viewModes) m_viewModes->endWindowResize();
}

void HomeScreenStageHost::stepPipWindowSize(bool larger) {
    if (m_viewModes) m_viewModes->start(m_viewModes->stepPipWindowSize(larger), QStringLiteral("stepPipWindowSize"));
}

bool HomeScreenStageHost::canMakePipSmaller() const {
    // Without a controller the answer is false, so the stage sees no size step on offer until
    // attachViewModes rebuilds it.
    return m_viewModes && m_viewModes->canMakePipSmaller();
}

bool HomeScreenStageHost::canMakePipLarger() const {
    return m_viewModes && m_viewModes->canMakePipLarger();
}

// Members are initialised in the order the class declares them, not the order written here, and
// several need an earlier one: the stage takes m_stageHost, the top bar and welcome take
// m_openers, the guide's toolbar, diagnostics and details take m_tvGuide. The moves rely on it
// too: m_channelList copies the clock before m_tvGuide moves it away, and m_movieDetails copies
// the details services before m_seriesDetails takes them. Swapping such members would hand one of
// them an emptied value.
HomeScreenPanes::HomeScreenPanes(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                                 HomeScreenDialogs &dialogs, std::shared_ptr<const Clock> clock,
                                 PlaybackTimerSource &timers, DetailsPageServices details, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_stageHost(dialogs),
      m_stage(controller, home, l10n, m_stageHost, timers, _guideOpener()),
      m_channelList(controller, home, l10n, clock, _guideOpener()),
      m_categorySidebar(controller, l10n, [&dialogs](QString categoryId) { dialogs.selectCategory(categoryId); }),
      m_openers(upperBandOpenersOf(dialogs, controller)), m_topBar(controller, home, l10n, m_openers),
      m_banners(controller, l10n), m_welcome(controller, l10n, m_openers),
      m_homeDashboard(controller, l10n, _homeDashboardActions(dialogs)),
      m_movies(CatalogPaneViewModel::Kind::Movies, controller, home, l10n, timers),
      m_series(CatalogPaneViewModel::Kind::Series, controller, home, l10n, timers),
      m_tvGuide(controller, l10n, std::move(clock), timers),
      m_tvGuideToolbar(
          controller, m_tvGuide, l10n,
          {[&dialogs](ChannelPtr channel) { dialogs.openEpgChannelMappingDialog(std::move(channel)); },
           [&dialogs] { dialogs.openXmltvConfig(); },
           [&home](QQuickItem *field) { home.registerSearchField(HomeScreenState::TvGuideSearch, field); }}),
      m_tvGuideDiagnostics(controller, m_tvGuide), m_tvGuideDetails(controller, m_tvGuide, l10n),
      m_movieDetails(controller, home, l10n, details), m_seriesDetails(controller, home, l10n, std::move(details)) {
    // QML must never take ownership of members.
    for (QObject *owned : std::initializer_list<QObject *>{
             &m_stage, &m_channelList, &m_categorySidebar, &m_topBar, &m_banners, &m_welcome, &m_homeDashboard,
             &m_movies, &m_series, &m_tvGuide, &m_tvGuideToolbar, &m_tvGuideDiagnostics, &m_tvGuideDetails,
             &m_movieDetails, &m_seriesDetails})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
}

HomeScreenPanes::~HomeScreenPanes() = default;

// Each call adds another connection, so a second call with the same controller would rebuild the
// stage twice per signal.
void HomeScreenPanes::attachViewModes(ViewModeController &viewModes) {
    m_stageHost.setViewModes(&viewModes);
    connect(&viewModes, &ViewModeController::stageRebuildRequested, &m_stage, &StageViewModel::rebuild);
    // The stage was built while its host had no controller, so it is rebuilt at once instead of
    // waiting for the first signal.
    m_stage.rebuild();
}

std::function<void(ChannelPtr)> HomeScreenPanes::_guideOpener() {
    // Runs inside the initializer list but only captures this; m_home and m_controller are read
    // when a channel is opened.
    return [this](ChannelPtr channel) {
        m_home.requestStageFocus();
        m_controller.openTvGuideForChannel(std::move(channel));
    };
}

namespace {

// The controller outlives the panes; its answers show in its next notification.
template <typename T> void runFromDashboard(PlayerController &controller, QCoro::Task<T> task, QString action) {
    // discardResult lets tasks of different result types share this path. The action names the
    // command in the log: "Stopping" with the failure "timeout" logs "Stopping failed: timeout".
    async::runDetached(async::discardResult(std::move(task)), [&log = controller.logger(), action](QString failure) {
        log.error(QStringLiteral("HomeDashboard"), action + QStringLiteral(" failed: ") + failure);
    });
}

} // namespace

HomeDashboardActions HomeScreenPanes::_homeDashboardActions(HomeScreenDialogs &dialogs) {
    // Lambdas that capture this reference by reference refer to the controller itself, not to the
    // local name, so they stay valid after this function returns.
    PlayerController &controller = m_controller;
    HomeDashboardActions actions;
    actions.openSection = [this](ContentSection section) {
        m_home.requestStageFocus();
        m_controller.selectSection(section);
    };
    actions.returnToPlayer = [this] {
        m_home.requestStageFocus();
        m_controller.returnToActivePlayback();
    };
    actions.stop = [&controller] {
        runFromDashboard(controller, controller.stopPlayback(), QStringLiteral("Stopping"));
    };
    actions.togglePlayPause = [&controller] {
        runFromDashboard(controller, controller.togglePlayPause(), QStringLiteral("Play/pause"));
    };
    actions.retryRefresh = [&controller] {
        // Asked at the moment of the click, so a retry that is not possible then starts no task
        // and logs nothing.
        if (controller.canRefresh())
            runFromDashboard(controller, controller.refreshCurrentSource(), QStringLiteral("Refreshing the source"));
    };
    actions.manageSources = [&dialogs] { dialogs.openManageSourcesDialog(); };
    actions.openSettings = [&dialogs] { dialogs.openPlaybackSettingsDialog(); };
    actions.addXtreamAccount = [&dialogs] { dialogs.openXtreamLoginDialog(); };
    actions.importPlaylist = [&dialogs] { dialogs.openImportDialog(); };
    actions.renamePlaylist = [&dialogs, &controller](SavedSourceRecord record) {
        // Unlike the openers around it, this one returns a task, so it is run detached and a
        // failure is logged.
        runFromDashboard(controller, dialogs.openRenamePlaylistDialog(std::move(record)), QStringLiteral("Renaming"));
    };
    actions.openLanguagePicker = [&dialogs] { dialogs.openLanguagePickerDialog(); };
    actions.openGlobalSearch = [&dialogs] { dialogs.openGlobalSearchDialog(); };
    actions.reloadCloudPlaylists = [&controller] {
        runFromDashboard(controller, controller.reloadCompanionAndPlaylists(), QStringLiteral("Cloud reload"));
    };
    actions.openAccountDevice = [&dialogs] { dialogs.openAccountDeviceDialog(); };
    return actions;
}

} // namespace nimbral
