/*
 * Exercises how the controller keeps its companion device state in step with a stored identity and
 * a remote portal, from launch through registration and pairing to a change of portal address.
 * Replies and failures are queued on the rig's portal and identity store before a coroutine
 * starts, because the controller's calls consume them in order. runTask then drives the coroutine
 * to its end, and the checks read both the visible state and the portal's record of calls. Where
 * requests must overlap, hold keeps them unanswered until release, so the state in between can be
 * examined.
 */
#include "application/player_controller.h"

#include "support/controller/companion_fixtures.h"
#include "support/controller/controller_rig.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbral {
namespace {

using testing::bootstrapReply;
using testing::companionIdentity;
using testing::ControllerRig;
using testing::kCompanionDeviceId;
using testing::kCompanionPortalUrl;
using testing::pairingSession;
using testing::PlayerControllerPeer;
using testing::portalFailure;
using testing::registerCompanionDevice;
using testing::runTask;
using testing::syncReply;

// Differs from the id in the default identity, so a reply carrying it forces the controller to
// adopt and save a new id.
const QString kPortalAssignedId = QStringLiteral("ZIV-PORT-AL00-0001");
// The same text is expected in lastSyncError, which shows that a portal failure's message reaches
// the state unchanged.
const QString kUnreachable = QStringLiteral("Could not reach companion server (https://portal.example.test).");

// ---------------------------------------------------------------- start-up

TEST(PlayerControllerCompanion, TheLaunchShowsTheStoredIdentityWithoutAnyRequest) {
    ControllerRig rig;
    // Both id and address differ from the defaults, so the checks below prove that each one came
    // from the store.
    rig.companionIdentity->identities.push(companionIdentity("ZIV-NEW0-0000-0001", "https://other.example.test"));
    PlayerControllerPeer &controller = rig.build();
    // Pins the placeholder shown before the load; without this check the later comparison could
    // pass on a value that build() had already set.
    ASSERT_EQ(controller.companionState().deviceId(), u"JKY-8635-2775-8949");

    runTask(controller._loadLocalCompanionIdentityOnLaunch());
    EXPECT_EQ(controller.companionState().deviceId(), u"ZIV-NEW0-0000-0001");
    EXPECT_EQ(controller.companionState().portalBaseUrl(), u"https://other.example.test");
    // A stored identity says nothing about the portal, so the device stays unregistered until a
    // registration is answered.
    EXPECT_FALSE(controller.companionState().isRegisteredOnServer());
    // Id and address arrive in a single notification, so listeners do not see one without the
    // other.
    EXPECT_EQ(rig.notifications(), 1);
    EXPECT_TRUE(rig.companionPortal->script.calls().isEmpty());
}

TEST(PlayerControllerCompanion, AFailedIdentityLoadIsLoggedRedactedAndKeepsThePlaceholder) {
    ControllerRig rig;
    // The message carries a user name and password inside a URL, which gives the redaction
    // something to remove.
    rig.companionIdentity->script.failNext(
        "loadOrCreateIdentity", std::make_exception_ptr(std::runtime_error("cannot write http://u:pw@vault.test/x")));
    PlayerControllerPeer &controller = rig.build();
    // runTask passes on an exception that leaves the coroutine, as the EXPECT_THROW checks further
    // down rely on. Finishing normally here therefore shows that the launch handles the failure
    // itself.
    runTask(controller._loadLocalCompanionIdentityOnLaunch());

    EXPECT_EQ(controller.companionState().deviceId(), u"JKY-8635-2775-8949");
    // Nothing visible changed, so listeners are not told anything.
    EXPECT_EQ(rig.notifications(), 0);
    ASSERT_EQ(rig.logger.entries().size(), 1);
    const SafeLogEntry entry = rig.logger.entries().front();
    EXPECT_EQ(entry.tag(), u"PlayerController");
    EXPECT_EQ(entry.level(), LogLevel::warning);
    // The part between the slashes and the @ is replaced, while host and path stay, so the entry
    // still tells where the write failed.
    EXPECT_EQ(entry.message(), u"Failed to load local companion identity: cannot write http://<redacted>@vault.test/x");
}

// ---------------------------------------------------------------- registration

TEST(PlayerControllerCompanion, ARegistrationShowsThePortalsAnswer) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The count expected below is 2: src_cloud_a and src_cloud_c share an id prefix although their
    // kinds differ, while src_b has the same kind as the first and is left out. The id decides,
    // not the kind.
    controller.m_savedSourceRecords = {testing::storedRecord("src_cloud_a", SavedSourceKind::xtream),
                                       testing::storedRecord("src_b", SavedSourceKind::xtream),
                                       testing::storedRecord("src_cloud_c", SavedSourceKind::m3uUrl)};
    // Leftovers of earlier work are planted here and in the state below, so that the checks can
    // show a registration clearing them.
    controller.m_pairingSessionError = QStringLiteral("old pairing failure");
    // The state is replaced as a whole: copy its fields, edit the copy, build a new state. Values
    // not named here keep what they had.
    CompanionDeviceState::Fields before = controller.companionState().fields();
    before.lastSyncMessage = QStringLiteral("Synced 2 cloud playlists.");
    before.lastSyncError = QStringLiteral("old failure");
    controller.m_companionState = CompanionDeviceState(before);
    rig.companionPortal->bootstraps.push(bootstrapReply(kCompanionDeviceId, "Den TV"));

