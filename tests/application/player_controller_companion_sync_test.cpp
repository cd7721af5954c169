/*
 * Runs the controller's reloadCompanionAndPlaylists against a scripted portal, vault and pair of
 * loaders, and checks what it leaves in memory, in the vault, in the log and in the companion
 * state. A run asks the portal for the device's playlists, registering the device first if it is
 * unknown, drops cloud sources the portal does not name, writes records and secrets, and then
 * imports. The boolean argument tells it to skip playlists that are unchanged and already in
 * memory. Tests queue replies, failures and holds before starting the coroutine, because it runs
 * at once up to its first suspension.
 */
#include "application/player_controller.h"

#include "infrastructure/xtream/xtream_exception.h"
#include "support/controller/companion_fixtures.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nimbral {
namespace {

using testing::bootstrapReply;
using testing::ControllerRig;
using testing::kPlaylistUrl;
using testing::libraryDocument;
using testing::m3uCloudPlaylist;
using testing::PlayerControllerPeer;
using testing::portalFailure;
using testing::registerCompanionDevice;
using testing::runTask;
using testing::savedSecret;
using testing::showSource;
using testing::storedRecord;
using testing::syncReply;
using testing::xtreamCloudPlaylist;

// Must stay the server behind the saved-secret fixture and behind kGetPhpUrl: one test expects
// this address with blanks around it to count as unchanged, another expects it as the origin of
// the recognised account.
const QString kServer = QStringLiteral("http://tv.example.test:8080");

// A cloud source as an earlier sync left it: record and secret in memory and the vault, library in memory.
SavedSourceRecord placeCloudSource(ControllerRig &rig, PlayerControllerPeer &controller, const QString &sourceId,
                                   SavedSourceKind kind = SavedSourceKind::xtream,
                                   const QString &name = QStringLiteral("Saved name")) {
    // The name defaults to "Saved name", so a portal playlist of that name counts as not renamed,
    // and another name in the record later shows that a sync rewrote it.
    const SavedSourceRecord record = storedRecord(sourceId, kind, true, name);
    controller.m_savedSourceRecords.push_back(record);
    controller.m_secretsBySource.insertOrAssign(sourceId, savedSecret(record));
    controller.m_documentsBySource.insertOrAssign(sourceId, libraryDocument());
    // Goes through storage() and not through the vault itself, so this write is not counted among
    // the scripted calls; a test can place sources and still expect zero saveSecret calls.
    runTask(rig.vault->storage().saveSecret(savedSecret(record)));
    return record;
}

// Keeps the order of savedSources(), so comparisons with a list also pin the order of the sources.
QStringList savedIds(const PlayerControllerPeer &controller) {
    QStringList ids;
    for (const SavedSourceRecord &record : controller.savedSources())
        ids.append(record.sourceId());
    return ids;
}

// Account imports come first and address imports second, whatever order they ran in. Compare this
// list for which imports ran, not for their sequence.
QStringList importCalls(const ControllerRig &rig) {
    return rig.xtream->script.callsOf("connectAndLoadLibrary") + rig.playlistLoader->script.callsOf("loadFromUrl");
}

// The level is put before the message so that one string comparison covers both, and entries with
// other tags are left out so that unrelated logging cannot break a test.
QStringList companionSyncLines(const ControllerRig &rig) {
    QStringList lines;
    for (const SafeLogEntry &entry : rig.logger.entries())
        if (entry.tag() == u"CompanionSync") lines.append(logLevelName(entry.level()) + u' ' + entry.message());
    return lines;
}

// ---------------------------------------------------------------- a completed run

TEST(PlayerControllerCompanionSync, EachDeliveredPlaylistBecomesARememberedSourceAndIsImported) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    // The first id holds a dot and the address has blanks around it, to show below that the source
    // id is made from a cleaned id and that the address is trimmed before use.
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("p.1", "Family", kServer, "bob", "pw1"),
                                               m3uCloudPlaylist("p2", "News list", "  " + kPlaylistUrl + " ")}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    EXPECT_EQ(rig.companionPortal->script.calls(), QStringList{"syncDeviceAndPlaylists(ZIV-AAAA-BBBB-CCCC)"});
    // The loader gets the address without the blanks the portal sent.
    EXPECT_EQ(importCalls(rig), (QStringList{"connectAndLoadLibrary(bob)", "loadFromUrl(" + kPlaylistUrl + ")"}));
    // The source id is "src_cloud_" plus the portal id with the dot turned into an underscore:
    // "p.1" gives src_cloud_p_1, while "p2" goes in as it is.
    EXPECT_EQ(savedIds(controller), (QStringList{"src_cloud_p_1", "src_cloud_p2"}));
    const std::vector<SavedSourceRecord> records = controller.savedSources();
    EXPECT_EQ(records[0].playlistName(), u"Family");
    EXPECT_EQ(records[0].kind(), SavedSourceKind::xtream);
    EXPECT_EQ(records[0].sanitizedOriginSummary(), kServer);
    EXPECT_TRUE(records[0].rememberOnDevice());
    EXPECT_EQ(records[1].kind(), SavedSourceKind::m3uUrl);
    // Read back through the vault and not from the controller's map, which proves the secret was
    // persisted as well as kept in memory.
    const std::optional<SavedSourceSecret> secret = runTask(rig.vault->loadSecret("src_cloud_p_1"));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->xtreamPassword(), std::optional<QString>("pw1"));
    EXPECT_EQ(runTask(rig.vault->loadSecret("src_cloud_p2"))->remoteM3uUrl(), std::optional<QString>(kPlaylistUrl));

    const CompanionDeviceState &state = controller.companionState();
    EXPECT_TRUE(state.isRegisteredOnServer());
    EXPECT_FALSE(state.isSyncing());
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 2);
    EXPECT_EQ(state.lastSyncMessage(), std::optional<QString>("Synced 2 cloud playlists."));
    EXPECT_EQ(state.lastSyncError(), std::nullopt);
    EXPECT_FALSE(controller.m_isCompanionReloadRunning);
    // The run clears both the flag and the shared future when it ends; a later call would
    // otherwise find a finished run to wait behind.
    EXPECT_EQ(controller.m_companionReloadFuture, nullptr);
    ASSERT_TRUE(controller.activeSourceId());
    // Which of the two ends up active is left open. What must hold is that the active source is a
    // saved one and that the loaded library belongs to it.
    EXPECT_TRUE(savedIds(controller).contains(*controller.activeSourceId()));
    EXPECT_EQ(controller.loadedSourceId(), controller.activeSourceId());
}

