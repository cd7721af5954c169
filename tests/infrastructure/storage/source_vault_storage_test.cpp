/*
 * Drives a SourceVaultStorage against real files below a temporary directory and checks what ends
 * up on disk, in the log and in the source generations. Tests plant files, run the storage's
 * coroutines to completion with runTask, then compare bytes, paths or whole directory snapshots.
 * The fixture's logger and protector are shared by its own storage and by the extra ones some
 * tests build, so table-driven tests clear the log between cases. Where ordering matters, a
 * WorkerGate holds the function that produces a save's bytes, and the test has to open it before
 * it awaits that save.
 */
#include "infrastructure/storage/source_vault_storage.h"

#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/storage/argument_error.h"
#include "support/run_task.h"
#include "support/worker_gate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/test_files.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using nimbral::testing::runTask;
using nimbral::testing::WorkerGate;

// Compared with the whole exception text, so a change of wording in the storage has to be made
// here as well.
const char *const kInvalidIdMessage =
    "Invalid internal sourceId format; display names must never be used as storage keys.";

// The id is not checked here: a record can carry "bad" or "My Playlist", which leaves the refusal
// to the storage under test. The fixed instant gives each record the same creation time on every
// run.
SavedSourceRecord record(const QString &id, bool remember) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = "Playlist " + id;
    fields.sanitizedOriginSummary = "Origin";
    fields.rememberOnDevice = remember;
    fields.createdAt = Instant::fromMillis(1'760'000'000'000, true).toLocal();
    return SavedSourceRecord(std::move(fields));
}

// Keeps the order and any duplicates, so comparing the result also checks the sequence of the
// records.
std::vector<QString> idsOf(const PersistedVaultIndex &index) {
    std::vector<QString> ids;
    for (const SavedSourceRecord &r : index.sources)
        ids.push_back(r.sourceId());
    return ids;
}

// Each test gets a new fixture, hence an empty directory, an empty log and generations that start
// at 0.
class SourceVaultStorageTest : public ::testing::Test {
protected:
    // Only the path is built. The fixture does not create the directory, which lets tests check
    // that an operation leaves it absent.
    QString vault() const { return m_root.path() + "/vault"; }
    // Spells out the layout independently of the storage's own path methods, so a change of folder
    // or suffix there makes tests fail. For "epg" and "src_a" the result is the vault path
    // followed by /epg/src_a.dpapi.
    QString perSourceFile(const char *folder, const QString &id) const {
        return vault() + "/" + folder + "/" + id + ".dpapi";
    }
    // The four protected files of a source and their ".tmp" siblings.
    std::vector<QString> artifactsOf(const QString &id) const {
        // Four folders with two paths each give eight entries, whether or not the files exist.
        std::vector<QString> files;
        for (const char *folder : {"secrets", "caches", "activity", "epg"}) {
            files.push_back(perSourceFile(folder, id));
            files.push_back(perSourceFile(folder, id) + ".tmp");
        }
        return files;
    }
    // The content carries the id, so a snapshot also shows when one source's file was overwritten
    // with another's. The bytes are plain text, which is enough for tests that delete or compare
    // files but never load them.
    void plantArtifacts(const QString &id) {
        for (const QString &file : artifactsOf(id))
            testing::writeFileBytes(file, "sealed " + id.toUtf8());
    }
    // Checks the tag of every entry on the way, so a message logged under another tag fails the
    // calling test. Entries pile up until the logger is cleared.
    std::vector<QString> warnings() const {
        std::vector<QString> texts;
        for (const SafeLogEntry &entry : m_logger.entries()) {
            EXPECT_EQ(entry.tag(), "SourceVaultStorage");
            texts.push_back(entry.message());
        }
        return texts;
    }
    // The result has its own directory but reports to the fixture's logger, so its messages show
    // up in warnings() and in m_logger.entries().
    SourceVaultStorage storageAt(const QString &directory) {
        return SourceVaultStorage(m_logger, directory, m_protector);
    }

    // Must stay the first member: the key path and the vault path below are built from it during
    // initialisation. Members are destroyed in reverse order, so the storage is gone before the
    // directory is removed.
    QTemporaryDir m_root;
    SafeLogger m_logger{std::nullopt, false};
    std::shared_ptr<const DataProtector> m_protector =
        std::make_shared<const DataProtector>(m_root.path() + "/key/vault.key");
    SourceVaultStorage m_storage{m_logger, vault(), m_protector};
};