    runTask(controller.bootstrapCompanionDevice(false));
    const CompanionDeviceState &state = controller.companionState();
    // Without a nickname from the portal the request uses a general device name. A device already
    // registered sends its nickname, as the Den TV in a later pairing test shows.
    EXPECT_EQ(rig.companionPortal->script.calls(),
              QStringList{"bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Windows Desktop Player)"});
    EXPECT_EQ(state.deviceId(), kCompanionDeviceId);
    EXPECT_EQ(state.portalBaseUrl(), kCompanionPortalUrl);
    EXPECT_EQ(state.nickname(), u"Den TV");
    EXPECT_TRUE(state.isRegisteredOnServer());
    EXPECT_TRUE(state.isLinkedToAccount());
    EXPECT_EQ(state.ownerEmailMasked(), std::optional<QString>("a***@example.test"));
    EXPECT_FALSE(state.isSyncing());
    // Starting a loud registration cleared the message; the answer keeps what is left.
    EXPECT_EQ(state.lastSyncMessage(), std::nullopt);
    EXPECT_EQ(state.lastSyncError(), std::nullopt);
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 2);
    // The address is recorded together with the registration. A failed save of an assigned id
    // leaves it empty, and a registration at a new address replaces it.
    EXPECT_EQ(controller.m_companionRegisteredBaseUrl, std::optional<QString>(kCompanionPortalUrl));
    EXPECT_EQ(controller.pairingSessionError(), std::nullopt);
    // The pointer is cleared once the registration ends; left set, it would make a finished
    // registration look like one that later callers can join.
    EXPECT_EQ(controller.m_companionBootstrapFuture, nullptr);
}

TEST(PlayerControllerCompanion, APortalAssignedIdIsSavedAndSentByTheNextRequests) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.companionPortal->bootstraps.push(bootstrapReply(kPortalAssignedId));
    runTask(controller.bootstrapCompanionDevice(true));

    ASSERT_EQ(rig.companionIdentity->saved.size(), 1u);
    const CompanionDeviceIdentity &saved = rig.companionIdentity->saved.front();
    // The reference for what must not change: in the saved identity the id is new, while
    // fingerprint hash, secret and address still equal the default identity's.
    const CompanionDeviceIdentity original = companionIdentity();
    EXPECT_EQ(saved.deviceId(), kPortalAssignedId);
    EXPECT_EQ(saved.hardwareFingerprintHash(), original.hardwareFingerprintHash());
    EXPECT_EQ(saved.deviceSecret(), original.deviceSecret());
    EXPECT_EQ(saved.portalBaseUrl(), original.portalBaseUrl());
    EXPECT_EQ(controller.companionState().deviceId(), kPortalAssignedId);

    // The second half shows that the adopted id is used by other kinds of request, and not just
    // written to the store.
    rig.companionPortal->pairingSessions.push(pairingSession("s1"));
    rig.companionPortal->syncs.push(syncReply({}));
    runTask(controller.generateCompanionPairingSession("playlists"));
    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    // There is one bootstrapDevice in the whole list: adopting another id does not undo the
    // registration, so neither pairing nor reloading registers again.
    EXPECT_EQ(rig.companionPortal->script.calls(),
              (QStringList{"bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Windows Desktop Player)",
                           "createPairingSession(ZIV-PORT-AL00-0001, playlists)",
                           "syncDeviceAndPlaylists(ZIV-PORT-AL00-0001)"}));
}

