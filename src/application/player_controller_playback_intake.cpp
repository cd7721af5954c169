#include "application/player_controller.h"
#include "application/snapshot_notification_rule.h"

namespace nimbral {

PlaybackSnapshot PlayerController::playback() const {
    PlaybackSnapshot::Changes retryState;
    retryState.retryAttempt = m_retryAttempt;
    retryState.maxRetries = m_retryPolicy.maxRetries();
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
    const PlaybackSnapshot previous = m_currentSnapshot;
    const bool upNextVisibleBefore = isUpNextPromptVisible();
    const int64_t retryAttemptBefore = m_retryAttempt;
    const std::optional<std::chrono::microseconds> retryDelayBefore = m_pendingRetryDelay;

    // A movie or episode is never live, whatever the engine assumed when it opened the stream.
    const bool isLive = !snapshot.activeChannel() || !m_activeVodContext;
    if (isLive == snapshot.isLiveStream()) {
        m_currentSnapshot = snapshot;
    } else {
        PlaybackSnapshot::Changes liveFlag;
        liveFlag.isLiveStream = isLive;
        m_currentSnapshot = snapshot.copyWith(liveFlag);
    }

    _applyPreferencesToActiveTracks(false, false);

    _syncPlaybackNotifier();
    const SnapshotNotificationContext context{
        .upNextVisibleBefore = upNextVisibleBefore,
        .upNextVisibleAfter = isUpNextPromptVisible(),
        .retryStateChanged = m_retryAttempt != retryAttemptBefore || m_pendingRetryDelay != retryDelayBefore,
    };
    if (snapshotChangeNeedsNotification(previous, m_currentSnapshot, context)) emit changed();
}

} // namespace nimbral
