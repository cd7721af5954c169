#pragma once

#include "presentation/widgets/stage/transport_bar_state.h"

#include <QObject>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

// The stage callbacks the bar's controls leave through.
struct TransportBarActions {
    std::function<void()> previousChannel;
    std::function<void()> nextChannel;
    std::function<void()> skipBackward;
    std::function<void()> skipForward;
    std::function<void()> togglePlayPause;
    std::function<void()> retry;
    std::function<void()> stop;
    std::function<void()> playNextEpisode;
    std::function<void()> toggleMute;
    std::function<void(double)> setVolume;
    std::function<void(qint64)> seek;
    std::function<void()> openGuide;
    std::function<void()> openAudioTracks;
    std::function<void()> openSubtitleTracks;
    std::function<void()> toggleDesktopPip;
    std::function<void()> toggleTheaterMode;
    std::function<void()> toggleFullscreen;
    std::function<void(bool)> setDraggingSlider;
};

// The transport bar's state for QML; the stage view model recomputes it and hands it in. A control that is
// hidden or disabled does nothing.
class TransportBarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The stage view model owns its transport bar.")
    Q_PROPERTY(nimbral::TransportBarState state READ state NOTIFY stateChanged)
    Q_PROPERTY(nimbral::TransportBarPosition position READ position NOTIFY positionChanged)

public:
    explicit TransportBarViewModel(TransportBarActions actions, QObject *parent = nullptr);

    const TransportBarState &state() const { return m_state; }
    const TransportBarPosition &position() const { return m_position; }
    // Each announces only a different value.
    void setState(TransportBarState state);
    void setPosition(TransportBarPosition position);

    Q_INVOKABLE void previousChannel();
    Q_INVOKABLE void nextChannel();
    Q_INVOKABLE void skipBack();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setVolume(double volume);
    // The slider's value taken to the nearest whole millisecond.
    Q_INVOKABLE void seek(double valueMs);
    Q_INVOKABLE void openGuide();
    Q_INVOKABLE void openAudioTracks();
    Q_INVOKABLE void openSubtitleTracks();
    Q_INVOKABLE void toggleDesktopPip();
    Q_INVOKABLE void toggleTheaterMode();
    Q_INVOKABLE void toggleFullscreen();
    // A press or release on either slider.
    Q_INVOKABLE void setDraggingSlider(bool dragging);

signals:
    void stateChanged();
    void positionChanged();

private:
    static bool _active(const TransportControl &control) { return control.shown && control.enabled; }
    static void _call(const std::function<void()> &action) {
        if (action) action();
    }

    TransportBarActions m_actions;
    TransportBarState m_state;
    TransportBarPosition m_position;
};

} // namespace nimbral
