/*
 * Checks how the controller brings back the remembered source at launch, from the vault's files to
 * the background work that follows. Most tests write an index, secrets and library caches through
 * the rig's storage, build the controller and then run either _restoreRememberedSourcesOnLaunch
 * alone or the whole initialize. The restore picks a source, reads its activity, guide, secret and
 * library cache, shows what it found and then completes, refreshes or imports if the network may
 * be used. Held and failing calls show what happens when the user, the engine or the disk
 * interferes on the way. Writes made through the rig's storage do not appear in the journal, so
 * the journal holds the controller's own calls.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "infrastructure/storage/data_protector.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"
#include "support/without_permission_override.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::hydrateXtream;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::savedRecord;
using testing::spinUntil;
using testing::xtreamSecret;

// What the vault holds before start-up.
struct StoredSources {
    std::vector<SavedSourceRecord> records;
    // May name a source that has no record; the restore then falls back to the first record.
    std::optional<QString> selectedId;
    std::vector<SavedSourceSecret> secrets;
    // Keyed by source id. A source without an entry here has no library cache, which is not the
    // same as one whose cache cannot be read.
    std::map<QString, PlaylistDocumentPtr> caches;
};

// Has to run before the restore, which takes the files as it finds them. Writing through the
// storage leaves the scripted vault's failures and holds untouched for the controller's own reads.
void store(ControllerRig &rig, const StoredSources &stored) {
    SourceVaultStorage &vault = rig.vault->storage();
    runTask(vault.saveIndex(stored.records, stored.selectedId));
    for (const SavedSourceSecret &secret : stored.secrets)
        runTask(vault.saveSecret(secret));
    for (const auto &[id, document] : stored.caches)
        runTask(vault.saveLibraryCache(document, id));
}

PlayerControllerPeer &buildForRestore(ControllerRig &rig) {
    PlayerControllerPeer &controller = rig.build();
    controller.hydrate = hydrateXtream;
    // Running a descriptor reports success without delivering a library, so a document shown after
    // the restore comes from the cache or from a completion.
    controller.executeResult = true;
    return controller;
}

// Waits for detached work as well, because the completion or refresh that follows a restore may
// still run when the restore itself has returned. A failed assertion in here leaves this helper
// but not the test that called it.
void restore(PlayerControllerPeer &controller, bool networkAllowed) {
    runTask(controller._restoreRememberedSourcesOnLaunch(networkAllowed));
    ASSERT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));
}

// The network work the restore started, in order.
QStringList networkWork(const ControllerRig &rig) {
    QStringList calls;
    // Reading a secret for editing is listed with the network calls because it is the step by
    // which a refresh looks for a descriptor. Its presence without a following run means that
    // nothing was found.
    for (const QString &call : rig.journal())
        if (call.startsWith("refreshCurrentSource") || call.startsWith("getSourceSecretForEditing") ||
            call.startsWith("_executeSourceDescriptor") || call.startsWith("fetchMissingCatalogSections") ||
            call.startsWith("connectAndLoadLibrary"))
            calls.append(call);
    return calls;
}

// Live channels with an error for each of the other two sections: the gap that a completion can
// fill without importing the whole source again.
PlaylistDocumentPtr liveOnlyXtreamLibrary() {
    return DocumentBuilder()
        .sourceType(PlaylistSourceType::xtreamCodes)
        .channel("c1", "News")
        .channel("c2", "News")
        .sectionError(ContentSection::movies, "Cached movie catalog was incomplete; refreshing from server...")
        .sectionError(ContentSection::series, "Cached series catalog was incomplete; refreshing from server...")
        .build();
}

// ---------------------------------------------------------------- outcomes

TEST(PlayerControllerRestore, EachSituationOfTheChosenSourceHasItsOutcome) {
    const PlaylistDocumentPtr whole = DocumentBuilder()
                                          .sourceType(PlaylistSourceType::xtreamCodes)
                                          .channel("c1", "News")
                                          .movie("m1", "Drama")
                                          .series("s1", "Crime")
                                          .build();
    // Movies and series are both there and only the guide failed. There is no section for a
    // completion to add, so the restore chooses a silent refresh of the source.
    const PlaylistDocumentPtr wholeWithGuideError = DocumentBuilder()
                                                        .sourceType(PlaylistSourceType::xtreamCodes)
                                                        .channel("c1", "News")
                                                        .movie("m1", "Drama")
                                                        .series("s1", "Crime")
                                                        .sectionError(ContentSection::tvGuide, "Guide failed")
                                                        .build();
    // The wanted work depends on three things: whether a cache exists, what it lacks and whether
    // the network may be used. With networkAllowed=false the list is empty in all cases, while a
    // cache is shown all the same.
    struct Case {
        const char *name;
        StoredSources stored;
        bool networkAllowed;
        bool cacheShown;
        QStringList expectedWork;
    };
    const StoredSources none;
    // Keeps src_a as the one selected record, so the cases differ only in their secrets and
    // caches.
    const auto source = [](std::vector<SavedSourceSecret> secrets, std::map<QString, PlaylistDocumentPtr> caches) {
        return StoredSources{{savedRecord("src_a")}, "src_a", std::move(secrets), std::move(caches)};
    };
    const QStringList completion = {"fetchMissingCatalogSections(movies=true, series=true)"};
    // openHome=true follows from the restore, which opens home together with the cached library.
    const QStringList silentRefresh = {"refreshCurrentSource(silent=true)",
                                       "_executeSourceDescriptor(xtream src_a, openHome=true, silent=true)"};
    // With nothing to show, the import is not silent, so the user can see why there is no library
    // yet.
    const QStringList foregroundImport = {"refreshCurrentSource(silent=false)",
                                          "_executeSourceDescriptor(xtream src_a, openHome=true, silent=false)"};
    const Case cases[] = {
        {"no remembered source", none, true, false, {}},
        {"no remembered source, offline", none, false, false, {}},
        {"cache without section errors", source({xtreamSecret("src_a")}, {{"src_a", whole}}), true, true, {}},
        {"cache without section errors, offline", source({xtreamSecret("src_a")}, {{"src_a", whole}}), false, true, {}},
        {"live-only library with credentials", source({xtreamSecret("src_a")}, {{"src_a", liveOnlyXtreamLibrary()}}),
         true, true, completion},
        {"live-only library with credentials, offline",
         source({xtreamSecret("src_a")}, {{"src_a", liveOnlyXtreamLibrary()}}),
         false,
         true,
         {}},
        {"a failed section of a whole library", source({xtreamSecret("src_a")}, {{"src_a", wholeWithGuideError}}), true,
         true, silentRefresh},
        {"a failed section of a whole library, offline",
         source({xtreamSecret("src_a")}, {{"src_a", wholeWithGuideError}}),
         false,
         true,
         {}},
        // Without a secret there is no account, so the gap is left to a quiet refresh, which finds nothing to run.
        {"live-only library without credentials",
         source({}, {{"src_a", liveOnlyXtreamLibrary()}}),
         true,
         true,
         {"refreshCurrentSource(silent=true)", "getSourceSecretForEditing(src_a)"}},
        {"no cache", source({xtreamSecret("src_a")}, {}), true, false, foregroundImport},
        {"no cache, offline", source({xtreamSecret("src_a")}, {}), false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        store(rig, c.stored);
        PlayerControllerPeer &controller = buildForRestore(rig);
        // Recording the flag at each notification shows what the user interface saw on the way;
        // the value after the restore would not reveal a flag that was never announced.
        QList<bool> restoringAtEachNotification;
        QObject::connect(&controller, &PlayerController::changed,
                         [&] { restoringAtEachNotification.append(controller.isRestoringSource()); });
        restore(controller, c.networkAllowed);

        EXPECT_EQ(networkWork(rig), c.expectedWork);
        EXPECT_FALSE(controller.isRestoringSource());
        EXPECT_EQ(controller.isShowingCachedLibrary(), c.cacheShown);
        EXPECT_EQ(controller.playlist() != nullptr, c.cacheShown);
        // Without records the restore has nothing to announce: no source becomes active and no
        // notification is sent, so the checks below do not apply.
        if (c.stored.records.empty()) {
            EXPECT_EQ(controller.activeSourceId(), std::nullopt);
            EXPECT_TRUE(restoringAtEachNotification.isEmpty());
            continue;
        }
        // Busy from the start, and the last notification leaves nothing busy behind.
        ASSERT_GE(restoringAtEachNotification.size(), 2);
        EXPECT_TRUE(restoringAtEachNotification.front());
        EXPECT_FALSE(restoringAtEachNotification.back());
        EXPECT_EQ(controller.activeSourceId(), u"src_a");
        EXPECT_EQ(controller.m_savedSourceRecords.size(), 1u);
        if (c.cacheShown) {
            // The builder calls above set no title, and the one wanted here names the saved
            // source.
            EXPECT_EQ(controller.playlist()->title(), u"Saved src_a");
            // The cached document is also filed under its source id, as the same object and not as
            // a second copy.
            EXPECT_EQ(*controller.m_documentsBySource.find("src_a"), controller.playlist());
            EXPECT_TRUE(controller.isHomeOpen());
        }
    }
}

// src_b is the second record and the only one with a secret and a cache, so taking the first
// record by mistake would change nearly every step in the list.
TEST(PlayerControllerRestore, ReadsTheChosenSourceAndItsFilesBeforeAnyNetworkWork) {
    ControllerRig rig;
    store(rig, {{savedRecord("src_a"), savedRecord("src_b")},
                "src_b",
                {xtreamSecret("src_b")},
                {{"src_b", liveOnlyXtreamLibrary()}}});
    PlayerControllerPeer &controller = buildForRestore(rig);
    restore(controller, true);

    // The recomputes and the seam's own entry are not the point here.
    const QStringList ignored = {"_restoreRememberedSourcesOnLaunch(true)", "_recomputeAllSections",
                                 "cancelAllVisibleEpgRequests", "_invalidateContinueWatchingCache"};
    QStringList steps;
    for (const QString &call : rig.journal())
        if (!ignored.contains(call)) steps.append(call);
    // The order matters: activity and guide come first, then the secret, from which the descriptor
    // is made, then the library cache, and the fetch comes last. src_a does not appear, so the
    // files of sources that were not chosen are left unread.
    EXPECT_EQ(steps, (QStringList{"loadIndex", "_loadAndActivateUserActivityForSource(src_b)",
                                  "loadUserActivity(src_b)", "loadEpgCache(src_b)", "loadSecret(src_b)",
                                  "_hydrateActiveDescriptorFromRecordAndSecret(src_b)", "loadLibraryCache(src_b)",
                                  "fetchMissingCatalogSections(movies=true, series=true)"}));
    EXPECT_EQ(controller.activeSourceId(), u"src_b");
    ASSERT_TRUE(controller.m_secretsBySource.find("src_b"));
    // The secret stays in memory after the restore, so later requests for the account need not
    // read the file again.
    EXPECT_EQ(controller.m_secretsBySource.find("src_b")->xtreamPassword(), u"pw_loopback9");
}

// An absent or garbled file leads to the same result: the restore goes on with what it has and
// tries an import for the rest. The test after this one covers the opposite, files the user can
// make readable again, where no import may start.
TEST(PlayerControllerRestore, WhatTheVaultLacksOrCannotReadCountsAsMissing) {
    struct Case {
        const char *name;
        StoredSources stored;
        std::function<void(ControllerRig &)> damage;
        QString expectedActive;
        std::optional<ImportSourceKind> expectedDescriptor;
        QStringList expectedWork;
    };
    // The expected descriptor shows how far the restore got. With a secret it is an xtream one,
    // for a playlist file it comes from the record's path, and without either there is none, so
    // the refresh asks for the secret once more and stops.
    const Case cases[] = {
        {"a selected id naming no record restores the first",
         {{savedRecord("src_a"), savedRecord("src_b")}, "src_gone", {xtreamSecret("src_a")}, {}},
         [](ControllerRig &) {},
         "src_a",
         ImportSourceKind::xtream,
         {"refreshCurrentSource(silent=false)", "_executeSourceDescriptor(xtream src_a, openHome=true, silent=false)"}},
        {"no selected id restores the first",
         {{savedRecord("src_a"), savedRecord("src_b")}, std::nullopt, {}, {}},
         [](ControllerRig &) {},
         "src_a",
         std::nullopt,
         {"refreshCurrentSource(silent=false)", "getSourceSecretForEditing(src_a)"}},
        {"an unreadable secret",
         {{savedRecord("src_a")}, "src_a", {xtreamSecret("src_a")}, {}},
         [](ControllerRig &rig) {
             // Bytes that were never sealed cannot be opened, so this secret counts as absent: no
             // descriptor is made and nothing is imported.
             testing::writeFileBytes(rig.vault->storage()._secretFileFor("src_a"), "not protected");
         },
         "src_a",
         std::nullopt,
         {"refreshCurrentSource(silent=false)", "getSourceSecretForEditing(src_a)"}},
        {"a playlist file without secret is found again by its path",
         {{savedRecord("src_f", SavedSourceKind::m3uFile, "/music/list.m3u")}, "src_f", {}, {}},
         [](ControllerRig &) {},
         "src_f",
         ImportSourceKind::localFile,
         {"refreshCurrentSource(silent=false)",
          "_executeSourceDescriptor(localFile src_f, openHome=true, silent=false)"}},
        {"an unreadable library cache",
         {{savedRecord("src_a")}, "src_a", {xtreamSecret("src_a")}, {{"src_a", liveOnlyXtreamLibrary()}}},
         [](ControllerRig &rig) {
             // The secret is still intact, so the damaged cache costs no more than a fresh import
             // in the foreground.
             testing::writeFileBytes(rig.vault->storage()._cacheFileFor("src_a"), "not protected");
         },
         "src_a",
         ImportSourceKind::xtream,
         {"refreshCurrentSource(silent=false)", "_executeSourceDescriptor(xtream src_a, openHome=true, silent=false)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        store(rig, c.stored);
        c.damage(rig);
        PlayerControllerPeer &controller = buildForRestore(rig);
        restore(controller, true);

        EXPECT_EQ(controller.activeSourceId(), c.expectedActive);
        EXPECT_EQ(controller.playlist(), nullptr);
        // Compares the kind inside an optional, so a case can also demand that there is no
        // descriptor.
        EXPECT_EQ(controller.m_activeSourceDescriptor ? std::optional(controller.m_activeSourceDescriptor->kind)
                                                      : std::nullopt,
                  c.expectedDescriptor);
        EXPECT_EQ(networkWork(rig), c.expectedWork);
        EXPECT_FALSE(controller.isRestoringSource());
    }
}

// A copy or restore of the data folder can leave the remembered files unreadable for a cause the user can mend.
// The restore shows that cause instead of a fresh installation and imports nothing over the files; Refresh reads
// them again once the cause is mended, with no restart.
TEST(PlayerControllerRestore, FilesTheUserCanMendShowTheCauseAndRefreshBringsTheLibraryBack) {
    // Two key files lie beside the vault's folder. The files are sealed with one of them, and each
    // case decides what the controller's vault finds at the path of the other.
    struct Paths {
        QString key;      // the key file the controller's vault reads
        QString sealedBy; // the key file the files were sealed with
        QString vault;
    };
    // A new file renamed into place, as a copy tool leaves it.
    const auto placeKey = [](const QString &path, const QByteArray &bytes, mode_t mode) {
        // The bytes and the mode are set under a temporary name, so the key path receives the
        // finished file in one step. A failed assertion leaves only this function, not the test.
        testing::writeFileBytes(path + ".next", bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(path + ".next").constData(), mode), 0);
        ASSERT_EQ(::rename(QFile::encodeName(path + ".next").constData(), QFile::encodeName(path).constData()), 0);
    };
    // cause is a function because the expected text contains paths that are known only once the
    // rig exists.
    struct Case {
        const char *name;
        std::function<void(const Paths &)> breakFiles;
        std::function<QString(const Paths &)> cause;
        std::function<void(const Paths &)> mend;
        bool sourceKnown = true; // false when not even the index can be read
    };
    // Reads the key at the time of the call, since sealedBy belongs to a rig that does not exist
    // yet when the table is built.
    const auto sealedKey = [](const Paths &p) { return testing::readFileBytes(p.sealedBy); };
    // In the first two cases the key itself is right and the mode or size is wrong: 32 bytes plus
    // a line end make the 33 in the message. The third key has the right size and mode, so the
    // fault shows up only when a saved file is opened with it.
    const Case cases[] = {
        {"a key file readable by others", [&](const Paths &p) { placeKey(p.key, sealedKey(p), 0644); },
         [](const Paths &p) { return "the key file " + p.key + " is readable by others (mode 0644)"; },
         [](const Paths &p) { ::chmod(QFile::encodeName(p.key).constData(), 0600); }},
        {"a key file of the wrong size", [&](const Paths &p) { placeKey(p.key, sealedKey(p) + "\n", 0600); },
         [](const Paths &p) { return "the key file " + p.key + " is 33 bytes long instead of 32"; },
         [&](const Paths &p) { placeKey(p.key, sealedKey(p), 0600); }},
        {"another key in the key file's place", [&](const Paths &p) { placeKey(p.key, QByteArray(32, 'o'), 0600); },
         [](const Paths &p) { return "the saved files were sealed with another key than the key file " + p.key; },
         [&](const Paths &p) { placeKey(p.key, sealedKey(p), 0600); }},
        {"a data folder this user may not search",
         [&](const Paths &p) {
             // The key is correct here, so the folder's mode 0 is the only obstacle. The index
             // lies in that folder, which is why this case cannot name the active source.
             placeKey(p.key, sealedKey(p), 0600);
             ::chmod(QFile::encodeName(p.vault).constData(), 0);
         },
         [](const Paths &p) { return "the data folder " + p.vault + " cannot be read (permission denied)"; },
         [](const Paths &p) { ::chmod(QFile::encodeName(p.vault).constData(), 0700); }, false},
    };
    const PlaylistDocumentPtr library = DocumentBuilder()
                                            .sourceType(PlaylistSourceType::xtreamCodes)
                                            .channel("c1", "News")
                                            .channel("c2", "News")
                                            .movie("m1", "Drama")
                                            .series("s1", "Crime")
                                            .build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // The rig's own vault folder is used for sealing too, so the controller finds these files
        // without having written them itself.
        const Paths paths{rig.vault->root() + "/vault.key", rig.vault->root() + "/sealed.key", rig.vault->directory()};
        {
            // A second storage on the same folder, with the key in sealedBy. It is gone before the
            // controller is built, and it must run before breakFiles, which copies the key from
            // that path.
            SourceVaultStorage sealing(rig.logger, paths.vault, std::make_shared<const DataProtector>(paths.sealedBy));
            runTask(sealing.saveIndex({savedRecord("src_a")}, "src_a"));
            runTask(sealing.saveSecret(xtreamSecret("src_a")));
            runTask(sealing.saveLibraryCache(library, "src_a"));
            SourceUserActivity::Fields activity;
            activity.sourceId = "src_a";
            // One favourite and one guide channel are enough to tell later whether activity and
            // guide were really read again or merely left empty.
            activity.favoriteChannelIds.insert("c1");
            runTask(sealing.saveUserActivity(SourceUserActivity(std::move(activity))));
            XmltvChannelMap guideChannels;
            guideChannels.insertOrAssign("one.tv", XmltvChannelDescriptor("one.tv", {"One"}, std::nullopt));
            runTask(sealing.saveEpgCache(SourceEpgCacheSnapshot(
                {"src_a", Instant::fromUtcFields(2025, 3, 1, 9),
                 std::make_shared<const XmltvChannelMap>(std::move(guideChannels)), nullptr, nullptr})));
        }
        // The files are broken before the controller exists, so it has not had a chance to read
        // them in good order.
        c.breakFiles(paths);
        PlayerControllerPeer &controller = buildForRestore(rig);
        {
            // A superuser ignores permission bits and could read the folder despite mode 0. The
            // scope covers just the restore, and the assertion stops the test if the override
            // could not be dropped.
            const testing::WithoutPermissionOverride asAnyUser;
            ASSERT_TRUE(asAnyUser.active());
            restore(controller, true);
        }

        EXPECT_EQ(controller.restoreFailureReason(), c.cause(paths));
        EXPECT_EQ(controller.playlist(), nullptr);
        EXPECT_FALSE(controller.isRestoringSource());
        // The index is still readable in the first three cases, so src_a is active there although
        // its other files cannot be opened.
        EXPECT_EQ(controller.activeSourceId(), c.sourceKnown ? std::optional<QString>("src_a") : std::nullopt);
        EXPECT_TRUE(networkWork(rig).isEmpty()) << "nothing is imported over the files";
        // Has to hold in the folder case too, where no source is active: the failure itself makes
        // Refresh available, otherwise the user could not retry without a restart.
        EXPECT_TRUE(controller.canRefresh());
        QStringList warnings;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == u"PlayerController") warnings.append(entry.message());
        // Several files fail for the same cause, but the log receives one warning and not one for
        // each file.
        ASSERT_EQ(warnings.size(), 1);
        // Only the end is compared, because the beginning of the message is not the same concern
        // here; the cause must match the one shown to the user.
        EXPECT_TRUE(warnings.front().endsWith(" cannot be read: " + c.cause(paths))) << warnings.front().toStdString();

        c.mend(paths);
        // Returns true because the library was read from the files again, not because a descriptor
        // was run, as the last check of the loop confirms.
        EXPECT_TRUE(runTask(controller.refreshCurrentSource(false)));
        EXPECT_EQ(controller.restoreFailureReason(), std::nullopt);
        ASSERT_NE(controller.playlist(), nullptr);
        EXPECT_EQ(controller.playlist()->channels().size(), 2U);
        EXPECT_TRUE(controller.isShowingCachedLibrary());
        EXPECT_EQ(controller.activeSourceId(), u"src_a");
        // The activity and the guide come back with the library. Had the failed restore left empty
        // ones in place as if they had been read, this favourite would be missing.
        EXPECT_TRUE(controller.m_favoriteChannelIds.contains("c1")) << "the activity is read again from its file";
        ASSERT_TRUE(controller.m_epgCacheBySource.find("src_a"));
        EXPECT_EQ((*controller.m_epgCacheBySource.find("src_a"))->xmltvChannels()->size(), 1U);
        ASSERT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));
        // The refresh request is the only entry: no secret is read for editing and no descriptor
        // is run, so the recovered cache is not followed by an import.
        EXPECT_EQ(networkWork(rig), QStringList{"refreshCurrentSource(silent=false)"});
    }
}

// A library shown some other way (the companion's sync, the harness) is what Refresh then refreshes.
TEST(PlayerControllerRestore, ALibraryShownAnotherWayEndsTheUnreadableState) {
    ControllerRig rig;
    PlayerControllerPeer &controller = buildForRestore(rig);
    // The state is set by hand, without any broken file, so the test depends on nothing but what
    // applying a document does to it.
    controller.m_restoreFailure = UnreadableFiles{QStringLiteral("the key file /k is readable by others (mode 0644)"),
                                                  UnreadableFiles::Remedy::restrictKeyFile, QStringLiteral("/k")};
    // Once a library is on display the old cause no longer applies. If it stayed, a later refresh
    // would go back to the vault's files instead of the source shown.
    controller.applyPlaylistDocument(DocumentBuilder().channel("c1", "News").build(), false);
    EXPECT_EQ(controller.restoreFailureReason(), std::nullopt);
}

TEST(PlayerControllerRestore, APlaylistFileDescriptorCarriesTheRecord) {
    ControllerRig rig;
    store(rig, {{savedRecord("src_f", SavedSourceKind::m3uFile, "/music/list.m3u")}, "src_f", {}, {}});
    PlayerControllerPeer &controller = buildForRestore(rig);
    // Without the network the refresh does not run, so the descriptor examined below is the one
    // the restore itself made.
    restore(controller, false);
    ASSERT_TRUE(controller.m_activeSourceDescriptor);
    const ImportSourceDescriptor &descriptor = *controller.m_activeSourceDescriptor;
    EXPECT_EQ(descriptor.existingSourceId, u"src_f");
    EXPECT_EQ(descriptor.playlistName, u"Saved src_f");
    EXPECT_TRUE(descriptor.rememberOnDevice);
    EXPECT_EQ(descriptor.filePath, u"/music/list.m3u");
    // A playlist file needs no secret, so its descriptor is built from the record and the step
    // that combines record and secret is not used.
    EXPECT_EQ(controller.seams.count("_hydrateActiveDescriptorFromRecordAndSecret"), 0);
}

TEST(PlayerControllerRestore, StartUpShowsTheCacheWithoutWaitingForTheCompletion) {
    ControllerRig rig;
    store(rig, {{savedRecord("src_a")}, "src_a", {xtreamSecret("src_a")}, {{"src_a", liveOnlyXtreamLibrary()}}});
    // The completed library the server will deliver: the same two channels as in the cache, with
    // one movie and one series added.
    rig.xtream->completions.push(DocumentBuilder()
                                     .sourceType(PlaylistSourceType::xtreamCodes)
                                     .channel("c1", "News")
                                     .channel("c2", "News")
                                     .movie("m1", "Drama")
                                     .series("s1", "Crime")
                                     .build());
    // The fetch stays held while initialize runs to its end below. If start-up waited for the
    // completion, it could not return.
    rig.xtream->script.hold("fetchMissingCatalogSections");
    PlayerControllerPeer &controller = buildForRestore(rig);
    runTask(controller.initialize(true));

    ASSERT_NE(controller.playlist(), nullptr);
    // No movies yet proves that the cached document is on display and not the completed one.
    EXPECT_TRUE(controller.playlist()->movies().empty());
    EXPECT_EQ(controller.filteredChannels()->size(), 2u);
    EXPECT_TRUE(controller.isSyncingCatalogFromServer());
    EXPECT_EQ(controller.catalogSyncMessage(), u"Syncing Movies & Series from http://127.0.0.1:9...");
    // The companion step follows the restore in start-up, so its count shows that start-up got
    // past the restore while the fetch was still open.
    EXPECT_EQ(controller.seams.count("reloadCompanionAndPlaylists"), 1);

    rig.xtream->script.release("fetchMissingCatalogSections");
    ASSERT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_FALSE(controller.isSyncingCatalogFromServer());
    EXPECT_EQ(controller.filteredMovies()->size(), 1u);
    // The added movies and series do not change the library's standing as the cached one.
    EXPECT_TRUE(controller.isShowingCachedLibrary());
    EXPECT_EQ(rig.vault->script.callsOf("saveLibraryCache"), QStringList{"saveLibraryCache(src_a)"});
}

// ---------------------------------------------------------------- failures and supersession

TEST(PlayerControllerRestore, AFailureIsLoggedRedactedAndStartUpGoesOn) {
    struct Case {
        const char *name;
        std::function<void(ControllerRig &, PlayerControllerPeer &)> fail;
        bool wasRestoring;
    };
    const auto failure = [] {
        // The two path parts after live stand for a user name and a password, so the log line can
        // be checked for hiding them while the host and 5.ts stay readable.
        return std::make_exception_ptr(std::runtime_error("GET http://h.test/live/someone/hidden/5.ts failed"));
    };
    // The launch reads ahead, then the restore reads again: a vault that fails, fails both.
    const auto failVault = [&](ControllerRig &rig, const char *operation) {
        rig.vault->script.failNext(operation, failure());
        rig.vault->script.failNext(operation, failure());
    };
    // A failed index leaves the controller without a source to announce, so its only notification
    // says false. In the other two cases the source is already known and shown as restoring, so
    // true comes first.
    const Case cases[] = {
        {"reading the index", [&](ControllerRig &rig, auto &) { failVault(rig, "loadIndex"); }, false},
        {"activating the source's activity",
         [&](ControllerRig &, auto &c) { c.seams.failNext("_loadAndActivateUserActivityForSource", failure()); }, true},
        {"reading the library cache", [&](ControllerRig &rig, auto &) { failVault(rig, "loadLibraryCache"); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // No cache is stored. An absent one would lead to a foreground import, so the empty list
        // of network work checked below shows that a failed read is treated differently from a
        // missing file.
        store(rig, {{savedRecord("src_a")}, "src_a", {xtreamSecret("src_a")}, {}});
        PlayerControllerPeer &controller = buildForRestore(rig);
        c.fail(rig, controller);
        QList<bool> restoringAtEachNotification;
        QObject::connect(&controller, &PlayerController::changed, [&] {
            // The restore's own notifications; the companion steps after it notify too.
            if (controller.seams.count("_loadLocalCompanionIdentityOnLaunch") == 0)
                restoringAtEachNotification.append(controller.isRestoringSource());
        });
        // The exception must not come out of this call; it would end the test here and, in use,
        // the launch.
        runTask(controller.initialize(true));

        // Busy until the failure, which notifies once more.
        EXPECT_EQ(restoringAtEachNotification, (c.wasRestoring ? QList<bool>{true, false} : QList<bool>{false}));
        EXPECT_FALSE(controller.isRestoringSource());
        EXPECT_TRUE(networkWork(rig).isEmpty());
        QStringList warnings;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == u"PlayerController" && entry.level() == LogLevel::warning)
                warnings.append(entry.message());
        // Comparing the whole list also checks that the failure is logged once, although the vault
        // failed twice.
        EXPECT_EQ(warnings, QStringList{"Failed to restore remembered sources: GET "
                                        "http://h.test/live/<redacted>/<redacted>/5.ts failed"});
        // Both later steps of the launch still run, and each of them once.
        EXPECT_EQ(controller.seams.count("_loadLocalCompanionIdentityOnLaunch"), 1);
        EXPECT_EQ(controller.seams.count("reloadCompanionAndPlaylists"), 1);
    }
}

// The user may act while the cache is being read, and what they did then takes precedence. The
// restore has to check this after the read and before showing anything, or it would cover the
// newer state with old data.
TEST(PlayerControllerRestore, AnImportOrRemovalWhileTheCacheLoadsEndsTheRestore) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> interrupt;
    };
    // The three cases differ in what makes the restore out of date: a newer import operation, a
    // document already on display, or the loss of the record it was working for.
    const Case cases[] = {
        {"an import begins", [](auto &c) { c._beginImportOperation(); }},
        {"a document is applied",
         [](auto &c) { c.applyPlaylistDocument(DocumentBuilder().channel("x", "X").build(), false); }},
        {"the source is removed", [](auto &c) { c.m_savedSourceRecords.clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        store(rig, {{savedRecord("src_a")}, "src_a", {xtreamSecret("src_a")}, {{"src_a", liveOnlyXtreamLibrary()}}});
        PlayerControllerPeer &controller = buildForRestore(rig);
        rig.vault->script.hold("loadLibraryCache");
        QCoro::Task<> restoring = controller._restoreRememberedSourcesOnLaunch(true);
        // Waits until the read has really been reached, so the interruption does not fall before
        // the restore has chosen its source.
        ASSERT_TRUE(spinUntil([&] { return rig.vault->script.waiting("loadLibraryCache") == 1; }));
        EXPECT_TRUE(controller.isRestoringSource());

        c.interrupt(controller);
        // Taken after the interruption, since one of the cases puts a document on display itself
        // and that one has to survive.
        const PlaylistDocumentPtr before = controller.playlist();
        rig.vault->script.release("loadLibraryCache");
        runTask(std::move(restoring));
        EXPECT_FALSE(controller.isRestoringSource());
        EXPECT_EQ(controller.playlist(), before);
        // The late cache is not kept for the source either; otherwise a removed source would leave
        // its library behind in memory.
        EXPECT_FALSE(controller.m_documentsBySource.contains("src_a"));
        EXPECT_FALSE(controller.isShowingCachedLibrary());
        // The network was allowed and the cached library has gaps, so without the interruption a
        // completion would have followed.
        EXPECT_TRUE(networkWork(rig).isEmpty());
    }
}

// ---------------------------------------------------------------- launch

TEST(PlayerControllerRestore, TheLaunchReadsTheLibraryCacheWhileTheEngineStarts) {
    struct Case {
        const char *name;
        bool readAheadFails;
        QStringList cacheReads;
    };
    const Case cases[] = {
        {"the read ahead is taken over", false, {"loadLibraryCache(src_b)"}},
        {"a failed read ahead is read again", true, {"loadLibraryCache(src_b)", "loadLibraryCache(src_b)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        store(rig, {{savedRecord("src_a"), savedRecord("src_b")},
                    "src_b",
                    {xtreamSecret("src_b")},
                    {{"src_b", liveOnlyXtreamLibrary()}}});
        PlayerControllerPeer &controller = buildForRestore(rig);
        // A single failure is queued: the read ahead uses it up, and the restore's own read
        // succeeds.
        if (c.readAheadFails)
            rig.vault->script.failNext("loadLibraryCache", std::make_exception_ptr(std::runtime_error("disk gone")));
        rig.engine.script.hold("initialize");
        QCoro::Task<> starting = controller.initialize(false);
        // The engine is still held at this point, so a count of one can come only from the read
        // ahead. A failed read counts as well.
        ASSERT_TRUE(spinUntil([&] { return rig.vault->script.count("loadLibraryCache") == 1; }));
        EXPECT_EQ(rig.engine.script.waiting("initialize"), 1);
        // Having the cache in hand is not enough; the library appears only after the engine has
        // started.
        EXPECT_EQ(controller.playlist(), nullptr);

        rig.engine.script.release("initialize");
        runTask(std::move(starting));
        // A second read in the first case would mean that the result read ahead had been thrown
        // away.
        EXPECT_EQ(rig.vault->script.callsOf("loadLibraryCache"), c.cacheReads);
        ASSERT_NE(controller.playlist(), nullptr);
        EXPECT_EQ(controller.playlist()->channels().size(), 2U);
        EXPECT_TRUE(controller.isShowingCachedLibrary());
    }
}

// The guide cache of a large guide takes as long to read as the library cache; both are read side by side
// while the engine starts, and the restore takes the guide read ahead instead of reading it again.
TEST(PlayerControllerRestore, TheLaunchReadsTheGuideCacheBesideTheLibraryCache) {
    ControllerRig rig;
    store(rig, {{savedRecord("src_b")}, "src_b", {xtreamSecret("src_b")}, {{"src_b", liveOnlyXtreamLibrary()}}});
    XmltvChannelMap guideChannels;
    // A guide with one channel, so the size of 1 checked at the end proves that the stored guide
    // arrived and not an empty one.
    guideChannels.insertOrAssign("one.tv", XmltvChannelDescriptor("one.tv", {"One"}, std::nullopt));
    runTask(rig.vault->storage().saveEpgCache(
        SourceEpgCacheSnapshot({"src_b", Instant::fromUtcFields(2025, 3, 1, 9),
                                std::make_shared<const XmltvChannelMap>(std::move(guideChannels)), nullptr, nullptr})));
    PlayerControllerPeer &controller = buildForRestore(rig);
    rig.engine.script.hold("initialize");
    QCoro::Task<> starting = controller.initialize(false);
    ASSERT_TRUE(spinUntil([&] { return rig.vault->script.count("loadLibraryCache") == 1; }));
    // The guide's read has been started by the time the library's read is seen, with the engine
    // still held, so neither waits for the engine.
    EXPECT_EQ(rig.vault->script.callsOf("loadEpgCache"), QStringList{"loadEpgCache(src_b)"});
    EXPECT_EQ(rig.engine.script.waiting("initialize"), 1);

    rig.engine.script.release("initialize");
    runTask(std::move(starting));
    ASSERT_NE(controller.playlist(), nullptr);
    // Still the one call from before the engine started: the restore used that result and did not
    // read the file again.
    EXPECT_EQ(rig.vault->script.callsOf("loadEpgCache"), QStringList{"loadEpgCache(src_b)"});
    ASSERT_TRUE(controller.m_epgCacheBySource.find("src_b"));
    EXPECT_EQ((*controller.m_epgCacheBySource.find("src_b"))->xmltvChannels()->size(), 1U);
}

// The engine's library loads only after the window's first frame, so the restore is shown as under way before
// the engine starts: that frame never offers a fresh installation. What the user starts meanwhile replaces it,
// and an engine that fails to start ends it.
TEST(PlayerControllerRestore, TheLaunchShowsTheRestoreBeforeTheEngineStarts) {
    // What happens while the engine is held: nothing in particular, an import by the user, or a
    // failed start.
    enum class Then { engineStarts, userImports, engineFails };
    struct Case {
        const char *name;
        Then then;
        bool libraryShown;
    };
    const Case cases[] = {
        {"the engine starts", Then::engineStarts, true},
        {"the user starts an import meanwhile", Then::userImports, false},
        {"the engine fails to start", Then::engineFails, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        store(rig, {{savedRecord("src_a"), savedRecord("src_b")},
                    "src_b",
                    {xtreamSecret("src_b")},
                    {{"src_b", liveOnlyXtreamLibrary()}}});
        PlayerControllerPeer &controller = buildForRestore(rig);
        QList<bool> restoringAtEachNotification;
        QObject::connect(&controller, &PlayerController::changed, [&] {
            // Stops recording once the companion steps begin, because their notifications would
            // hide which one ended the restore.
            if (controller.seams.count("_loadLocalCompanionIdentityOnLaunch") == 0)
                restoringAtEachNotification.append(controller.isRestoringSource());
        });
        rig.engine.script.hold("initialize");
        QCoro::Task<> starting = controller.initialize(false);

        // There is no waiting here on purpose. When the call above returns, the index has been
        // read, the source chosen and the restore announced, all before control goes back to the
        // caller.
        ASSERT_EQ(rig.engine.script.waiting("initialize"), 1);
        EXPECT_TRUE(controller.isRestoringSource());
        EXPECT_EQ(controller.activeSourceId(), u"src_b");
        // Both saved sources are listed already, though only the selected one is being restored.
        EXPECT_EQ(controller.savedSources().size(), 2U);
        EXPECT_EQ(controller.playlist(), nullptr);
        // Exactly one notification so far, and it reports the restore as under way.
        EXPECT_EQ(restoringAtEachNotification, QList<bool>{true});

        // Starting an import makes the restore out of date, so the library read ahead is dropped
        // when the engine is ready.
        if (c.then == Then::userImports) controller._beginImportOperation();
        if (c.then == Then::engineFails)
            rig.engine.script.failNext("initialize", std::make_exception_ptr(std::runtime_error("libmpv is missing")));
        rig.engine.script.release("initialize");
        if (c.then == Then::engineFails) {
            // Unlike a failed restore, a failed engine start reaches the caller. The restore still
            // has to be ended and announced before the exception leaves, which the checks below
            // confirm.
            EXPECT_THROW(runTask(std::move(starting)), std::runtime_error);
        } else {
            runTask(std::move(starting));
        }
        EXPECT_FALSE(controller.isRestoringSource());
        ASSERT_FALSE(restoringAtEachNotification.isEmpty());
        EXPECT_FALSE(restoringAtEachNotification.back()) << "the end of the restore is announced";
        EXPECT_EQ(controller.playlist() != nullptr, c.libraryShown);
        // A library that is not shown must not be kept under its source id either, so both checks
        // expect the same value.
        EXPECT_EQ(controller.m_documentsBySource.contains("src_b"), c.libraryShown);
    }
}

} // namespace
} // namespace nimbral
