/*
 * Registers this device with the companion portal, requests pairing sessions and moves the device
 * to another portal address, with m_companionState as the view of it for the interface. The
 * identity comes from the vault and is then kept in m_companionIdentity. Registration is a shared
 * task that several callers can wait for, and a generation number makes a superseded run drop its
 * result. Pairing needs a registration at the current address and runs one first if there is none.
 * The controller may be destroyed during an await, so the coroutines test a weak pointer before
 * they use members again.
 */
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "application/player_controller_companion_shared.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "infrastructure/companion/companion_portal_exception.h"

namespace nimbral {

namespace {

const QString kDeviceNotRegistered = QStringLiteral("DEVICE_NOT_REGISTERED");

// Blanks between trailing slashes go too, so an address of blanks and slashes leaves nothing.
QString withoutTrailingSlashesOrBlanks(QString address) {
    // One character goes per round, so mixed endings are handled: "portal/ /" becomes "portal",
    // and "/ /" becomes empty, which the address update ignores.
    while (!address.isEmpty() && (address.back() == u'/' || text::isTrimSpace(address.back().unicode())))
        address.chop(1);
    return address;
}

} // namespace

// Rethrows the captured exception to find its type, so the pointer must not be null. A portal
// failure gives its own message unchanged, other standard exceptions pass through the sanitizer,
// and anything else gets a fixed text.
QString companionFailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CompanionPortalException &portal) {
        return portal.message();
    } catch (const std::exception &other) {
        return SafeLogger::sanitizeText(failureTextForm(other));
    } catch (...) {
        return QStringLiteral("Unknown failure.");
    }
}

// Fields not named here, such as the nickname and the link to an account, carry over, so a device
// that was linked still appears linked while it syncs.
CompanionDeviceState syncingCompanionState(const CompanionDeviceState &state, const CompanionDeviceIdentity &identity) {
    return state.copyWith({.deviceId = identity.deviceId(),
                           .portalBaseUrl = identity.portalBaseUrl(),
                           .isSyncing = true,
                           .clearLastSyncError = true,
                           .clearLastSyncMessage = true});
}

// True only for the portal's own refusal with this code. Every other failure gives false, so
// pairing does not answer it with a new registration.
bool isDeviceNotRegistered(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CompanionPortalException &portal) {
        return portal.code() == kDeviceNotRegistered;
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------------------------ identity

QCoro::Task<CompanionDeviceIdentity> PlayerController::_companionIdentityOrLoad() {
    if (m_companionIdentity) co_return CompanionDeviceIdentity(*m_companionIdentity);
    const std::weak_ptr<bool> alive = m_alive;
    CompanionDeviceIdentity loaded = co_await m_companionIdentityVault->loadOrCreateIdentity();
    // With the controller gone no member may be read, but the awaiting coroutine still needs a
    // value, so it gets the loaded identity.
    if (alive.expired()) co_return loaded;
    // An identity stored while the load ran (an address change, a portal-assigned id) is newer than the file's.
    if (!m_companionIdentity) m_companionIdentity = std::move(loaded);
    co_return CompanionDeviceIdentity(*m_companionIdentity); // a copy: co_return moves from an lvalue
}

QCoro::Task<> PlayerController::_loadLocalCompanionIdentityOnLaunch() {
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        CompanionDeviceIdentity loaded = co_await m_companionIdentityVault->loadOrCreateIdentity();
        if (alive.expired()) co_return;
        if (!m_companionIdentity) m_companionIdentity = std::move(loaded);
        // Read from the member, not from loaded: loaded may have been moved from, or be older than
        // an identity stored during the wait.
        m_companionState = m_companionState.copyWith(
            {.deviceId = m_companionIdentity->deviceId(), .portalBaseUrl = m_companionIdentity->portalBaseUrl()});
        emit changed();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The log is a member too, so even the failure path has to test that the controller still
    // exists.
    if (alive.expired()) co_return;
    QString text = QStringLiteral("Unknown failure.");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        text = failureTextForm(error);
    } catch (...) {
    }
    m_logger.warning(QString::fromUtf8(kLogTag),
                     QStringLiteral("Failed to load local companion identity: ") + SafeLogger::sanitizeText(text));
}

int64_t PlayerController::_cloudSourceCount() const {
    return std::count_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(), [](const SavedSourceRecord &record) {
        return record.sourceId().startsWith(kCloudSourcePrefix);
    });
}

// ------------------------------------------------------------------------------ registration

