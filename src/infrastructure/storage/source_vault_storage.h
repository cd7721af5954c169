#pragma once

#include "core/async/fifo_semaphore.h"
#include "core/async/own_workers.h"
#include "core/async/pending_count.h"
#include "core/async/shared_task.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playback_preferences.h"
#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/source_epg_cache_snapshot.h"
#include "domain/models/source_user_activity.h"
#include "domain/models/unreadable_files.h"
#include "infrastructure/storage/data_protector.h"
#include "infrastructure/storage/persisted_vault_index.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace nimbral {

class SafeLogger;

// The on-disk home of the user's sources: a plain index and preferences file, and four protected files per
// source ("secrets", "caches", "activity", "epg", each "<id>.dpapi"). Every write is atomic.
//
// All operations run on the UI thread, which never waits for a key file still being written: that wait happens
// on a worker (see DataProtector), nor for the disk: every save writes and flushes on a worker, in the file's
// turn. Saves, and whatever else holds a file's turn, run on workers of the vault's own, never on the shared pool:
// a change the user made must not wait behind picture decodes or imports. Per-source operations refuse an id that does
// not match
// "^src_[a-zA-Z0-9_-]+$" with an ArgumentError before touching any file. A protected file's save that fails
// logs one warning naming what stopped it (the seal, or the write) and passes the failure on to the caller; the
// index and preferences saves pass theirs on without a word. Loads never fail and warn (tag "SourceVaultStorage") only
// when a file could not be read or parsed.
class SourceVaultStorage {
public:
    static constexpr const char *kLogTag = "SourceVaultStorage";

    // Touches no file. Without a directory, the user's default vault directory; without a protector,
    // the current user's key file at the data root.
    explicit SourceVaultStorage(SafeLogger &logger, std::optional<QString> directory = std::nullopt,
                                std::shared_ptr<const DataProtector> protector = nullptr);

    const QString &directory() const { return m_directory; }
    const DataProtector &protector() const { return *m_protector; }

    // Writes the remembered records, in order; the others are left out, whatever their id. A remembered
    // record with an invalid id fails the whole save.
    QCoro::Task<> saveIndex(std::vector<SavedSourceRecord> records, std::optional<QString> selectedSourceId);
    QCoro::Task<PersistedVaultIndex> loadIndex();
    QCoro::Task<> savePlaybackPreferences(PlaybackPreferences preferences);
    QCoro::Task<PlaybackPreferences> loadPlaybackPreferences();

    // --- Protected per-source files. Each operation checks the id first (the record's own id for the
    // saves). Loads of a missing file give the default silently; any other failure gives the default and
    // one warning "Could not … for <id>: <redacted failure>". ---

    // Registers a present user name and password for redaction before any file step, then writes; writes
    // nothing when the source is deleted meanwhile, as do the activity saves.
    QCoro::Task<> saveSecret(SavedSourceSecret secret);
    // Null without a file, for JSON that is not an object, and (with a warning) for a file that cannot
    // be read. A loaded user name and password are registered for redaction again.
    QCoro::Task<std::optional<SavedSourceSecret>> loadSecret(QString sourceId);

    // The document without provider credentials (see LibraryCacheCodec), encoded and protected on a
    // worker; writes nothing when the source is deleted meanwhile.
    QCoro::Task<> saveLibraryCache(PlaylistDocumentPtr document, QString sourceId);
    // Rebuilds the document on a worker, Xtream addresses from the secret's credentials in the record's
    // preferred format; null without a file or when it cannot be read.
    QCoro::Task<PlaylistDocumentPtr> loadLibraryCache(SavedSourceRecord record,
                                                      std::optional<SavedSourceSecret> secret);

    // Saves of one source asked for while an earlier one waits for the file's turn collapse into that one, which then
    // writes the newest activity; each caller gets the outcome of the write that carried its activity.
    QCoro::Task<> saveUserActivity(SourceUserActivity activity);
    // The empty activity of the id when there is nothing usable.
    QCoro::Task<SourceUserActivity> loadUserActivity(QString sourceId);

    // Encoded, compressed and protected on a worker; writes nothing when the source is deleted meanwhile.
    QCoro::Task<> saveEpgCache(SourceEpgCacheSnapshot snapshot);
    // The empty snapshot of the id when there is nothing usable; read on a worker. A read whose `stop` is
    // requested ends early, without a warning, in OperationCanceledException.
    QCoro::Task<SourceEpgCacheSnapshot> loadEpgCache(QString sourceId, std::stop_token stop = {});

    // Why remembered files cannot be read, and how to mend it, when the cause lies outside their content and the
    // user can mend it: the key file (its mode, owner, a link in its place, its size), a data folder or file this user
    // may not read, or files that were all sealed with another key. With a source id, that source's protected files;
    // without one, the index. None when there is nothing to read, when the key opens one of the source's files, or when
    // a single file fails to open (it may just be damaged). Never fails; sealed files are tried on a worker.
    QCoro::Task<std::optional<UnreadableFiles>> findMendableReadFailure(std::optional<QString> sourceId);

