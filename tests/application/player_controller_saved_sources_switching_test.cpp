/*
 * Drives a player controller through selecting, removing and renaming saved sources, and checks
 * what it holds in memory, what it asks of the vault and how often it notifies. A test builds its
 * own rig, puts records, secrets and documents into the controller's maps or files into the vault,
 * then runs one coroutine to its end. The vault's script records the calls in order and can hold
 * one of them, so a test can look at the state halfway through a switch. The controller's seams
 * likewise record calls such as refreshCurrentSource or stopPlayback. Setup leaves traces in both
 * records, so tests clear them before the step whose calls they compare.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "infrastructure/storage/data_protector.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::libraryDocument;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::savedSecret;
using testing::showSource;
using testing::storedRecord;

// A saved source whose library is already in memory.
void placeLoadedSource(PlayerControllerPeer &controller, const SavedSourceRecord &record,
                       const PlaylistDocumentPtr &document) {
    // Nothing is written to the vault and the source does not become the active one: tests call
    // showSource() for that. A record pushed without the other two entries stands for a source
    // whose secret and library must still be read.
    controller.m_savedSourceRecords.push_back(record);
    controller.m_secretsBySource.insertOrAssign(record.sourceId(), savedSecret(record));
    controller.m_documentsBySource.insertOrAssign(record.sourceId(), document);
}

// First channel of the fixture library, used as the active channel of the snapshot published
// before the last source is removed.
ChannelPtr playingChannel() {
    return libraryDocument()->channels().front();
}

// ---------------------------------------------------------------- selecting

TEST(PlayerControllerSavedSourceSwitching, SelectingAnUnknownSourceBeginsNothing) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // A false result alone would not show that no import was started, so the last issued id is
    // compared before and after: an import that began and gave up would have raised it.
    const int64_t importsBefore = controller.m_importTracker.lastIssuedId();
    EXPECT_FALSE(runTask(controller.selectSavedSource("src_unknown")));
    EXPECT_EQ(controller.m_importTracker.lastIssuedId(), importsBefore);
    EXPECT_TRUE(rig.journal().isEmpty());
    EXPECT_EQ(rig.notifications(), 0);
}

TEST(PlayerControllerSavedSourceSwitching, SelectingTheShownSourceAgainReappliesItWithTheNavigationReset) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The name "Evening" is given to the record and not to libraryDocument(), so finding it as the
    // playlist title below shows that the record's name is put on the document.
    const SavedSourceRecord record = storedRecord("src_a", SavedSourceKind::m3uUrl, true, "Evening");
    placeLoadedSource(controller, record, libraryDocument());
    showSource(controller, "src_a");
    // Both values differ from their defaults, so the return to "__all__" and to an empty query can
    // be seen after the second selection.
    controller.selectCategory("News");
    controller.setSearchQuery("c");
    rig.vault->script.clearCalls();

    EXPECT_TRUE(runTask(controller.selectSavedSource("src_a")));
    EXPECT_EQ(controller.playlist()->title(), "Evening");
    EXPECT_EQ(controller.playlist()->channels().size(), 3u);
    EXPECT_EQ(controller.selectedLiveCategoryId(), "__all__");
    EXPECT_EQ(controller.liveSearchQuery(), "");
    EXPECT_FALSE(controller.isHomeOpen()); // the home state of the moment
    EXPECT_TRUE(controller.isShowingCachedLibrary());
    EXPECT_EQ(controller.loadedSourceId(), std::optional<QString>("src_a"));
    // Secret and document are already in the controller's maps, so the index write is the one
    // vault call expected; a loadSecret or loadLibraryCache here would mean that memory was passed
    // over.
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), QStringList{"saveIndex(src_a)"});
    ASSERT_TRUE(controller.activeSourceDescriptor());
    EXPECT_EQ(controller.activeSourceDescriptor()->url, std::optional<QString>(testing::kPlaylistUrl));
}

TEST(PlayerControllerSavedSourceSwitching, SelectingAnotherSourceClearsTheOldCatalogueAtOnceAndShowsItsLibraryCache) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    placeLoadedSource(controller, storedRecord("src_a", SavedSourceKind::m3uUrl), libraryDocument());
    showSource(controller, "src_a");
    // Set on the live favourites and not in the per-source map: the switch has to file them under
    // src_a before the next source takes over, which is checked while the switch is still under
    // way.
    controller.m_favoriteChannelIds = {"c1"};
    // The record says "Family TV" and the cached document below "Stale"; the title shown in the
    // end must be the record's, so a rename outlives an older cache file.
    const SavedSourceRecord other = storedRecord("src_b", SavedSourceKind::xtream, true, "Family TV");
    controller.m_savedSourceRecords.push_back(other);
    // Secret and library go to the vault alone, without entries in the controller's maps, which
    // forces the selection to read both.
    runTask(rig.vault->storage().saveSecret(savedSecret(other)));
    runTask(rig.vault->storage().saveLibraryCache(
        DocumentBuilder().sourceType(PlaylistSourceType::xtreamCodes).title("Stale").channel("x1", "News").build(),
        "src_b"));
    rig.vault->script.clearCalls();
    // Stops the selection at its library read. Without the hold it could run through before the
    // state in between is looked at.
    rig.vault->script.hold("loadLibraryCache");

    QCoro::Task<bool> selecting = controller.selectSavedSource("src_b");
    ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.waiting("loadLibraryCache") == 1; }));
    // While the read is held, the old catalogue is already gone and src_b is already the active
    // id, but no source counts as loaded. Showing src_a's channels under src_b's id would mix the
    // two.
    EXPECT_EQ(controller.playlist(), nullptr);
    EXPECT_EQ(controller.loadedSourceId(), std::nullopt);
    EXPECT_TRUE(controller.isRestoringSource());
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_b"));
    EXPECT_EQ(controller.userActivityBySource().find("src_a")->favoriteChannelIds(), (IdSet{"c1"}));
    rig.vault->script.release("loadLibraryCache");
    EXPECT_TRUE(runTask(std::move(selecting)));

    EXPECT_FALSE(controller.isRestoringSource());
    EXPECT_EQ(controller.playlist()->title(), "Family TV");
    EXPECT_EQ(testing::idsOf(controller.playlist()->channels()), QStringList{"x1"});
    EXPECT_TRUE(controller.isShowingCachedLibrary());
    // Compares addresses, not contents: the map and the playlist on show must share one document,
    // so that memory does not hold the library twice.
    EXPECT_EQ(controller.m_documentsBySource.find("src_b")->get(), controller.playlist().get());
    EXPECT_EQ(controller.activeXtreamCredentials(), std::optional<XtreamCredentials>(testing::xtreamAccount()));
    // The order matters: the secret is read first, then the index is written with the new active
    // id, and the library is read last. A selection superseded during the secret read therefore
    // leaves the index unwritten.
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault),
              (QStringList{"loadSecret(src_b)", "saveIndex(src_b)", "loadLibraryCache(src_b)"}));
}

TEST(PlayerControllerSavedSourceSwitching, ASourceWithoutLibraryInMemoryOrVaultIsImportedAgain) {
    struct Case {
        const char *name;
        bool remember;
        // The exact calls in their order, so a read too many fails the case as well as one too
        // few.
        QStringList vaultCalls;
    };
    // A remembered source is looked up in full: after the cache gives no library,
    // findMendableReadFailure is asked before the import, since an import over files that could
    // still be mended would replace them. A source that is not remembered goes straight from the
    // index write to the import.
    const Case cases[] = {
        {"remembered, without cache file",
         true,
         {"loadSecret(src_b)", "saveIndex(src_b)", "loadLibraryCache(src_b)", "findMendableReadFailure(src_b)"}},
        {"not remembered: nothing is read", false, {"saveIndex(src_b)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_savedSourceRecords.push_back(storedRecord("src_b", SavedSourceKind::m3uUrl, c.remember));
        // Sets the result of the refresh, which the selection hands on as its own. No library is
        // loaded by it here, hence the null playlist at the end.
        controller.refreshResult = true;
        EXPECT_TRUE(runTask(controller.selectSavedSource("src_b")));
        EXPECT_EQ(controller.seams.callsOf("refreshCurrentSource"), QStringList{"refreshCurrentSource(silent=false)"});
        EXPECT_EQ(savedSourceVaultCalls(*rig.vault), c.vaultCalls);
        EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_b"));
        EXPECT_EQ(controller.playlist(), nullptr);
    }
}

TEST(PlayerControllerSavedSourceSwitching, APartialXtreamLibraryIsRefreshedQuietlyAfterItShows) {
    struct Case {
        const char *name;
        SavedSourceKind kind;
        bool partial;
        bool refreshed;
    };
    // Both conditions must hold for the quiet refresh: the source is Xtream and a section failed.
    // The other two cases each drop one of them and expect no refresh.
    const Case cases[] = {
        {"Xtream with a failed section", SavedSourceKind::xtream, true, true},
        {"Xtream complete", SavedSourceKind::xtream, false, false},
        {"M3U with a failed section", SavedSourceKind::m3uUrl, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        DocumentBuilder library = DocumentBuilder().channel("c1", "News");
        if (c.partial) library.sectionError(ContentSection::movies, "Movies timed out");
        placeLoadedSource(controller, storedRecord("src_b", c.kind), library.build());
        // The selection is still expected to return true: the library from memory is on show, and
        // the outcome of the later refresh does not change that.
        controller.refreshResult = false; // what the refresh then loads is its own concern
        EXPECT_TRUE(runTask(controller.selectSavedSource("src_b")));
        // The quiet refresh runs detached from the selection, so the selection's end does not mean
        // it has been called. Waiting until no detached task is left makes the recorded calls
        // final, also in the cases that expect none.
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
        EXPECT_EQ(controller.seams.callsOf("refreshCurrentSource"),
                  c.refreshed ? QStringList{"refreshCurrentSource(silent=true)"} : QStringList{});
        EXPECT_EQ(controller.playlist()->channels().size(), 1u);
    }
}

TEST(PlayerControllerSavedSourceSwitching, ASupersededSelectionReturnsFalseAndKeepsWhatItChanged) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_savedSourceRecords.push_back(storedRecord("src_b", SavedSourceKind::m3uUrl));
    // Holds the first vault read, so that the cancel arrives while the selection is still waiting
    // for its secret.
    rig.vault->script.hold("loadSecret");
    // A QCoro task starts running when it is created, not when it is awaited, so the selection has
    // already made src_b active before the next line cancels it.
    QCoro::Task<bool> selecting = controller.selectSavedSource("src_b");
    controller.cancelPlaylistLoad();
    rig.vault->script.release("loadSecret");
    EXPECT_FALSE(runTask(std::move(selecting)));
    // The active id is not rolled back to what it was. The missing saveIndex and refresh below
    // show that the selection stopped right after the secret read it was waiting for.
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_b"));
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), QStringList{"loadSecret(src_b)"});
    EXPECT_TRUE(controller.seams.callsOf("refreshCurrentSource").isEmpty());
}

// ---------------------------------------------------------------- files that cannot be read

// A remembered source "src_b" whose files were sealed with the key of `keyPath`: two channels, "b1" a favourite,
// a guide of one channel.
SavedSourceRecord storeSealedSource(ControllerRig &rig, const QString &keyPath) {
    const SavedSourceRecord record = storedRecord("src_b", SavedSourceKind::xtream, true, "Family TV");
    // A second storage on the rig's own vault directory, but with a protector for another key
    // path. The files lie where the rig's vault will look for them, and whether it can open them
    // depends on the key that a test later puts in place.
    SourceVaultStorage sealing(rig.logger, rig.vault->directory(), std::make_shared<const DataProtector>(keyPath));
    runTask(sealing.saveSecret(savedSecret(record)));
    runTask(sealing.saveLibraryCache(DocumentBuilder()
                                         .sourceType(PlaylistSourceType::xtreamCodes)
                                         .channel("b1", "News")
                                         .channel("b2", "News")
                                         .build(),
                                     "src_b"));
    // The favourite "b1" differs from the "c1" that tests give src_a, so the two activities cannot
    // be mistaken for each other after a switch.
    SourceUserActivity::Fields activity;
    activity.sourceId = "src_b";
    activity.favoriteChannelIds.insert("b1");
    runTask(sealing.saveUserActivity(SourceUserActivity(std::move(activity))));
    XmltvChannelMap guideChannels;
    guideChannels.insertOrAssign("one.tv", XmltvChannelDescriptor("one.tv", {"One"}, std::nullopt));
    runTask(sealing.saveEpgCache(
        SourceEpgCacheSnapshot({"src_b", Instant::fromUtcFields(2025, 3, 1, 9),
                                std::make_shared<const XmltvChannelMap>(std::move(guideChannels)), nullptr, nullptr})));
    // The record is handed back and not registered: the caller adds it to m_savedSourceRecords,
    // otherwise src_b is an unknown source to the controller.
    return record;
}

// A new file renamed into place, as a copy tool leaves it.
void placeKey(const QString &path, const QByteArray &bytes, mode_t mode) {
    // Contents and mode are complete before the file gets its real name, because rename() replaces
    // the target in one step. A reader finds either the old key or the new one, and the new one is
    // another file, not the old one rewritten.
    testing::writeFileBytes(path + ".next", bytes);
    // chmod sets the exact mode whatever the process umask is, which the 0644 case depends on.
    // ASSERT_EQ needs a function returning void, and its failure leaves this helper alone, not the
    // test that called it.
    ASSERT_EQ(::chmod(QFile::encodeName(path + ".next").constData(), mode), 0);
    ASSERT_EQ(::rename(QFile::encodeName(path + ".next").constData(), QFile::encodeName(path).constData()), 0);
}

// Filters by tag and level, so that warnings logged by the storage or other parts do not count,
// and a comparison with the whole list shows that the controller warned exactly once.
QStringList controllerWarnings(const ControllerRig &rig) {
    QStringList warnings;
    for (const SafeLogEntry &entry : rig.logger.entries())
        if (entry.tag() == u"PlayerController" && entry.level() == LogLevel::warning) warnings.append(entry.message());
    return warnings;
}

// A copy of the data folder can leave a source's files unreadable for a cause the user can mend. Switching to it
// names the cause, as the start-up does, instead of importing over the files; once mended, Retry or switching
// back shows the library, its activity and its guide from the files.
TEST(PlayerControllerSavedSourceSwitching, ASourceWhoseFilesTheUserCanMendShowsTheCauseUntilMended) {
    struct Cause {
        const char *name;
        // Gets the path of the key file the rig's vault uses, and the bytes of the key the files
        // were really sealed with. A cause can so install the right key with a wrong mode, or a
        // wrong key with the right mode.
        std::function<void(const QString &key, const QByteArray &sealedKey)> breakFiles;
        // A function and not a fixed string, because the message contains the key path, which is
        // known only once a rig exists.
        std::function<QString(const QString &key)> text;
        std::function<void(const QString &key, const QByteArray &sealedKey)> mend;
    };
    // In the first cause the bytes are right and the mode 0644 is refused, so a chmod to 0600
    // mends it. In the second the mode is right but the key is 32 bytes of 'o', so the original
    // bytes have to be put back.
    const Cause causes[] = {
        {"a key file readable by others",
         [](const QString &key, const QByteArray &sealed) { placeKey(key, sealed, 0644); },
         [](const QString &key) { return "the key file " + key + " is readable by others (mode 0644)"; },
         [](const QString &key, const QByteArray &) { ::chmod(QFile::encodeName(key).constData(), 0600); }},
        {"another key in the key file's place",
         [](const QString &key, const QByteArray &) { placeKey(key, QByteArray(32, 'o'), 0600); },
         [](const QString &key) { return "the saved files were sealed with another key than the key file " + key; },
         [](const QString &key, const QByteArray &sealed) { placeKey(key, sealed, 0600); }},
    };
    enum class Then { retry, switchAwayAndBack };
    for (const Cause &cause : causes) {
        // Two causes with two ways out give four runs, each with a fresh rig, as a mended vault
        // could not show the failure again.
        for (const Then then : {Then::retry, Then::switchAwayAndBack}) {
            SCOPED_TRACE(cause.name);
            SCOPED_TRACE(then == Then::retry ? "Retry" : "switching away and back");
            ControllerRig rig;
            PlayerControllerPeer &controller = rig.build();
            placeLoadedSource(controller, storedRecord("src_a", SavedSourceKind::m3uUrl), libraryDocument());
            showSource(controller, "src_a");
            controller.m_favoriteChannelIds = {"c1"};
            const QString key = rig.vault->root() + "/vault.key";
            // The sealing key lives beside vault.key under a name of its own, so the vault does
            // not have the right key until a test copies it over.
            const QString sealedKeyPath = rig.vault->root() + "/sealed.key";
            // Must come before the key bytes are read back on the next line: the key file at this
            // path is there once the sealing storage has used it.
            controller.m_savedSourceRecords.push_back(storeSealedSource(rig, sealedKeyPath));
            const QByteArray sealedKey = testing::readFileBytes(sealedKeyPath);
            cause.breakFiles(key, sealedKey);
            // Drops what the setup logged, so the warning compared below comes from the failed
            // selection.
            rig.logger.clear();

            EXPECT_FALSE(runTask(controller.selectSavedSource("src_b")));
            EXPECT_EQ(controller.restoreFailureReason(), cause.text(key));
            EXPECT_EQ(controller.playlist(), nullptr);
            // The failed source stays the active one, with no playlist and no restore running, and
            // can be refreshed. That is the state from which Retry works.
            EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_b"));
            EXPECT_FALSE(controller.isRestoringSource());
            EXPECT_TRUE(controller.canRefresh());
            EXPECT_TRUE(controller.seams.callsOf("refreshCurrentSource").isEmpty())
                << "nothing is imported over the files";
            EXPECT_EQ(controllerWarnings(rig),
                      QStringList{"The saved library of src_b cannot be read: " + cause.text(key)});
            EXPECT_EQ(controller.userActivityBySource().find("src_a")->favoriteChannelIds(), (IdSet{"c1"}));
            EXPECT_FALSE(controller.userActivityBySource().find("src_b")) << "nothing read stands for the files";
            EXPECT_FALSE(controller.m_epgCacheBySource.find("src_b"));

            if (then == Then::retry) {
                cause.mend(key, sealedKey);
                // Retry goes through the ordinary refresh, yet ends with the library from the
                // files: isShowingCachedLibrary() is checked to be true below, and the refresh
                // appears once in the seams as a call that is not silent.
                EXPECT_TRUE(runTask(controller.refreshCurrentSource(false)));
            } else {
                EXPECT_TRUE(runTask(controller.selectSavedSource("src_a")));
                // Checked before the mending: leaving for src_a alone has to clear the reason,
                // although src_b's files are still unreadable.
                EXPECT_EQ(controller.restoreFailureReason(), std::nullopt);
                EXPECT_FALSE(controller.userActivityBySource().find("src_b"));
                // Mended only after the switch away, so src_b has to be read afresh on the way
                // back and not from anything kept from the failed attempt.
                cause.mend(key, sealedKey);
                EXPECT_TRUE(runTask(controller.selectSavedSource("src_b")));
            }
            EXPECT_EQ(controller.restoreFailureReason(), std::nullopt);
            ASSERT_NE(controller.playlist(), nullptr);
            EXPECT_EQ(testing::idsOf(controller.playlist()->channels()), (QStringList{"b1", "b2"}));
            EXPECT_TRUE(controller.isShowingCachedLibrary());
            // The live favourites held src_a's "c1" before; "b1" exists nowhere but in the sealed
            // activity file.
            EXPECT_EQ(controller.m_favoriteChannelIds, (IdSet{"b1"})) << "the activity comes from its file";
            ASSERT_TRUE(controller.m_epgCacheBySource.find("src_b"));
            EXPECT_EQ((*controller.m_epgCacheBySource.find("src_b"))->xmltvChannels()->size(), 1U);
            EXPECT_EQ(controller.savedSources().size(), 2U) << "the source in memory stays listed";
            EXPECT_EQ(controller.seams.callsOf("refreshCurrentSource"),
                      then == Then::retry ? QStringList{"refreshCurrentSource(silent=false)"} : QStringList{});
        }
    }
}

// The guide cache of a large guide takes as long to read as the library cache: a switch, and the Retry after files
// could not be read, read the two side by side, and show the library once both are in.
TEST(PlayerControllerSavedSourceSwitching, TheGuideCacheIsReadBesideTheLibraryCache) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "Retry" : "switching");
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        placeLoadedSource(controller, storedRecord("src_a", SavedSourceKind::m3uUrl), libraryDocument());
        showSource(controller, "src_a");
        const QString key = rig.vault->root() + "/vault.key";
        const QString sealedKeyPath = rig.vault->root() + "/sealed.key";
        controller.m_savedSourceRecords.push_back(storeSealedSource(rig, sealedKeyPath));
        const QByteArray sealedKey = testing::readFileBytes(sealedKeyPath);
        // Both cases use the right key and differ in its mode. With 0644 a first selection fails
        // and leaves a reason to retry from, and the chmod then makes the key acceptable; with
        // 0600 the first selection is already the one under test.
        if (retry) {
            placeKey(key, sealedKey, 0644);
            EXPECT_FALSE(runTask(controller.selectSavedSource("src_b")));
            ASSERT_TRUE(controller.restoreFailureReason());
            ::chmod(QFile::encodeName(key).constData(), 0600);
        } else {
            placeKey(key, sealedKey, 0600);
        }
        // In the Retry case the failed selection may have counted library reads already, so the
        // test looks for one more than this number and not for a fixed total.
        const int cacheReads = rig.vault->script.count("loadLibraryCache");
        // Set after the failed selection, which therefore runs to its end without meeting the
        // hold.
        rig.vault->script.hold("loadEpgCache");

        QCoro::Task<bool> showing =
            retry ? controller.refreshCurrentSource(false) : controller.selectSavedSource("src_b");
        ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.waiting("loadEpgCache") == 1; }));
        // Passes only if the library read starts while the guide read is still held. If the
        // library waited for the guide, the count would not rise before the release and the wait
        // would fail.
        ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.count("loadLibraryCache") == cacheReads + 1; }))
            << "the library cache is read while the guide cache is";
        EXPECT_EQ(rig.vault->script.waiting("loadEpgCache"), 1);
        // The library read has been started by now, but nothing may be shown until the guide is in
        // as well.
        EXPECT_EQ(controller.playlist(), nullptr);

        rig.vault->script.release("loadEpgCache");
        EXPECT_TRUE(runTask(std::move(showing)));
        ASSERT_NE(controller.playlist(), nullptr);
        EXPECT_EQ(testing::idsOf(controller.playlist()->channels()), (QStringList{"b1", "b2"}));
        ASSERT_TRUE(controller.m_epgCacheBySource.find("src_b"));
        EXPECT_EQ((*controller.m_epgCacheBySource.find("src_b"))->xmltvChannels()->size(), 1U);
    }
}

// A remembered source with its library and a guide of one channel in the vault.
SavedSourceRecord storeSourceWithGuide(ControllerRig &rig, const QString &id) {
    // Uses the rig's own storage, so these files open with the vault's key, but the saves pass
    // through the vault the test watches; the caller clears the recorded calls afterwards.
    const SavedSourceRecord record = storedRecord(id, SavedSourceKind::m3uUrl);
    runTask(rig.vault->storage().saveSecret(savedSecret(record)));
    // The channel id is built from the source id, for example "src_c_1", so the channels on show
    // tell whose library was read.
    runTask(rig.vault->storage().saveLibraryCache(DocumentBuilder().channel(id + "_1", "News").build(), id));
    XmltvChannelMap guideChannels;
    guideChannels.insertOrAssign("one.tv", XmltvChannelDescriptor("one.tv", {"One"}, std::nullopt));
    runTask(rig.vault->storage().saveEpgCache(
        SourceEpgCacheSnapshot({id, Instant::fromUtcFields(2025, 3, 1, 9),
                                std::make_shared<const XmltvChannelMap>(std::move(guideChannels)), nullptr, nullptr})));
    return record;
}

// A large guide is read for as long as its library: a switch meanwhile stops the read of the source it leaves, so
// the two guides are never in memory together, and reads the new one once.
TEST(PlayerControllerSavedSourceSwitching, ASwitchStopsTheGuideReadOfTheSourceItLeaves) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    placeLoadedSource(controller, storedRecord("src_a", SavedSourceKind::m3uUrl), libraryDocument());
    showSource(controller, "src_a");
    // Only the records are registered. Neither library is in memory, so both selections have to go
    // to the vault.
    for (const QString id : {"src_b", "src_c"})
        controller.m_savedSourceRecords.push_back(storeSourceWithGuide(rig, id));
    rig.vault->script.clearCalls();
    rig.vault->script.hold("loadEpgCache");

    QCoro::Task<bool> toB = controller.selectSavedSource("src_b");
    ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.waiting("loadEpgCache") == 1; }));
    QCoro::Task<bool> toC = controller.selectSavedSource("src_c");
    // Two waiting reads prove that src_b's guide was still being read when the switch to src_c
    // reached its own. Releasing earlier could let the first read finish, and there would be
    // nothing left to stop.
    ASSERT_TRUE(testing::spinUntil([&] { return rig.vault->script.waiting("loadEpgCache") == 2; }));
    rig.vault->script.release("loadEpgCache");
    // The selection of src_b was superseded and reports false, even though its files were
    // readable; the later one reports true.
    EXPECT_FALSE(runTask(std::move(toB)));
    EXPECT_TRUE(runTask(std::move(toC)));

    // The stopped read belongs to the source left behind. Together with the next line it shows one
    // guide read per source, and that src_c's was neither stopped nor started again.
    EXPECT_EQ(rig.vault->stoppedEpgCacheReads, QStringList{"src_b"});
    EXPECT_EQ(rig.vault->script.callsOf("loadEpgCache"), (QStringList{"loadEpgCache(src_b)", "loadEpgCache(src_c)"}));
    EXPECT_FALSE(controller.m_epgCacheBySource.find("src_b"));
    ASSERT_TRUE(controller.m_epgCacheBySource.find("src_c"));
    EXPECT_EQ((*controller.m_epgCacheBySource.find("src_c"))->xmltvChannels()->size(), 1U);
    EXPECT_FALSE(controller.m_guideCacheReadAhead) << "the read that was shown holds nothing more";
    EXPECT_EQ(testing::idsOf(controller.playlist()->channels()), QStringList{"src_c_1"});
}

// ---------------------------------------------------------------- removing

TEST(PlayerControllerSavedSourceSwitching, RemovingTheLastSourceLeavesTheEmptyInstallation) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    placeLoadedSource(controller, storedRecord("src_a", SavedSourceKind::m3uUrl), libraryDocument());
    showSource(controller, "src_a");
    // From here to the snapshot, state is given values that differ from those of an empty
    // installation, so the checks after the removal can tell a reset from something that was never
    // set.
    controller.m_favoriteChannelIds = {"c1"};
    controller.m_recentChannelIds = {"c2"};
    // The exception among these values: locked categories are expected to be still there after the
    // removal, while favourites and recent channels are emptied.
    controller.m_lockedCategoryKeys = {"liveTv:News"};
    controller.m_isTheaterMode = true;
    // The section is chosen before the query is set, because the query checked after the removal
    // is that of the movies.
    controller.selectSection(ContentSection::movies);
    controller.setSearchQuery("drama");
    // Volume is left out of the changed fields: after the removal it is still expected at 85.0,
    // while status, channel, address, position and video width go back to their idle values.
    rig.engine.publish(PlaybackSnapshot().copyWith({.status = PlaybackStatus::playing,
                                                    .activeChannel = playingChannel(),
                                                    .sanitizedStreamUrl = "http://tv.example.test/c1.ts",
                                                    .position = std::chrono::seconds(5),
                                                    .videoWidth = 1280,
                                                    .videoHeight = 720}));
    // The tokens are kept so the test can ask them later: the removal has to cancel a running
    // playback operation and a running catalogue sync, whose late results would otherwise reach a
    // source that is gone.
    const std::shared_ptr<OperationToken> playback = controller.m_playbackTracker.beginNext();
    const std::shared_ptr<OperationToken> completion = controller.m_catalogSyncTracker.beginNext();
    rig.vault->script.clearCalls();
    controller.seams.clearCalls();
    const int before = rig.notifications();

    runTask(controller.removeSource("src_a"));
    EXPECT_TRUE(controller.savedSources().empty());
    EXPECT_EQ(controller.activeSourceId(), std::nullopt);
    EXPECT_EQ(controller.loadedSourceId(), std::nullopt);
    EXPECT_EQ(controller.playlist(), nullptr);
    EXPECT_EQ(controller.activeSourceDescriptor(), std::nullopt);
    EXPECT_TRUE(controller.isHomeOpen());
    EXPECT_EQ(controller.importPhase(), ImportPhase::idle);
    EXPECT_EQ(controller.movieSearchQuery(), "");
    EXPECT_TRUE(controller.favoriteChannelIds().empty());
    EXPECT_TRUE(controller.recentChannelIds().isEmpty());
    EXPECT_EQ(controller.m_lockedCategoryKeys, (IdSet{"liveTv:News"}));
    EXPECT_TRUE(controller.filteredChannels()->empty());
    EXPECT_FALSE(controller.isTheaterMode());
    EXPECT_EQ(controller.guideChannel(), nullptr);
    EXPECT_TRUE(playback->isCanceled());
    EXPECT_TRUE(completion->isCanceled());

    const PlaybackSnapshot shown = controller.playbackNotifier().value();
    EXPECT_EQ(shown.status(), PlaybackStatus::idle);
    EXPECT_EQ(shown.activeChannel(), nullptr);
    EXPECT_EQ(shown.sanitizedStreamUrl(), "");
    EXPECT_EQ(shown.position(), std::chrono::microseconds(0));
    EXPECT_EQ(shown.videoWidth(), std::nullopt);
    EXPECT_EQ(shown.volume(), 85.0);

    // The files are deleted before the index is written, and the index is written with no active
    // id, hence the empty brackets.
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), (QStringList{"deleteSourceArtifacts(src_a)", "saveIndex()"}));
    const QStringList seams = controller.seams.calls();
    // Only the first place is fixed for the countdown, so that it cannot start another episode
    // while the removal goes on; the other seams are checked for presence, not order.
    EXPECT_EQ(seams.first(), "cancelNextEpisodeCountdown");
    EXPECT_TRUE(seams.contains("stopPlayback"));
    EXPECT_TRUE(seams.contains("_invalidateContinueWatchingCache"));
    // Before the files go, with the seven cancels, then the guide reset.
    EXPECT_EQ(seams.count("cancelAllVisibleEpgRequests"), 3);
    // Stopping playback notifies of the idle player; the removal itself notifies once.
    EXPECT_EQ(rig.notifications() - before, 2);
}

TEST(PlayerControllerSavedSourceSwitching, RemovingTheActiveSourceActivatesTheFirstRemainingOne) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const PlaylistDocumentPtr first = DocumentBuilder().title("First").channel("f1", "News").build();
    // The remaining source is complete in memory, so activating it needs no read from the vault
    // and the list of calls below holds none.
    placeLoadedSource(controller, storedRecord("src_first", SavedSourceKind::m3uUrl, true, "First"), first);
    placeLoadedSource(controller, storedRecord("src_gone", SavedSourceKind::m3uUrl), libraryDocument());
    showSource(controller, "src_gone");
    // Adds a guide entry for the source to be removed, so the check that it disappears does not
    // pass merely because there was none.
    controller.m_epgCacheBySource.insertOrAssign(
        "src_gone", std::make_shared<const SourceEpgCacheSnapshot>(SourceEpgCacheSnapshot::empty("src_gone")));
    rig.vault->script.clearCalls();

    runTask(controller.removeSource("src_gone"));
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_first"));
    EXPECT_EQ(controller.playlist()->title(), "First");
    EXPECT_EQ(controller.savedSources().size(), 1u);
    EXPECT_FALSE(controller.m_documentsBySource.contains("src_gone"));
    EXPECT_FALSE(controller.m_secretsBySource.contains("src_gone"));
    EXPECT_FALSE(controller.m_epgCacheBySource.contains("src_gone"));
    // Both index writes already name src_first: at no point is the index saved with the removed
    // source as the active one.
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault),
              (QStringList{"deleteSourceArtifacts(src_gone)", "saveIndex(src_first)", "saveIndex(src_first)"}));
}

TEST(PlayerControllerSavedSourceSwitching, RemovingAnotherSourceLeavesTheShownOneAndPlaybackAlone) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    placeLoadedSource(controller, storedRecord("src_shown", SavedSourceKind::m3uUrl), libraryDocument());
    placeLoadedSource(controller, storedRecord("src_other", SavedSourceKind::xtream), libraryDocument());
    // Gives the source that is not shown an activity entry of its own, which has to go with it.
    controller.m_userActivityBySource.insertOrAssign("src_other", SourceUserActivity::empty("src_other"));
    showSource(controller, "src_shown");
    // The other source's recognised address is still on offer as a plain playlist.
    controller.m_pendingM3uFallbackUrl = testing::kGetPhpUrl;
    controller.m_pendingM3uFallbackSourceId = "src_other";
    // The playback context belongs to the source being removed although another one is shown, so
    // it must be cleared by its source id and not by which source is active.
    controller.m_activeVodContext = ActiveVodPlaybackContext{.sourceId = "src_other"};
    rig.vault->script.clearCalls();
    controller.seams.clearCalls();
    const int before = rig.notifications();

    runTask(controller.removeSource("src_other"));
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_shown"));
    EXPECT_NE(controller.playlist(), nullptr);
    EXPECT_EQ(controller.pendingM3uFallbackUrl(), std::nullopt);
    EXPECT_EQ(controller.pendingM3uFallbackSourceId(), std::nullopt);
    EXPECT_EQ(controller.activeVodContext(), std::nullopt);
    EXPECT_FALSE(controller.userActivityBySource().contains("src_other"));
    // The full list of seams: no stopPlayback and no guide cancel, unlike the removal of the shown
    // source. Only the countdown is cancelled.
    EXPECT_EQ(controller.seams.calls(), QStringList{"cancelNextEpisodeCountdown"});
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault),
              (QStringList{"deleteSourceArtifacts(src_other)", "saveIndex(src_shown)"}));
    EXPECT_EQ(rig.notifications() - before, 1);
}

// ---------------------------------------------------------------- renaming

TEST(PlayerControllerSavedSourceSwitching, RenamingTrimsTheNameAndFollowsItEverywhere) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const SavedSourceRecord record = storedRecord("src_a", SavedSourceKind::xtream, true, "Old");
    placeLoadedSource(controller, record, libraryDocument(PlaylistSourceType::xtreamCodes, "Old"));
    showSource(controller, "src_a");
    // Fills the active descriptor with name and credentials, so the test can see that a rename
    // changes the first and keeps the second.
    controller._hydrateActiveDescriptorFromRecordAndSecret(record, savedSecret(record));
    const int before = rig.notifications();

    // Three spaces are blank once trimmed, and QString() is a null string; both are refused. The
    // checks after the loop and the unknown id show that a refusal changes no name, writes nothing
    // to the vault and notifies nobody.
    for (const QString &refused : {QString("   "), QString()}) {
        EXPECT_FALSE(runTask(controller.renameSource("src_a", refused)));
    }
    EXPECT_FALSE(runTask(controller.renameSource("src_unknown", "New")));
    EXPECT_EQ(controller.activeSourceRecord()->playlistName(), "Old");
    EXPECT_TRUE(savedSourceVaultCalls(*rig.vault).isEmpty());
    EXPECT_EQ(rig.notifications(), before);

    EXPECT_TRUE(runTask(controller.renameSource("src_a", "  New  ")));
    EXPECT_EQ(controller.activeSourceRecord()->playlistName(), "New");
    // A rename is not a refresh, so the time of the last refresh has to stay as it was.
    EXPECT_EQ(controller.activeSourceRecord()->lastRefreshAt(), record.lastRefreshAt());
    EXPECT_EQ(controller.playlist()->title(), "New");
    // The document in the map and the one on show must again be the same object: if only one of
    // them got the new title, selecting the source again could bring the old name back.
    EXPECT_EQ(controller.m_documentsBySource.find("src_a")->get(), controller.playlist().get());
    EXPECT_EQ(controller.activeSourceDescriptor()->playlistName, std::optional<QString>("New"));
    EXPECT_EQ(controller.activeSourceDescriptor()->credentials,
              std::optional<XtreamCredentials>(testing::xtreamAccount()));
    // The new name is saved with the index alone; the secret and the library cache are not
    // rewritten. This list also covers the refused attempts above, which added nothing to it.
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), QStringList{"saveIndex(src_a)"});
    EXPECT_EQ(rig.notifications(), before + 1);
}

} // namespace
} // namespace nimbral
