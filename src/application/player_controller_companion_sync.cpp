/*
 * Carries out a companion sync from the request to the state shown afterwards, chaining runs so
 * that they do not overlap. A call takes a new generation number and waits for a run still under
 * way, which stops once it sees that its own number is outdated. The work then passes through two
 * inner layers: one sets and clears the syncing flags, the other registers the device if needed,
 * asks the portal, has the playlists reconciled and writes the new state. True means the sync
 * reached its end, even if single imports failed; portal failures go into the state and give
 * false.
 */
#include "application/player_controller.h"
#include "application/player_controller_companion_shared.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

namespace {

// One gives "Synced 1 cloud playlist."; 0 and 2 take the plural.
QString syncConfirmation(int64_t count) {
    return QStringLiteral("Synced %1 cloud playlist%2.").arg(count).arg(count == 1 ? "" : "s");
}

} // namespace

// ------------------------------------------------------------------------------ one run at a time

QCoro::Task<bool> PlayerController::reloadCompanionAndPlaylists(bool skipUnchangedProviderRefetch) {
    const std::weak_ptr<bool> alive = m_alive;
    // Raised before anything is awaited, so a run already under way is outdated from this moment.
    const int64_t generation = ++m_companionReloadGeneration;
    const std::shared_ptr<const async::SharedTask<bool>> earlier = m_companionReloadFuture;

    std::shared_ptr<const async::SharedTask<bool>> run;
    if (earlier && !earlier->isFinished()) {
        // The earlier run stops at its next check; this one starts once it has ended, however it ended.
        m_importTracker.cancelCurrent();
        m_catalogSyncTracker.cancelCurrent();
        // Has no captures on purpose: the closure is gone when this block ends, while the
        // coroutine goes on. Parameters are copied into its frame and survive.
        const auto chained = [](PlayerController *self, std::weak_ptr<bool> alive,
                                std::shared_ptr<const async::SharedTask<bool>> earlier, int64_t generation,
                                bool skip) -> QCoro::Task<bool> {
            try {
                co_await earlier->wait();
            } catch (...) {
            }
            if (alive.expired()) co_return false;
            // With three calls in a row, the second finds its number outdated when the first ends
            // and returns false, and the third then does the work.
            co_return co_await self->_reloadCompanionAndPlaylistsInternal(generation, skip);
        };
        run = std::make_shared<const async::SharedTask<bool>>(
            chained(this, alive, earlier, generation, skipUnchangedProviderRefetch));
    } else {
        run = std::make_shared<const async::SharedTask<bool>>(
            _reloadCompanionAndPlaylistsInternal(generation, skipUnchangedProviderRefetch));
    }
    // A run that has already finished is not kept, as there is nothing left to wait for.
    if (!alive.expired() && !run->isFinished()) m_companionReloadFuture = run;

    std::exception_ptr failure;
    bool completed = false;
    try {
        completed = co_await run->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // The comparison protects a newer call's task, which may have replaced this one during the
    // wait.
    if (!alive.expired() && m_companionReloadFuture == run) m_companionReloadFuture.reset();
    if (failure) std::rethrow_exception(failure);
    co_return completed;
}

QCoro::Task<bool> PlayerController::_reloadCompanionAndPlaylistsInternal(int64_t generation,
                                                                         bool skipUnchangedProviderRefetch) {
    const std::weak_ptr<bool> alive = m_alive;
    // Catches a chained run that was overtaken while it waited, before it touches any flags.
    if (!_isCompanionReloadCurrent(generation)) co_return false;
    // The catalogue completion goes on: the start-up restore starts one right before the start-up sync, and
    // the sync cancels it itself where it replaces or removes sources.
    m_isCompanionReloadRunning = true;
    m_companionState =
        m_companionState.copyWith({.isSyncing = true, .clearLastSyncError = true, .clearLastSyncMessage = true});
    emit changed();

    // The exception is held back so that the closing step also runs after a failure; it is passed
    // on afterwards.
    bool completed = false;
    std::exception_ptr failure;
    try {
        completed = co_await _runCompanionSync(generation, skipUnchangedProviderRefetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing step: a superseded run leaves the flags to the newer one.
    if (!alive.expired() && _isCompanionReloadCurrent(generation)) {
        m_isCompanionReloadRunning = false;
        // A completed sync has already cleared the flag and announced it, so this is for runs that
        // ended before that.
        if (m_companionState.isSyncing()) {
            m_companionState = m_companionState.copyWith({.isSyncing = false});
            emit changed();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return completed;
}

QCoro::Task<bool> PlayerController::_runCompanionSync(int64_t generation, bool skipUnchangedProviderRefetch) {
    const std::weak_ptr<bool> alive = m_alive;
    const auto current = [this, &alive, generation] {
        return !alive.expired() && _isCompanionReloadCurrent(generation);
    };

    // The local copy keeps the task alive during the wait, even if the member is reset meanwhile.
    if (const std::shared_ptr<const async::SharedTask<void>> restore = m_pendingLaunchRestore) {
        co_await restore->wait();
        if (!current()) co_return false;
    }
    if (const std::shared_ptr<const async::SharedTask<void>> registration = _runningCompanionRegistration()) {
        co_await registration->wait();
        if (!current()) co_return false;
    }
    CompanionDeviceIdentity identity = co_await _companionIdentityOrLoad();
    if (!current()) co_return false;
    m_companionState = syncingCompanionState(m_companionState, identity);
    emit changed();

    // Checks again before writing, so an overtaken run does not put its failure over the newer
    // run's state. Returns false so that callers can return its result directly.
    const auto offline = [this, &current, &identity](std::exception_ptr failure) {
        if (current()) _applyCompanionOfflineFallback(identity, failure);
        return false;
    };

    std::optional<CompanionSyncResponse> reply;
    std::exception_ptr failure;
    try {
        // A registration counts for one portal address: if the identity now names another, the
        // device is registered again.
        if (!m_companionState.isRegisteredOnServer() || m_companionRegisteredBaseUrl != identity.portalBaseUrl()) {
            // A failed request has put the state offline already; the sync is still tried.
            co_await bootstrapCompanionDevice(true);
            if (!current()) co_return false;
            // Registering may have changed the identity, so the request uses the current one, or
            // the old one if none is set.
            identity = m_companionIdentity.value_or(identity);
        }
        // A co_await is not allowed inside a catch block, so the exception is kept and dealt with
        // after it.
        std::exception_ptr refused;
        try {
            reply = co_await m_companionPortalClient->syncDeviceAndPlaylists(identity);
        } catch (...) {
            refused = std::current_exception();
        }
        if (!current()) co_return false;
        if (refused) {
            if (!isDeviceNotRegistered(refused)) std::rethrow_exception(refused);
            m_companionRegisteredBaseUrl.reset();
            co_await bootstrapCompanionDevice(true);
            if (!current()) co_return false;
            identity = m_companionIdentity.value_or(identity);
            // Tried once more only; a second refusal goes to the outer handler and ends in the
            // offline state.
            reply = co_await m_companionPortalClient->syncDeviceAndPlaylists(identity);
            if (!current()) co_return false;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return offline(failure);

    std::optional<CloudImportTally> reconciled;
    try {
        reconciled = co_await _reconcileCloudPlaylists(generation, *reply, skipUnchangedProviderRefetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // An exception from reconciliation takes the same offline path, whereas an empty result leaves
    // the state to the newer run.
    if (failure) co_return offline(failure);
    if (!reconciled) co_return false;
    const CloudImportTally &tally = *reconciled;

    const int64_t cloudCount = _cloudSourceCount();
    m_logger.info(kCompanionSyncLogTag,
                  QStringLiteral("Cloud sync completed for %1: syncedCloudPlaylistCount=%2, totalSavedSources=%3, "
                                 "activeSourceId=%4, hasLoadedCatalog=%5")
                      .arg(identity.deviceId())
                      .arg(cloudCount)
                      .arg(m_savedSourceRecords.size())
                      .arg(m_activeSourceId.value_or(QStringLiteral("null")), flagText(m_playlist != nullptr)));

    // A failed import reads as a failure, not as a synced playlist.
    std::optional<QString> syncError = reply->syncBlockedReason;
    if (!syncError && tally.failed > 0)
        syncError =
            QStringLiteral("%1 of %2 cloud playlists could not be imported.").arg(tally.failed).arg(tally.started);
    std::optional<QString> confirmation;
    // With four playlists unchanged and one failed, the texts are "Synced 4 cloud playlists." and
    // "1 of 1 cloud playlists could not be imported.", since unchanged ones are not counted as
    // started.
    if (reply->syncAllowed) confirmation = syncConfirmation(tally.failed > 0 ? tally.importedOrUnchanged : cloudCount);

    m_companionRegisteredBaseUrl = identity.portalBaseUrl();
    m_pairingSessionError.reset();
    // Built anew rather than with copyWith, so texts from an earlier sync do not linger.
    m_companionState = CompanionDeviceState({
        .deviceId = identity.deviceId(),
        .nickname = reply->nickname,
        .portalBaseUrl = identity.portalBaseUrl(),
        .isRegisteredOnServer = true,
        .isLinkedToAccount = reply->isLinked,
        .ownerEmailMasked = reply->ownerEmailMasked,
        .isSyncing = false,
        .lastSyncMessage = std::move(confirmation),
        .lastSyncError = std::move(syncError),
        .syncedCloudPlaylistCount = cloudCount,
    });
    emit changed();
    co_return true;
}

} // namespace nimbral