std::shared_ptr<const async::SharedTask<void>> PlayerController::_runningCompanionRegistration() const {
    // A finished task is not handed out, since waiting for it would only return its old result;
    // the caller then starts a new registration.
    if (m_companionBootstrapFuture && !m_companionBootstrapFuture->isFinished()) return m_companionBootstrapFuture;
    return nullptr;
}

QCoro::Task<> PlayerController::bootstrapCompanionDevice(bool quiet, bool forceRestart) {
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<const async::SharedTask<void>> registration;
    // A caller that joins a running registration gets that run's behaviour, so its own quiet value
    // has no effect.
    if (!forceRestart) registration = _runningCompanionRegistration();
    if (!registration) {
        // Raising the number retires a run still in progress: if that one holds 4 and the counter
        // is now 5, its current() turns false and its reply is dropped.
        const int64_t generation = ++m_companionBootstrapGeneration;
        registration =
            std::make_shared<const async::SharedTask<void>>(_bootstrapCompanionDeviceInternal(generation, quiet));
        m_companionBootstrapFuture = registration;
    }
    std::exception_ptr failure;
    try {
        // The local pointer keeps the task alive during the wait, even if a forced restart
        // replaces the member meanwhile.
        co_await registration->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // Clears the member only if it still holds this task; otherwise a newer registration would be
    // lost to those who want to join it. The failure is rethrown after this, so the cleanup
    // happens either way.
    if (!alive.expired() && m_companionBootstrapFuture == registration) m_companionBootstrapFuture.reset();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> PlayerController::_bootstrapCompanionDeviceInternal(int64_t generation, bool quiet) {
    const std::weak_ptr<bool> alive = m_alive;
    // The weak pointer is tested first because the generation is a member and must not be read
    // once the controller is gone.
    const auto current = [this, &alive, generation] {
        return !alive.expired() && generation == m_companionBootstrapGeneration;
    };
    // Stands outside the try block, so a failing identity load reaches the waiters as an
    // exception, while a portal failure ends in the offline state without one.
    CompanionDeviceIdentity identity = co_await _companionIdentityOrLoad();
    if (!current()) co_return;

    // A quiet run skips only this interim state; its outcome is still signalled.
    if (!quiet) {
        m_companionState = syncingCompanionState(m_companionState, identity);
        emit changed();
    }

    std::exception_ptr failure;
    try {
        const CompanionBootstrapResponse reply =
            co_await m_companionPortalClient->bootstrapDevice(identity, m_companionState.nickname());
        if (!current()) co_return;
        if (!reply.deviceId.isEmpty() && reply.deviceId != identity.deviceId()) {
            // The portal knows this device by another id; the fingerprint and secret stay.
            identity = identity.copyWith({.deviceId = reply.deviceId});
            // Set before the save is awaited, so a coroutine asking for the identity meanwhile
            // already gets the new id. If the save fails, the device is shown as not registered.
            m_companionIdentity = identity;
            co_await m_companionIdentityVault->saveIdentity(identity);
            if (!current()) co_return;
        }

        // Remembers which address accepted the device; pairing compares it with the identity's
        // current address.
        m_companionRegisteredBaseUrl = identity.portalBaseUrl();
        m_pairingSessionError.reset();
        // Built anew instead of copied, so an earlier account link or owner does not survive a
        // reply without one. The syncing flag follows a reload that may still be running.
        m_companionState = CompanionDeviceState({
            .deviceId = identity.deviceId(),
            .nickname = reply.nickname,
            .portalBaseUrl = identity.portalBaseUrl(),
            .isRegisteredOnServer = true,
            .isLinkedToAccount = reply.isLinked,
            .ownerEmailMasked = reply.ownerEmailMasked,
            .isSyncing = m_isCompanionReloadRunning,
            .lastSyncMessage = m_companionState.lastSyncMessage(),
            .lastSyncError = std::nullopt,
            .syncedCloudPlaylistCount = _cloudSourceCount(),
        });
        emit changed();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A superseded run does not report its failure, which would overwrite the state of the newer
    // one.
    if (current()) _applyCompanionOfflineFallback(identity, failure);
}

void PlayerController::_applyCompanionOfflineFallback(const CompanionDeviceIdentity &identity,
                                                      std::exception_ptr failure) {
    // The nickname and account link stay as last known. Marking the device as not registered makes
    // the next pairing request register it again.
    m_companionState = m_companionState.copyWith({.deviceId = identity.deviceId(),
                                                  .portalBaseUrl = identity.portalBaseUrl(),
                                                  .isRegisteredOnServer = false,
                                                  .isSyncing = false,
                                                  .lastSyncError = companionFailureMessage(failure),
                                                  .clearLastSyncMessage = true});
    emit changed();
}

// ------------------------------------------------------------------------------ pairing

QCoro::Task<> PlayerController::generateCompanionPairingSession(QString intent) {
    // A second request during a running one returns at once and does not wait for its session.
    if (m_isGeneratingPairingSession) co_return;
    const std::weak_ptr<bool> alive = m_alive;
    m_isGeneratingPairingSession = true;
    m_pairingSessionError.reset();
    emit changed();

    std::optional<CompanionPairingSession> session;
    std::exception_ptr failure;
    try {
        if (const auto registration = _runningCompanionRegistration()) {
            co_await registration->wait();
            if (alive.expired()) co_return;
        }
        CompanionDeviceIdentity identity = co_await _companionIdentityOrLoad();
        if (alive.expired()) co_return;
        // Being registered is not enough: after a change of address the registration belongs to
        // the old portal.
        if (!m_companionState.isRegisteredOnServer() || m_companionRegisteredBaseUrl != identity.portalBaseUrl()) {
            co_await bootstrapCompanionDevice(true);
            if (alive.expired()) co_return;
            // The registration may have brought another device id, so the identity is read again
            // before it is sent.
            identity = m_companionIdentity.value_or(identity);
        }

        std::exception_ptr refused;
        try {
            session = co_await m_companionPortalClient->createPairingSession(identity, intent);
        } catch (...) {
            // The failure is carried out of the handler because the retry has to await, which C++
            // does not allow inside a catch block.
            refused = std::current_exception();
        }
        if (alive.expired()) co_return;
        if (refused) {
            if (!isDeviceNotRegistered(refused)) std::rethrow_exception(refused);
            // The portal does not know this device although it was taken as registered. It is
            // registered anew and the request repeated once; a second refusal goes to the outer
            // handler and is shown.
            m_companionRegisteredBaseUrl.reset();
            co_await bootstrapCompanionDevice(true);
            if (alive.expired()) co_return;
            session =
                co_await m_companionPortalClient->createPairingSession(m_companionIdentity.value_or(identity), intent);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return;

    // While the controller lives, success and failure both arrive here, so the flag cannot stay
    // set and block later requests.
    m_isGeneratingPairingSession = false;
    if (failure) {
        // The session shown before stays.
        m_pairingSessionError = companionFailureMessage(failure);
    } else {
        m_pairingSession = std::move(session);
        m_pairingSessionError.reset();
        m_companionState = m_companionState.copyWith({.clearLastSyncError = true});
    }
    emit changed();
}

// ------------------------------------------------------------------------------ portal address

QCoro::Task<> PlayerController::updateCompanionPortalBaseUrl(QString portalBaseUrl) {
    const QString address = withoutTrailingSlashesOrBlanks(text::trim(portalBaseUrl));
    // An input of only blanks and slashes is ignored, and the present address stays.
    if (address.isEmpty()) co_return;
    const std::weak_ptr<bool> alive = m_alive;
    const CompanionDeviceIdentity identity = co_await _companionIdentityOrLoad();
    if (alive.expired()) co_return;
    // Not validated here: the portal client refuses an address that breaks its HTTPS rule, which ends the
    // registration offline with that message.
    const CompanionDeviceIdentity moved = identity.copyWith({.portalBaseUrl = address});
    // Saved before the members change: if this throws, the controller keeps the old address and
    // the caller gets the failure.
    co_await m_companionIdentityVault->saveIdentity(moved);
    if (alive.expired()) co_return;

    m_companionIdentity = moved;
    // The registration mark and the pairing session belong to the old address and must not be used
    // with the new one.
    m_companionRegisteredBaseUrl.reset();
    m_pairingSession.reset();
    m_pairingSessionError.reset();
    m_companionState = m_companionState.copyWith({.deviceId = moved.deviceId(),
                                                  .portalBaseUrl = moved.portalBaseUrl(),
                                                  .isRegisteredOnServer = false,
                                                  .clearLastSyncError = true,
                                                  .clearLastSyncMessage = true});
    emit changed();
    // Forces a restart, because joining a registration already under way could mean waiting for
    // the old address.
    co_await bootstrapCompanionDevice(false, true);
}

} // namespace nimbral