// Crosses 11 ids with 8 operations. The two valid ids must pass everywhere; each of the nine
// others must be refused with the same error and without a trace on disk.
TEST_F(SourceVaultStorageTest, EveryPerSourceOperationChecksTheIdBeforeTouchingAFile) {
    using Operation = std::function<void(SourceVaultStorage &, const QString &)>;
    const std::vector<std::pair<const char *, Operation>> operations = {
        {"deleteSourceArtifacts",
         [](SourceVaultStorage &s, const QString &id) { runTask(s.deleteSourceArtifacts(id)); }},
        {"saveIndex with a remembered record",
         [](SourceVaultStorage &s, const QString &id) { runTask(s.saveIndex({record(id, true)}, std::nullopt)); }},
        {"_writeGuarded",
         [](SourceVaultStorage &s, const QString &id) {
             // The target is a well-formed path whatever the id is, and the producer does return
             // bytes. Only the check of the id itself can therefore stop this write.
             runTask(s._writeGuarded(id, s._cachesDir() + "/guarded.dpapi", [] { return QByteArray("bytes"); }));
         }},
        {"_validateSourceId",
         [](SourceVaultStorage &, const QString &id) { SourceVaultStorage::_validateSourceId(id); }},
        {"_secretFileFor", [](SourceVaultStorage &s, const QString &id) { (void)s._secretFileFor(id); }},
        {"_cacheFileFor", [](SourceVaultStorage &s, const QString &id) { (void)s._cacheFileFor(id); }},
        {"_activityFileFor", [](SourceVaultStorage &s, const QString &id) { (void)s._activityFileFor(id); }},
        {"_epgFileFor", [](SourceVaultStorage &s, const QString &id) { (void)s._epgFileFor(id); }},
    };
    struct Case {
        QString id;
        bool valid;
    };
    // A valid id is "src_" followed by at least one letter, digit, "_" or "-", with the prefix in
    // lower case. The id ending in a newline matters because "$" in a regular expression can match
    // just before a final newline, which would let it through.
    const Case cases[] = {
        {"src_a-b_C9", true}, {"src_cloud_x", true}, {"src_", false},    {"SRC_a", false},
        {"src_a b", false},   {"src_a.b", false},    {"src_a\n", false}, {"My Playlist", false},
        {"Family TV", false}, {"src_a/../b", false}, {"", false},
    };
    for (const Case &c : cases) {
        for (const auto &[operationName, operation] : operations) {
            SCOPED_TRACE(::testing::Message() << operationName << " with \"" << c.id.toStdString() << "\"");
            // A new directory and storage for each pair, so files or generations left by one
            // operation cannot influence the next.
            QTemporaryDir root;
            SourceVaultStorage storage = storageAt(root.path() + "/vault");
            if (c.valid) {
                EXPECT_NO_THROW(operation(storage, c.id));
                continue;
            }
            // Files named after the rejected id, which a check made too late would delete or overwrite.
            if (!c.id.isEmpty() && !c.id.contains('/')) {
                // Two ids get no planted file: the empty one would give a bare ".dpapi", and
                // "src_a/../b" would point to a different path. The snapshot still covers them.
                for (const char *folder : {"secrets", "caches", "activity", "epg"})
                    testing::writeFileBytes(root.path() + "/vault/" + folder + "/" + c.id + ".dpapi", "kept");
            }
            // This text differs from what saveIndex writes, so an index saved before the id check
            // would show up in the comparison. It must be in place before the snapshot is taken.
            io::writeFileAtomically(root.path() + "/vault/sources_index.json", "{\"version\":1}");
            const auto before = testing::snapshotDirectory(root.path());
            try {
                operation(storage, c.id);
                ADD_FAILURE() << "the id must be refused";
            } catch (const ArgumentError &e) {
                // The error names the argument and hands back the rejected id unchanged. An
                // exception of another type is not caught here and fails the test.
                EXPECT_EQ(e.name(), "sourceId");
                EXPECT_EQ(e.invalidValue(), c.id);
                EXPECT_EQ(e.message(), kInvalidIdMessage);
            }
            EXPECT_EQ(testing::snapshotDirectory(root.path()), before);
            // A refused deletion must not count as one. Had the generation been raised before the
            // check, it would be 1 here.
            EXPECT_EQ(storage._currentGeneration(c.id), 0);
        }
    }
    // Refusals reach the caller as exceptions only; nothing is logged for valid ids either.
    EXPECT_TRUE(m_logger.entries().isEmpty());
}

