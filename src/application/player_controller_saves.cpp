#include "application/player_controller.h"
#include "core/async/process_events_until.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

#include <QMetaObject>
#include <algorithm>

namespace nimbral {

namespace {

// A save ends inside whatever operation waited for it, often before that operation has settled its own state and
// notified; the change of the failure is told after it, from the event loop.
void notifyLater(PlayerController &controller) {
    QMetaObject::invokeMethod(&controller, &PlayerController::changed, Qt::QueuedConnection);
}

} // namespace

void PlayerController::_noteSaveFailed(const QString &what, const QString &cause) {
    ++m_saveFailuresNoted;
    const bool firstFailure = m_failingSaves.empty();
    const bool newlyFailing = m_failingSaves.insert(what);
    // The vault logs each failed file save itself; the key/value store writes in the background and cannot.
    if (newlyFailing && what == QLatin1String(kKeyValueSaves))
        m_logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Could not save the preferences: ") + cause);
    if (!firstFailure) return;
    m_saveFailure = cause;
    notifyLater(*this);
}

void PlayerController::_noteSaveLanded(const QString &what) {
    if (!m_failingSaves.erase(what) || !m_failingSaves.empty() || !m_saveFailure) return;
    m_saveFailure.reset();
    notifyLater(*this);
}

void PlayerController::dismissSaveFailure() {
    if (!m_saveFailure) return;
    m_saveFailure.reset();
    emit changed();
}

void PlayerController::_startSavingFailedActivitiesAgain(const std::optional<QString> &except) {
    const std::vector<QString> failing = m_failingSaves.keys();
    for (const QString &sourceId : failing) {
        if (sourceId == QLatin1String(kKeyValueSaves) || sourceId == except) continue;
        if (sourceId == _activeSourceKey())
            m_userActivityBySource.insertOrAssign(sourceId, _snapshotCurrentUserActivity(sourceId));
        const SourceUserActivity *activity = m_userActivityBySource.find(sourceId);
        if (!activity) {
            _noteSaveLanded(sourceId); // the source is gone, and with it what there was to save
            continue;
        }
        async::runDetached(_writeUserActivityToStorage(*activity), [&logger = m_logger](QString failure) {
            logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Saving the user activity failed: ") + failure);
        });
    }
}

QCoro::Task<> PlayerController::_leavePlaybackForTheEnd() {
    const async::PendingCount::Ticket underWay = m_changesUnderWay.take(QStringLiteral("stopping playback"));
    cancelNextEpisodeCountdown();
    _cancelRetryTimer();
    // The commit takes the position and asks for its write before its first wait: the stream stops at once, not
    // once the disk has taken the write.
    _commitActiveVodProgressInBackground(true, false);
    m_activeVodContext.reset();
    co_await m_engine.stop();
}

QStringList PlayerController::_unfinishedSaves() const {
    return m_vault->savesUnderWay() + m_activityWrites.names() + m_changesUnderWay.names();
}

bool PlayerController::finishSavesBeforeExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    const auto settled = [this] {
        return m_activityWrites.isZero() && m_changesUnderWay.isZero() && !m_vault->hasSavesUnderWay();
    };
    async::runDetached(_leavePlaybackForTheEnd(), [&logger = m_logger](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Stopping playback at the end failed: ") + failure);
    });
    _startSavingFailedActivitiesAgain();
    const int failuresBefore = m_saveFailuresNoted;
    bool landed = async::processEventsUntil(settled, left());
    // A save that failed while the end waited (a disk full for a moment) gets its one more try too.
    if (landed && m_saveFailuresNoted != failuresBefore) {
        _startSavingFailedActivitiesAgain();
        landed = async::processEventsUntil(settled, left());
    }
    const std::optional<QString> keyValueFailure = m_keyValueStore->finishWrites(left());

    QStringList failedActivities;
    for (const QString &what : m_failingSaves.keys())
        if (what != QLatin1String(kKeyValueSaves)) failedActivities.append(what);
    if (!landed)
        m_logger.warning(QString::fromUtf8(kLogTag),
                         QStringLiteral("Ending with saves still under way after %1 ms: ").arg(limit.count()) +
                             _unfinishedSaves().join(QStringLiteral(", ")));
    if (!failedActivities.isEmpty())
        m_logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Ending without the user activity saved for ") +
                                                         failedActivities.join(QStringLiteral(", ")));
    if (keyValueFailure)
        m_logger.warning(QString::fromUtf8(kLogTag),
                         QStringLiteral("Ending without the preferences saved: ") + *keyValueFailure);
    return landed && failedActivities.isEmpty() && !keyValueFailure;
}

} // namespace nimbral