TEST(PlayerControllerCompanion, AFailedSaveOfTheAssignedIdEndsOfflineWithTheNewIdKept) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.companionPortal->bootstraps.push(bootstrapReply(kPortalAssignedId));
    // The portal accepts the device, and the step that fails is the local write of the id it
    // assigned.
    rig.companionIdentity->script.failNext("saveIdentity", std::make_exception_ptr(std::runtime_error("disk full")));
    runTask(controller.bootstrapCompanionDevice(false));

    // An accepted registration does not count until the assigned id is stored, so a failed write
    // ends like a failed request.
    EXPECT_FALSE(controller.companionState().isRegisteredOnServer());
    EXPECT_EQ(controller.companionState().lastSyncError(), std::optional<QString>("disk full"));
    // The state keeps showing the assigned id even though the write failed; it does not fall back
    // to the earlier one.
    EXPECT_EQ(controller.companionState().deviceId(), kPortalAssignedId);
    EXPECT_EQ(controller.m_companionRegisteredBaseUrl, std::nullopt);
}

TEST(PlayerControllerCompanion, RegistrationsAreSharedAndAnAddressChangeSupersedesThem) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Both registrations have to be open at the same time, so no answer may arrive before the
    // release below.
    rig.companionPortal->script.hold("bootstrapDevice");
    // The first answer would assign an id; it must change nothing once superseded.
    rig.companionPortal->bootstraps.push(bootstrapReply(kPortalAssignedId, "Stale"));
    rig.companionPortal->bootstraps.push(bootstrapReply(kCompanionDeviceId, "Fresh"));

    // A QCoro task starts running when it is called, up to its first suspension. The request is
    // therefore already waiting when the second call is made.
    QCoro::Task<> first = controller.bootstrapCompanionDevice(true);
    QCoro::Task<> second = controller.bootstrapCompanionDevice(false);
    // The second caller joins the registration under way, although it is loud and the first is
    // quiet.
    EXPECT_EQ(rig.companionPortal->script.count("bootstrapDevice"), 1);

    QCoro::Task<> moving = controller.updateCompanionPortalBaseUrl("https://moved.example.test");
    // The address change does not join the running registration but sends its own request, hence
    // two waiting. It may need turns of the event loop to get that far, so the test spins instead
    // of checking at once.
    ASSERT_TRUE(testing::spinUntil([&] { return rig.companionPortal->script.waiting("bootstrapDevice") == 2; }));
    EXPECT_TRUE(controller.companionState().isSyncing()); // the address change registers loudly
    rig.companionPortal->script.release("bootstrapDevice");
    // The superseded task is awaited as well: it has to end without an exception even though its
    // answer is dropped.
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(moving));

    EXPECT_EQ(controller.companionState().nickname(), u"Fresh");
    EXPECT_EQ(controller.companionState().deviceId(), kCompanionDeviceId);
    EXPECT_EQ(controller.companionState().portalBaseUrl(), u"https://moved.example.test");
    EXPECT_EQ(controller.m_companionRegisteredBaseUrl, std::optional<QString>("https://moved.example.test"));
    ASSERT_EQ(rig.companionIdentity->saved.size(), 1u); // only the address change
    EXPECT_EQ(rig.companionIdentity->saved.front().portalBaseUrl(), u"https://moved.example.test");
    // Had the superseded answer been applied, the assigned id would appear here or in a second
    // saved identity.
    EXPECT_EQ(rig.companionIdentity->saved.front().deviceId(), kCompanionDeviceId);
}