// "My Playlist" is no valid id, yet the save succeeds because that record is not remembered and is
// dropped before ids matter. The selection is independent of the list: src_b stays selected
// although its record is not written.
TEST_F(SourceVaultStorageTest, SaveIndexWritesOnlyRememberedRecordsInOrder) {
    runTask(m_storage.saveIndex(
        {record("src_a", true), record("src_b", false), record("src_c", true), record("My Playlist", false)},
        QString("src_b")));

    const QByteArray written = testing::readFileBytes(vault() + "/sources_index.json");
    // Comparing the raw prefix fixes the order of the keys and the absence of spaces, which a
    // parsed comparison would not notice.
    EXPECT_TRUE(written.startsWith(R"({"version":1,"selectedSourceId":"src_b","sources":[{"sourceId":"src_a",)"))
        << written.toStdString();
    EXPECT_FALSE(written.contains('\n'));
    const PersistedVaultIndex loaded = runTask(m_storage.loadIndex());
    EXPECT_EQ(idsOf(loaded), (std::vector<QString>{"src_a", "src_c"}));
    EXPECT_EQ(loaded.sources[1].playlistName(), "Playlist src_c");
    EXPECT_EQ(loaded.selectedSourceId, QString("src_b"));

    // The second save replaces the list instead of adding to it, and no selection is written as an
    // explicit null, not by leaving the key out.
    runTask(m_storage.saveIndex({record("src_a", true)}, std::nullopt));
    EXPECT_TRUE(
        testing::readFileBytes(vault() + "/sources_index.json").startsWith(R"({"version":1,"selectedSourceId":null,)"));
    EXPECT_TRUE(m_logger.entries().isEmpty());
}

// One bad record refuses the save as a whole, even though the valid src_z comes before it. The old
// index stays byte for byte, and no temporary sibling is left.
TEST_F(SourceVaultStorageTest, ARememberedRecordWithAnInvalidIdFailsTheWholeSave) {
    runTask(m_storage.saveIndex({record("src_a", true)}, QString("src_a")));
    const QByteArray before = testing::readFileBytes(vault() + "/sources_index.json");

    try {
        runTask(m_storage.saveIndex({record("src_z", true), record("bad", true)}, std::nullopt));
        FAIL() << "the save must be refused";
    } catch (const ArgumentError &e) {
        EXPECT_EQ(e.invalidValue(), "bad");
    }
    EXPECT_EQ(testing::readFileBytes(vault() + "/sources_index.json"), before);
    EXPECT_FALSE(QFileInfo::exists(vault() + "/sources_index.json.tmp"));
}

