/*
 * Checks how the controller keeps its saved sources: what an import writes to the vault, how a new
 * import finds a source already saved, how a record and its secret become a descriptor, and which
 * labels are shown. A test builds a rig, seeds the controller's private members through the peer,
 * runs its coroutines to their end with runTask, and compares the state in memory with the vault's
 * files and recorded calls. A test that imports queues the loader's document first, because the
 * import takes its result from that queue. Rigs are not shared between tests, and the import
 * tables build a new one per case, so no file or id carries over.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::kPlaylistPath;
using testing::kPlaylistUrl;
using testing::libraryDocument;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::savedSecret;
using testing::storedRecord;
using testing::xtreamAccount;

// Seeds memory alone: no vault file is written and no call is recorded. Records are appended, so
// the order of these calls is the order the controller searches and lists. A null secret leaves
// the map untouched, which gives a source that is known but whose address or account is not in
// memory.
void placeSavedSource(PlayerControllerPeer &controller, const SavedSourceRecord &record,
                      std::optional<SavedSourceSecret> secret) {
    controller.m_savedSourceRecords.push_back(record);
    if (secret) controller.m_secretsBySource.insertOrAssign(record.sourceId(), *secret);
}

// Keeps the order of the records, so comparing the result checks their sequence as well as which
// ones are there.
QStringList idsOf(const std::vector<SavedSourceRecord> &records) {
    QStringList ids;
    for (const SavedSourceRecord &record : records)
        ids.append(record.sourceId());
    return ids;
}

// ---------------------------------------------------------------- what an import writes

TEST(PlayerControllerSavedSources, AnImportWritesTheVaultInItsOrder) {
    struct Case {
        const char *name;
        bool remember;
        // A marker is needed because the import creates the id, which is known after the run and
        // differs from the two seeded ones.
        QStringList vaultCalls;   // "%1" stands for the imported source's id
        QStringList indexedIds;   // the remembered records in the saved index
        QString indexedSelection; // "%1" as above
        // One flag for both the secret file and the library cache file, since they exist or are
        // missing together here.
        bool filesOfTheSource;
    };
    // Both cases start from the same two records. When the import is not remembered, its id is not
    // in the index and so cannot be its selection, which falls back to src_kept while the source
    // stays active in memory.
    const Case cases[] = {
        {"remembered: secret, library cache, index selecting it",
         true,
         {"saveSecret(%1)", "saveLibraryCache(%1)", "saveIndex(%1)"},
         {"src_kept", "%1"},
         "%1",
         true},
        {"not remembered: deletion, then an index selecting the first remembered source",
         false,
         {"deleteSourceArtifacts(%1)", "saveIndex(src_kept)"},
         {"src_kept"},
         "src_kept",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.playlistLoader->results.push(libraryDocument());
        PlayerControllerPeer &controller = rig.build();
        // Placed before src_kept on purpose: a fallback that took the first record instead of the
        // first remembered one would select src_forgotten, and an index that did not filter would
        // list it.
        placeSavedSource(controller, storedRecord("src_forgotten", SavedSourceKind::m3uUrl, false), std::nullopt);
        placeSavedSource(controller, storedRecord("src_kept", SavedSourceKind::m3uFile), std::nullopt);
        // Asserted and not just expected, because the next line dereferences the active id.
        ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.rememberOnDevice = c.remember})));
        const QString id = *controller.activeSourceId();

        QStringList expectedCalls;
        // A call without the marker, such as saveIndex(src_kept), comes out of arg unchanged, so
        // one loop serves both kinds of entry.
        for (const QString &call : c.vaultCalls)
            expectedCalls.append(call.arg(id));
        // The whole list is compared, so a missing, additional or reordered vault call fails the
        // case.
        EXPECT_EQ(savedSourceVaultCalls(*rig.vault), expectedCalls);
        // Reads the index back from storage, which checks what was really persisted and not just
        // that a save was asked for.
        const PersistedVaultIndex index = runTask(rig.vault->storage().loadIndex());
        QStringList expectedIds;
        for (const QString &indexed : c.indexedIds)
            expectedIds.append(indexed.arg(id));
        EXPECT_EQ(idsOf(index.sources), expectedIds);
        EXPECT_EQ(index.selectedSourceId, std::optional<QString>(c.indexedSelection.arg(id)));
        EXPECT_EQ(QFileInfo::exists(rig.vault->storage()._secretFileFor(id)), c.filesOfTheSource);
        EXPECT_EQ(QFileInfo::exists(rig.vault->storage()._cacheFileFor(id)), c.filesOfTheSource);
        // Listed for the rest of the run either way.
        EXPECT_EQ(idsOf(controller.savedSources()), (QStringList{"src_forgotten", "src_kept", id}));
        // Compares addresses: the map and the current playlist must share one document, not hold
        // two equal copies.
        EXPECT_EQ(controller.m_documentsBySource.find(id)->get(), controller.playlist().get());
        // With the current playlist dropped, selecting the source has to bring the document back.
        // The source that is not remembered has no cache file, as checked above, so this shows it
        // can still be selected during the run.
        controller.m_playlist.reset();
        EXPECT_TRUE(runTask(controller.selectSavedSource(id)));
        EXPECT_EQ(controller.playlist()->channels().size(), 3u);
    }
}

TEST(PlayerControllerSavedSources, ASourceNoLongerRememberedLosesTheFilesItHad) {
    ControllerRig rig;
    rig.playlistLoader->results.push(libraryDocument());
    PlayerControllerPeer &controller = rig.build();
    const SavedSourceRecord record = storedRecord("src_once", SavedSourceKind::m3uUrl);
    // Writes a real file first and asserts that it exists. Without that, its absence at the end
    // would prove nothing.
    runTask(rig.vault->storage().saveSecret(savedSecret(record)));
    ASSERT_TRUE(QFileInfo::exists(rig.vault->storage()._secretFileFor("src_once")));
    // The secret must be in memory as well, since the lookup by address skips sources without one.
    // The import would then get a new id, and the files of src_once would stay.
    placeSavedSource(controller, record, savedSecret(record));

    ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.rememberOnDevice = false})));
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_once"));
    EXPECT_FALSE(QFileInfo::exists(rig.vault->storage()._secretFileFor("src_once")));
    // The import replaces the remembered flag of the existing record, which was true when it was
    // placed.
    EXPECT_FALSE(controller.activeSourceRecord()->rememberOnDevice());
}

// Covers a removal that overtakes an import, once for each of the two saves that write files for
// the source. The save that was held goes on after the removal, so the import has to notice that
// its source is gone and leave no file behind.
TEST(PlayerControllerSavedSources, ASourceRemovedWhileItsImportSavesLeavesNothingInTheVault) {
    for (const char *held : {"saveSecret", "saveLibraryCache"}) {
        SCOPED_TRACE(held);
        ControllerRig rig;
        rig.playlistLoader->results.push(libraryDocument());
        PlayerControllerPeer &controller = rig.build();
        rig.vault->script.hold(held);
        // The task starts running when it is called and stops at the held save. It is kept in a
        // variable so that it can be finished after the removal.
        QCoro::Task<bool> importing = controller.loadPlaylistFromUrl(kPlaylistUrl, {.rememberOnDevice = true});
        // Waits until the import has really reached the held call. Removing earlier would test a
        // different order, and the active id read next might not be set yet.
        ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.waiting(held) == 1; }));
        const QString id = *controller.activeSourceId();

        runTask(controller.removeSource(id));
        rig.vault->script.release(held);
        // The document did load, but the import reports failure because its source no longer
        // exists.
        EXPECT_FALSE(runTask(std::move(importing)));

        EXPECT_FALSE(QFileInfo::exists(rig.vault->storage()._secretFileFor(id)));
        EXPECT_FALSE(QFileInfo::exists(rig.vault->storage()._cacheFileFor(id)));
        // A deletion has to be the last vault call: a save or an index write after it could bring
        // the removed source back.
        EXPECT_EQ(savedSourceVaultCalls(*rig.vault).last(), "deleteSourceArtifacts(" + id + ")");
        EXPECT_TRUE(controller.savedSources().empty());
        EXPECT_EQ(controller.playlist(), nullptr);
    }
}

TEST(PlayerControllerSavedSources, SwitchingSourcesKeepsTheLeavingSourcesActivityInMemory) {
    ControllerRig rig;
    rig.playlistLoader->results.push(libraryDocument());
    PlayerControllerPeer &controller = rig.build();
    // Sets just the active id and a favourite, without a saved record. Finding c9 under
    // src_leaving afterwards shows that the activity was filed under the old id before the new
    // source's activity took its place.
    controller.m_activeSourceId = "src_leaving";
    controller.m_favoriteChannelIds = {"c9"};
    ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl)));
    const QString id = *controller.activeSourceId();

    const SourceUserActivity *left = controller.userActivityBySource().find("src_leaving");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->favoriteChannelIds(), (IdSet{"c9"}));
    // The order matters: progress is committed while the leaving source is still active, and then
    // the new source's activity is loaded. Calls after these two are left open.
    EXPECT_EQ(controller.seams.calls().mid(0, 2), (QStringList{"_commitActiveVodProgress(true, false, false)",
                                                               "_loadAndActivateUserActivityForSource(" + id + ")"}));
    EXPECT_EQ(rig.vault->script.count("saveUserActivity"), 0);
}

// ---------------------------------------------------------------- finding the saved source of an import

TEST(PlayerControllerSavedSources, ImportsFindTheirSavedSourceByAddressPathOrAccount) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const SavedSourceRecord cloud = storedRecord("src_cloud_7", SavedSourceKind::m3uUrl);
    const SavedSourceRecord url = storedRecord("src_url", SavedSourceKind::m3uUrl);
    const SavedSourceRecord urlWithoutSecret = storedRecord("src_url_nosecret", SavedSourceKind::m3uUrl);
    const SavedSourceRecord file = storedRecord("src_file", SavedSourceKind::m3uFile);
    const SavedSourceRecord cloudAccount = storedRecord("src_cloud_acc", SavedSourceKind::xtream);
    const SavedSourceRecord account = storedRecord("src_acc", SavedSourceKind::xtream);
    // The source without a secret and the portal source come before src_url, and the portal secret
    // holds the same address. A lookup that failed to skip them would stop too early and not
    // return src_url. The two accounts are ordered the same way.
    placeSavedSource(controller, urlWithoutSecret, std::nullopt);
    placeSavedSource(controller, cloud, savedSecret(cloud));
    placeSavedSource(controller, url, savedSecret(url));
    placeSavedSource(controller, file, savedSecret(file));
    placeSavedSource(controller, cloudAccount, savedSecret(cloudAccount));
    placeSavedSource(controller, account, savedSecret(account));

    // Differs from the saved account in its password and in spaces around the server address, and
    // must still match. A changed password therefore updates the saved source instead of adding a
    // second one.
    XtreamCredentials otherPassword = xtreamAccount();
    otherPassword.password = "changed";
    otherPassword.serverUrl = " " + otherPassword.serverUrl + " ";
    XtreamCredentials otherUser = xtreamAccount();
    otherUser.username = "bob";
    struct Case {
        const char *name;
        std::optional<QString> found;
        std::optional<QString> expected;
    };
    // The lookups run while the table is built, all on the same controller. Addresses are compared
    // whole apart from outer whitespace, so adding ?x=1 makes a different source.
    const Case cases[] = {
        {"an address, trimmed, skipping portal sources and sources without secret in memory",
         controller._findExistingSourceIdForUrl(" " + kPlaylistUrl + "\t"), "src_url"},
        {"another address", controller._findExistingSourceIdForUrl(kPlaylistUrl + "?x=1"), std::nullopt},
        {"a path, trimmed", controller._findExistingSourceIdForFile(kPlaylistPath + " "), "src_file"},
        {"another path", controller._findExistingSourceIdForFile("/media/other.m3u"), std::nullopt},
        {"an account: the password is not compared", controller._findExistingSourceIdForXtream(otherPassword),
         "src_acc"},
        {"another user", controller._findExistingSourceIdForXtream(otherUser), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, c.expected);
    }
    EXPECT_EQ(controller._existingCreatedAt("src_file"), std::optional<Instant>(file.createdAt()));
    EXPECT_EQ(controller._existingCreatedAt("src_nowhere"), std::nullopt);
}

TEST(PlayerControllerSavedSources, ReimportingASavedAddressKeepsItsIdAndCreationButAPortalSourceIsNotMatched) {
    struct Case {
        const char *name;
        QString savedId;
        bool matched;
    };
    // The rows differ in the id alone: the prefix src_cloud_ marks a source synced from the
    // portal, which an import on this device must not take over.
    const Case cases[] = {
        {"a source of this device", "src_mine", true},
        {"a source synced from the portal", "src_cloud_1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.playlistLoader->results.push(libraryDocument());
        PlayerControllerPeer &controller = rig.build();
        const SavedSourceRecord record = storedRecord(c.savedId, SavedSourceKind::m3uUrl);
        placeSavedSource(controller, record, savedSecret(record));
        ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl)));

        const std::optional<SavedSourceRecord> active = controller.activeSourceRecord();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->sourceId() == c.savedId, c.matched);
        // A match replaces the record in place, leaving one. Without a match the import adds its
        // own next to the portal's, making two.
        EXPECT_EQ(controller.savedSources().size(), c.matched ? 1u : 2u);
        EXPECT_EQ(active->createdAt() == record.createdAt(), c.matched);
        // The refresh time comes from the rig's clock in both cases, whereas the creation time is
        // carried over on a match.
        EXPECT_EQ(active->lastRefreshAt(), std::optional<Instant>(rig.clock->now().toLocal()));
    }
}

// ---------------------------------------------------------------- descriptors and secrets

TEST(PlayerControllerSavedSources, ASavedSourceGivesADescriptorOnlyWithWhatItsKindNeeds) {
    SavedSourceRecord::Fields fileWithoutPath = storedRecord("src_f", SavedSourceKind::m3uFile).fields();
    fileWithoutPath.localFilePath.reset();
    struct Case {
        const char *name;
        SavedSourceRecord record;
        SavedSourceSecret secret;
        std::optional<ImportSourceKind> kind;
    };
    // A file's path lives in the record, so a secret holding just the id is enough for it. An
    // address or account lives in the secret, and an account needs server, user and password
    // together.
    const Case cases[] = {
        {"a file with its path", storedRecord("src_f", SavedSourceKind::m3uFile),
         SavedSourceSecret({.sourceId = "src_f"}), ImportSourceKind::localFile},
        {"a file without path", SavedSourceRecord(fileWithoutPath), SavedSourceSecret({.sourceId = "src_f"}),
         std::nullopt},
        {"an address", storedRecord("src_u", SavedSourceKind::m3uUrl),
         savedSecret(storedRecord("src_u", SavedSourceKind::m3uUrl)), ImportSourceKind::remoteUrl},
        {"an address without secret address", storedRecord("src_u", SavedSourceKind::m3uUrl),
         SavedSourceSecret({.sourceId = "src_u"}), std::nullopt},
        {"an account", storedRecord("src_x", SavedSourceKind::xtream),
         savedSecret(storedRecord("src_x", SavedSourceKind::xtream)), ImportSourceKind::xtream},
        {"an account without password", storedRecord("src_x", SavedSourceKind::xtream),
         SavedSourceSecret(
             {.sourceId = "src_x", .xtreamServerUrl = "http://tv.example.test:8080", .xtreamUsername = "alice"}),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller._hydrateActiveDescriptorFromRecordAndSecret(c.record, c.secret);
        // With a part missing there is no descriptor at all, not a half-filled one, and no user
        // name is left behind. The checks below need a descriptor, hence the continue.
        if (!c.kind) {
            EXPECT_EQ(controller.activeSourceDescriptor(), std::nullopt);
            EXPECT_EQ(controller.lastXtreamUsername(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(controller.activeSourceDescriptor());
        const ImportSourceDescriptor &descriptor = *controller.activeSourceDescriptor();
        EXPECT_EQ(descriptor.kind, *c.kind);
        EXPECT_EQ(descriptor.existingSourceId, c.record.sourceId());
        EXPECT_EQ(descriptor.playlistName, std::optional<QString>("Saved name"));
        EXPECT_TRUE(descriptor.rememberOnDevice);
        // Path, address and credentials exclude one another: the field of the descriptor's own
        // kind is filled and the other two stay null.
        EXPECT_EQ(descriptor.filePath,
                  *c.kind == ImportSourceKind::localFile ? c.record.localFilePath() : std::nullopt);
        EXPECT_EQ(descriptor.url,
                  *c.kind == ImportSourceKind::remoteUrl ? std::optional<QString>(kPlaylistUrl) : std::nullopt);
        const bool xtream = *c.kind == ImportSourceKind::xtream;
        EXPECT_EQ(descriptor.credentials, xtream ? std::optional<XtreamCredentials>(xtreamAccount()) : std::nullopt);
        EXPECT_EQ(controller.activeXtreamCredentials(), descriptor.credentials);
        EXPECT_EQ(controller.lastXtreamUsername(), xtream ? std::optional<QString>("alice") : std::nullopt);
    }
}

TEST(PlayerControllerSavedSources, ASecretForEditingComesFromMemoryElseFromTheVault) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const SavedSourceRecord inMemory = storedRecord("src_memory", SavedSourceKind::m3uUrl);
    const SavedSourceRecord onDisk = storedRecord("src_disk", SavedSourceKind::xtream);
    controller.m_secretsBySource.insertOrAssign("src_memory", savedSecret(inMemory));
    // Going through storage() writes the file without adding to the recorded calls, so the list
    // checked below starts empty.
    runTask(rig.vault->storage().saveSecret(savedSecret(onDisk)));

    EXPECT_EQ(runTask(controller.getSourceSecretForEditing("src_memory"))->remoteM3uUrl(),
              std::optional<QString>(kPlaylistUrl));
    EXPECT_TRUE(savedSourceVaultCalls(*rig.vault).isEmpty());
    EXPECT_EQ(runTask(controller.getSourceSecretForEditing("src_disk"))->xtreamUsername(),
              std::optional<QString>("alice"));
    // A secret read from the vault is kept in memory. One that is not found is not, so no empty
    // entry appears for src_none.
    EXPECT_TRUE(controller.m_secretsBySource.contains("src_disk"));
    EXPECT_EQ(runTask(controller.getSourceSecretForEditing("src_none")), std::nullopt);
    EXPECT_FALSE(controller.m_secretsBySource.contains("src_none"));
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), (QStringList{"loadSecret(src_disk)", "loadSecret(src_none)"}));
}

// ---------------------------------------------------------------- labels

TEST(PlayerControllerSavedSources, TheServerLabelsFallBackFromTheRecordToTheDocument) {
    SavedSourceRecord::Fields blankRecord = storedRecord("src_blank", SavedSourceKind::xtream).fields();
    blankRecord.playlistName = "  ";
    blankRecord.sanitizedOriginSummary = " ";
    struct Case {
        const char *name;
        std::optional<SavedSourceRecord> activeRecord;
        bool credentials;
        std::optional<QString> documentLabel; // the document's title and source label
        std::optional<QString> hostLabel;
        QString displayName;
    };
    // Host label: the record's summary, then the credentials' server, then the document's label.
    // Display name: the record's name, then the document's title, then Active Server. Text is
    // trimmed and blank text counts as missing, so the blank record with credentials and " Doc "
    // gives the server address as host and "Doc" as name.
    const Case cases[] = {
        {"nothing", std::nullopt, false, std::nullopt, std::nullopt, "Active Server"},
        {"a record", storedRecord("src_a", SavedSourceKind::m3uUrl, true, " Evening "), false, " Doc ",
         "HTTP • tv.example.test", "Evening"},
        {"a blank record: the credentials, then the document", SavedSourceRecord(blankRecord), true, " Doc ",
         "http://tv.example.test:8080", "Doc"},
        {"a document only", std::nullopt, false, " Doc ", "Doc", "Doc"},
        {"a blank document", std::nullopt, false, " ", std::nullopt, "Active Server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.activeRecord) {
            placeSavedSource(controller, *c.activeRecord, std::nullopt);
            // The label code reaches the record through the active id, so placing the record alone
            // would not be enough.
            controller.m_activeSourceId = c.activeRecord->sourceId();
        }
        // The credentials come from a descriptor for src_x while src_blank stays the active
        // record, so the two origins of the host label can be told apart.
        if (c.credentials)
            controller._hydrateActiveDescriptorFromRecordAndSecret(
                storedRecord("src_x", SavedSourceKind::xtream),
                savedSecret(storedRecord("src_x", SavedSourceKind::xtream)));
        if (c.documentLabel) {
            PlaylistDocument::Fields fields;
            fields.title = *c.documentLabel;
            fields.sanitizedSourceLabel = *c.documentLabel;
            controller.m_playlist = std::make_shared<const PlaylistDocument>(std::move(fields));
        }
        EXPECT_EQ(controller.activeServerHostLabel(), c.hostLabel);
        EXPECT_EQ(controller.activeServerDisplayName(), c.displayName);
    }
}

} // namespace
} // namespace nimbral
