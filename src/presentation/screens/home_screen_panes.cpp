#include "presentation/screens/home_screen_panes.h"

#include "application/player_controller.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"

#include <QQmlEngine>

namespace nimbral {

void HomeScreenStageHost::openAudioTracks() {
    m_dialogs.openAudioTrackSelector();
}

void HomeScreenStageHost::openSubtitleTracks() {
    m_dialogs.openSubtitleTrackSelector();
}

HomeScreenPanes::HomeScreenPanes(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                                 HomeScreenDialogs &dialogs, std::shared_ptr<const Clock> clock,
                                 PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_stageHost(dialogs),
      m_stage(controller, home, l10n, m_stageHost, timers, _guideOpener()),
      m_channelList(controller, home, l10n, clock, _guideOpener()),
      m_categorySidebar(controller, l10n, [&dialogs](QString categoryId) { dialogs.selectCategory(categoryId); }),
      m_tvGuide(controller, l10n, std::move(clock), timers),
      // The mapping and XMLTV dialogs come with the guide dialogs.
      m_tvGuideToolbar(
          controller, m_tvGuide, l10n,
          {{}, {}, [&home](QQuickItem *field) { home.registerSearchField(HomeScreenState::TvGuideSearch, field); }}),
      m_tvGuideDiagnostics(controller, m_tvGuide), m_tvGuideDetails(controller, m_tvGuide, l10n) {
    // QML must never take ownership of members.
    for (QObject *owned : std::initializer_list<QObject *>{&m_stage, &m_channelList, &m_categorySidebar, &m_tvGuide,
                                                           &m_tvGuideToolbar, &m_tvGuideDiagnostics, &m_tvGuideDetails})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
}

HomeScreenPanes::~HomeScreenPanes() = default;

std::function<void(ChannelPtr)> HomeScreenPanes::_guideOpener() {
    return [this](ChannelPtr channel) {
        m_home.requestStageFocus();
        m_controller.openTvGuideForChannel(std::move(channel));
    };
}

} // namespace nimbral
