#pragma once

#include "presentation/widgets/home/now_playing_banner_state.h"

#include <QObject>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class L10nBridge;
class PlayerController;

struct NowPlayingBannerActions {
    std::function<void()> returnToPlayer;
    std::function<void()> togglePlayPause;
    std::function<void()> stop;
};

// The dashboard's now-playing banner. It alone follows every playback snapshot (position ticks included),
// so a tick never recomputes the rest of the dashboard; the channel it shows is the one the dashboard
// captured at its last recompute. While the dashboard is hidden it ignores snapshots and catches up when
// shown. UI thread only.
class NowPlayingBannerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard's view model owns its banner.")
    Q_PROPERTY(nimbral::NowPlayingBannerState state READ state NOTIFY stateChanged)

public:
    // The controller and the language bridge must outlive the banner.
    NowPlayingBannerViewModel(PlayerController &controller, L10nBridge &l10n, NowPlayingBannerActions actions,
                              QObject *parent = nullptr);

    const NowPlayingBannerState &state() const { return m_state; }
    void setChannel(ChannelPtr channel);
    void setActive(bool active);

    Q_INVOKABLE void returnToPlayer();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stop();

signals:
    void stateChanged();

private:
    void _recompute();

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    NowPlayingBannerActions m_actions;
    ChannelPtr m_channel;
    NowPlayingBannerState m_state;
    bool m_active = true;
};

} // namespace nimbral
