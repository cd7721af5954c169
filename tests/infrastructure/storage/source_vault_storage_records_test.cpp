/*
 * Runs the vault storage against real temporary folders and checks what lands on disk, what a load
 * returns and which warnings are logged. A shared fixture supplies the logger, the key and the
 * storage. The timing tests stall work with an occupied worker pool, a held temporary file or a
 * gate in the key retry, start saves or loads, then release and check the outcome. The content
 * tests place good, foreign or damaged bytes at a record's path and compare the loaded value and
 * the exact warning. Credential tests take fresh values because redaction is remembered for the
 * whole process.
 */
#include "infrastructure/storage/source_vault_storage.h"

#include "core/async/operation_token.h"
#include "core/io/file_system_exception.h"
#include "core/io/gzip.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/percent_codec.h"
#include "infrastructure/storage/argument_error.h"
#include "infrastructure/storage/library_cache_codec.h"
#include "infrastructure/storage/vault_json.h"
#include "infrastructure/xtream/xtream_library_builder.h"
#include "support/held_temporary_sibling.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/worker_gate.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace nimbral {
namespace {

using nimbral::testing::runTask;

// Fixture method warnings() picks entries by this tag, so it has to match the tag the storage logs
// under.
const QString kLogTag = "SourceVaultStorage";
// Has no trailing slash; secret() adds one, while the expected stream addresses join server and
// path with a single slash.
const QString kVaultServer = "http://provider.example.com:8080";

// A value no earlier test registered for redaction: the registry is process-wide and only grows.
QString freshValue(const char *prefix) {
    // The Id128 form is 32 hex digits without braces or dashes; the first 16 are kept, so "user_"
    // gives a value of 21 characters.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// The text of the failure `step` raises.
QString failureOf(const std::function<void()> &step) {
    // Lets a test expect the codec's own wording without copying it. If the step does not fail,
    // the marker text ends up in the expected warning and the comparison fails visibly.
    try {
        step();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return "<no failure>";
}

// The default name differs from the "Provider" title that xtreamDocument() puts into the document,
// so a test can tell which of the two a loaded library carries.
SavedSourceRecord record(const QString &id, XtreamStreamFormat format = XtreamStreamFormat::mpegTs,
                         QString playlistName = "My Provider") {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = std::move(playlistName);
    fields.sanitizedOriginSummary = UrlSanitizer::displayHostSummary(kVaultServer);
    fields.preferredFormat = format;
    // A fixed instant instead of the current time gives each record built here the same creation
    // time.
    fields.createdAt = Instant::fromMillis(1'760'000'000'000, true).toLocal();
    return SavedSourceRecord(std::move(fields));
}

// User name and password are optional so that tests can build incomplete secrets, which the
// storage treats differently from a full pair.
SavedSourceSecret secret(const QString &id, std::optional<QString> username, std::optional<QString> password,
                         std::optional<QString> xmltvUrl = std::nullopt) {
    return SavedSourceSecret(SavedSourceSecret::Fields{.sourceId = id,
                                                       .xtreamServerUrl = kVaultServer + "/",
                                                       .xtreamUsername = std::move(username),
                                                       .xtreamPassword = std::move(password),
                                                       .xmltvUrl = std::move(xmltvUrl)});
}

// An Xtream document as an import builds it, with the credentials inside its stream addresses.
PlaylistDocumentPtr xtreamDocument(const QString &username, const QString &password) {
    // The bodies are JSON as a provider would answer. Stream 42 becomes the first channel and film
    // 7, with extension mkv, the first movie; later tests look for exactly these numbers in the
    // addresses.
    XtreamLibraryInputs inputs;
    inputs.serverUrl = kVaultServer;
    inputs.title = "Provider";
    inputs.liveCategoriesBody = R"([{"category_id":"1","category_name":"News"}])";
    inputs.liveStreamsBody = R"([{"stream_id":42,"name":"One","category_id":"1"},{"stream_id":43,"name":"Two"}])";
    inputs.vodStreamsBody = R"([{"stream_id":7,"name":"Film","container_extension":"mkv"}])";
    inputs.seriesBody = R"([{"series_id":9,"name":"Show"}])";
    inputs.username = username;
    inputs.password = password;
    inputs.hostSummary = "http://provider.example.com:8080";
    return XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs));
}

// One channel with one programme from 22:00 to 23:00 UTC, enough to give the channel and programme
// parts of the snapshot content to carry through JSON. The schedule map stays empty.
SourceEpgCacheSnapshot epgSnapshot(const QString &sourceId) {
    XmltvChannelMap channels;
    channels.insertOrAssign("one.tv", XmltvChannelDescriptor("one.tv", {"One"}, std::nullopt));
    EpgProgram::Fields programme;
    programme.id = "p1";
    programme.title = "News at Ten";
    programme.startUtc = Instant::fromUtcFields(2025, 3, 1, 22);
    programme.endUtc = Instant::fromUtcFields(2025, 3, 1, 23);
    EpgProgramsByChannelId programmes;
    programmes.insertOrAssign("one.tv", std::make_shared<const EpgProgramList>(EpgProgramList{EpgProgram(programme)}));
    return SourceEpgCacheSnapshot({sourceId, Instant::fromUtcFields(2025, 3, 1, 9),
                                   std::make_shared<const XmltvChannelMap>(std::move(channels)),
                                   std::make_shared<const EpgProgramsByChannelId>(std::move(programmes)),
                                   std::make_shared<const ChannelEpgScheduleMap>()});
}

// Lets one job at a time run on the global pool and occupies that slot until release(), so a worker
// started meanwhile waits in the queue. Restores the pool on destruction, also after a failed check.
class HeldWorkerPool {
public:
    // The order matters: leftover jobs finish first, then the limit drops to one thread, then the
    // blocking job takes that one slot. A job still running from before could otherwise keep the
    // gate job in the queue.
    HeldWorkerPool() : m_savedMaxThreads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        // A promise hands out its future once, so the future is made shared and moved into the
        // job, which keeps its own handle to the gate.
        QThreadPool::globalInstance()->start([gate = m_gate.get_future().share()] { gate.wait(); });
    }
    // The gate opens before the wait; the other way round, waitForDone() would wait forever for
    // the job that is blocked on it.
    ~HeldWorkerPool() {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_savedMaxThreads);
    }
    void release() {
        // Setting a promise a second time throws, and the destructor calls release() again after a
        // test has already done so.
        if (m_released) return;
        m_released = true;
        m_gate.set_value();
    }

