/*
 * Decides whether an engine snapshot must be announced, by comparing it field by field with the
 * previous one and adding what the context tells. A field left out of the comparison changes
 * silently, so a new one that listeners must hear of has to be added here.
 */
#include "application/snapshot_notification_rule.h"

namespace nimbral {

namespace {

// Two missing channels are the same and one missing is a change; otherwise the id alone counts, so
// other differences between the channels go unnoticed.
bool sameChannelId(const ChannelPtr &a, const ChannelPtr &b) {
    if (!a || !b) return !a && !b;
    return a->id() == b->id();
}

// Errors are values here, so "the same error" means equal in every field.
bool sameError(const std::optional<PlaybackError> &a, const std::optional<PlaybackError> &b) {
    if (!a || !b) return !a && !b;
    return a->title() == b->title() && a->message() == b->message() && a->technicalDetails() == b->technicalDetails() &&
           a->isRetryable() == b->isRetryable();
}

} // namespace

bool snapshotChangeNeedsNotification(const PlaybackSnapshot &previous, const PlaybackSnapshot &next,
                                     const SnapshotNotificationContext &context) {
    // Going from zero to 90 minutes counts; going from 90 to 91, or back to zero, does not.
    const bool durationBecameKnown = previous.duration() == PlaybackSnapshot::Duration::zero() &&
                                     next.duration() > PlaybackSnapshot::Duration::zero();
    // Track lists are compared by size alone: two audio tracks replaced by two others count only
    // if the selected track differs.
    const bool unchanged =
        previous.status() == next.status() && sameChannelId(previous.activeChannel(), next.activeChannel()) &&
        previous.sanitizedStreamUrl() == next.sanitizedStreamUrl() && previous.isLiveStream() == next.isLiveStream() &&
        previous.isBuffering() == next.isBuffering() && previous.videoWidth() == next.videoWidth() &&
        previous.videoHeight() == next.videoHeight() && !durationBecameKnown &&
        context.upNextVisibleBefore == context.upNextVisibleAfter && previous.volume() == next.volume() &&
        previous.isMuted() == next.isMuted() && previous.audioTracks().size() == next.audioTracks().size() &&
        previous.subtitleTracks().size() == next.subtitleTracks().size() &&
        previous.selectedAudioTrack() == next.selectedAudioTrack() &&
        previous.selectedSubtitleTrack() == next.selectedSubtitleTrack() && sameError(previous.error(), next.error()) &&
        !context.retryStateChanged;
    return !unchanged;
}

} // namespace nimbral
