/*
 * Imitates a player by turning each playback command into a recorded call and, where playback
 * state changes, a new snapshot. A command enters the script first, and only when it is let
 * through does it build a change, apply it to m_current and publish the result. A held or failed
 * command therefore leaves the state as it was. Subtitle size, subtitle lift, hardware
 * acceleration and diagnostics sampling live in plain fields with getters and publish nothing.
 */
#include "support/controller/fake_playback_engine.h"

#include "core/text/number_text.h"
#include "support/controller/call_text.h"

namespace nimbral::testing {

namespace {

QString number(double value) {
    return QString::number(value);
}

} // namespace

// The snapshot is stored before it is sent out, so a subscriber that reads current() while
// handling it gets the new state. Later commands build on it too, including one a test published
// itself.
void FakePlaybackEngine::publish(const PlaybackSnapshot &snapshot) {
    m_current = snapshot;
    snapshots().publish(snapshot);
}

QCoro::Task<> FakePlaybackEngine::initialize() {
    co_await script.enter(QStringLiteral("initialize"), QStringLiteral("initialize"));
}

QCoro::Task<> FakePlaybackEngine::open(PlaybackRequest request) {
    const ChannelPtr channel = request.channel();
    // Recorded before the await, so the request can be inspected while open is held or after it
    // failed.
    openRequests.push_back(request);
    // Built outside the await: GCC 12 destroys a conditional's temporary in a co_await operand twice.
    const QString callText = QStringLiteral("open(%1)").arg(channel ? channel->id() : QString());
    co_await script.enter(QStringLiteral("open"), callText);
    // Resets what belongs to the previous stream, such as position, error, resolution and tracks,
    // so nothing of it shows under the new channel. Playback stays at opening: a test must publish
    // playing itself or call play.
    PlaybackSnapshot::Changes opening;
    opening.status = PlaybackStatus::opening;
    opening.activeChannel = channel;
    opening.sanitizedStreamUrl = channel ? channel->streamUrl() : QString();
    opening.isLiveStream = request.isLive();
    opening.position = PlaybackSnapshot::Duration::zero();
    opening.duration = PlaybackSnapshot::Duration::zero();
    opening.clearError = true;
    opening.clearResolution = true;
    opening.audioTracks = QList<MediaTrackInfo>();
    opening.clearSelectedAudio = true;
    opening.subtitleTracks = QList<MediaTrackInfo>();
    opening.clearSelectedSubtitle = true;
    publishChange(opening);
}

QCoro::Task<> FakePlaybackEngine::play() {
    co_await script.enter(QStringLiteral("play"), QStringLiteral("play"));
    publishChange({.status = PlaybackStatus::playing});
}

QCoro::Task<> FakePlaybackEngine::pause() {
    co_await script.enter(QStringLiteral("pause"), QStringLiteral("pause"));
    publishChange({.status = PlaybackStatus::paused});
}

QCoro::Task<> FakePlaybackEngine::togglePlayPause() {
    co_await script.enter(QStringLiteral("togglePlayPause"), QStringLiteral("togglePlayPause"));
    // The status is read after the await, so a toggle that was held acts on the state at its
    // release. Any status other than playing, for example opening or idle, turns into playing.
    publishChange(
        {.status = m_current.status() == PlaybackStatus::playing ? PlaybackStatus::paused : PlaybackStatus::playing});
}

QCoro::Task<> FakePlaybackEngine::stop() {
    co_await script.enter(QStringLiteral("stop"), QStringLiteral("stop"));
    PlaybackSnapshot::Changes idle;
    idle.status = PlaybackStatus::idle;
    idle.clearActiveChannel = true;
    idle.sanitizedStreamUrl = QString();
    idle.position = PlaybackSnapshot::Duration::zero();
    idle.duration = PlaybackSnapshot::Duration::zero();
    idle.buffer = PlaybackSnapshot::Duration::zero();
    idle.isBuffering = false;
    idle.clearError = true;
    idle.clearResolution = true;
    idle.clearSelectedAudio = true;
    idle.clearSelectedSubtitle = true;
    publishChange(idle);
}

QCoro::Task<> FakePlaybackEngine::seek(std::chrono::microseconds position) {
    // The whole-number division drops part milliseconds: 1500900 microseconds are recorded as
    // "seek(1500ms)", while the snapshot gets the full position.
    co_await script.enter(QStringLiteral("seek"), QStringLiteral("seek(%1ms)").arg(position.count() / 1000));
    // A seek on a live stream is recorded but changes nothing and publishes no snapshot.
    if (!m_current.isLiveStream()) publishChange({.position = position});
}

QCoro::Task<> FakePlaybackEngine::setVolume(double volume) {
    // Clamped before recording, so setVolume(150) appears as "setVolume(100)". Mute follows the
    // volume: 0 mutes, and any level above 0 also lifts an earlier mute.
    const double clamped = num::clamp(volume, 0.0, 100.0);
    co_await script.enter(QStringLiteral("setVolume"), QStringLiteral("setVolume(%1)").arg(number(clamped)));
    publishChange({.volume = clamped, .isMuted = clamped == 0.0});
}

QCoro::Task<> FakePlaybackEngine::setMuted(bool muted) {
    co_await script.enter(QStringLiteral("setMuted"), QStringLiteral("setMuted(%1)").arg(flagText(muted)));
    publishChange({.isMuted = muted});
}

QCoro::Task<> FakePlaybackEngine::toggleMute() {
    co_await script.enter(QStringLiteral("toggleMute"), QStringLiteral("toggleMute"));
    // Changes only the flag and leaves the volume out of the change, so unmuting at volume 0 is
    // possible here.
    publishChange({.isMuted = !m_current.isMuted()});
}

QCoro::Task<> FakePlaybackEngine::selectAudioTrack(MediaTrackInfo track) {
    co_await script.enter(QStringLiteral("selectAudioTrack"), QStringLiteral("selectAudioTrack(%1)").arg(track.id()));
    publishChange({.selectedAudioTrack = track});
}

QCoro::Task<> FakePlaybackEngine::selectSubtitleTrack(MediaTrackInfo track) {
    co_await script.enter(QStringLiteral("selectSubtitleTrack"),
                          QStringLiteral("selectSubtitleTrack(%1)").arg(track.id()));
    publishChange({.selectedSubtitleTrack = track});
}

QCoro::Task<> FakePlaybackEngine::setSubtitleFontSize(double size) {
    co_await script.enter(QStringLiteral("setSubtitleFontSize"),
                          QStringLiteral("setSubtitleFontSize(%1)").arg(number(size)));
    // Here the script holds the size as requested and only the stored value is clamped: a request
    // for 60 is recorded as "setSubtitleFontSize(60)" but subtitleFontSize() returns 48.
    m_subtitleFontSize = num::clamp(size, 14.0, 48.0);
}

QCoro::Task<> FakePlaybackEngine::setSubtitleLift(double shareOfHeight) {
    m_subtitleLift = shareOfHeight;
    // Makes the function a coroutine, which is what produces the returned task. With no await
    // before it, the task is already finished when the call returns.
    co_return;
}

QCoro::Task<> FakePlaybackEngine::setHardwareAccelerationEnabled(bool enabled) {
    co_await script.enter(QStringLiteral("setHardwareAccelerationEnabled"),
                          QStringLiteral("setHardwareAccelerationEnabled(%1)").arg(flagText(enabled)));
    m_hardwareAccelerationEnabled = enabled;
}

// An ordinary function cannot await, so it uses enterNow where the commands above use enter.
void FakePlaybackEngine::setDiagnosticsSamplingEnabled(bool enabled) {
    script.enterNow(QStringLiteral("setDiagnosticsSamplingEnabled"),
                    QStringLiteral("setDiagnosticsSamplingEnabled(%1)").arg(flagText(enabled)));
    m_diagnosticsSamplingEnabled = enabled;
}

} // namespace nimbral::testing