// Only content that cannot be parsed gives a warning. A missing or blank file and valid JSON of
// the wrong shape load as an empty index without a message.
TEST_F(SourceVaultStorageTest, LoadIndexFallsBackSilentlyExceptForBrokenFiles) {
    struct Case {
        const char *name;
        std::optional<QByteArray> content; // none: no file
        std::vector<QString> ids;
        std::optional<QString> selected;
        bool warns;
    };
    // In the mixed case seven entries are listed and only src_keep survives: four are not objects,
    // "bad" is no valid id, and src_off is marked as not remembered. src_keep has no
    // rememberOnDevice key, so a missing flag counts as remembered. When "sources" is an object
    // the list is empty, but the selection beside it is still read.
    const Case cases[] = {
        {"missing file", std::nullopt, {}, std::nullopt, false},
        {"empty file", QByteArray(""), {}, std::nullopt, false},
        {"blank file", QByteArray("  \n\t "), {}, std::nullopt, false},
        {"array", QByteArray("[]"), {}, std::nullopt, false},
        {"number", QByteArray("5"), {}, std::nullopt, false},
        {"null", QByteArray("null"), {}, std::nullopt, false},
        {"broken JSON", QByteArray("{"), {}, std::nullopt, true},
        {"invalid UTF-8", QByteArray("{\"selectedSourceId\":\"\xff\"}"), {}, std::nullopt, true},
        {"skips non-objects, invalid ids and forgotten records; a number id reads as text",
         QByteArray(R"({"selectedSourceId":5,"sources":[5,"src_x",null,[],{"sourceId":"bad"},)"
                    R"({"sourceId":"src_off","rememberOnDevice":false},{"sourceId":"src_keep"}]})"),
         {"src_keep"},
         QString("5"),
         false},
        {"sources that are not an array",
         QByteArray(R"({"selectedSourceId":"src_s","sources":{"sourceId":"src_a"}})"),
         {},
         QString("src_s"),
         false},
        {"null selection",
         QByteArray(R"({"selectedSourceId":null,"sources":[{"sourceId":"src_a"}]})"),
         {"src_a"},
         std::nullopt,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one storage, log and file name, so both are reset first. Without the
        // removal, the missing-file case would read whatever stood there before.
        m_logger.clear();
        QFile::remove(vault() + "/sources_index.json");
        if (c.content) testing::writeFileBytes(vault() + "/sources_index.json", *c.content);

        const PersistedVaultIndex index = runTask(m_storage.loadIndex());
        EXPECT_EQ(idsOf(index), c.ids);
        EXPECT_EQ(index.selectedSourceId, c.selected);
        // The whole list is compared, so a second warning or a different text fails as well as a
        // missing one.
        EXPECT_EQ(warnings(), c.warns ? std::vector<QString>{"Failed to read sources index: the file is not valid JSON"}
                                      : std::vector<QString>{});
    }
}

// The same split as for the index: a warning for unparseable content, silent defaults for the
// rest. A subtitle size of 24.0 marks the cases that must fall back, while the object case reads
// 30.0 from the file.
TEST_F(SourceVaultStorageTest, LoadPlaybackPreferencesFallsBackSilentlyExceptForBrokenFiles) {
    struct Case {
        const char *name;
        std::optional<QByteArray> content;
        double subtitleFontSize;
        bool warns;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, 24.0, false},
        {"blank file", QByteArray("   "), 24.0, false},
        {"array", QByteArray("[]"), 24.0, false},
        {"number", QByteArray("5"), 24.0, false},
        {"null", QByteArray("null"), 24.0, false},
        {"broken JSON", QByteArray("{"), 24.0, true},
        {"object", QByteArray(R"({"version":1,"subtitleFontSize":30.0})"), 30.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        QFile::remove(vault() + "/playback_preferences.json");
        if (c.content) testing::writeFileBytes(vault() + "/playback_preferences.json", *c.content);

        const PlaybackPreferences preferences = runTask(m_storage.loadPlaybackPreferences());
        EXPECT_EQ(preferences.subtitleFontSize(), c.subtitleFontSize);
        // The size alone would not reveal another field that differs from its default, so the
        // serialised forms are compared in full.
        if (c.subtitleFontSize == 24.0) {
            EXPECT_EQ(json::dump(preferences.toJson()), json::dump(PlaybackPreferences().toJson()));
        }
        EXPECT_EQ(warnings(),
                  c.warns ? std::vector<QString>{"Failed to load playback preferences: the file is not valid JSON"}
                          : std::vector<QString>{});
    }
}

// Equal bytes on disk mean that the file is exactly the dumped JSON, with no indentation, final
// newline or encryption around it.
TEST_F(SourceVaultStorageTest, PreferencesRoundTripAsCompactJson) {
    PlaybackPreferences::Changes changes;
    changes.preferredAudioLanguage = "de";
    changes.subtitleFontSize = 32.5;
    changes.savedPipLeft = 10.0;
    changes.savedPipTop = 20.0;
    changes.savedPipWidth = 480.0;
    changes.savedPipHeight = 270.0;
    const PlaybackPreferences preferences = PlaybackPreferences().copyWith(changes);

    runTask(m_storage.savePlaybackPreferences(preferences));
    EXPECT_EQ(testing::readFileBytes(vault() + "/playback_preferences.json"), json::dump(preferences.toJson()));
    const PlaybackPreferences loaded = runTask(m_storage.loadPlaybackPreferences());
    EXPECT_EQ(json::dump(loaded.toJson()), json::dump(preferences.toJson()));
}

// Each save is made to fail in two ways: first the temporary sibling cannot be written, then the
// vault directory cannot be created. Unlike a failed load, neither is logged; the caller gets the
// exception.
TEST_F(SourceVaultStorageTest, AFailedSaveReachesTheCallerLogsNothingAndKeepsTheOldFile) {
    struct Case {
        const char *name;
        std::function<void(SourceVaultStorage &)> save;
        const char *target;
    };
    const Case cases[] = {
        {"index", [](SourceVaultStorage &s) { runTask(s.saveIndex({record("src_new", true)}, std::nullopt)); },
         "/sources_index.json"},
        {"preferences",
         [](SourceVaultStorage &s) {
             PlaybackPreferences::Changes changes;
             changes.subtitlesEnabled = false;
             runTask(s.savePlaybackPreferences(PlaybackPreferences().copyWith(changes)));
         },
         "/playback_preferences.json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        QTemporaryDir root;
        SourceVaultStorage storage = storageAt(root.path() + "/vault");
        const QString target = root.path() + "/vault" + c.target;
        testing::writeFileBytes(target, "old content");
        // The directory has a child, so it can neither be opened as a file nor be removed like
        // one. The write fails before it can replace the target.
        ASSERT_TRUE(QDir().mkpath(target + ".tmp/blocker")); // a directory where the ".tmp" sibling goes

        EXPECT_THROW(c.save(storage), io::FileSystemException);
        EXPECT_EQ(testing::readFileBytes(target), "old content");

        // A regular file where the vault directory goes.
        testing::writeFileBytes(root.path() + "/file-vault", "not a directory");
        // A regular file already holds the directory's name, so no path below it can be created.
        // The file must survive the attempt.
        SourceVaultStorage blocked = storageAt(root.path() + "/file-vault");
        EXPECT_THROW(c.save(blocked), io::FileSystemException);
        EXPECT_EQ(testing::readFileBytes(root.path() + "/file-vault"), "not a directory");
        EXPECT_TRUE(m_logger.entries().isEmpty());
    }
}

// Each sibling would betray itself if it were read: the index one holds a valid source, src_tmp,
// and the preferences one holds broken JSON that would cause a warning.
TEST_F(SourceVaultStorageTest, LoadsNeverReadTemporaryFiles) {
    testing::writeFileBytes(vault() + "/sources_index.json.tmp", R"({"sources":[{"sourceId":"src_tmp"}]})");
    testing::writeFileBytes(vault() + "/playback_preferences.json", R"({"subtitleFontSize":40.0})");
    testing::writeFileBytes(vault() + "/playback_preferences.json.tmp", "{");

    EXPECT_TRUE(runTask(m_storage.loadIndex()).sources.empty());
    EXPECT_EQ(runTask(m_storage.loadPlaybackPreferences()).subtitleFontSize(), 40.0);
    EXPECT_TRUE(m_logger.entries().isEmpty());
}

TEST_F(SourceVaultStorageTest, DeleteSourceArtifactsRemovesTheEightFilesOfThatSourceOnly) {
    plantArtifacts("src_a");
    plantArtifacts("src_b");
    // A failure on one file does not stop the others.
    QFile::remove(perSourceFile("caches", "src_a"));
    // A directory with a child in place of the cache file makes its removal fail, while the other
    // seven paths can still be deleted.
    ASSERT_TRUE(QDir().mkpath(perSourceFile("caches", "src_a") + "/inner"));
    testing::writeFileBytes(vault() + "/sources_index.json", "{}");
    testing::writeFileBytes(vault() + "/playback_preferences.json", "{}");
    // The expectation is the state before the deletion minus the eight paths of src_a. The
    // blocking directory is among those paths, so it is put back further down.
    auto expected = testing::snapshotDirectory(m_root.path());
    for (const QString &file : artifactsOf("src_a"))
        expected.erase(file);

    runTask(m_storage.deleteSourceArtifacts("src_a"));
    expected[perSourceFile("caches", "src_a")] = "<dir>";
    expected[perSourceFile("caches", "src_a") + "/inner"] = "<dir>";
    EXPECT_EQ(testing::snapshotDirectory(m_root.path()), expected);
    // The generation rises by one although one of the files could not be removed; src_b keeps its
    // 0.
    EXPECT_EQ(m_storage._currentGeneration("src_a"), 1);
    EXPECT_EQ(m_storage._currentGeneration("src_b"), 0);
}

// Saves cut short by the end of the process, or failed on a full disk, leave their ".tmp" sibling behind; the next
// start removes those of the vault's own files and leaves anything else alone.
TEST_F(SourceVaultStorageTest, LeftoverSiblingsOfTheVaultsOwnFilesAreRemovedAndNothingElse) {
    // One sibling for each kind of file: the two JSON files directly in the vault and one in each
    // of the four per-source folders.
    const QStringList leftovers = {
        vault() + "/sources_index.json.tmp",         vault() + "/playback_preferences.json.tmp",
        perSourceFile("secrets", "src_a") + ".tmp",  perSourceFile("caches", "src_cloud_b") + ".tmp",
        perSourceFile("activity", "src_a") + ".tmp", perSourceFile("epg", "src_a") + ".tmp",
    };
    for (const QString &file : leftovers)
        testing::writeFileBytes(file, "cut short");
    // What stays: the files themselves, names the vault never writes, and a folder in a sibling's place.
    testing::writeFileBytes(perSourceFile("activity", "src_a"), "sealed");
    testing::writeFileBytes(vault() + "/sources_index.json", "{}");
    testing::writeFileBytes(vault() + "/activity/notes.tmp", "mine");
    testing::writeFileBytes(vault() + "/activity/src_a.json.tmp", "mine");
    testing::writeFileBytes(vault() + "/epg/not an id.dpapi.tmp", "mine");
    testing::writeFileBytes(vault() + "/other.json.tmp", "mine");
    // The companion identity's: its saves do not take these files' turns, so a removal here could cut one short.
    testing::writeFileBytes(vault() + "/companion_device_identity.dpapi.tmp", "cut short");
    testing::writeFileBytes(m_root.path() + "/sources_index.json.tmp", "beside the vault");
    ASSERT_TRUE(QDir().mkpath(perSourceFile("caches", "src_c") + ".tmp/inner"));
    // Taken before the link below is created, so the link is not part of the expected state and
    // has to be gone at the end.
    auto expected = testing::snapshotDirectory(m_root.path());
    for (const QString &file : leftovers)
        expected.erase(file);
    // A link where a write went to a full device: what stands there goes, whatever it is.
    const QString link = perSourceFile("activity", "src_link") + ".tmp";
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(link).constData()), 0);

    runTask(m_storage.removeLeftoverTemporaryFiles());
    struct stat info {};
    // lstat looks at the link itself, where a call that follows links would report on the device
    // instead. The assertion also ends the test before the snapshot below could read from
    // /dev/full, which supplies zero bytes without end.
    ASSERT_NE(::lstat(QFile::encodeName(link).constData(), &info), 0) << "the link is still there";
    EXPECT_EQ(testing::snapshotDirectory(m_root.path()), expected);
}

