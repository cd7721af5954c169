/*
 * Turns the snapshots the engine reports into the controller's own playback state. A snapshot is
 * stored with its live flag corrected, then moves the resume point of the active movie or episode,
 * then resets or evaluates the automatic retry. The helpers read m_currentSnapshot, so it has to
 * be stored before they run, and they receive the previous status so that they can act on a change
 * of status instead of on every repeat.
 */
#include "application/player_controller.h"
#include "application/snapshot_notification_rule.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

// The retry count and delay live in the controller, so they are laid over a copy of the stored
// snapshot on each call.
PlaybackSnapshot PlayerController::playback() const {
    PlaybackSnapshot::Changes retryState;
    retryState.retryAttempt = m_retryAttempt;
    retryState.maxRetries = m_retryPolicy.maxRetries();
    // An absent delay is passed as an explicit clear, so that a delay carried by the stored
    // snapshot does not show as still pending.
    if (m_pendingRetryDelay)
        retryState.nextRetryIn = *m_pendingRetryDelay;
    else
        retryState.clearNextRetryIn = true;
    return m_currentSnapshot.copyWith(retryState);
}

void PlayerController::_syncPlaybackNotifier() {
    m_playbackNotifier.setValue(playback());
}

// Runs inside the engine's emitting call: state is complete before anyone is told, and nothing here calls
// the engine.
void PlayerController::_onEngineSnapshot(const PlaybackSnapshot &snapshot) {
    // Taken before anything below changes these members; the decision to notify compares them with
    // the state after all steps.
    const PlaybackSnapshot previous = m_currentSnapshot;
    const bool upNextVisibleBefore = isUpNextPromptVisible();
    const int64_t retryAttemptBefore = m_retryAttempt;
    const std::optional<std::chrono::microseconds> retryDelayBefore = m_pendingRetryDelay;

    // A movie or episode is never live, whatever the engine assumed when it opened the stream.
    const bool isLive = !snapshot.activeChannel() || !m_activeVodContext;
    // Copied with a new flag only when the engine's differs: a channel with an active VOD context
    // and a flag of true is stored with false.
    if (isLive == snapshot.isLiveStream()) {
        m_currentSnapshot = snapshot;
    } else {
        PlaybackSnapshot::Changes liveFlag;
        liveFlag.isLiveStream = isLive;
        m_currentSnapshot = snapshot.copyWith(liveFlag);
    }

    _applyPreferencesToActiveTracks(false, false);
    _takeInVodProgress(previous.status());
    _takeInRetryState(previous.status());

    _syncPlaybackNotifier();
    const SnapshotNotificationContext context{
        .upNextVisibleBefore = upNextVisibleBefore,
        .upNextVisibleAfter = isUpNextPromptVisible(),
        .retryStateChanged = m_retryAttempt != retryAttemptBefore || m_pendingRetryDelay != retryDelayBefore,
    };
    if (snapshotChangeNeedsNotification(previous, m_currentSnapshot, context)) emit changed();
}

void PlayerController::_takeInVodProgress(PlaybackStatus previousStatus) {
    if (!m_activeVodContext) return;
    const PlaybackSnapshot &snapshot = m_currentSnapshot;
    // Snapshots of another stream (the previous one still stopping, say) must not move this item's resume point.
    const ChannelPtr &channel = snapshot.activeChannel();
    // A snapshot without a channel passes this test and may still move the resume point.
    if (channel && channel->id() != m_activeVodContext->playableChannelId()) return;

    constexpr PlaybackSnapshot::Duration zero = PlaybackSnapshot::Duration::zero();
    // Zero means no value yet, so the last known position and duration stay.
    if (snapshot.position() > zero) m_activeVodContext->position = snapshot.position();
    if (snapshot.duration() > zero) m_activeVodContext->duration = snapshot.duration();

    const PlaybackStatus status = snapshot.status();
    // Completion and pause commit once, on the change of status, with force set; while playing,
    // snapshots past position zero commit without it.
    if (status == PlaybackStatus::completed && previousStatus != PlaybackStatus::completed) {
        _commitActiveVodProgressInBackground(true, true);
        // A QCoro task starts at once, so the commit may already have run controller code; the
        // context is tested again before use.
        if (m_activeVodContext && m_activeVodContext->kind == ContinueWatchingKind::episode)
            _startNextEpisodeCountdownIfEligible();
    } else if (status == PlaybackStatus::paused && previousStatus != PlaybackStatus::paused) {
        _commitActiveVodProgressInBackground(true, false);
    } else if (status == PlaybackStatus::playing && snapshot.position() > zero) {
        _commitActiveVodProgressInBackground(false, false);
    }
}

void PlayerController::_takeInRetryState(PlaybackStatus previousStatus) {
    const PlaybackSnapshot &snapshot = m_currentSnapshot;
    // Only progress counts as success: an error while opening keeps the count.
    const bool reallyPlays =
        snapshot.status() == PlaybackStatus::playing &&
        (snapshot.position() > PlaybackSnapshot::Duration::zero() || snapshot.videoWidth().value_or(0) >= 1);
    // Playing at position zero with a video width of 1920 counts as success; playing at zero with
    // no width does not.
    if (reallyPlays) {
        _cancelRetryTimer();
        m_retryAttempt = 0;
    } else if (snapshot.status() == PlaybackStatus::error && previousStatus != PlaybackStatus::error &&
               snapshot.error() && snapshot.activeChannel()) {
        _evaluateAutomaticRetry(*snapshot.error(), snapshot.activeChannel());
    }
}

void PlayerController::_commitActiveVodProgressInBackground(bool force, bool playbackEnded) {
    // The failure handler refers to the logger alone, which therefore has to outlive the detached
    // save.
    async::runDetached(_commitActiveVodProgress(force, false, playbackEnded), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Saving the playback position failed: ") + failure);
    });
}

} // namespace nimbral