// The log lines show how the deletions are worked out. Candidates are gathered from saved records,
// guide caches and vault files, here a, b, e and v. Taking away the one active remote id, a,
// leaves b, e and v to delete.
TEST(PlayerControllerCompanionSync, TheRunLogsWhatItReconcilesAndHowItEnded) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    placeCloudSource(rig, controller, "src_cloud_a", SavedSourceKind::xtream, "Saved name");
    // Its id has no "src_cloud_" prefix, so it is no candidate for deletion although the portal
    // does not name it. It is the second of the two sources in totalSavedSources=2.
    placeCloudSource(rig, controller, "src_x", SavedSourceKind::m3uUrl);
    placeCloudSource(rig, controller, "src_cloud_b");
    showSource(controller, "src_cloud_a");
    // Leftovers known only by a guide cache and by a file in the vault.
    controller.m_epgCacheBySource.insertOrAssign(
        "src_cloud_e",
        std::make_shared<const SourceEpgCacheSnapshot>(SourceEpgCacheSnapshot({.sourceId = "src_cloud_e"})));
    // Neither a record nor a memory entry goes with this secret, so only a listing of the vault
    // can find it.
    runTask(rig.vault->storage().saveSecret(SavedSourceSecret({.sourceId = "src_cloud_v"})));
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("a", "Saved name")}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(true)));
    EXPECT_EQ(companionSyncLines(rig),
              (QStringList{"info Reconciling cloud playlists for ZIV-AAAA-BBBB-CCCC (linked=true, syncAllowed=true): "
                           "remoteActiveIds=[src_cloud_a], localCloudCandidates=[src_cloud_a, src_cloud_b, "
                           "src_cloud_e, src_cloud_v], deletedCloudIds=[src_cloud_b, src_cloud_e, src_cloud_v]",
                           "info Cloud sync completed for ZIV-AAAA-BBBB-CCCC: syncedCloudPlaylistCount=1, "
                           "totalSavedSources=2, activeSourceId=src_cloud_a, hasLoadedCatalog=true"}));
    // The files of b and v are gone from the vault too. src_x is not in the listing because that
    // covers cloud ids only.
    EXPECT_EQ(runTask(rig.vault->listPersistedCloudSourceIds()), OrderedSet<QString>{"src_cloud_a"});
}

// ---------------------------------------------------------------- one run at a time

TEST(PlayerControllerCompanionSync, ANewCallCancelsTheRunningImportAndRunsAfterIt) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    // One queued reply answers both syncs of this test, so the second run sees the same playlist
    // again.
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("p1", "Family")}));
    // Keeps the first run inside its import, so that the second call arrives while there is
    // something to cancel.
    rig.xtream->script.hold("connectAndLoadLibrary");

    QCoro::Task<bool> first = controller.reloadCompanionAndPlaylists(false);
    // The sync's own saves go to workers first.
    ASSERT_TRUE(testing::spinUntil([&] { return rig.xtream->script.waiting("connectAndLoadLibrary") == 1; }));
    // Taken before the second call, so the check below looks at the first import's own token and
    // not at one that a later import installs in the tracker. The shared pointer also keeps it
    // alive after that import ends.
    const std::shared_ptr<OperationToken> firstImport = controller.m_importTracker.current();
    QCoro::Task<bool> second = controller.reloadCompanionAndPlaylists(false);
    // Checked without waiting: the second call cancels the running import before it first
    // suspends.
    EXPECT_TRUE(firstImport->isCanceled());
    EXPECT_EQ(rig.companionPortal->script.count("syncDeviceAndPlaylists"), 1); // the second waits
    // Cancelling does not by itself end the held call. The first run can finish, and the second
    // start, only once the loader returns.
    rig.xtream->script.release("connectAndLoadLibrary");

    // A run that was overtaken returns false, even though the portal had answered it.
    EXPECT_FALSE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(rig.companionPortal->script.count("syncDeviceAndPlaylists"), 2);
    // The second run imports the playlist again because its argument is false, which switches off
    // the skipping of unchanged playlists.
    EXPECT_EQ(rig.xtream->script.count("connectAndLoadLibrary"), 2);
    EXPECT_EQ(controller.companionState().lastSyncMessage(), std::optional<QString>("Synced 1 cloud playlist."));
    EXPECT_FALSE(controller.companionState().isSyncing());
    EXPECT_FALSE(controller.m_isCompanionReloadRunning);
}

