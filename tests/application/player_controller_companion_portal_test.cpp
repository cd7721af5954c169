/*
 * Runs the controller's companion device flow end to end: creating an identity, registering,
 * syncing cloud playlists and pairing, plus two ways of ending offline. The fixture ties a
 * ControllerRig, a loopback server with scripted routes and a LoopbackCompanion together; a test
 * scripts its routes first, builds the controller for a portal address and runs its tasks to
 * completion. Results are checked in three places: the requests the server recorded, the
 * controller's state, and the identity file read back through a separate vault.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "infrastructure/companion/companion_identity_vault.h"
#include "support/controller/controller_rig.h"
#include "support/controller/loopback_companion.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

// The controller with the real identity vault and portal client, against scripted portal routes on loopback.
namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::LoopbackHttpServer;
using testing::PlayerControllerPeer;
using testing::RecordedRequest;
using testing::runTask;
using testing::ScriptedResponse;

using testing::deadPortalAddress;
using testing::LoopbackCompanion;

ScriptedResponse json(int status, QByteArray body) {
    return testing::jsonReply(status, std::move(body));
}

// Each test gets its own rig, server and companion, so stored identities and recorded requests do
// not carry over.
class PlayerControllerCompanionPortal : public ::testing::Test {
protected:
    void TearDown() override {
        // Detached tasks are given the chance to end while the controller, the server and the rig
        // still exist, and only then is the controller destroyed.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        m_controller.reset();
    }

    // The fixture keeps ownership and the reference is valid until TearDown or another build,
    // which would destroy the controller made before.
    PlayerControllerPeer &build(const QString &portalBaseUrl) {
        m_controller = companion.build(portalBaseUrl);
        return *m_controller;
    }

    // What the identity file holds now, read by a vault of its own.
    CompanionDeviceIdentity storedIdentity() { return runTask(companion.makeIdentityVault()->loadOrCreateIdentity()); }

    // Paths come in the order the requests arrived, so comparing the list checks sequence and
    // count together.
    QStringList requestPaths() const {
        QStringList paths;
        for (const RecordedRequest &request : server.requests())
            paths.append(QString::fromUtf8(request.target));
        return paths;
    }

    // Declaration order matters: companion is constructed from rig and so must follow it, and
    // m_controller comes last so that it is destroyed before the things it was built with.
    ControllerRig rig;
    LoopbackHttpServer server;
    LoopbackCompanion companion{rig};
    std::unique_ptr<PlayerControllerPeer> m_controller;
};

TEST_F(PlayerControllerCompanionPortal, ANewDeviceRegistersTakesItsPortalIdSyncsAndPairs) {
    // The portal assigns its own device id, sent here in lower case with spaces around it. It has
    // to be stored and sent as "ZIV-PORT-AL00-0001".
    server.route("/api/device/bootstrap", json(200, R"({"device":{"deviceId":" ziv-port-al00-0001 ","isLinked":true,)"
                                                    R"("ownerEmailMasked":"a***@example.test","nickname":"Den TV"}})"));
    // The device part of this reply carries no deviceId, so the id assigned at bootstrap must
    // survive the sync.
    server.route("/api/device/sync",
                 json(200, R"({"device":{"isLinked":true,"ownerEmailMasked":"a***@example.test","nickname":"Den TV"},)"
                           R"("syncAllowed":true,"playlists":[{"id":"p1","name":"Family","sourceType":"xtream",)"
                           R"("credentials":{"serverUrl":"http://tv.example.test:8080","username":"bob",)"
                           R"("password":"cloud-pass-77"}}]})"));
    server.route("/api/device/pairing-session",
                 json(200, R"({"sessionId":"s1","intent":"playlists","pairingCode":"123-456",)"
                           R"("matchingConfirmationCode":"42","qrTargetUrl":"https://portal.example.test/pair/s1",)"
                           R"("expiresAt":"2030-01-01T00:00:00Z","ttlSeconds":600})"));
    PlayerControllerPeer &controller = build(server.baseUrl());

    // Start-up: the placeholder gives way to a new identity before anything is sent.
    runTask(controller._loadLocalCompanionIdentityOnLaunch());
    // Copied now, because the portal's id replaces it in the state further down.
    const QString createdId = controller.companionState().deviceId();
    EXPECT_TRUE(
        QRegularExpression("^ZIV-[0-9A-HJ-NP-Z]{4}-[0-9A-HJ-NP-Z]{4}-[0-9A-HJ-NP-Z]{4}$").match(createdId).hasMatch())
        << createdId.toStdString();
    EXPECT_EQ(controller.companionState().portalBaseUrl(), server.baseUrl());
    EXPECT_TRUE(server.requests().isEmpty());
    // Kept for comparison: registration may change the id, but the secret and the fingerprint hash
    // must stay as created here.
    const CompanionDeviceIdentity created = storedIdentity();
    EXPECT_EQ(created.deviceId(), createdId);

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    runTask(controller.generateCompanionPairingSession("playlists"));

    EXPECT_EQ(requestPaths(),
              (QStringList{"/api/device/bootstrap", "/api/device/sync", "/api/device/pairing-session"}));
    // The first request still carries the locally created id, as the portal's answer is not known
    // yet. From the second on the assigned id is used, along with the unchanged device secret.
    const QList<RecordedRequest> &requests = server.requests();
    EXPECT_EQ(requests[0].header("x-nimbral-device-id"), createdId.toUtf8());
    EXPECT_EQ(requests[1].header("x-nimbral-device-id"), "ZIV-PORT-AL00-0001");
    EXPECT_EQ(requests[2].header("x-nimbral-device-id"), "ZIV-PORT-AL00-0001");
    EXPECT_EQ(requests[1].header("x-nimbral-device-key"), created.deviceSecret().toUtf8());

    const CompanionDeviceIdentity assigned = storedIdentity();
    EXPECT_EQ(assigned.deviceId(), u"ZIV-PORT-AL00-0001");
    EXPECT_EQ(assigned.deviceSecret(), created.deviceSecret());
    EXPECT_EQ(assigned.hardwareFingerprintHash(), created.hardwareFingerprintHash());

    const CompanionDeviceState &state = controller.companionState();
    EXPECT_EQ(state.deviceId(), u"ZIV-PORT-AL00-0001");
    EXPECT_TRUE(state.isRegisteredOnServer());
    EXPECT_TRUE(state.isLinkedToAccount());
    EXPECT_EQ(state.nickname(), u"Den TV");
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 1);
    // The list size is asserted first because front() on an empty list is undefined. The source id
    // is built from the playlist's id, "p1" giving "src_cloud_p1", and its password is found in
    // the vault under that same id.
    ASSERT_EQ(controller.savedSources().size(), 1u);
    EXPECT_EQ(controller.savedSources().front().sourceId(), u"src_cloud_p1");
    EXPECT_EQ(runTask(rig.vault->loadSecret("src_cloud_p1"))->xtreamPassword(),
              std::optional<QString>("cloud-pass-77"));
    ASSERT_TRUE(controller.pairingSession());
    EXPECT_EQ(controller.pairingSession()->pairingCode(), u"123-456");

    // Secrets travel to the portal and the vault, never into the log.
    for (const SafeLogEntry &entry : rig.logger.entries()) {
        EXPECT_FALSE(entry.message().contains(created.deviceSecret())) << entry.message().toStdString();
        EXPECT_FALSE(entry.message().contains(u"cloud-pass-77")) << entry.message().toStdString();
    }
}

// Spaces and trailing slashes are removed before the address is stored. It is kept even though it
// is refused for use, and the refusal shows as a sync error in the state, with syncing ended.
TEST_F(PlayerControllerCompanionPortal, APlainHttpPublicAddressIsStoredAndEndsOfflineWithoutARequest) {
    PlayerControllerPeer &controller = build(server.baseUrl());
    runTask(controller._loadLocalCompanionIdentityOnLaunch());

    runTask(controller.updateCompanionPortalBaseUrl(" http://portal.example.test// "));
    EXPECT_EQ(storedIdentity().portalBaseUrl(), u"http://portal.example.test");
    const CompanionDeviceState &state = controller.companionState();
    EXPECT_EQ(state.portalBaseUrl(), u"http://portal.example.test");
    EXPECT_FALSE(state.isRegisteredOnServer());
    EXPECT_FALSE(state.isSyncing());
    EXPECT_EQ(state.lastSyncError(),
              std::optional<QString>("Remote DarezaZuruvo Companion backend must use HTTPS (https://...)."));
    // The server at the previous address must stay untouched as well: neither start-up nor the
    // address change may contact it.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PlayerControllerCompanionPortal, WithoutNetworkTheSyncEndsOfflineWithItsOwnMessage) {
    PlayerControllerPeer &controller = build(deadPortalAddress());
    // Identity loading is not called beforehand, so the reload has to create the identity itself.
    // The file checked at the end shows it was written even though the portal could not be
    // reached.
    EXPECT_FALSE(runTask(controller.reloadCompanionAndPlaylists(true)));
    const CompanionDeviceState &state = controller.companionState();
    EXPECT_FALSE(state.isRegisteredOnServer());
    EXPECT_FALSE(state.isSyncing());
    EXPECT_EQ(state.lastSyncError(), std::optional<QString>("Could not reach companion server during Reload sync."));
    EXPECT_TRUE(controller.savedSources().empty());
    EXPECT_TRUE(QFileInfo::exists(rig.vault->directory() + "/" + CompanionIdentityVault::identityFileName()));
}

} // namespace
} // namespace nimbral
