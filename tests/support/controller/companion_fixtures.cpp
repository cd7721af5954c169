/*
 * Builds the identities, portal replies, cloud playlists and failures that companion tests feed to
 * the fakes. Most functions only fill a value with fixed, recognisable data and let the caller
 * vary the fields a case is about. registerCompanionDevice() goes further: it queues a reply on
 * the rig's portal and drives the controller through a registration.
 */
#include "support/controller/companion_fixtures.h"

#include "infrastructure/companion/companion_portal_exception.h"
#include "support/controller/controller_rig.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral::testing {

// The hash and the secret are padded with a repeated letter to a fixed length, so two identities
// differ only in device id and portal address.
CompanionDeviceIdentity companionIdentity(const QString &deviceId, const QString &portalBaseUrl) {
    return CompanionDeviceIdentity({
        .deviceId = deviceId,
        .hardwareFingerprintHash = QString(64, QLatin1Char('a')),
        .deviceSecret = QStringLiteral("zed_eda_") + QString(64, QLatin1Char('b')),
        .portalBaseUrl = portalBaseUrl,
    });
}

CompanionBootstrapResponse bootstrapReply(const QString &deviceId, const QString &nickname) {
    return {.deviceId = deviceId,
            .nickname = nickname,
            .isLinked = true,
            .ownerEmailMasked = QStringLiteral("a***@example.test")};
}

CompanionSyncResponse syncReply(std::vector<CloudSyncedPlaylist> playlists, bool syncAllowed,
                                std::optional<QString> syncBlockedReason) {
    return {.syncAllowed = syncAllowed,
            .syncBlockedReason = std::move(syncBlockedReason),
            .nickname = QStringLiteral("Den TV"),
            .isLinked = true,
            .ownerEmailMasked = QStringLiteral("a***@example.test"),
            .playlists = std::move(playlists)};
}

// The expiry is absolute, not relative to a clock: it lies 600000 ms, ten minutes, after the time
// at which ControllerRig starts its fake clock. A case that advances the clock further sees the
// session expired.
CompanionPairingSession pairingSession(const QString &sessionId) {
    return CompanionPairingSession({.sessionId = sessionId,
                                    .intent = QStringLiteral("playlists"),
                                    .pairingCode = QStringLiteral("123-456"),
                                    .matchingConfirmationCode = QStringLiteral("42"),
                                    .qrTargetUrl = QStringLiteral("https://portal.example.test/pair/") + sessionId,
                                    .expiresAt = Instant::fromMillis(1'760'000'600'000, false)});
}

CloudSyncedPlaylist xtreamCloudPlaylist(const QString &id, const QString &name, const QString &serverUrl,
                                        const QString &username, const QString &password) {
    return CloudSyncedPlaylist({.id = id,
                                .name = name,
                                .sourceType = QStringLiteral("xtream"),
                                .serverUrl = serverUrl,
                                .username = username,
                                .password = password});
}

// The server address, user name and password are left at their defaults, as only the xtream kind
// sets them.
CloudSyncedPlaylist m3uCloudPlaylist(const QString &id, const QString &name, const QString &m3uUrl) {
    return CloudSyncedPlaylist({.id = id, .name = name, .sourceType = QStringLiteral("m3u"), .m3uUrl = m3uUrl});
}

// Wrapped as an exception_ptr so that it can go straight to CallScript::failNext() or
// failAlways().
std::exception_ptr portalFailure(const QString &code, const QString &message) {
    return std::make_exception_ptr(CompanionPortalException(code, message));
}

// The reply must be queued before the bootstrap runs, because the fake portal answers from that
// queue. clearCalls() empties only the portal script's own record; the rig's shared journal still
// holds the bootstrap call.
void registerCompanionDevice(ControllerRig &rig, PlayerControllerPeer &controller) {
    rig.companionPortal->bootstraps.push(bootstrapReply());
    runTask(controller.bootstrapCompanionDevice(true));
    EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
    rig.companionPortal->script.clearCalls();
}

} // namespace nimbral::testing