// Each call replaces the one waiting before it. The first is already in its portal call, the
// second wakes up to find a newer one and gives up without asking the portal, and the third does a
// full run.
TEST(PlayerControllerCompanionSync, OfABurstOfThreeCallsOnlyTheLastDoesTheWork) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("p1", "Family")}));
    rig.companionPortal->script.hold("syncDeviceAndPlaylists");

    QCoro::Task<bool> first = controller.reloadCompanionAndPlaylists(false);
    QCoro::Task<bool> second = controller.reloadCompanionAndPlaylists(false);
    QCoro::Task<bool> third = controller.reloadCompanionAndPlaylists(false);
    // The syncing state is already set while the portal call is held, so the interface can show it
    // at once.
    EXPECT_TRUE(controller.companionState().isSyncing());
    rig.companionPortal->script.release("syncDeviceAndPlaylists");

    EXPECT_FALSE(runTask(std::move(first)));
    EXPECT_FALSE(runTask(std::move(second)));
    EXPECT_TRUE(runTask(std::move(third)));
    EXPECT_EQ(rig.companionPortal->script.count("syncDeviceAndPlaylists"), 2); // the first and the third
    // The first run did get its reply after the release, but having been overtaken it stops before
    // importing; the one import belongs to the third.
    EXPECT_EQ(rig.xtream->script.count("connectAndLoadLibrary"), 1);
    EXPECT_FALSE(controller.companionState().isSyncing());
}

// The error of one run must reach only its own caller. If it passed along the chain, the waiting
// run would end with it too.
TEST(PlayerControllerCompanionSync, ARunChainedBehindAFailedRunStillRuns) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The device is deliberately left unregistered here, so the run has to load its identity
    // first. Holding that step leaves time to queue the second call before the first one fails.
    rig.companionIdentity->script.hold("loadOrCreateIdentity");
    rig.companionIdentity->script.failNext("loadOrCreateIdentity",
                                           std::make_exception_ptr(std::runtime_error("no vault directory")));
    // Used by the second run only: the first fails before it gets to the portal, and since
    // failNext covers one call, the second load of the identity succeeds.
    rig.companionPortal->bootstraps.push(bootstrapReply());
    rig.companionPortal->syncs.push(syncReply({}));

    QCoro::Task<bool> first = controller.reloadCompanionAndPlaylists(false);
    QCoro::Task<bool> second = controller.reloadCompanionAndPlaylists(false);
    rig.companionIdentity->script.release("loadOrCreateIdentity");
    // A failure to load the identity is thrown to the caller, unlike portal and vault failures,
    // which end in a false result and an error text in the state.
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
}

// Two things are held in turn, the restore of remembered sources and a registration, and the sync
// may reach the portal only after both are done.
TEST(PlayerControllerCompanionSync, ItWaitsForTheStartUpRestoreAndARunningRegistration) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.seams.hold("_restoreRememberedSourcesOnLaunch");
    QCoro::Task<> starting = controller.initialize(false);
    // Without a pending restore the sync would have nothing to wait for and the test would prove
    // nothing, so it stops here.
    ASSERT_NE(controller.pendingLaunchRestore(), nullptr);
    rig.companionPortal->bootstraps.push(bootstrapReply());
    rig.companionPortal->syncs.push(syncReply({}));
    rig.companionPortal->script.hold("bootstrapDevice");
    QCoro::Task<> registering = controller.bootstrapCompanionDevice(true);

    QCoro::Task<bool> syncing = controller.reloadCompanionAndPlaylists(false);
    // The state says syncing although the run is still waiting and has not contacted the portal.
    EXPECT_TRUE(controller.companionState().isSyncing());
    controller.seams.release("_restoreRememberedSourcesOnLaunch");
    runTask(std::move(starting));
    // The restore has ended by now, so what still keeps the sync back is the held registration.
    EXPECT_EQ(rig.companionPortal->script.count("syncDeviceAndPlaylists"), 0);
    rig.companionPortal->script.release("bootstrapDevice");
    runTask(std::move(registering));
    EXPECT_TRUE(runTask(std::move(syncing)));
    // The registration it waited for is enough: no second one.
    EXPECT_EQ(rig.companionPortal->script.calls(),
              (QStringList{"bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Windows Desktop Player)",
                           "syncDeviceAndPlaylists(ZIV-AAAA-BBBB-CCCC)"}));
}

