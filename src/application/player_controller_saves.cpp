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

bool PlayerController::finishSavesBeforeExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    _startSavingFailedActivitiesAgain();
    const bool landed =
        async::processEventsUntil([this] { return m_activityWrites.isZero() && !m_vault->hasSavesUnderWay(); }, limit);
    const auto left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    const std::optional<QString> keyValueFailure = m_keyValueStore->finishWrites(left);
    if (!landed)
        m_logger.warning(QString::fromUtf8(kLogTag),
                         QStringLiteral("Ending with saves still under way after %1 ms").arg(limit.count()));
    if (keyValueFailure)
        m_logger.warning(QString::fromUtf8(kLogTag),
                         QStringLiteral("Ending without the preferences saved: ") + *keyValueFailure);
    return landed && !keyValueFailure;
}

} // namespace nimbral
