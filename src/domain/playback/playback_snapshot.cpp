/*
 * Derives a new snapshot from an old one and names the picture's quality class. copyWith works in
 * three steps: copy all fields, lay the given values over them, then apply the clear flags. The
 * source snapshot is not altered, so whoever still holds it keeps seeing the old state.
 * resolutionLabel only reads the size and stores nothing.
 */
#include "domain/playback/playback_snapshot.h"

namespace nimbral {

namespace {

// For fields that always hold a value: an empty `given` leaves the field alone.
template <typename T> void take(T &field, const std::optional<T> &given) {
    if (given) field = *given;
}

// An empty `given` means unchanged here too, so this can set a value but not remove one; removal
// is left to the clear flags.
template <typename T> void takeOptional(std::optional<T> &field, const std::optional<T> &given) {
    if (given) field = given;
}

} // namespace

PlaybackSnapshot PlaybackSnapshot::copyWith(const Changes &c) const {
    Fields f = m_fields;
    take(f.status, c.status);
    // A plain pointer has no separate "not given" state, so null plays that part.
    if (c.activeChannel) f.activeChannel = c.activeChannel;
    take(f.sanitizedStreamUrl, c.sanitizedStreamUrl);
    take(f.isLiveStream, c.isLiveStream);
    take(f.volume, c.volume);
    take(f.isMuted, c.isMuted);
    take(f.position, c.position);
    take(f.duration, c.duration);
    take(f.buffer, c.buffer);
    take(f.isBuffering, c.isBuffering);
    take(f.bufferPercentage, c.bufferPercentage);
    takeOptional(f.videoWidth, c.videoWidth);
    takeOptional(f.videoHeight, c.videoHeight);
    takeOptional(f.videoCodec, c.videoCodec);
    takeOptional(f.hwdecConfig, c.hwdecConfig);
    takeOptional(f.hwdecMode, c.hwdecMode);
    takeOptional(f.pixelFormat, c.pixelFormat);
    takeOptional(f.sourceFps, c.sourceFps);
    takeOptional(f.decodedFps, c.decodedFps);
    takeOptional(f.displayFps, c.displayFps);
    take(f.droppedFrames, c.droppedFrames);
    take(f.decoderDroppedFrames, c.decoderDroppedFrames);
    take(f.voDelayedFrames, c.voDelayedFrames);
    takeOptional(f.mistimedFrames, c.mistimedFrames);
    take(f.bufferingEvents, c.bufferingEvents);
    take(f.audioTracks, c.audioTracks);
    takeOptional(f.selectedAudioTrack, c.selectedAudioTrack);
    take(f.subtitleTracks, c.subtitleTracks);
    takeOptional(f.selectedSubtitleTrack, c.selectedSubtitleTrack);
    take(f.retryAttempt, c.retryAttempt);
    take(f.maxRetries, c.maxRetries);
    takeOptional(f.nextRetryIn, c.nextRetryIn);
    takeOptional(f.error, c.error);

    // The clears must stay below the assignments above, or a value given in the same call would
    // survive its clear flag.
    if (c.clearActiveChannel) f.activeChannel = nullptr;
    if (c.clearSelectedAudio) f.selectedAudioTrack.reset();
    if (c.clearSelectedSubtitle) f.selectedSubtitleTrack.reset();
    if (c.clearNextRetryIn) f.nextRetryIn.reset();
    if (c.clearError) f.error.reset();
    if (c.clearResolution) {
        f.videoWidth.reset();
        f.videoHeight.reset();
        f.videoCodec.reset();
        f.hwdecConfig.reset();
        f.hwdecMode.reset();
        f.pixelFormat.reset();
        f.sourceFps.reset();
        f.decodedFps.reset();
        f.displayFps.reset();
        f.mistimedFrames.reset();
        // These counters are not optional, so they restart from 0 where the facts above become
        // none.
        f.droppedFrames = 0;
        f.decoderDroppedFrames = 0;
        f.voDelayedFrames = 0;
        f.bufferingEvents = 0;
    }
    return PlaybackSnapshot(std::move(f));
}

std::optional<QString> PlaybackSnapshot::resolutionLabel() const {
    if (!m_fields.videoWidth || !m_fields.videoHeight) return std::nullopt;
    const int64_t w = *m_fields.videoWidth;
    const int64_t h = *m_fields.videoHeight;
    if (w <= 0 || h <= 0) return std::nullopt;

    const QString size = QString::number(w) + QChar(u'\u00D7') + QString::number(h);
    auto labelled = [&size](const char16_t *quality) {
        return QString::fromUtf16(quality) + QStringLiteral(" (") + size + QLatin1Char(')');
    };
    // Checks run from large to small and one side is enough, so cropped pictures keep their class:
    // 3840×1600 is 4K by its width alone.
    if (w >= 3800 || h >= 2160) return labelled(u"4K UHD");
    if (w >= 2500 || h >= 1400) return labelled(u"1440p QHD");
    // Equality, not ranges: letterboxed 1920×800 and wide 2048×1080 are still 1080p.
    if (w == 1920 || h == 1080) return labelled(u"1080p FHD");
    if (w == 1280 || h == 720) return labelled(u"720p HD");
    // Reached only by sizes that match no exact class above, such as 2048×858.
    if (w > 1920 || h > 1080) return labelled(u"2K HD");
    if (w >= 1280 || h >= 720) return labelled(u"HD");
    // Only the height counts here: 854×480 is SD, while 640×360 falls through to the bare size.
    if (h >= 480) return labelled(u"SD");
    return size;
}

} // namespace nimbral