// ---------------------------------------------------------------- changed or unchanged

TEST(PlayerControllerCompanionSync, AStartUpSyncLeavesUnchangedPlaylistsInMemoryAlone) {
    // One start-up situation. Only the playlist delivered for src_cloud_a varies; the one for
    // src_cloud_b is the same each time and so shows what happens to an unchanged neighbour.
    struct Case {
        const char *name;
        // Passed on as the argument of the reload: true is the start-up sync, false the reload
        // button.
        bool skipUnchanged;
        bool libraryInMemory;
        CloudSyncedPlaylist xtream;
        // The calls expected in the order of importCalls, account first. An address call in this
        // list means that src_cloud_b was imported as well.
        QStringList imports;
    };
    // Blanks around the server and the user name are ignored in the comparison, but a blank in a
    // password counts as a change, since it can be part of the password. A changed password or
    // name imports that one source and leaves its neighbour alone.
    const Case cases[] = {
        {"start-up, nothing changed", true, true, xtreamCloudPlaylist("a", "Saved name"), {}},
        {"reload button",
         false,
         true,
         xtreamCloudPlaylist("a", "Saved name"),
         {"connectAndLoadLibrary(alice)", "loadFromUrl(" + kPlaylistUrl + ")"}},
        {"library not in memory",
         true,
         false,
         xtreamCloudPlaylist("a", "Saved name"),
         {"connectAndLoadLibrary(alice)", "loadFromUrl(" + kPlaylistUrl + ")"}},
        {"server differing by surrounding blanks",
         true,
         true,
         xtreamCloudPlaylist("a", "Saved name", "  " + kServer + " ", " alice "),
         {}},
        {"password differing by a trailing blank",
         true,
         true,
         xtreamCloudPlaylist("a", "Saved name", kServer, "alice", "hunter22 "),
         {"connectAndLoadLibrary(alice)"}},
        {"renamed on the portal", true, true, xtreamCloudPlaylist("a", "Renamed"), {"connectAndLoadLibrary(alice)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since scripted calls and saved sources pile up within one.
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        registerCompanionDevice(rig, controller);
        placeCloudSource(rig, controller, "src_cloud_a");
        placeCloudSource(rig, controller, "src_cloud_b", SavedSourceKind::m3uUrl);
        showSource(controller, "src_cloud_a");
        // Empties the libraries of both sources but keeps records and secrets. Nothing differs
        // from the portal then, yet both must be imported, as there is no library to show.
        if (!c.libraryInMemory) controller.m_documentsBySource = {};
        rig.companionPortal->syncs.push(syncReply({c.xtream, m3uCloudPlaylist("b", "Saved name", kPlaylistUrl)}));

        EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(c.skipUnchanged)));
        EXPECT_EQ(importCalls(rig), c.imports);
        // The count is the same in every case, because skipped playlists are counted along with
        // imported ones.
        EXPECT_EQ(controller.companionState().syncedCloudPlaylistCount(), 2);
        EXPECT_EQ(controller.companionState().lastSyncMessage(), std::optional<QString>("Synced 2 cloud playlists."));
        EXPECT_EQ(savedIds(controller), (QStringList{"src_cloud_a", "src_cloud_b"}));
    }
}

// A sync writes the portal's name and credentials over the saved ones, but what the portal does
// not supply, the guide address and the creation time, has to be carried over from the old record
// and secret.
TEST(PlayerControllerCompanionSync, ARewrittenSourceKeepsItsCreationTimeAndTheGuideTheUserSet) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    const SavedSourceRecord before = placeCloudSource(rig, controller, "src_cloud_a");
    controller.m_savedSourceRecords[0] =
        before.copyWith({.sanitizedXmltvSummary = QStringLiteral("HTTP • guide.example.test")});
    // Replaces the copy in memory only. The vault still holds the one that placeCloudSource wrote
    // without being given this address, so finding the address in the vault later shows that the
    // sync merged it into its own write.
    controller.m_secretsBySource.insertOrAssign(
        "src_cloud_a", savedSecret(before, QStringLiteral("http://guide.example.test/epg.xml")));
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("a", "Renamed", kServer, "alice", "new-pass")}));
    // Stops the run between writing the source and finishing its import, so the checks see the
    // sync's own write and not what the import makes of it.
    rig.xtream->script.hold("connectAndLoadLibrary");

    QCoro::Task<bool> syncing = controller.reloadCompanionAndPlaylists(false);
    // Written before the import runs.
    const std::optional<SavedSourceSecret> stored = runTask(rig.vault->loadSecret("src_cloud_a"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->xtreamPassword(), std::optional<QString>("new-pass"));
    EXPECT_EQ(stored->xmltvUrl(), std::optional<QString>("http://guide.example.test/epg.xml"));
    // A reference into the controller's own vector, so it is read before the release below lets
    // the import go on and possibly change that vector.
    const SavedSourceRecord &record = controller.m_savedSourceRecords[0];
    EXPECT_EQ(record.playlistName(), u"Renamed");
    EXPECT_EQ(record.createdAt(), before.createdAt());
    // Writing the source is not a refresh: the time stays as it was while the import is still
    // held.
    EXPECT_EQ(record.lastRefreshAt(), before.lastRefreshAt());
    EXPECT_EQ(record.sanitizedXmltvSummary(), std::optional<QString>("HTTP • guide.example.test"));
    rig.xtream->script.release("connectAndLoadLibrary");
    EXPECT_TRUE(runTask(std::move(syncing)));
}

