#pragma once

#include "domain/playback/playback_engine.h"
#include "support/call_script.h"

#include <QString>
#include <vector>

namespace nimbral::testing {

// An engine without a player: it records every call in `script` (text such as "setVolume(100)"), can hold
// or fail any operation by name, and publishes the snapshot a real engine would publish inside the call
// (opening, paused, stopped, a new volume or track) before the call returns.
class FakePlaybackEngine final : public PlaybackEngine {
public:
    CallScript script;

    // Publishes a snapshot as the engine's own event would, and takes it as the current one.
    void publish(const PlaybackSnapshot &snapshot);
    const PlaybackSnapshot &current() const { return m_current; }

    QCoro::Task<> initialize() override;
    QCoro::Task<> open(PlaybackRequest request) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> togglePlayPause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(std::chrono::microseconds position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setMuted(bool muted) override;
    QCoro::Task<> toggleMute() override;
    QCoro::Task<> selectAudioTrack(MediaTrackInfo track) override;
    QCoro::Task<> selectSubtitleTrack(MediaTrackInfo track) override;
    QCoro::Task<> setSubtitleFontSize(double size) override;
    QCoro::Task<> setHardwareAccelerationEnabled(bool enabled) override;
    // Kept out of `script`: the stage asks for it as its bar shows and hides, beside the calls a test follows.
    QCoro::Task<> setSubtitleLift(double shareOfHeight) override;
    void setDiagnosticsSamplingEnabled(bool enabled) override;
    bool diagnosticsSamplingEnabled() const override { return m_diagnosticsSamplingEnabled; }
    std::shared_ptr<VideoOutput> videoController() const override { return nullptr; }

    double subtitleFontSize() const { return m_subtitleFontSize; }
    bool hardwareAccelerationEnabled() const { return m_hardwareAccelerationEnabled; }
    double subtitleLift() const { return m_subtitleLift; }

private:
    void publishChange(const PlaybackSnapshot::Changes &changes) { publish(m_current.copyWith(changes)); }

    PlaybackSnapshot m_current;
    double m_subtitleFontSize = 24.0;
    bool m_hardwareAccelerationEnabled = true;
    double m_subtitleLift = 0;
    bool m_diagnosticsSamplingEnabled = false;

public:
    // Every request given to open, in order.
    std::vector<PlaybackRequest> openRequests;
};

} // namespace nimbral::testing