TEST(PlayerControllerCompanion, OnlyALoudRegistrationOrARunningSyncShowsSyncing) {
    struct Case {
        bool quiet;
        bool reloadRunning;
        bool syncingWhileAsking;
        bool syncingAfter;
    };
    // In the last row a quiet registration runs during a reload: the flag is false while the
    // portal is asked, because a quiet call does not raise it, and true afterwards, because the
    // answered state takes it from the running reload. With no reload running, the flag ends
    // false, whether the call was loud or quiet.
    const Case cases[] = {
        {false, false, true, false},
        {true, false, false, false},
        {true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "quiet " << c.quiet << ", sync running " << c.reloadRunning);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The member is set by hand and no reload really runs, so a change of the syncing flag can
        // come from the registration alone.
        controller.m_isCompanionReloadRunning = c.reloadRunning;
        rig.companionPortal->bootstraps.push(bootstrapReply());
        rig.companionPortal->script.hold("bootstrapDevice");
        QCoro::Task<> registering = controller.bootstrapCompanionDevice(c.quiet);
        // Makes sure that the request is still unanswered; otherwise the next check would look at
        // the state after the registration.
        ASSERT_EQ(rig.companionPortal->script.waiting("bootstrapDevice"), 1);
        EXPECT_EQ(controller.companionState().isSyncing(), c.syncingWhileAsking);
        rig.companionPortal->script.release("bootstrapDevice");
        runTask(std::move(registering));
        EXPECT_EQ(controller.companionState().isSyncing(), c.syncingAfter);
        EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
    }
}

TEST(PlayerControllerCompanion, APortalFailureEndsOfflineAndOnlyAnIdentityFailureReachesTheCaller) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Leaves the device registered, linked and named Den TV with nothing in the portal's record of
    // calls, so the counts in the tests using it start at zero.
    registerCompanionDevice(rig, controller);
    controller.m_companionState = CompanionDeviceState([&] {
        CompanionDeviceState::Fields fields = controller.companionState().fields();
        fields.lastSyncMessage = QStringLiteral("Synced 1 cloud playlist.");
        return fields;
    }());
    rig.companionPortal->script.failNext("bootstrapDevice", portalFailure("NETWORK_UNREACHABLE", kUnreachable));
    // The device is registered already, yet the queued failure reaches the state below, so this
    // call with both arguments true does ask the portal again.
    runTask(controller.bootstrapCompanionDevice(true, true));

    const CompanionDeviceState &state = controller.companionState();
    EXPECT_FALSE(state.isRegisteredOnServer());
    EXPECT_FALSE(state.isSyncing());
    EXPECT_EQ(state.lastSyncError(), std::optional<QString>(kUnreachable));
    // The failure removes the old success message, so the state does not report a finished sync
    // beside an error.
    EXPECT_EQ(state.lastSyncMessage(), std::nullopt);
    EXPECT_EQ(state.nickname(), u"Den TV"); // nothing else changes
    EXPECT_TRUE(state.isLinkedToAccount());

    // A new rig is needed because the first controller already has its identity, and here the load
    // itself has to fail.
    ControllerRig fresh;
    PlayerControllerPeer &unloaded = fresh.build();
    fresh.companionIdentity->script.failNext("loadOrCreateIdentity",
                                             std::make_exception_ptr(std::runtime_error("no vault directory")));
    // Without an identity there is no device id to send, so the exception goes to the caller and
    // the portal is not asked. A portal failure, by contrast, ended in the state above.
    EXPECT_THROW(runTask(unloaded.bootstrapCompanionDevice(true)), std::runtime_error);
    EXPECT_TRUE(fresh.companionPortal->script.calls().isEmpty());
    // The shared future is cleared on this path too, so a later call can start over instead of
    // joining the failed attempt.
    EXPECT_EQ(unloaded.m_companionBootstrapFuture, nullptr);
}

// ---------------------------------------------------------------- pairing