TEST(PlayerControllerCompanionSync, AnAccountAddressFromThePortalStaysTheAccountItWasRecognisedAs) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    // Delivered as a plain address playlist, but the address is one that carries an account, so
    // the import goes through the account loader.
    rig.companionPortal->syncs.push(syncReply({m3uCloudPlaylist("g", "Account list", testing::kGetPhpUrl)}));

    // The first import recognises the account behind the address.
    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(true)));
    EXPECT_EQ(importCalls(rig), QStringList{"connectAndLoadLibrary(alice)"});
    ASSERT_EQ(controller.m_savedSourceRecords.size(), 1u);
    EXPECT_EQ(controller.m_savedSourceRecords[0].kind(), SavedSourceKind::xtream);
    EXPECT_TRUE(controller.m_savedSourceRecords[0].wasAutoDetectedXtream());

    // The next sync writes it as that account again, and finds it unchanged.
    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(true)));
    // The script keeps the calls of both runs, so an unchanged list means that the second run
    // imported nothing.
    EXPECT_EQ(importCalls(rig), QStringList{"connectAndLoadLibrary(alice)"});
    const SavedSourceRecord &record = controller.m_savedSourceRecords[0];
    // The portal still calls it an address playlist. Had the sync taken that type over, the kind
    // would be m3uUrl again and the source would look changed at every start.
    EXPECT_EQ(record.kind(), SavedSourceKind::xtream);
    EXPECT_TRUE(record.wasAutoDetectedXtream());
    EXPECT_EQ(record.sanitizedOriginSummary(), kServer);
    const SavedSourceSecret *secret = controller.m_secretsBySource.find("src_cloud_g");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->xtreamUsername(), std::optional<QString>("alice"));
    // The secret keeps the portal's address next to the account data taken from it.
    EXPECT_EQ(secret->remoteM3uUrl(), std::optional<QString>(testing::kGetPhpUrl));
    EXPECT_EQ(controller.companionState().lastSyncMessage(), std::optional<QString>("Synced 1 cloud playlist."));
}

// Three ways to be unusable: an unknown type, an account without a password and an address of
// blanks only. The ids are still in the portal's list, so reconciling must not take the sources
// for deleted.
TEST(PlayerControllerCompanionSync, APlaylistWithoutAUsableFormIsPassedOverAndItsSourceKept) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    for (const char *id : {"src_cloud_t", "src_cloud_x", "src_cloud_m"})
        placeCloudSource(rig, controller, id);
    showSource(controller, "src_cloud_t");
    // The address itself is valid, so it is the unknown type alone that gets this playlist passed
    // over.
    CloudSyncedPlaylist otherType({.id = "t", .name = "Other", .sourceType = "stalker", .m3uUrl = kPlaylistUrl});
    CloudSyncedPlaylist noPassword(
        {.id = "x", .name = "Other", .sourceType = "xtream", .serverUrl = kServer, .username = "alice"});
    rig.companionPortal->syncs.push(syncReply({otherType, noPassword, m3uCloudPlaylist("m", "Other", "   ")}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    EXPECT_TRUE(importCalls(rig).isEmpty());
    EXPECT_EQ(savedIds(controller), (QStringList{"src_cloud_t", "src_cloud_x", "src_cloud_m"}));
    // The portal sent the name "Other" for all three. The old name shows that a passed-over
    // playlist does not even have its record updated.
    for (const SavedSourceRecord &record : controller.savedSources())
        EXPECT_EQ(record.playlistName(), u"Saved name");
    EXPECT_EQ(rig.vault->script.count("saveSecret"), 0);
    // Counts the cloud sources that are saved, not those imported: three here, with no import at
    // all.
    EXPECT_EQ(controller.companionState().syncedCloudPlaylistCount(), 3);
}

// ---------------------------------------------------------------- removal

TEST(PlayerControllerCompanionSync, APlaylistDeletedOnThePortalTakesAllItsFilesAlongAlsoWhenActive) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    placeCloudSource(rig, controller, "src_cloud_a");
    placeCloudSource(rig, controller, "src_cloud_b", SavedSourceKind::m3uUrl);
    showSource(controller, "src_cloud_a");
    // One file of each further kind is put in the vault for src_cloud_a, next to its secret. Had
    // the removal left one of them behind, the id could still turn up in the vault's listing
    // below.
    runTask(rig.vault->storage().saveLibraryCache(libraryDocument(), "src_cloud_a"));
    runTask(rig.vault->storage().saveUserActivity(SourceUserActivity({.sourceId = "src_cloud_a"})));
    runTask(rig.vault->storage().saveEpgCache(SourceEpgCacheSnapshot({.sourceId = "src_cloud_a"})));
    controller.m_userActivityBySource.insertOrAssign("src_cloud_a", SourceUserActivity({.sourceId = "src_cloud_a"}));
    // Names b alone, which marks a as deleted. b matches what is stored, so with the argument true
    // it needs no import.
    rig.companionPortal->syncs.push(syncReply({m3uCloudPlaylist("b", "Saved name", kPlaylistUrl)}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(true)));
    EXPECT_EQ(savedIds(controller), QStringList{"src_cloud_b"});
    EXPECT_FALSE(controller.m_secretsBySource.contains("src_cloud_a"));
    EXPECT_FALSE(controller.m_documentsBySource.contains("src_cloud_a"));
    EXPECT_FALSE(controller.m_userActivityBySource.contains("src_cloud_a"));
    EXPECT_FALSE(controller.m_epgCacheBySource.contains("src_cloud_a"));
    EXPECT_EQ(runTask(rig.vault->listPersistedCloudSourceIds()), OrderedSet<QString>{"src_cloud_b"});
    // The active source was the one removed, so the remaining one takes its place, with its
    // library taken from memory.
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_cloud_b"));
    EXPECT_EQ(controller.loadedSourceId(), std::optional<QString>("src_cloud_b"));
    EXPECT_TRUE(importCalls(rig).isEmpty()); // b was unchanged and in memory
    EXPECT_EQ(controller.companionState().syncedCloudPlaylistCount(), 1);
}

