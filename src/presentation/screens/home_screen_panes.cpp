#include "presentation/screens/home_screen_panes.h"

#include "application/player_controller.h"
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
    return m_viewModes && m_viewModes->canMakePipSmaller();
}

bool HomeScreenStageHost::canMakePipLarger() const {
    return m_viewModes && m_viewModes->canMakePipLarger();
}

HomeScreenPanes::HomeScreenPanes(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                                 HomeScreenDialogs &dialogs, std::shared_ptr<const Clock> clock,
                                 PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_stageHost(dialogs),
      m_stage(controller, home, l10n, m_stageHost, timers, _guideOpener()),
      m_channelList(controller, home, l10n, std::move(clock), _guideOpener()),
      m_categorySidebar(controller, l10n, [&dialogs](QString categoryId) { dialogs.selectCategory(categoryId); }) {
    // QML must never take ownership of members.
    for (QObject *owned : std::initializer_list<QObject *>{&m_stage, &m_channelList, &m_categorySidebar})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
}

HomeScreenPanes::~HomeScreenPanes() = default;

void HomeScreenPanes::attachViewModes(ViewModeController &viewModes) {
    m_stageHost.setViewModes(&viewModes);
    connect(&viewModes, &ViewModeController::stageRebuildRequested, &m_stage, &StageViewModel::rebuild);
    m_stage.rebuild();
}

std::function<void(ChannelPtr)> HomeScreenPanes::_guideOpener() {
    return [this](ChannelPtr channel) {
        m_home.requestStageFocus();
        m_controller.openTvGuideForChannel(std::move(channel));
    };
}

} // namespace nimbral