TEST(PlayerControllerCompanion, PairingAnUnregisteredDeviceRegistersFirst) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.companionPortal->bootstraps.push(bootstrapReply());
    rig.companionPortal->pairingSessions.push(pairingSession("s1"));
    controller.m_companionState = controller.companionState().copyWith({.lastSyncError = QStringLiteral("offline")});
    runTask(controller.generateCompanionPairingSession("playlists"));

    // The order matters: the portal must know the device before it is asked for a pairing session.
    EXPECT_EQ(rig.companionPortal->script.calls(),
              (QStringList{"bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Windows Desktop Player)",
                           "createPairingSession(ZIV-AAAA-BBBB-CCCC, playlists)"}));
    ASSERT_TRUE(controller.pairingSession());
    EXPECT_EQ(controller.pairingSession()->sessionId(), u"s1");
    EXPECT_EQ(controller.pairingSessionError(), std::nullopt);
    EXPECT_EQ(controller.companionState().lastSyncError(), std::nullopt);
    // The flag has to be lowered at the end, since a call made while it is set is ignored, as the
    // next test shows.
    EXPECT_FALSE(controller.m_isGeneratingPairingSession);
}

TEST(PlayerControllerCompanion, PairingWhilePairingIsIgnored) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.companionPortal->pairingSessions.push(pairingSession("s1"));
    rig.companionPortal->script.hold("createPairingSession");

    QCoro::Task<> first = controller.generateCompanionPairingSession("playlists");
    EXPECT_TRUE(controller.m_isGeneratingPairingSession);
    // This call has to return while the first request is still held. If it waited for that
    // request, runTask could not finish, because the release comes after it.
    runTask(controller.generateCompanionPairingSession("playlists"));
    rig.companionPortal->script.release("createPairingSession");
    runTask(std::move(first));
    EXPECT_EQ(rig.companionPortal->script.count("createPairingSession"), 1);
    EXPECT_EQ(controller.pairingSession()->sessionId(), u"s1");
}

TEST(PlayerControllerCompanion, ADeviceUnknownToThePortalRegistersOnceAndAsksOnceMore) {
    struct Case {
        const char *name;
        bool secondRefusal;
        // The session id expected at the end: s2 is the new session, s0 the one planted before the
        // call.
        std::optional<QString> sessionId;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"the second request succeeds", false, QStringLiteral("s2"), std::nullopt},
        {"the second request is refused too", true, QStringLiteral("s0"), QStringLiteral("Device unknown.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        registerCompanionDevice(rig, controller);
        controller.m_pairingSession = pairingSession("s0");
        rig.companionPortal->bootstraps.push(bootstrapReply());
        rig.companionPortal->pairingSessions.push(pairingSession("s2"));
        // Failures queue up and are used before the s2 reply. With a second refusal queued, both
        // requests fail and s2 is not handed out.
        rig.companionPortal->script.failNext("createPairingSession",
                                             portalFailure("DEVICE_NOT_REGISTERED", "Device unknown."));
        if (c.secondRefusal)
            rig.companionPortal->script.failNext("createPairingSession",
                                                 portalFailure("DEVICE_NOT_REGISTERED", "Device unknown."));
        runTask(controller.generateCompanionPairingSession("playlists"));

        // Both cases give the same three calls. The retry happens once, so a portal that keeps
        // refusing cannot trap the controller in a loop of registering and asking.
        EXPECT_EQ(rig.companionPortal->script.calls(),
                  (QStringList{"createPairingSession(ZIV-AAAA-BBBB-CCCC, playlists)",
                               "bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Den TV)",
                               "createPairingSession(ZIV-AAAA-BBBB-CCCC, playlists)"}));
        // The session shown before stays after a failure.
        EXPECT_EQ(controller.pairingSession()->sessionId(), c.sessionId);
        EXPECT_EQ(controller.pairingSessionError(), c.error);
        EXPECT_FALSE(controller.m_isGeneratingPairingSession);
    }
}

TEST(PlayerControllerCompanion, AFailedRegistrationInsidePairingGoesOfflineAndStillAsks) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_pairingSession = pairingSession("s0");
    controller.m_companionState = controller.companionState().copyWith({.lastSyncError = QStringLiteral("old")});
    // Two failures are queued for two different requests, each with its own text, so the checks
    // can tell where each one ends up.
    rig.companionPortal->script.failNext("bootstrapDevice", portalFailure("NETWORK_UNREACHABLE", kUnreachable));
    rig.companionPortal->script.failNext(
        "createPairingSession",
        portalFailure("NETWORK_UNREACHABLE", "Could not connect to server to generate QR pairing session."));
    runTask(controller.generateCompanionPairingSession("playlists"));

    EXPECT_EQ(rig.companionPortal->script.count("createPairingSession"), 1);
    // The registration's failure replaces the old sync error, while the pairing failure goes to
    // its own field; neither overwrites the other.
    EXPECT_EQ(controller.companionState().lastSyncError(), std::optional<QString>(kUnreachable));
    EXPECT_EQ(controller.pairingSessionError(),
              std::optional<QString>("Could not connect to server to generate QR pairing session."));
    EXPECT_EQ(controller.pairingSession()->sessionId(), u"s0");
}