private:
    int m_savedMaxThreads;
    std::promise<void> m_gate;
    bool m_released = false;
};

class SourceVaultStorageRecordsTest : public ::testing::Test {
protected:
    QString vault() const { return m_root.path() + "/vault"; }
    QString fileOf(const char *folder, const QString &id) const { return vault() + "/" + folder + "/" + id + ".dpapi"; }

    // Entries are chosen by tag, not by level, so anything the storage logs under its tag counts.
    // Probe lines from logged() have another tag and stay out.
    std::vector<QString> warnings() const {
        std::vector<QString> texts;
        for (const SafeLogEntry &entry : m_logger.entries()) {
            if (entry.tag() == kLogTag) texts.push_back(entry.message());
        }
        return texts;
    }
    // The text of a fresh log line holding `text`, after redaction.
    QString logged(const QString &text) {
        // Reads back the entry it has just added, which shows what the redaction registry holds at
        // this moment; lines logged earlier say nothing about later registrations.
        m_logger.info("Probe", "value " + text);
        return m_logger.entries().last().message();
    }

    // The members depend on one another in this order: the paths come from the folder, and the
    // storage is built from the logger and the protector. Destruction runs in reverse, so the
    // storage goes first.
    QTemporaryDir m_root;
    SafeLogger m_logger{std::nullopt, false};
    // The key sits beside the vault folder, not inside it, yet under the same root, so directory
    // snapshots of the root cover it too.
    std::shared_ptr<const DataProtector> m_protector =
        std::make_shared<const DataProtector>(m_root.path() + "/key/vault.key");
    SourceVaultStorage m_storage{m_logger, vault(), m_protector};
};

TEST_F(SourceVaultStorageRecordsTest, EveryRecordOperationRefusesADisplayNameAndTouchesNoFile) {
    const QString id = "Family TV";
    const QString username = freshValue("user_");
    const QString password = freshValue("pass_");
    using Operation = std::function<void(SourceVaultStorage &)>;
    // Each entry runs its operation to the end, so a refusal is caught whether it is thrown by the
    // call itself or out of the awaited task.
    const std::vector<std::pair<const char *, Operation>> operations = {
        {"saveSecret", [&](SourceVaultStorage &s) { runTask(s.saveSecret(secret(id, username, password))); }},
        {"loadSecret", [&](SourceVaultStorage &s) { runTask(s.loadSecret(id)); }},
        {"saveLibraryCache", [&](SourceVaultStorage &s) { runTask(s.saveLibraryCache(xtreamDocument("u", "p"), id)); }},
        {"loadLibraryCache",
         [&](SourceVaultStorage &s) { runTask(s.loadLibraryCache(record(id), secret(id, "u", "p"))); }},
        {"saveUserActivity",
         [&](SourceVaultStorage &s) { runTask(s.saveUserActivity(SourceUserActivity::empty(id))); }},
        {"loadUserActivity", [&](SourceVaultStorage &s) { runTask(s.loadUserActivity(id)); }},
        {"saveEpgCache", [&](SourceVaultStorage &s) { runTask(s.saveEpgCache(epgSnapshot(id))); }},
        {"loadEpgCache", [&](SourceVaultStorage &s) { runTask(s.loadEpgCache(id)); }},
    };
    // Files named after the display name, which a late check would read, replace or warn about.
    for (const char *folder : {"secrets", "caches", "activity", "epg"})
        testing::writeFileBytes(fileOf(folder, id), "not sealed");
    // Taken after the decoy files are written and over the whole root, so a key file created on
    // the way to a refusal would also show as a difference.
    const auto before = testing::snapshotDirectory(m_root.path());

    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        try {
            // Getting past this line means that the id was accepted, which is reported at once
            // without stopping the other operations.
            operation(m_storage);
            ADD_FAILURE() << "the id must be refused";
        } catch (const ArgumentError &e) {
            EXPECT_EQ(e.name(), "sourceId");
            EXPECT_EQ(e.invalidValue(), id);
            EXPECT_EQ(e.message(),
                      "Invalid internal sourceId format; display names must never be used as storage keys.");
        }
        // Compared after each operation, so the trace names the one that touched a file.
        EXPECT_EQ(testing::snapshotDirectory(m_root.path()), before);
    }
    EXPECT_TRUE(warnings().empty());
    // The refused secret registered nothing.
    EXPECT_TRUE(logged(username).contains(username));
}

