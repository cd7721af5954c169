/*
 * Holds the banner's current state and rebuilds it from the captured channel, the latest snapshot
 * and the current language. Playback changes, a new channel and becoming active lead to the same
 * recompute, and the button handlers consult its result before calling the supplied actions.
 */
#include "presentation/widgets/home/now_playing_banner_view_model.h"

#include "application/player_controller.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

NowPlayingBannerViewModel::NowPlayingBannerViewModel(PlayerController &controller, L10nBridge &l10n,
                                                     NowPlayingBannerActions actions, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_actions(std::move(actions)) {
    connect(&m_controller.playbackNotifier(), &PlaybackNotifier::valueChanged, this, [this] {
        if (m_active) _recompute();
    });
}

void NowPlayingBannerViewModel::setChannel(ChannelPtr channel) {
    // Recomputes even while inactive, unlike a playback change.
    m_channel = std::move(channel);
    _recompute();
}

void NowPlayingBannerViewModel::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (m_active) _recompute();
}

void NowPlayingBannerViewModel::_recompute() {
    NowPlayingBannerState state =
        nowPlayingBannerState(m_channel, m_controller.playbackNotifier().value(), m_l10n.localizations());
    // Position ticks mostly yield an equal state; stopping here spares QML the notification.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void NowPlayingBannerViewModel::returnToPlayer() {
    if (m_state.shown && m_actions.returnToPlayer) m_actions.returnToPlayer();
}

void NowPlayingBannerViewModel::togglePlayPause() {
    // The flag is also false without a channel, so this one check covers a hidden banner.
    if (m_state.playPauseShown && m_actions.togglePlayPause) m_actions.togglePlayPause();
}

void NowPlayingBannerViewModel::stop() {
    if (m_state.shown && m_actions.stop) m_actions.stop();
}

} // namespace nimbral
