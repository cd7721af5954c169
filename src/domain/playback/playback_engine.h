#pragma once

#include "domain/playback/media_track_info.h"
#include "domain/playback/playback_request.h"
#include "domain/playback/playback_snapshot.h"
#include "domain/playback/playback_snapshot_stream.h"
#include "domain/playback/video_output.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

namespace nimbral {

// The player as the application controller drives it. No operation reports a failure to its caller:
// failures arrive as snapshots with status error. Every state change is published on `snapshots()`,
// synchronously and in order, on the event-loop thread.
class PlaybackEngine {
public:
    static constexpr double kMaxSubtitleLift = 0.4;

    virtual ~PlaybackEngine() = default;
    PlaybackEngine(const PlaybackEngine &) = delete;
    PlaybackEngine &operator=(const PlaybackEngine &) = delete;

    // Prepares the player once; later calls do nothing. `open` calls it when needed.
    virtual QCoro::Task<> initialize() = 0;
    // Stops what was playing and opens the request's channel; a newer open or stop supersedes it.
    virtual QCoro::Task<> open(PlaybackRequest request) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> togglePlayPause() = 0;
    virtual QCoro::Task<> stop() = 0;
    // Ignored while the current snapshot is a live stream.
    virtual QCoro::Task<> seek(std::chrono::microseconds position) = 0;
    // Clamped to 0..100; a volume of 0 is published as muted.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    // Muting keeps the last non-zero volume, which unmuting restores (85 when none is known).
    virtual QCoro::Task<> setMuted(bool muted) = 0;
    virtual QCoro::Task<> toggleMute() = 0;
    // An id the player does not list changes nothing.
    virtual QCoro::Task<> selectAudioTrack(MediaTrackInfo track) = 0;
    // The off entry, or any track with id "no", turns subtitles off.
    virtual QCoro::Task<> selectSubtitleTrack(MediaTrackInfo track) = 0;
    // Clamped to 14..48.
    virtual QCoro::Task<> setSubtitleFontSize(double size) = 0;
    virtual QCoro::Task<> setHardwareAccelerationEnabled(bool enabled) = 0;
    // Raises subtitles above their usual place by this share of the picture's height as shown, so they stay
    // clear of controls drawn over the bottom of the view; 0 puts them back. Clamped to 0..kMaxSubtitleLift.
    virtual QCoro::Task<> setSubtitleLift(double shareOfHeight) = 0;
    virtual void setDiagnosticsSamplingEnabled(bool enabled) = 0;
    virtual bool diagnosticsSamplingEnabled() const = 0;

    // The output the video stage renders; null until `initialize` has run.
    virtual std::shared_ptr<VideoOutput> videoController() const = 0;

    // Every state change, in order; implementations publish here, the controller subscribes once.
    PlaybackSnapshotStream &snapshots() { return m_snapshots; }

protected:
    PlaybackEngine() = default;

private:
    PlaybackSnapshotStream m_snapshots;
};

} // namespace nimbral