// ---------------------------------------------------------------- portal address

TEST(PlayerControllerCompanion, AnAddressChangeIsTrimmedSavedAndRegisteredThere) {
    struct Case {
        const char *given;
        std::optional<QString> stored; // none: nothing happens
    };
    // Outer blanks and trailing slashes go, an inner path such as /base stays. In the third row
    // one trim and one removal of slashes would still leave a slash and a blank, yet the input
    // must count as empty.
    const Case cases[] = {
        {"  https://moved.example.test///  ", QStringLiteral("https://moved.example.test")},
        {"https://moved.example.test/base/", QStringLiteral("https://moved.example.test/base")},
        {" / // ", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        registerCompanionDevice(rig, controller);
        controller.m_pairingSession = pairingSession("s0");
        controller.m_pairingSessionError = QStringLiteral("old pairing failure");
        rig.companionPortal->bootstraps.push(bootstrapReply());
        // Building and registering may have notified already, so the check compares with the count
        // taken here and not with zero.
        const int notificationsBefore = rig.notifications();
        runTask(controller.updateCompanionPortalBaseUrl(c.given));

        if (!c.stored) {
            EXPECT_TRUE(rig.companionIdentity->saved.empty());
            EXPECT_TRUE(rig.companionPortal->script.calls().isEmpty());
            EXPECT_EQ(rig.notifications(), notificationsBefore);
            EXPECT_EQ(controller.companionState().portalBaseUrl(), kCompanionPortalUrl);
            continue;
        }
        ASSERT_EQ(rig.companionIdentity->saved.size(), 1u);
        EXPECT_EQ(rig.companionIdentity->saved.front().portalBaseUrl(), *c.stored);
        // The identity in memory must match the saved one, because later requests are made from
        // it.
        EXPECT_EQ(controller.m_companionIdentity->portalBaseUrl(), *c.stored);
        EXPECT_EQ(controller.companionState().portalBaseUrl(), *c.stored);
        // The old session came from the previous portal, so it is dropped along with its error
        // when the address changes.
        EXPECT_EQ(controller.pairingSession(), std::nullopt);
        EXPECT_EQ(controller.pairingSessionError(), std::nullopt);
        EXPECT_EQ(rig.companionPortal->script.count("bootstrapDevice"), 1);
        EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
        EXPECT_EQ(controller.m_companionRegisteredBaseUrl, c.stored);
    }
}

TEST(PlayerControllerCompanion, AFailedSaveOfTheNewAddressChangesNothing) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.companionIdentity->script.failNext("saveIdentity", std::make_exception_ptr(std::runtime_error("read-only")));
    // The save comes before any change in memory. When it throws, the caller gets the exception,
    // and the old address and its registration both still hold.
    EXPECT_THROW(runTask(controller.updateCompanionPortalBaseUrl("https://moved.example.test")), std::runtime_error);
    EXPECT_EQ(controller.companionState().portalBaseUrl(), kCompanionPortalUrl);
    EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
    EXPECT_EQ(controller.m_companionIdentity->portalBaseUrl(), kCompanionPortalUrl);
    EXPECT_TRUE(rig.companionPortal->script.calls().isEmpty());
}

} // namespace
} // namespace nimbral