// The generation counts calls, not removed files: two deletions give 2. This matters for a source
// whose first save is still under way, which has no file yet but must still be cancelled. Deleting
// does not create the vault directory.
TEST_F(SourceVaultStorageTest, DeletingASourceWithoutFilesStillRaisesItsGeneration) {
    runTask(m_storage.deleteSourceArtifacts("src_none"));
    runTask(m_storage.deleteSourceArtifacts("src_none"));
    EXPECT_EQ(m_storage._currentGeneration("src_none"), 2);
    EXPECT_FALSE(QFileInfo::exists(vault()));
}

TEST_F(SourceVaultStorageTest, ListsCloudIdsFromIndexThenDirectories) {
    // The example of the storage contract: only src_cloud_a qualifies.
    testing::writeFileBytes(vault() + "/secrets/src_cloud_a.dpapi", "x");
    // Must not be listed: a temporary sibling is not a saved file. The next two fail for other
    // reasons, src_c for lacking the "src_cloud_" prefix and notes.txt for its name.
    testing::writeFileBytes(vault() + "/caches/src_cloud_b.dpapi.tmp", "x");
    testing::writeFileBytes(vault() + "/epg/src_c.dpapi", "x");
    testing::writeFileBytes(vault() + "/activity/notes.txt", "x");
    testing::writeFileBytes(vault() + "/sources_index.json", R"({"version":1,"selectedSourceId":null,"sources":[]})");
    EXPECT_EQ(runTask(m_storage.listPersistedCloudSourceIds()).keys(), std::vector<QString>{"src_cloud_a"});

    testing::writeFileBytes(vault() + "/sources_index.json",
                            R"({"selectedSourceId":"src_cloud_sel","sources":[{"sourceId":"src_cloud_r1"},)"
                            R"({"sourceId":"src_plain"},{"sourceId":"src_cloud_off","rememberOnDevice":false},)"
                            R"({"sourceId":"src_cloud_r2"}]})");
    testing::writeFileBytes(vault() + "/caches/src_cloud_r1.dpapi", "x");
    testing::writeFileBytes(vault() + "/epg/src_cloud_e.dpapi", "x");
    testing::writeFileBytes(vault() + "/epg/src_cloud_bad.name.dpapi", "x");
    ASSERT_TRUE(QDir().mkpath(vault() + "/activity/src_cloud_folder.dpapi"));
    // Index records come first in their order (r1, r2), then the selection (sel), then ids found
    // only as files (a in secrets, e in epg). r1 also has a cache file but appears once. Left out
    // are src_plain, the forgotten src_cloud_off, the id with a dot and the directory named like a
    // file.
    EXPECT_EQ(runTask(m_storage.listPersistedCloudSourceIds()).keys(),
              (std::vector<QString>{"src_cloud_r1", "src_cloud_r2", "src_cloud_sel", "src_cloud_a", "src_cloud_e"}));

    // Listing a vault that does not exist gives an empty result and must not create it.
    SourceVaultStorage absent = storageAt(m_root.path() + "/no-vault");
    EXPECT_TRUE(runTask(absent.listPersistedCloudSourceIds()).empty());
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + "/no-vault"));
}