    // Removes the source's four protected files and their ".tmp" siblings, ignoring file errors. Its
    // generation is raised first, so a cache save of this source still running writes nothing.
    QCoro::Task<> deleteSourceArtifacts(QString sourceId);
    // Ids starting "src_cloud_" found in the index (records, then the selected id) and among the files
    // of the four per-source directories; errors are ignored.
    QCoro::Task<OrderedSet<QString>> listPersistedCloudSourceIds();

    // True from the call of any save until it has ended, renamed or failed: the process waits for this before it
    // ends.
    bool hasSavesUnderWay() const { return !m_saves.isZero(); }
    // The files of the saves under way, relative to the vault's directory, in call order; a file once per save.
    QStringList savesUnderWay() const;

    // Removes the ".tmp" siblings that saves cut short or failed left beside the vault's own files (the index, the
    // preferences and the per-source files); nothing else. The companion identity, written outside these files' turns,
    // removes its own. Each in its file's turn, on a worker. Ignores file errors.
    QCoro::Task<> removeLeftoverTemporaryFiles();

    static bool isValidSourceId(QStringView sourceId);
    static QString _resolveDefaultVaultDirectory();

    // --- Building blocks of the per-source files. ---

    // Throws ArgumentError("sourceId", id, …) for an id that does not match the pattern.
    static void _validateSourceId(const QString &sourceId);
    int64_t _currentGeneration(const QString &sourceId) const;
    void _bumpGeneration(const QString &sourceId);

    // The heavy saves: checks the id, notes the generation, runs `produce` and writes its bytes beside the
    // target on a worker, then renames them onto it only when the source was not deleted meanwhile. The
    // check after the worker and the rename form one synchronous step, so a deletion cannot slip between
    // them. Saves of one target run one after another. Failures of `produce` and of the write reach the caller.
    QCoro::Task<> _writeGuarded(QString sourceId, QString targetFile, std::function<QByteArray()> produce);
    // The same steps for a caller that already holds the target's turn and noted the generation when it began.
    // `workers` runs `produce` and the file steps.
    QCoro::Task<> _replaceInTurn(QString sourceId, int64_t generation, QString targetFile,
                                 std::function<QByteArray()> produce, QThreadPool *workers);
    // A plain file of the vault written whole on a worker, in the file's turn: the disk's flush never holds
    // the UI thread.
    QCoro::Task<> _writePlainFile(QString targetFile, QByteArray bytes);
    // The turn of one file. Its operations take it in call order: the heavy saves for their whole run, the secret
    // and activity operations around their file step and the wait for the key that seals or opens it, so a later
    // save never lands before an earlier one and a load never reads a file a save before it has yet to write.
    std::shared_ptr<async::FifoSemaphore> _turnOf(const QString &file);

    QString _secretsDir() const;
    QString _cachesDir() const;
    QString _activityDir() const;
    QString _epgDir() const;
    QString _indexFile() const;
    QString _preferencesFile() const;
    // Each checks the id first.
    QString _secretFileFor(const QString &sourceId) const;
    QString _cacheFileFor(const QString &sourceId) const;
    QString _activityFileFor(const QString &sourceId) const;
    QString _epgFileFor(const QString &sourceId) const;

    // True when nothing or no regular file is at the path; false also when a folder on the way may not be
    // searched, since then the file may well be there. Safe on workers.
    static bool _hasNoFile(const QString &path);
    // None when there is no regular file at the path (a missing file is not a failure); throws
    // io::FileSystemException when one may exist but cannot be read. Safe on workers.
    static std::optional<QByteArray> _readRegularFile(const QString &path);
    // The text a load's warning shows for a failure, before redaction.
    static QString _failureText(const std::exception &failure);

private:
    // An activity save waiting for its file's turn; saves asked for meanwhile replace what it will write.
    struct QueuedActivitySave {
        SourceUserActivity activity;
        int64_t generation = 0;
        async::SharedTask<void> landing;
    };
    QCoro::Task<> _writeQueuedActivity(QString file, std::shared_ptr<QueuedActivitySave> queued);

    // One redacted warning: `what` + the id + the failure's text.
    void _warn(const QString &what, const QString &sourceId, const std::exception &failure) const;

    // The ticket of one save under way, named after its file.
    async::PendingCount::Ticket _saveUnderWay(const QString &file) const;

    SafeLogger *m_logger;
    QString m_directory;
    std::shared_ptr<const DataProtector> m_protector;
    // The small files' steps (secrets, activity, the index and preferences, removing leftovers) take one thread; the
    // caches, whose encoding can take seconds, another, so a favourite never waits behind a library's encoding.
    std::unique_ptr<async::OwnWorkers> m_fileWorkers = std::make_unique<async::OwnWorkers>(1);
    std::unique_ptr<async::OwnWorkers> m_cacheWorkers = std::make_unique<async::OwnWorkers>(1);
    QHash<QString, int64_t> m_generations;                                     // never persisted, never pruned
    QHash<QString, std::shared_ptr<async::FifoSemaphore>> m_fileTurns;         // by file, never pruned
    QHash<QString, std::shared_ptr<QueuedActivitySave>> m_queuedActivitySaves; // by file, until its write begins
    async::PendingCount m_saves;
};

} // namespace nimbral