TEST(PlayerControllerCompanionSync, NothingLeftEmptiesTheWorkspaceAndSavesAnEmptyIndex) {
    // Two ways to arrive at an empty list: saved cloud sources that all get removed, and a sample
    // that was never saved, where there is nothing to remove but the workspace must be cleared all
    // the same.
    enum class Before { onlyCloudSources, samplePlaying };
    for (const Before before : {Before::onlyCloudSources, Before::samplePlaying}) {
        SCOPED_TRACE(before == Before::onlyCloudSources ? "only cloud sources" : "a sample playing, nothing saved");
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        registerCompanionDevice(rig, controller);
        if (before == Before::onlyCloudSources) {
            placeCloudSource(rig, controller, "src_cloud_a");
            placeCloudSource(rig, controller, "src_cloud_b");
            showSource(controller, "src_cloud_b");
        } else {
            controller.applyPlaylistDocument(libraryDocument(PlaylistSourceType::builtInSample), false);
        }
        // Gives playback an active channel, so that the idle state checked later is a real change
        // and not the state the controller started in.
        runTask(controller.selectChannel(controller.playlist()->channels().front()));
        ASSERT_NE(controller.currentSnapshot().activeChannel(), nullptr);
        controller.m_isTheaterMode = true;
        rig.companionPortal->syncs.push(syncReply({}));

        EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
        EXPECT_TRUE(controller.savedSources().empty());
        EXPECT_EQ(controller.playlist(), nullptr);
        EXPECT_EQ(controller.activeSourceId(), std::nullopt);
        EXPECT_EQ(controller.loadedSourceId(), std::nullopt);
        EXPECT_TRUE(controller.isHomeOpen());
        EXPECT_FALSE(controller.isTheaterMode());
        EXPECT_EQ(controller.importPhase(), ImportPhase::idle);
        EXPECT_EQ(controller.currentSnapshot().status(), PlaybackStatus::idle);
        EXPECT_EQ(controller.currentSnapshot().activeChannel(), nullptr);
        // The notifier is checked besides the snapshot, since listeners would otherwise go on
        // showing the old channel.
        EXPECT_EQ(controller.playbackNotifier().value().status(), PlaybackStatus::idle);
        // At least once, not exactly once: removing the sources and clearing the workspace may
        // both stop playback.
        EXPECT_GE(controller.seams.count("stopPlayback"), 1);
        EXPECT_TRUE(controller.filteredChannels()->empty());
        // Reads the index from storage. An old index left there would bring the removed sources
        // and the selection back at the next start.
        const PersistedVaultIndex index = runTask(rig.vault->storage().loadIndex());
        EXPECT_TRUE(index.sources.empty());
        EXPECT_EQ(index.selectedSourceId, std::nullopt);
        EXPECT_EQ(controller.companionState().syncedCloudPlaylistCount(), 0);
        EXPECT_EQ(controller.companionState().lastSyncMessage(), std::optional<QString>("Synced 0 cloud playlists."));
    }
}