TEST_F(SourceVaultStorageRecordsTest, ASaveStillOnItsWayWhenItsSourceIsDeletedWritesNothing) {
    struct Case {
        const char *name;
        const char *folder;
        // Starts the save and hands back its task unfinished, so that the test decides what
        // happens before it ends.
        std::function<QCoro::Task<>(SourceVaultStorage &, const QString &)> save;
    };
    const Case cases[] = {
        {"library cache", "caches",
         [](SourceVaultStorage &s, const QString &id) { return s.saveLibraryCache(xtreamDocument("u", "p"), id); }},
        {"guide cache", "epg",
         [](SourceVaultStorage &s, const QString &id) { return s.saveEpgCache(epgSnapshot(id)); }},
        {"secret", "secrets",
         [](SourceVaultStorage &s, const QString &id) { return s.saveSecret(secret(id, "u", "p")); }},
        {"user activity", "activity",
         [](SourceVaultStorage &s, const QString &id) { return s.saveUserActivity(SourceUserActivity::empty(id)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own vault but shares the fixture's key, which therefore lies outside
        // this folder.
        QTemporaryDir root;
        SourceVaultStorage storage(m_logger, root.path() + "/vault", m_protector);
        const QString deleted = root.path() + "/vault/" + c.folder + "/src_deleted.dpapi";
        const QString kept = root.path() + "/vault/" + c.folder + "/src_kept.dpapi";

        // From here to release() no job on the global pool can start, so both saves have begun but
        // cannot have written anything there.
        HeldWorkerPool pool;
        QCoro::Task<> deletedSave = c.save(storage, "src_deleted");
        QCoro::Task<> keptSave = c.save(storage, "src_kept");
        EXPECT_TRUE(storage.hasSavesUnderWay()) << "the end of the process must wait for them";
        // Deletion has to complete while the pool's single slot is still taken; if it waited for a
        // pool worker, the test would hang here.
        runTask(storage.deleteSourceArtifacts("src_deleted"));
        pool.release();
        // The overtaken save ends normally: it is dropped, not failed, for an exception would come
        // out of this call and end the test.
        runTask(std::move(deletedSave));
        runTask(std::move(keptSave));
        EXPECT_FALSE(storage.hasSavesUnderWay());

        // Neither the record nor its temporary file may remain, or the deleted source would leave
        // data behind.
        EXPECT_FALSE(QFileInfo::exists(deleted));
        EXPECT_FALSE(QFileInfo::exists(deleted + ".tmp"));
        // The save of the other source proves that the deletion dropped work for its own id and
        // did not empty the whole queue.
        EXPECT_TRUE(QFileInfo(kept).isFile());
        EXPECT_FALSE(QFileInfo::exists(kept + ".tmp"));
    }
    EXPECT_TRUE(warnings().empty());
}

// A flush can take a tenth of a second on a busy disk, and the saves run on the UI thread: each must hand the
// write to a worker and return to the event loop while the disk holds it, and still land in call order.
TEST_F(SourceVaultStorageRecordsTest, EverySaveReturnsWhileTheDiskHoldsItsWrite) {
    struct Case {
        const char *name;
        QString file;
        // Saves that share one file are told apart by a mark: "first", "held" and "next" each
        // travel through a field of the record and come back through the matching reader.
        std::function<QCoro::Task<>(SourceVaultStorage &, const QString &)> save; // saves a mark...
        std::function<QString(SourceVaultStorage &)> read;                        // ...that reads back here
    };
    // The index carries its mark inside the source id, so the reader cuts four characters:
    // "src_next" comes back as "next".
    const Case cases[] = {
        {"secret", fileOf("secrets", "src_held"),
         [](SourceVaultStorage &s, const QString &mark) { return s.saveSecret(secret("src_held", "u", mark)); },
         [](SourceVaultStorage &s) { return runTask(s.loadSecret("src_held"))->xtreamPassword().value_or(""); }},
        {"user activity", fileOf("activity", "src_held"),
         [](SourceVaultStorage &s, const QString &mark) {
             return s.saveUserActivity(SourceUserActivity({.sourceId = "src_held", .recentChannelIds = {mark}}));
         },
         [](SourceVaultStorage &s) { return runTask(s.loadUserActivity("src_held")).recentChannelIds().value(0); }},
        {"index", vault() + "/sources_index.json",
         [](SourceVaultStorage &s, const QString &mark) { return s.saveIndex({record("src_" + mark)}, std::nullopt); },
         [](SourceVaultStorage &s) { return runTask(s.loadIndex()).sources.at(0).sourceId().mid(4); }},
        {"playback preferences", vault() + "/playback_preferences.json",
         [](SourceVaultStorage &s, const QString &mark) {
             return s.savePlaybackPreferences(PlaybackPreferences().copyWith({.preferredAudioLanguage = mark}));
         },
         [](SourceVaultStorage &s) { return runTask(s.loadPlaybackPreferences()).preferredAudioLanguage(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(c.save(m_storage, "first")); // the folder and the key are there before the disk stalls
        // The held sibling occupies the path where the save writes its temporary file, which
        // stalls the write without touching the record itself.
        testing::HeldTemporarySibling held(c.file);
        ASSERT_TRUE(held.made());

        // Both saves start before the release, so the second has to line up behind a write that is
        // still stuck.
        QCoro::Task<> heldSave = c.save(m_storage, "held");
        QCoro::Task<> nextSave = c.save(m_storage, "next");
        // Sampled straight after the two calls and before the explicit release, so true means that
        // both returned while the write was still held.
        const bool returnedWhileHeld = !held.released();
        EXPECT_TRUE(m_storage.hasSavesUnderWay()) << "the end of the process must wait for them";
        held.release();
        // The first save fails with its write, and the exception reaches the caller of that save.
        // The next line shows that the failure does not take the waiting save down with it.
        EXPECT_THROW(runTask(std::move(heldSave)), std::exception); // a FIFO cannot be flushed
        runTask(std::move(nextSave));
        EXPECT_FALSE(m_storage.hasSavesUnderWay());

        EXPECT_TRUE(returnedWhileHeld);
        // Reading "first" here would mean that the second save was lost, and "held" that the
        // writes landed out of order.
        EXPECT_EQ(c.read(m_storage), "next");
        EXPECT_FALSE(QFileInfo::exists(c.file + ".tmp"));
    }
}

// Changes made while the disk holds an activity write are saved together, once, with the newest activity, when it
// lets go; every save of the burst ends with the outcome of that one write.
TEST_F(SourceVaultStorageRecordsTest, ActivitySavesQueuedBehindAHeldWriteCollapseIntoOneWriteOfTheNewest) {
    // The mark is the single recent channel id, so one loaded list tells which save reached the
    // disk.
    const auto activity = [](const QString &mark) {
        return SourceUserActivity({.sourceId = "src_burst", .recentChannelIds = {mark}});
    };
    const QString file = fileOf("activity", "src_burst");
    // The same file serves both passes; the second begins by writing "before" again over the
    // "newest" that the first pass left.
    for (const bool diskRefusesTheBurst : {false, true}) {
        SCOPED_TRACE(diskRefusesTheBurst ? "the write of the burst fails" : "the write of the burst lands");
        // Warnings are counted for each pass, so those of the previous one must be gone.
        m_logger.clear();
        // Puts a known good record on disk, which is what has to survive when the later writes
        // fail.
        runTask(m_storage.saveUserActivity(activity("before")));
        testing::HeldTemporarySibling held(file);
        ASSERT_TRUE(held.made());

        // This one save takes the write that stalls; the three after it find the file busy and are
        // the burst.
        QCoro::Task<> heldSave = m_storage.saveUserActivity(activity("held"));
        std::vector<QCoro::Task<>> burst;
        for (const char *mark : {"second", "third", "newest"})
            burst.push_back(m_storage.saveUserActivity(activity(mark)));
        held.release();
        // A directory where the sibling goes: the next write of the file fails.
        if (diskRefusesTheBurst) {
            // The inner folder keeps the directory from being empty, so neither an unlink nor a
            // plain rmdir clears the path. It has to be in place before runTask() turns the event
            // loop again and the burst gets its turn.
            ASSERT_TRUE(QDir().mkpath(file + ".tmp/in-the-way"));
        }
        EXPECT_THROW(runTask(std::move(heldSave)), std::exception); // a FIFO cannot be flushed

        // Three tasks, one write: they must end alike, with a file system exception for each when
        // the disk refuses, or without one when the write lands.
        for (QCoro::Task<> &save : burst) {
            if (diskRefusesTheBurst) {
                EXPECT_THROW(runTask(std::move(save)), io::FileSystemException);
            } else {
                runTask(std::move(save));
                // Already the first save of the burst ends with the newest activity on disk.
                EXPECT_EQ(runTask(m_storage.loadUserActivity("src_burst")).recentChannelIds(), QStringList{"newest"});
            }
        }
        // One warning for the held write and one for the burst's write, when it failed.
        EXPECT_EQ(warnings().size(), diskRefusesTheBurst ? 2u : 1u);
        if (diskRefusesTheBurst) {
            // Neither the held write nor the refused one replaced the record, so the last complete
            // version is still there to load.
            EXPECT_EQ(runTask(m_storage.loadUserActivity("src_burst")).recentChannelIds(), QStringList{"before"});
            ASSERT_TRUE(QDir(file + ".tmp").removeRecursively());
        }
    }
}

// A key file shorter than a key may be one another process is still writing, so it is read again after a pause.
// That pause happens on a worker: the window goes on drawing while a small record waits for the key, and the
// operations on one file still end in the order they began.
TEST_F(SourceVaultStorageRecordsTest, AShortKeyFileIsWaitedForOffTheUiThread) {
    // Exactly 32 bytes, the length of a key; the first 10 of them serve as the unfinished file.
    const QByteArray keyBytes = QByteArray("0123456789abcdef0123456789ABCDEF");
    const SavedSourceSecret stored = secret("src_a", "alice", freshValue("pass_"));
    const auto activity = [](const char *favorite) {
        SourceUserActivity::Fields fields;
        fields.sourceId = "src_a";
        fields.favoriteChannelIds = {favorite};
        return SourceUserActivity(std::move(fields));
    };
    using Run =
        std::function<QCoro::Task<QString>(SourceVaultStorage &, const DataProtector &sealedWith, QString vault)>;
    const auto fileText = [](const DataProtector &sealedWith, const QString &path) {
        // Opens the file with a protector of its own, not the storage's, so readable text proves
        // that the storage sealed with the finished key and not with the short bytes.
        return QString::fromUtf8(sealedWith.unprotect(testing::readFileBytes(path)));
    };
    struct Case {
        const char *name;
        Run run; // starts the operations at once; ends with what they left or gave, as text
        QString expected;
    };
    const Case cases[] = {
        {"saving a secret",
         [&](SourceVaultStorage &storage, const DataProtector &sealedWith, QString vault) -> QCoro::Task<QString> {
             // The vault path comes in by value because it is used after a suspension: the caller
             // passes a temporary string, and a reference to it would dangle by then.
             co_await storage.saveSecret(stored);
             co_return fileText(sealedWith, vault + "/secrets/src_a.dpapi");
         },
         json::dump(stored.toJson())},
        {"loading a secret",
         [](SourceVaultStorage &storage, const DataProtector &, QString) -> QCoro::Task<QString> {
             // A missing secret becomes a marker text, so it shows up as a plain mismatch in the
             // final comparison.
             const std::optional<SavedSourceSecret> loaded = co_await storage.loadSecret("src_a");
             co_return loaded ? QString::fromUtf8(json::dump(loaded->toJson())) : QString("<none>");
         },
         json::dump(stored.toJson())},
        {"two activity saves, the later landing last",
         [&](SourceVaultStorage &storage, const DataProtector &sealedWith, QString vault) -> QCoro::Task<QString> {
             // Both saves start before either is awaited. Their order on disk is therefore up to
             // the storage, and the expected text is that of the later one, "c2".
             QCoro::Task<> first = storage.saveUserActivity(activity("c1"));
             QCoro::Task<> second = storage.saveUserActivity(activity("c2"));
             co_await first;
             co_await second;
             co_return fileText(sealedWith, vault + "/activity/src_a.dpapi");
         },
         json::dump(activity("c2").toJson())},
        {"loading the activity",
         [](SourceVaultStorage &storage, const DataProtector &, QString) -> QCoro::Task<QString> {
             // Expects "c9", the activity put on disk before the storage existed, so the value can
             // only come from reading that file.
             const SourceUserActivity loaded = co_await storage.loadUserActivity("src_a");
             co_return QString::fromUtf8(json::dump(loaded.toJson()));
         },
         json::dump(activity("c9").toJson())},
    };
    // Compares with the thread that owns the application object, which is where the event loop of
    // the test runs.
    const auto onUiThread = [] { return QThread::currentThread() == QCoreApplication::instance()->thread(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and key file for each case make the storage meet the short key again
        // instead of using one read earlier.
        QTemporaryDir root;
        const QString keyPath = root.path() + "/vault.key";
        const auto placeKey = [&](const QByteArray &bytes) {
            // The bytes go to a neighbouring name, get mode 0600 there and are then renamed over
            // the key. A reader sees either the old file or the complete new one, never a
            // half-written key or one with a wider mode.
            testing::writeFileBytes(keyPath + ".next", bytes);
            ASSERT_EQ(::chmod(QFile::encodeName(keyPath + ".next").constData(), 0600), 0);
            ASSERT_EQ(
                ::rename(QFile::encodeName(keyPath + ".next").constData(), QFile::encodeName(keyPath).constData()), 0);
        };
        // The files as the finished key seals them, through a copy of that key elsewhere.
        const QString copyPath = root.path() + "/copy.key";
        testing::writeFileBytes(copyPath, keyBytes);
        ASSERT_EQ(::chmod(QFile::encodeName(copyPath).constData(), 0600), 0);
        // Built on the copy, because the real key path is about to hold the short file, which
        // cannot seal anything yet.
        const DataProtector sealedWith(copyPath);
        // Both records exist in each case, though a case uses just one; the loading cases need
        // them and the saving cases write over them.
        testing::writeFileBytes(root.path() + "/vault/secrets/src_a.dpapi", sealJson(stored.toJson(), sealedWith));
        testing::writeFileBytes(root.path() + "/vault/activity/src_a.dpapi",
                                sealedWith.protect(json::dump(activity("c9").toJson())));
        // Only now does the path the storage will read get its file, 10 bytes instead of 32.
        placeKey(keyBytes.left(10));

        // The gate and counters are declared before the storage whose retry refers to them, so
        // they are still alive when the storage is destroyed.
        testing::WorkerGate gate;
        std::atomic<int> pausesOnUiThread{0};
        std::atomic<int> pausesOnWorkers{0};
        VaultKeyShortFileRetry retry;
        retry.attempts = 3;
        retry.pause = [&] {
            // Returning at once turns a pause on the wrong thread into a counted failure.
            if (onUiThread()) {
                ++pausesOnUiThread; // a hold here would freeze the window, and the test with it
                return;
            }
            // Counted before the wait, so the test can see that a worker has arrived while it is
            // still being held.
            ++pausesOnWorkers;
            gate.waiter().wait();
        };
        SourceVaultStorage storage(
            m_logger, root.path() + "/vault",
            std::make_shared<const DataProtector>(
                keyPath, QByteArray(DataProtector::kEntropyLabel.data(), DataProtector::kEntropyLabel.size()), retry));
        m_logger.clear();

        std::optional<QString> outcome;
        // Turns a failure into text, so the wait for an outcome ends in either case and the reason
        // appears in the comparison. The lambda captures nothing, and the result goes into a
        // variable that outlives the task.
        const auto settle = [](QCoro::Task<QString> task, std::optional<QString> &into) -> QCoro::Task<> {
            try {
                into = co_await task;
            } catch (const std::exception &failure) {
                into = QString("<failed: ") + failure.what() + ">";
            }
        };
        // The operation runs up to its first suspension within this call, so a pause on this
        // thread would already be counted when the next line looks. Keeping the task in a variable
        // holds it for the rest of the case.
        QCoro::Task<> running = settle(c.run(storage, sealedWith, root.path() + "/vault"), outcome);
        if (pausesOnUiThread.load() != 0) {
            ADD_FAILURE() << "the UI thread waited for the key file";
            continue;
        }
        // Goes on only once a worker sits in the pause; before that, a running event loop would
        // prove nothing.
        ASSERT_TRUE(testing::spinUntil([&] { return pausesOnWorkers.load() == 1; }));

        // A timer of zero fires only if the event loop turns, so this shows the window could still
        // draw while the key is awaited.
        bool posted = false;
        QTimer::singleShot(0, [&] { posted = true; });
        EXPECT_TRUE(testing::spinUntil([&] { return posted; }));
        EXPECT_FALSE(outcome.has_value()) << "the operation waits for the key";
        // Still one pause: the held worker has not retried, and in the case with two activity
        // saves the later one has not begun a key read of its own beside it.
        EXPECT_EQ(pausesOnWorkers.load(), 1);

        // The finished key goes in before the gate opens; in the other order the worker could read
        // the short file again and use up another attempt.
        placeKey(keyBytes);
        gate.open();
        ASSERT_TRUE(testing::spinUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.expected);
        EXPECT_EQ(pausesOnUiThread.load(), 0);
        EXPECT_TRUE(warnings().empty()) << warnings().front().toStdString();
    }
}

TEST_F(SourceVaultStorageRecordsTest, SavingASecretRegistersItsUserNameAndPasswordOnlyAsAPair) {
    struct Case {
        const char *name;
        bool withPassword;
    };
    // The same save with and without a password separates the two rules: the pair gets masked, a
    // user name alone stays readable.
    for (const Case &c : {Case{"user name and password", true}, Case{"user name alone", false}}) {
        SCOPED_TRACE(c.name);
        const QString username = freshValue("user_");
        const QString password = freshValue("pass_");
        const SavedSourceSecret saved =
            secret("src_a", username, c.withPassword ? std::optional(password) : std::nullopt);

        runTask(m_storage.saveSecret(saved));

        // Redaction belongs to the log alone; the stored secret has to come back unchanged, with
        // or without the password.
        EXPECT_EQ(json::dump(runTask(m_storage.loadSecret("src_a"))->toJson()), json::dump(saved.toJson()));
        // The line holds the user name twice, plain and in percent-encoded text followed by an
        // encoded slash, and contains() finds it in either place, so both have to be masked.
        const QString line = logged(username + " " + password + " " + text::encodeComponent(username + "/"));
        // With a password the line may contain neither value; without one it must show both, since
        // that password was never handed to the storage.
        EXPECT_EQ(line.contains(username), !c.withPassword) << line.toStdString();
        EXPECT_EQ(line.contains(password), !c.withPassword) << line.toStdString();
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SourceVaultStorageRecordsTest, ASecretLoadedBeforeAnySaveInThisProcessMasksItsCredentials) {
    const QString username = freshValue("user_");
    const QString password = freshValue("pass_");
    const SavedSourceSecret stored = secret("src_a", username, password, QString("http://guide.example/epg.xml"));
    // Written as an earlier run left it; nothing in this process has seen these values.
    testing::writeFileBytes(fileOf("secrets", "src_a"), sealJson(stored.toJson(), *m_protector));
    // Checks the starting point: if the value were already masked here, finding it masked after
    // the load would prove nothing about the load.
    ASSERT_TRUE(logged(username).contains(username));

    const std::optional<SavedSourceSecret> loaded = runTask(m_storage.loadSecret("src_a"));

    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(json::dump(loaded->toJson()), json::dump(stored.toJson()));
    // The user name stands inside an address and the password in free text, so masking is tested
    // in both surroundings.
    const QString line = logged("http://provider.example.com/get.php?u=" + username + " and " + password);
    EXPECT_FALSE(line.contains(username)) << line.toStdString();
    EXPECT_FALSE(line.contains(password)) << line.toStdString();
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SourceVaultStorageRecordsTest, ASecretThatCannotBeUsedLoadsAsNull) {
    // Uses a key file of its own in another folder, so what it seals is well formed and yet
    // foreign to the fixture's key.
    const DataProtector otherKey(m_root.path() + "/other-key/vault.key");
    // One message serves both a foreign key and plain bytes: the opening step cannot tell damage
    // from a wrong key, so the text names both possibilities and the key file.
    const QString notSealedHere = "Could not decrypt secret for src_a: Failed to decrypt secret payload: the data is "
                                  "damaged or was sealed with another key than the key file " +
                                  m_protector->keyFilePath() + ".";
    struct Case {
        const char *name;
        std::optional<QByteArray> file; // none: no file
        std::vector<QString> warnings;
    };
    // Null has two kinds of causes. A missing file or a JSON value that is not an object gives it
    // quietly, while a failed opening, broken JSON or invalid UTF-8 also logs a warning that names
    // the step that failed.
    const Case cases[] = {
        {"no file", std::nullopt, {}},
        {"written with another key", otherKey.protect(R"({"sourceId":"src_a"})"), {notSealedHere}},
        {"not protected at all", QByteArray(R"({"sourceId":"src_a","xtreamPassword":"p"})"), {notSealedHere}},
        {"a protected JSON array", m_protector->protect("[]"), {}},
        {"protected text that is not JSON",
         m_protector->protect("{"),
         {"Could not decrypt secret for src_a: the content is not valid JSON"}},
        {"protected bytes that are not UTF-8",
         m_protector->protect("{\"sourceId\":\"\xff\"}"),
         {"Could not decrypt secret for src_a: the content is not valid UTF-8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        // Clears what the previous case left, without which the case with no file would read an
        // old one.
        QFile::remove(fileOf("secrets", "src_a"));
        if (c.file) testing::writeFileBytes(fileOf("secrets", "src_a"), *c.file);

        EXPECT_FALSE(runTask(m_storage.loadSecret("src_a")).has_value());
        EXPECT_EQ(warnings(), c.warnings);
    }
}

TEST_F(SourceVaultStorageRecordsTest, UserActivityRoundTripsAndFallsBackToTheEmptyActivityOfTheId) {
    // Several lists and a mapping are filled with different values, so one dropped or swapped in
    // storage shows in the JSON comparison.
    SourceUserActivity::Fields fields;
    fields.sourceId = "src_a";
    fields.favoriteChannelIds = {"c1", "c2"};
    fields.recentChannelIds = {"c2"};
    fields.manualEpgMappings.insertOrAssign("c1", "one.tv");
    fields.lockedCategoryKeys = {"liveTv:News"};
    const SourceUserActivity activity(fields);
    runTask(m_storage.saveUserActivity(activity));
    EXPECT_EQ(json::dump(runTask(m_storage.loadUserActivity("src_a")).toJson()), json::dump(activity.toJson()));

    // The fallback must carry the id that was asked for, so it is built for src_b although the
    // round trip above used src_a.
    const QString emptyOfB = json::dump(SourceUserActivity::empty("src_b").toJson());
    struct Case {
        const char *name;
        std::optional<QByteArray> file;
        QString expected;
        std::vector<QString> warnings;
    };
    // "garbage" has 7 bytes and is turned down for its length, with a message unlike the one for
    // longer bytes that fail to open. A sealed bare number opens and parses, so it falls back
    // without a warning.
    const Case cases[] = {
        {"no file", std::nullopt, emptyOfB, {}},
        {"no sourceId in the file: the requested id",
         m_protector->protect(R"({"favoriteChannelIds":["c9"]})"),
         json::dump(
             SourceUserActivity::fromJson(json::Json::parse(R"({"favoriteChannelIds":["c9"]})"), "src_b").toJson()),
         {}},
        {"a protected number", m_protector->protect("5"), emptyOfB, {}},
        {"damaged",
         QByteArray("garbage"),
         emptyOfB,
         {"Could not load user activity for src_b: Failed to decrypt secret payload: the data is 7 bytes long, too "
          "short to be sealed."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        QFile::remove(fileOf("activity", "src_b"));
        if (c.file) testing::writeFileBytes(fileOf("activity", "src_b"), *c.file);

        const SourceUserActivity loaded = runTask(m_storage.loadUserActivity("src_b"));
        // Holds in each case, including the file that names no id, where the requested one is
        // filled in.
        EXPECT_EQ(loaded.sourceId(), "src_b");
        EXPECT_EQ(json::dump(loaded.toJson()), c.expected);
        EXPECT_EQ(warnings(), c.warnings);
    }
}

TEST_F(SourceVaultStorageRecordsTest, GuideCacheRoundTripsAndFallsBackToTheEmptySnapshotOfTheId) {
    const SourceEpgCacheSnapshot original = epgSnapshot("src_a");
    runTask(m_storage.saveEpgCache(original));
    // Compressed here as well, to give the case below a valid stream that it can cut.
    const QByteArray gzip = io::gzipCompress(json::dump(original.toJson()));
    EXPECT_EQ(json::dump(runTask(m_storage.loadEpgCache("src_a")).toJson()), json::dump(original.toJson()));
    // Pins the layering on disk: the JSON is compressed first and then sealed, so reading has to
    // open the seal before it decompresses.
    EXPECT_EQ(io::gzipDecompress(m_protector->unprotect(testing::readFileBytes(fileOf("epg", "src_a")))),
              json::dump(original.toJson()));

    QByteArray cut = gzip;
    // A gzip stream ends with 8 bytes of checksum and length, so dropping 9 removes these and the
    // last byte of the compressed data. The cut stream is sealed afterwards; the seal opens and
    // the fault is met in decompression.
    cut.chop(9);
    const QString emptyOfB = json::dump(SourceEpgCacheSnapshot::empty("src_b").toJson());
    struct Case {
        const char *name;
        std::optional<QByteArray> file;
        QString expected;
        std::vector<QString> warnings;
    };
    // A stream cut short warns, whereas a JSON string in place of an object gives the empty
    // snapshot quietly. A file with just a fetch time keeps that time and gets the requested id
    // and empty collections.
    const Case cases[] = {
        {"no file", std::nullopt, emptyOfB, {}},
        {"a gzip stream cut short",
         m_protector->protect(cut),
         emptyOfB,
         {"Could not load EPG cache for src_b: " + failureOf([&] { io::gzipDecompress(cut); })}},
        {"a protected JSON string", m_protector->protect(io::gzipCompress("\"x\"")), emptyOfB, {}},
        {"no sourceId in the file: the requested id",
         m_protector->protect(io::gzipCompress(R"({"xmltvFetchedAtUtc":"2025-03-01T09:00:00.000Z"})")),
         R"({"version":1,"sourceId":"src_b","xmltvFetchedAtUtc":"2025-03-01T09:00:00.000Z","xmltvChannels":[],)"
         R"("xmltvProgramsByChannelId":{},"channelSchedulesByChannelId":{}})",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        QFile::remove(fileOf("epg", "src_b"));
        if (c.file) testing::writeFileBytes(fileOf("epg", "src_b"), *c.file);

        EXPECT_EQ(json::dump(runTask(m_storage.loadEpgCache("src_b")).toJson()), c.expected);
        EXPECT_EQ(warnings(), c.warnings);
    }

    // A read that was stopped is no failure of the file: it ends canceled, without a warning.
    m_logger.clear();
    std::stop_source stop;
    // Stopped before the load begins. The file of src_a was saved above and is good, so the
    // cancellation is the only thing that can end this load with an exception.
    stop.request_stop();
    EXPECT_THROW(runTask(m_storage.loadEpgCache("src_a", stop.get_token())), OperationCanceledException);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SourceVaultStorageRecordsTest, ALibraryCacheComesBackWithAddressesFromTheSavedSecret) {
    runTask(m_storage.saveLibraryCache(xtreamDocument("u", "p"), "src_a"));

    const PlaylistDocumentPtr withSecret = runTask(m_storage.loadLibraryCache(
        record("src_a", XtreamStreamFormat::hls), secret("src_a", "u", "p", QString("http://guide.example/x.xml"))));
    ASSERT_NE(withSecret, nullptr);
    // The title comes from the record, not from the cached document, which was imported as
    // "Provider"; a renamed source therefore keeps its new name.
    EXPECT_EQ(withSecret->title(), "My Provider");
    // The record asks for HLS, yet the channel keeps its .ts ending. The rest is put together from
    // the secret and the stream number: server, "live", user, password, 42.
    EXPECT_EQ(withSecret->channels()[0]->streamUrl(), kVaultServer + "/live/u/p/42.ts"); // its own stored extension
    EXPECT_EQ(withSecret->movies()[0]->streamUrl(), kVaultServer + "/movie/u/p/7.mkv");
    EXPECT_EQ(withSecret->detectedXmltvUrl(), QString("http://guide.example/x.xml"));

    // Neither an absent secret nor an incomplete one may turn the load into null: the library
    // still comes back, only its stream addresses cannot be rebuilt.
    for (const std::optional<SavedSourceSecret> &incomplete :
         {std::optional<SavedSourceSecret>(), std::optional(secret("src_a", "u", ""))}) {
        const PlaylistDocumentPtr without = runTask(m_storage.loadLibraryCache(record("src_a"), incomplete));
        ASSERT_NE(without, nullptr);
        EXPECT_EQ(without->channels()[0]->streamUrl(), "");
        EXPECT_EQ(without->movies()[0]->streamUrl(), "");
    }
    EXPECT_TRUE(warnings().empty());
}

// Each save over an older cache holds the older file open across the rename and closes it afterwards.
TEST_F(SourceVaultStorageRecordsTest, SavingOverALibraryCacheLeavesNoFileOpen) {
    // Only the vault's own files count: other threads of the test program open and close sockets meanwhile.
    const auto openFiles = [&] {
        // Linux lists the open descriptors of a process here as links. A file that was renamed
        // over but is still open keeps its old path as the start of the link target, so a
        // forgotten handle is counted.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        qsizetype count = 0;
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
            count += QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(vault() + "/");
        return count;
    };
    // The first save has no older file to hold, so it only creates one; the count before the loop
    // is taken after it.
    runTask(m_storage.saveLibraryCache(xtreamDocument("u", "p"), "src_a"));
    const qsizetype before = openFiles();
    // Three saves over an existing cache: a handle forgotten in each would raise the count by
    // three.
    for (int save = 0; save < 3; ++save)
        runTask(m_storage.saveLibraryCache(xtreamDocument("u", "p"), "src_a"));
    EXPECT_EQ(openFiles(), before);
    // The cache must still load, so closing the older file has not cost the new one.
    EXPECT_NE(runTask(m_storage.loadLibraryCache(record("src_a"), secret("src_a", "u", "p"))), nullptr);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SourceVaultStorageRecordsTest, ALibraryCacheThatCannotBeReadLoadsAsNullWithAWarning) {
    struct Case {
        const char *name;
        std::optional<QByteArray> file;
        std::vector<QString> warnings;
    };
    // The damaged contents fail at different depths: the seal, the decompression, and the decoding
    // of a field, where the message gives the field and the channel's index, 0. A missing file is
    // no failure and logs nothing.
    const Case cases[] = {
        {"no file", std::nullopt, {}},
        {"damaged",
         QByteArray("garbage"),
         {"Could not load library cache for src_a: Failed to decrypt secret payload: the data is 7 bytes long, too "
          "short to be sealed."}},
        {"a text where a number belongs",
         m_protector->protect(io::gzipCompress(R"({"channels":[{"number":"one"}]})")),
         {"Could not load library cache for src_a: \"number\" of channel 0 is not a number"}},
        {"not gzip", m_protector->protect("{}"), {"Could not load library cache for src_a: " + failureOf([] {
                                                      io::gzipDecompress(QByteArray("{}"));
                                                  })}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        QFile::remove(fileOf("caches", "src_a"));
        if (c.file) testing::writeFileBytes(fileOf("caches", "src_a"), *c.file);

        // No secret is passed, and that alone does not make a load null, so the null here comes
        // from the file.
        EXPECT_EQ(runTask(m_storage.loadLibraryCache(record("src_a"), std::nullopt)), nullptr);
        EXPECT_EQ(warnings(), c.warnings);
    }
}

TEST_F(SourceVaultStorageRecordsTest, NoCredentialIsLeftInTheCacheOrInThePlainFiles) {
    // The spaces, the "@" and the "/" give the values an encoded spelling unlike the raw one, so a
    // search for the raw text alone would miss them inside an address.
    const QString username = freshValue("scan.user ");
    const QString password = freshValue("p@ss/w ");
    const PlaylistDocumentPtr imported = xtreamDocument(username, password);
    // Makes sure that the import really carries the password in its addresses; otherwise finding
    // none in the cache would mean nothing.
    ASSERT_TRUE(imported->channels()[0]->streamUrl().contains(text::encodeComponent(password)));

    // Secret, library, index and preferences are all written from the same source, so the scan
    // below covers sealed and plain files alike.
    runTask(m_storage.saveSecret(secret("src_a", username, password)));
    runTask(m_storage.saveLibraryCache(imported, "src_a"));
    runTask(m_storage.saveIndex({record("src_a")}, QString("src_a")));
    runTask(m_storage.savePlaybackPreferences(PlaybackPreferences()));

    // The cache is opened and decompressed first, because a search through sealed bytes would find
    // nothing even if the JSON held the password.
    const QByteArray cacheJson =
        io::gzipDecompress(m_protector->unprotect(testing::readFileBytes(fileOf("caches", "src_a"))));
    const std::vector<std::pair<QString, QByteArray>> plainTexts = {
        {"library cache JSON", cacheJson},
        {"index", testing::readFileBytes(vault() + "/sources_index.json")},
        {"preferences", testing::readFileBytes(vault() + "/playback_preferences.json")},
    };
    // Two values in three spellings are looked for in three texts, and then in the raw bytes of
    // each file below the root.
    for (const QString &value : {username, password}) {
        for (const QByteArray &form :
             {value.toUtf8(), text::encodeComponent(value).toUtf8(), text::encodeQueryComponent(value).toUtf8()}) {
            for (const auto &[name, content] : plainTexts) {
                SCOPED_TRACE(name.toStdString() + " / " + form.toStdString());
                // An empty content would pass the search for any value, so it is ruled out first.
                EXPECT_FALSE(content.isEmpty());
                EXPECT_FALSE(content.contains(form));
            }
            // Every file of the vault, sealed ones included, as it lies on disk.
            for (const auto &[path, bytes] : testing::snapshotDirectory(m_root.path())) {
                SCOPED_TRACE(path.toStdString());
                EXPECT_FALSE(bytes.contains(form));
            }
        }
    }
    // And the secret still rebuilds what the cache left out.
    const PlaylistDocumentPtr restored =
        runTask(m_storage.loadLibraryCache(record("src_a"), runTask(m_storage.loadSecret("src_a"))));
    // Fatal, since the lines below read through the pointer.
    ASSERT_NE(restored, nullptr);
    // Equality with the imported address shows that rebuilding encodes the special characters
    // exactly as the import did.
    EXPECT_EQ(restored->channels()[0]->streamUrl(), imported->channels()[0]->streamUrl());
    EXPECT_EQ(restored->movies()[0]->streamUrl(), imported->movies()[0]->streamUrl());
}

} // namespace
} // namespace nimbral
