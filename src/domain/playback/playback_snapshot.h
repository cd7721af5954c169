/*
 * Holds the player's whole state as one value that is replaced rather than edited: copyWith takes
 * a Changes and returns a new snapshot, and there are no setters. Fields is the storage behind the
 * accessors, and Changes mirrors it with values that may be left out. A new field therefore needs
 * a place in Fields, in Changes, in copyWith and among the accessors; if the copyWith line is
 * forgotten, the code still compiles but the change is dropped. Fields are not checked against
 * each other, so whoever builds a snapshot must keep them consistent.
 */
#pragma once

#include "domain/models/channel.h"
#include "domain/playback/media_track_info.h"
#include "domain/playback/playback_error.h"
#include "domain/playback/playback_status.h"

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace nimbral {

// Everything about the player at one moment. The engine publishes a new value for every change; the
// controller adds its retry state (retryAttempt, maxRetries, nextRetryIn) before handing it on.
class PlaybackSnapshot {
public:
    using Duration = std::chrono::microseconds;

    // Defaults are the idle snapshot that the engine and the controller start from.
    struct Fields {
        PlaybackStatus status = PlaybackStatus::idle;
        // Null means that no channel is active.
        ChannelPtr activeChannel{};
        QString sanitizedStreamUrl{};
        bool isLiveStream = true;
        // Not tied to isMuted: copyWith changes one without touching the other, so a caller that
        // wants both to move must give both.
        double volume = 85.0;
        bool isMuted = false;
        Duration position{0};
        // Zero until given, so a zero alone does not tell an unknown length from an empty one.
        Duration duration{0};
        Duration buffer{0};
        bool isBuffering = false;
        double bufferPercentage = 0.0;
        // Video facts: size from the video parameters, the rest from diagnostics sampling.
        std::optional<int64_t> videoWidth{};
        // resolutionLabel needs both width and height, each above zero; one without the other
        // gives no label.
        std::optional<int64_t> videoHeight{};
        std::optional<QString> videoCodec{};
        std::optional<QString> hwdecConfig{};
        std::optional<QString> hwdecMode{};
        std::optional<QString> pixelFormat{};
        std::optional<double> sourceFps{};
        std::optional<double> decodedFps{};
        std::optional<double> displayFps{};
        // A plain counter cannot tell "no drops" from "not sampled yet"; the optional
        // mistimedFrames can.
        int64_t droppedFrames = 0;
        int64_t decoderDroppedFrames = 0;
        int64_t voDelayedFrames = 0;
        std::optional<int64_t> mistimedFrames{};
        int64_t bufferingEvents = 0;
        QList<MediaTrackInfo> audioTracks{};
        // Held as a track of its own, not as an index into audioTracks, so replacing the list
        // leaves the selection as it was.
        std::optional<MediaTrackInfo> selectedAudioTrack{};
        QList<MediaTrackInfo> subtitleTracks{};
        std::optional<MediaTrackInfo> selectedSubtitleTrack{};
        int64_t retryAttempt = 0;
        // Stored only; copyWith does not hold retryAttempt to this limit.
        int64_t maxRetries = 3;
        std::optional<Duration> nextRetryIn{};
        // Outlives a change of status: a copyWith that gives only status playing keeps the old
        // error, and clearError is needed to drop it.
        std::optional<PlaybackError> error{};
    };

    // A field left empty keeps its value. A clear flag wins over a value given for the same field.
    struct Changes {
        std::optional<PlaybackStatus> status{};
        ChannelPtr activeChannel{}; // null: not given
        std::optional<QString> sanitizedStreamUrl{};
        std::optional<bool> isLiveStream{};
        // A given zero is a real change: 0.0 sets the volume to 0, while an empty optional keeps
        // the old one, say 85.
        std::optional<double> volume{};
        std::optional<bool> isMuted{};
        std::optional<Duration> position{};
        std::optional<Duration> duration{};
        std::optional<Duration> buffer{};
        std::optional<bool> isBuffering{};
        std::optional<double> bufferPercentage{};
        std::optional<int64_t> videoWidth{};
        std::optional<int64_t> videoHeight{};
        std::optional<QString> videoCodec{};
        std::optional<QString> hwdecConfig{};
        std::optional<QString> hwdecMode{};
        std::optional<QString> pixelFormat{};
        std::optional<double> sourceFps{};
        std::optional<double> decodedFps{};
        std::optional<double> displayFps{};
        std::optional<int64_t> droppedFrames{};
        std::optional<int64_t> decoderDroppedFrames{};
        std::optional<int64_t> voDelayedFrames{};
        std::optional<int64_t> mistimedFrames{};
        std::optional<int64_t> bufferingEvents{};
        // Giving an empty list empties the tracks, which is why the lists have no clear flag.
        std::optional<QList<MediaTrackInfo>> audioTracks{};
        std::optional<MediaTrackInfo> selectedAudioTrack{};
        std::optional<QList<MediaTrackInfo>> subtitleTracks{};
        std::optional<MediaTrackInfo> selectedSubtitleTrack{};
        std::optional<int64_t> retryAttempt{};
        std::optional<int64_t> maxRetries{};
        std::optional<Duration> nextRetryIn{};
        std::optional<PlaybackError> error{};

        // The flags are needed because an empty member above already means "unchanged" and so
        // cannot ask for removal.
        bool clearActiveChannel = false;
        bool clearSelectedAudio = false;
        bool clearSelectedSubtitle = false;
        bool clearNextRetryIn = false;
        bool clearError = false;
        // Every video fact back to none, the frame counters and bufferingEvents back to 0.
        bool clearResolution = false;
    };

    PlaybackSnapshot() = default; // idle
    // Takes the fields as they are, without checking them. Being explicit, it keeps a Fields from
    // turning into a snapshot unnoticed.
    explicit PlaybackSnapshot(Fields fields) : m_fields(std::move(fields)) {}

    // Leaves this snapshot as it is; an empty Changes gives a plain copy.
    PlaybackSnapshot copyWith(const Changes &changes) const;

    PlaybackStatus status() const { return m_fields.status; }
    // Accessors that return a reference point into this snapshot. Taken from a temporary, such as
    // the result of copyWith, the reference dangles once the full expression ends, so keep the
    // snapshot or copy the value.
    const ChannelPtr &activeChannel() const { return m_fields.activeChannel; }
    const QString &sanitizedStreamUrl() const { return m_fields.sanitizedStreamUrl; }
    bool isLiveStream() const { return m_fields.isLiveStream; }
    double volume() const { return m_fields.volume; }
    bool isMuted() const { return m_fields.isMuted; }
    Duration position() const { return m_fields.position; }
    Duration duration() const { return m_fields.duration; }
    Duration buffer() const { return m_fields.buffer; }
    bool isBuffering() const { return m_fields.isBuffering; }
    double bufferPercentage() const { return m_fields.bufferPercentage; }
    const std::optional<int64_t> &videoWidth() const { return m_fields.videoWidth; }
    const std::optional<int64_t> &videoHeight() const { return m_fields.videoHeight; }
    const std::optional<QString> &videoCodec() const { return m_fields.videoCodec; }
    const std::optional<QString> &hwdecConfig() const { return m_fields.hwdecConfig; }
    const std::optional<QString> &hwdecMode() const { return m_fields.hwdecMode; }
    const std::optional<QString> &pixelFormat() const { return m_fields.pixelFormat; }
    const std::optional<double> &sourceFps() const { return m_fields.sourceFps; }
    const std::optional<double> &decodedFps() const { return m_fields.decodedFps; }
    const std::optional<double> &displayFps() const { return m_fields.displayFps; }
    int64_t droppedFrames() const { return m_fields.droppedFrames; }
    int64_t decoderDroppedFrames() const { return m_fields.decoderDroppedFrames; }
    int64_t voDelayedFrames() const { return m_fields.voDelayedFrames; }
    const std::optional<int64_t> &mistimedFrames() const { return m_fields.mistimedFrames; }
    int64_t bufferingEvents() const { return m_fields.bufferingEvents; }
    const QList<MediaTrackInfo> &audioTracks() const { return m_fields.audioTracks; }
    const std::optional<MediaTrackInfo> &selectedAudioTrack() const { return m_fields.selectedAudioTrack; }
    const QList<MediaTrackInfo> &subtitleTracks() const { return m_fields.subtitleTracks; }
    const std::optional<MediaTrackInfo> &selectedSubtitleTrack() const { return m_fields.selectedSubtitleTrack; }
    int64_t retryAttempt() const { return m_fields.retryAttempt; }
    int64_t maxRetries() const { return m_fields.maxRetries; }
    const std::optional<Duration> &nextRetryIn() const { return m_fields.nextRetryIn; }
    const std::optional<PlaybackError> &error() const { return m_fields.error; }

    // Read access to everything at once. A copy of it can be altered and passed to the
    // constructor, which sets fields without the rules of Changes.
    const Fields &fields() const { return m_fields; }

    // A quality class and "W×H" for a known size, e.g. "720p HD (1280×534)"; none without a size.
    std::optional<QString> resolutionLabel() const;

private:
    // Not const, so that a snapshot can still be assigned and moved as a whole.
    Fields m_fields;
};

} // namespace nimbral