TEST_F(SourceVaultStorageTest, AGuardedSaveWritesNothingWhenItsSourceIsDeletedMeanwhile) {
    const QString target = m_storage._cacheFileFor("src_a");
    const QString otherTarget = m_storage._cacheFileFor("src_b");
    WorkerGate gate;
    // Both saves use the same held producer, so src_b acts as the control: it shows that such a
    // save does write when its source is not deleted.
    const auto held = [waiter = gate.waiter()] {
        waiter.wait();
        return QByteArray("cache bytes");
    };
    // A QCoro task starts running when it is called, so both saves are under way before the
    // deletion below. src_a begins at generation 0 and finds 1 when its bytes are ready, so it is
    // dropped; src_b still finds 0.
    QCoro::Task<> deleted = m_storage._writeGuarded("src_a", target, held);
    QCoro::Task<> unaffected = m_storage._writeGuarded("src_b", otherTarget, held);

    // Has to finish while the gate is closed, which also shows that a deletion does not wait for a
    // cache still being produced.
    runTask(m_storage.deleteSourceArtifacts("src_a"));
    gate.open();
    runTask(std::move(deleted));
    runTask(std::move(unaffected));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(io::temporarySiblingPath(target)));
    EXPECT_EQ(testing::readFileBytes(otherTarget), "cache bytes");

    // A save that starts after the deletion writes normally.
    runTask(m_storage._writeGuarded("src_a", target, [] { return QByteArray("fresh"); }));
    EXPECT_EQ(testing::readFileBytes(target), "fresh");
    EXPECT_FALSE(QFileInfo::exists(io::temporarySiblingPath(target)));
}