// A refusal blocks importing and updating but not removing: the reply still lists which playlists
// exist, so b, which it does not name, goes away while a stays as it was.
TEST(PlayerControllerCompanionSync, ARefusedSyncImportsNothingShowsTheReasonAndStillRemoves) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    placeCloudSource(rig, controller, "src_cloud_a");
    placeCloudSource(rig, controller, "src_cloud_b");
    showSource(controller, "src_cloud_a");
    // Name and password both differ from the saved ones, so any use of this playlist would show up
    // as a rename or an import.
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("a", "Renamed", kServer, "alice", "changed")}, false,
                                              QStringLiteral("Upgrade your plan to sync playlists.")));

    // True, because the portal answered and the run went through to its end; the refusal is
    // reported only through the state.
    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    EXPECT_TRUE(importCalls(rig).isEmpty());
    EXPECT_EQ(savedIds(controller), QStringList{"src_cloud_a"});
    EXPECT_EQ(controller.m_savedSourceRecords[0].playlistName(), u"Saved name");
    const CompanionDeviceState &state = controller.companionState();
    EXPECT_TRUE(state.isRegisteredOnServer());
    EXPECT_EQ(state.lastSyncError(), std::optional<QString>("Upgrade your plan to sync playlists."));
    // The reason goes into the error field and the success message stays empty, so the two cannot
    // contradict each other.
    EXPECT_EQ(state.lastSyncMessage(), std::nullopt);
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 1);
}

// ---------------------------------------------------------------- failures

