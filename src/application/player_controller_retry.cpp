// Reopening a failed stream by itself, after the policy's wait, with a one-second countdown on screen.
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

namespace {

const QString kRetryLogTag = QStringLiteral("RetryPolicy");
// The tick takes one second off the remaining wait, so a different step here would make the
// countdown run at the wrong speed.
constexpr std::chrono::seconds kCountdownStep{1};

} // namespace

// The budget counts scheduled retries: with a limit of 3, the first three failures raise the count
// to 1, 2 and 3, and the fourth finds 3 >= 3 and stops. The old countdown is cancelled before the
// early returns, so it does not run on after a failure that schedules nothing.
void PlayerController::_evaluateAutomaticRetry(const PlaybackError &error, ChannelPtr channel) {
    _cancelRetryTimer();
    if (!m_autoRetryEnabled) return;
    const int maxRetries = m_retryPolicy.maxRetries();
    if (!error.isRetryable() || m_retryAttempt >= maxRetries) {
        m_logger.warning(kRetryLogTag, QStringLiteral("Reached retry limit (") + QString::number(m_retryAttempt) +
                                           u'/' + QString::number(maxRetries) +
                                           QStringLiteral(") or non-recoverable error for \"") + channel->name() +
                                           QStringLiteral("\". Stopping automatic retries."));
        return;
    }
    const int64_t attempt = ++m_retryAttempt;
    const std::chrono::milliseconds delay = m_retryPolicy.delayForAttempt(attempt);
    m_pendingRetryDelay = delay;
    // Remembered so that a tick can tell whether another playback was issued since this failure.
    m_retryTokenId = m_playbackTracker.lastIssuedId();
    m_logger.info(kRetryLogTag, QStringLiteral("Scheduling bounded retry ") + QString::number(attempt) + u'/' +
                                    QString::number(maxRetries) + QStringLiteral(" for \"") + channel->name() +
                                    QStringLiteral("\" in ") +
                                    QString::number(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) +
                                    QStringLiteral("s."));
    // Moved only now, because the log text above still reads the name.
    m_retryChannel = std::move(channel);
    m_retryTimer = m_timers->createTimer(QStringLiteral("retryTimer"));
    m_retryTimer->start(kCountdownStep, true, [this] { _onRetryCountdownTick(); });
}

void PlayerController::_cancelRetryTimer() {
    // Read before the resets; the notifier is synced here only if there was a countdown to clear.
    const bool hadCountdown = m_retryTimer || m_pendingRetryDelay;
    m_retryTimer.reset();
    m_pendingRetryDelay.reset();
    if (hadCountdown) _syncPlaybackNotifier();
}

void PlayerController::_onRetryCountdownTick() {
    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    // A new selection or another channel on screen makes this countdown stale.
    if (m_playbackTracker.lastIssuedId() != m_retryTokenId || !playing || !m_retryChannel ||
        playing->id() != m_retryChannel->id()) {
        _cancelRetryTimer();
        return;
    }
    // Whole seconds only: 2500 ms counts as 2, so the first tick stores 1 and the second opens the
    // stream. A wait below one second opens on the first tick.
    const int64_t secondsLeft =
        m_pendingRetryDelay ? std::chrono::duration_cast<std::chrono::seconds>(*m_pendingRetryDelay).count() : 0;
    if (secondsLeft > 1) {
        m_pendingRetryDelay = std::chrono::seconds(secondsLeft - 1);
        _syncPlaybackNotifier();
        emit changed();
        return;
    }
    _cancelRetryTimer();
    _syncPlaybackNotifier();
    emit changed();
    // Cancelling leaves m_retryChannel set, which this request still needs. The attempt count
    // stays as well, so a further failure uses the next try of the same budget.
    async::runDetached(m_engine.open(_retryRequest(m_retryChannel)), [&logger = m_logger](QString failure) {
        logger.warning(kRetryLogTag, QStringLiteral("Automatic retry failed to start: ") + failure);
    });
}

PlaybackRequest PlayerController::_retryRequest(ChannelPtr channel) const {
    return PlaybackRequest(std::move(channel), !m_activeVodContext, std::nullopt, _opensWithSubtitlesOff());
}

// A manual retry sets the count back to zero and so gives the automatic retries their full budget
// again.
QCoro::Task<> PlayerController::retryCurrentChannel() {
    ChannelPtr channel = m_currentSnapshot.activeChannel();
    if (!channel) co_return;
    _cancelRetryTimer();
    m_retryAttempt = 0;
    m_logger.info(kRetryLogTag,
                  QStringLiteral("Manual retry triggered for \"") + channel->name() + QStringLiteral("\"."));
    QCoro::Task<> opening = m_engine.open(_retryRequest(std::move(channel)));
    co_await opening;
}

void PlayerController::cancelPendingRetry() {
    if (m_retryTimer) m_logger.info(kRetryLogTag, QStringLiteral("Canceled pending automatic retry."));
    _cancelRetryTimer();
    emit changed();
}

// Switching on starts no countdown by itself; the next failure evaluated does.
void PlayerController::setAutoRetryEnabled(bool enabled) {
    m_autoRetryEnabled = enabled;
    if (!enabled) _cancelRetryTimer();
    emit changed();
}

} // namespace nimbral