// The newer bytes are ready at once while the older ones are held back. Without a queue for each
// target, "newer" would be written first and then overwritten by "older".
TEST_F(SourceVaultStorageTest, SavesOfOneTargetLandInTheOrderTheyStarted) {
    const QString target = m_storage._cacheFileFor("src_a");
    WorkerGate gate;
    const auto slow = [waiter = gate.waiter()] {
        waiter.wait();
        return QByteArray("older");
    };
    QCoro::Task<> older = m_storage._writeGuarded("src_a", target, slow);
    QCoro::Task<> newer = m_storage._writeGuarded("src_a", target, [] { return QByteArray("newer"); });
    gate.open();
    runTask(std::move(older));
    runTask(std::move(newer));
    EXPECT_EQ(testing::readFileBytes(target), "newer");
    EXPECT_FALSE(QFileInfo::exists(io::temporarySiblingPath(target)));
}

// Every thread of the shared pool is held, as picture decodes or imports that do not end would hold them, and
// a library is being encoded: the user's small files still land, each in its own turn.
TEST_F(SourceVaultStorageTest, SavesNeverWaitForTheSharedWorkersNorTheSmallFilesForACacheBeingEncoded) {
    QThreadPool *shared = QThreadPool::globalInstance();
    WorkerGate sharedGate;
    std::atomic<int> holding{0};
    for (int i = 0; i < shared->maxThreadCount(); ++i) {
        shared->start([&holding, waiter = sharedGate.waiter()] {
            ++holding;
            waiter.wait();
        });
    }
    // Starting the blockers is not enough: until each of them is running, the pool could still
    // have a free thread and the test would prove nothing.
    ASSERT_TRUE(testing::spinUntil([&] { return holding == shared->maxThreadCount(); }));
    WorkerGate encodingGate;
    // This save stays open during the loop below and is the only one savesUnderWay() may still
    // name after it.
    QCoro::Task<> encoding =
        m_storage._writeGuarded("src_big", m_storage._cacheFileFor("src_big"), [waiter = encodingGate.waiter()] {
            waiter.wait();
            return QByteArray("a large library");
        });
    testing::writeFileBytes(perSourceFile("activity", "src_a") + ".tmp", "cut short");

    // The save is a function and not a task, because a task would already start while the table is
    // being built instead of in its own turn in the loop.
    struct Case {
        const char *name;
        std::function<QCoro::Task<>()> save;
        QString file;
    };
    const Case cases[] = {
        {"the index", [&] { return m_storage.saveIndex({record("src_a", true)}, QStringLiteral("src_a")); },
         vault() + "/sources_index.json"},
        {"the preferences", [&] { return m_storage.savePlaybackPreferences(PlaybackPreferences()); },
         vault() + "/playback_preferences.json"},
        {"a secret", [&] { return m_storage.saveSecret(SavedSourceSecret({.sourceId = QStringLiteral("src_a")})); },
         perSourceFile("secrets", "src_a")},
        {"a favourite", [&] { return m_storage.saveUserActivity(SourceUserActivity::empty(QStringLiteral("src_a"))); },
         perSourceFile("activity", "src_a")},
    };
    // The leftover of an earlier run goes first, in the activity file's turn, which the favourite then takes.
    QCoro::Task<> removingLeftovers = m_storage.removeLeftoverTemporaryFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both gates are still closed here, so a save that needed a shared thread or waited for
        // the cache would not finish.
        runTask(c.save());
        EXPECT_TRUE(QFileInfo(c.file).isFile());
        EXPECT_FALSE(QFileInfo::exists(io::temporarySiblingPath(c.file)));
    }
    runTask(std::move(removingLeftovers));
    EXPECT_EQ(m_storage.savesUnderWay(), QStringList{"caches/src_big.dpapi"}) << "what the end names as not landed";

    // The caches take their own turn, also apart from the shared pool.
    encodingGate.open();
    // The epg save comes after the held cache has landed but before the shared gate opens, so it
    // too must manage without a shared thread.
    runTask(std::move(encoding));
    runTask(m_storage.saveEpgCache(SourceEpgCacheSnapshot::empty(QStringLiteral("src_a"))));
    EXPECT_TRUE(QFileInfo(perSourceFile("epg", "src_a")).isFile());
    EXPECT_FALSE(m_storage.hasSavesUnderWay());
    sharedGate.open();
    // The blockers refer to the local counter, so they have to end before this function returns.
    // The gate must be opened first, or this call would wait forever.
    shared->waitForDone();
}

// Changes the environment of the whole process and therefore has to restore it. Only EXPECT checks
// are used in between, because a failed ASSERT would return early and leave the changed value to
// later tests.
TEST_F(SourceVaultStorageTest, DefaultDirectoryComesFromTheEnvironmentAndNothingIsCreated) {
    // An unset variable and an empty one both read as empty bytes, so whether it was set is
    // remembered separately.
    const bool wasSet = qEnvironmentVariableIsSet("LOCALAPPDATA");
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", QFile::encodeName(m_root.path() + "/appdata"));

    SourceVaultStorage storage(m_logger);
    EXPECT_EQ(storage.directory(), m_root.path() + "/appdata/ZozozavEROD/vault");
    // The key file lies beside the vault directory, not in it. Constructing the storage only works
    // out the paths; neither the key nor a folder is created.
    EXPECT_EQ(storage.protector().keyFilePath(), m_root.path() + "/appdata/ZozozavEROD/vault.key");
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + "/appdata"));

    if (wasSet) {
        qputenv("LOCALAPPDATA", saved);
    } else {
        qunsetenv("LOCALAPPDATA");
    }
}

} // namespace
} // namespace nimbral