TEST(PlayerControllerCompanionSync, APortalFailureEndsOfflineAndLeavesSourcesAndPlaybackAlone) {
    // The failures are given out in order, one for each sync call, and registrations is the number
    // of bootstrap calls expected in response.
    struct Case {
        const char *name;
        std::vector<std::exception_ptr> syncFailures;
        int registrations;
        QString message;
    };
    const QString unknown = QStringLiteral("This device is not registered.");
    const QString unreachable = QStringLiteral("Could not reach companion server during Reload sync.");
    // An unknown device is registered once and synced again; when that fails the same way the run
    // gives up, which makes one registration and two syncs. A network failure says nothing about
    // the registration, so it ends the run after one sync.
    const Case cases[] = {
        {"the device stays unknown",
         {portalFailure("DEVICE_NOT_REGISTERED", unknown), portalFailure("DEVICE_NOT_REGISTERED", unknown)},
         1,
         unknown},
        {"no network", {portalFailure("NETWORK_UNREACHABLE", unreachable)}, 0, unreachable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        registerCompanionDevice(rig, controller);
        placeCloudSource(rig, controller, "src_cloud_a");
        showSource(controller, "src_cloud_a");
        runTask(controller.selectChannel(controller.playlist()->channels().front()));
        const PlaybackStatus playing = controller.currentSnapshot().status();
        // Selecting the channel and placing the source may have left calls behind. Clearing both
        // scripts lets the empty lists at the end speak for the sync alone.
        rig.engine.script.clearCalls();
        rig.vault->script.clearCalls();
        for (const std::exception_ptr &failure : c.syncFailures)
            rig.companionPortal->script.failNext("syncDeviceAndPlaylists", failure);
        // Queued in both cases so that the network case could register if it tried, and the count
        // of zero is therefore a real result.
        rig.companionPortal->bootstraps.push(bootstrapReply());

        EXPECT_FALSE(runTask(controller.reloadCompanionAndPlaylists(false)));
        EXPECT_EQ(rig.companionPortal->script.count("bootstrapDevice"), c.registrations);
        EXPECT_EQ(rig.companionPortal->script.count("syncDeviceAndPlaylists"), c.registrations + 1);
        const CompanionDeviceState &state = controller.companionState();
        EXPECT_FALSE(state.isRegisteredOnServer());
        EXPECT_FALSE(state.isSyncing());
        EXPECT_EQ(state.lastSyncError(), std::optional<QString>(c.message));
        EXPECT_EQ(savedIds(controller), QStringList{"src_cloud_a"});
        EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_cloud_a"));
        EXPECT_NE(controller.playlist(), nullptr);
        EXPECT_EQ(controller.currentSnapshot().status(), playing);
        EXPECT_TRUE(rig.engine.script.calls().isEmpty());
        // The portal failed before reconciling began, so the vault is neither read nor written,
        // and the source cannot be taken for deleted.
        EXPECT_TRUE(rig.vault->script.calls().isEmpty());
    }
}

// Same start as the unknown device above, but here the second sync succeeds. The portal may answer
// a registration with a different id, and the repeated sync has to use that one.
TEST(PlayerControllerCompanionSync, ADeviceTheSyncFindsUnknownRegistersOnceAndSyncsAgain) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.companionPortal->script.failNext("syncDeviceAndPlaylists",
                                         portalFailure("DEVICE_NOT_REGISTERED", "This device is not registered."));
    rig.companionPortal->bootstraps = {}; // the new registration's answer assigns another id
    rig.companionPortal->bootstraps.push(bootstrapReply("ZIV-PORT-AL00-0001"));
    rig.companionPortal->syncs.push(syncReply({}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    // The old id is used for the first sync and for the registration, the newly assigned one for
    // the second sync.
    EXPECT_EQ(rig.companionPortal->script.calls(),
              (QStringList{"syncDeviceAndPlaylists(ZIV-AAAA-BBBB-CCCC)", "bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Den TV)",
                           "syncDeviceAndPlaylists(ZIV-PORT-AL00-0001)"}));
    EXPECT_TRUE(controller.companionState().isRegisteredOnServer());
    EXPECT_EQ(controller.companionState().deviceId(), u"ZIV-PORT-AL00-0001");
}

// A failing import does not stop the others or the run, which still returns true. The outcome is
// split over two texts: of two playlists one failed, so the error says 1 of 2 and the message
// counts the remaining one.
TEST(PlayerControllerCompanionSync, AFailedImportReadsAsAFailureNotAsASyncedPlaylist) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.xtream->script.failNext("connectAndLoadLibrary",
                                std::make_exception_ptr(std::runtime_error("connection refused")));
    rig.companionPortal->syncs.push(syncReply(
        {m3uCloudPlaylist("m", "News list", kPlaylistUrl), xtreamCloudPlaylist("x", "Family", kServer, "bob", "pw")}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    // The account import is listed first only because importCalls puts that loader first; the
    // portal delivered the address playlist before it.
    EXPECT_EQ(importCalls(rig), (QStringList{"connectAndLoadLibrary(bob)", "loadFromUrl(" + kPlaylistUrl + ")"}));
    const CompanionDeviceState &state = controller.companionState();
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 2); // the failed one keeps its record
    EXPECT_EQ(state.lastSyncError(), std::optional<QString>("1 of 2 cloud playlists could not be imported."));
    EXPECT_EQ(state.lastSyncMessage(), std::optional<QString>("Synced 1 cloud playlist."));
    EXPECT_TRUE(companionSyncLines(rig).last().contains("syncedCloudPlaylistCount=2"));
}

// Dot and hyphen both become an underscore, so "a.b" and "a-b" end up as src_cloud_a_b. The first
// in the portal's order keeps the id; the second is dropped, as it would otherwise overwrite the
// first one's record and secret.
TEST(PlayerControllerCompanionSync, TwoPortalIdsOfOneSourceIdImportOnlyTheFirst) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("a.b", "First", kServer, "bob", "pw1"),
                                               xtreamCloudPlaylist("a-b", "Second", kServer, "carol", "pw2")}));

    EXPECT_TRUE(runTask(controller.reloadCompanionAndPlaylists(false)));
    EXPECT_EQ(importCalls(rig), QStringList{"connectAndLoadLibrary(bob)"});
    EXPECT_EQ(savedIds(controller), QStringList{"src_cloud_a_b"});
    EXPECT_EQ(controller.m_savedSourceRecords[0].playlistName(), u"First");
    EXPECT_EQ(runTask(rig.vault->loadSecret("src_cloud_a_b"))->xtreamUsername(), std::optional<QString>("bob"));
    // The dropped playlist counts as a failed import, so the user sees that one is absent.
    EXPECT_EQ(controller.companionState().lastSyncError(),
              std::optional<QString>("1 of 2 cloud playlists could not be imported."));
    QStringList warnings;
    for (const SafeLogEntry &entry : rig.logger.entries())
        if (entry.level() == LogLevel::warning && entry.tag() == u"CompanionSync") warnings.append(entry.message());
    // The warning names both portal ids and the shared source id, which is what it takes to trace
    // the clash.
    EXPECT_EQ(warnings, QStringList{"Cloud playlist a-b not imported: its source id src_cloud_a_b is already taken by "
                                    "cloud playlist a.b."});
}

TEST(PlayerControllerCompanionSync, AVaultFailureWhileReconcilingEndsOfflineWithItsRedactedText) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    registerCompanionDevice(rig, controller);
    // The error text contains an address with a user name and password, to check that they do not
    // reach the state the user sees.
    rig.vault->script.failNext("saveSecret",
                               std::make_exception_ptr(std::runtime_error("cannot write http://u:pw@vault.test/a")));
    rig.companionPortal->syncs.push(syncReply({xtreamCloudPlaylist("a", "Family")}));

    // A vault failure is caught within the run and turned into false plus an error text; it is not
    // thrown to the caller.
    EXPECT_FALSE(runTask(controller.reloadCompanionAndPlaylists(false)));
    EXPECT_FALSE(controller.companionState().isRegisteredOnServer());
    EXPECT_FALSE(controller.companionState().isSyncing());
    // Only the part before the @ is replaced. Host and path stay readable, so the message still
    // says what could not be written.
    EXPECT_EQ(controller.companionState().lastSyncError(),
              std::optional<QString>("cannot write http://<redacted>@vault.test/a"));
    // The secret is written before the import starts, so a failed write means that no loader is
    // called.
    EXPECT_TRUE(importCalls(rig).isEmpty());
}

} // namespace
} // namespace nimbral
