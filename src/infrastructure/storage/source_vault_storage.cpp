/*
 * Keeps a vault directory on disk: two plain JSON files, the source index and the playback
 * preferences, and four folders with one suffixed file per source id. Loads read and parse
 * directly and fall back to defaults, while saves are coroutines that queue on a per-file
 * semaphore and do their slow work on worker pools. A per-source save also carries the generation
 * its id had when the save started. Deletion raises that number, so a save it overtook drops its
 * data instead of bringing the file back.
 */
#include "infrastructure/storage/source_vault_storage.h"

#include "core/async/fifo_semaphore.h"
#include "core/async/worker.h"
#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "domain/models/cloud_synced_playlist.h"
#include "infrastructure/storage/argument_error.h"
#include "infrastructure/storage/data_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral {

namespace {

// Shared by the path builders and by the scans that turn file names back into ids; with another
// value, per-source files already on disk would no longer be found.
const QString kProtectedSuffix = QStringLiteral(".dpapi");

// A file that exists but cannot be turned into a value; its text ends up in the load's warning.
class UnreadableVaultFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON object in a plain vault file; none (use the default silently) for a missing or blank file or
// valid JSON of another kind.
std::optional<json::Json> readJsonObject(const QString &path) {
    const std::optional<QByteArray> bytes = SourceVaultStorage::_readRegularFile(path);
    if (!bytes) return std::nullopt;
    json::ParseResult parsed = json::parse(*bytes);
    switch (parsed.outcome) {
    case json::ParseOutcome::Blank: return std::nullopt;
    case json::ParseOutcome::Broken: throw UnreadableVaultFile("the file is not valid JSON");
    case json::ParseOutcome::Ok: break;
    }
    if (!parsed.value.is_object()) return std::nullopt;
    // A member of a local is not moved implicitly on return, so without std::move the whole
    // document would be copied.
    return std::move(parsed.value);
}

// Tolerates partial damage: a missing or non-array "sources" gives an empty list, and an element
// that is no object is skipped. An exception thrown in here, however, costs the whole index,
// because loadIndexNow catches it outside the loop.
PersistedVaultIndex indexFromJson(const json::Json &object) {
    PersistedVaultIndex index;
    const json::Json *sources = json::member(object, "sources");
    if (sources != nullptr && sources->is_array()) {
        for (const json::Json &element : *sources) {
            if (!element.is_object()) continue;
            SavedSourceRecord record = SavedSourceRecord::fromJson(element);
            // An invalid id must not get in: saveIndex throws on one, so handing the loaded
            // records back to it would fail.
            if (!record.rememberOnDevice() || !SourceVaultStorage::isValidSourceId(record.sourceId())) continue;
            index.sources.push_back(std::move(record));
        }
    }
    // Taken as it stands, with no id check, so whoever builds on it must validate it, as
    // listPersistedCloudSourceIds does.
    index.selectedSourceId = json::textForm(object, "selectedSourceId");
    return index;
}

// Plain function, not a coroutine, so that loadIndex and listPersistedCloudSourceIds can share it.
// A broken file and a missing one both give an empty index; only the log tells them apart.
PersistedVaultIndex loadIndexNow(SafeLogger &logger, const QString &indexFile) {
    try {
        const std::optional<json::Json> object = readJsonObject(indexFile);
        if (!object) return PersistedVaultIndex{};
        return indexFromJson(*object);
    } catch (const std::exception &failure) {
        logger.warning(QString::fromUtf8(SourceVaultStorage::kLogTag),
                       QStringLiteral("Failed to read sources index: ") +
                           SafeLogger::sanitizeText(SourceVaultStorage::_failureText(failure)));
        return PersistedVaultIndex{};
    }
}

// Deletion ignores every failure: a file that is gone already, a directory in its place, a busy disk.
void removeFileQuietly(const QString &path) {
    (void)::unlink(QFile::encodeName(path).constData());
}

// The targets among `plainFiles` and the per-source files of the folders whose ".tmp" sibling is there. Only names the
// vault writes count, so a file of another program that happens to end in ".tmp" stays. Safe on workers.
QStringList leftoverTemporarySiblingTargets(const QStringList &plainFiles, const QStringList &perSourceDirectories) {
    const QString siblingSuffix = io::temporarySiblingPath(kProtectedSuffix);
    QStringList targets;
    for (const QString &file : plainFiles) {
        // lstat looks at a link itself, so even a dangling link counts as a leftover. Directories
        // are left out because unlink would not remove them.
        struct stat info {};
        if (::lstat(QFile::encodeName(io::temporarySiblingPath(file)).constData(), &info) == 0 &&
            !S_ISDIR(info.st_mode))
            targets.append(file);
    }
    for (const QString &directory : perSourceDirectories) {
        // Links and special files too: whatever stands at a sibling's path is a leftover.
        const QStringList names =
            QDir(directory).entryList({u'*' + siblingSuffix}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            // For "src_a1.dpapi.tmp" the suffix ".dpapi.tmp" is 10 characters long; chopping it
            // leaves "src_a1", and the target returned is "src_a1.dpapi", not the sibling itself.
            const QString sourceId = name.chopped(siblingSuffix.size());
            if (SourceVaultStorage::isValidSourceId(sourceId))
                targets.append(directory + u'/' + sourceId + kProtectedSuffix);
        }
    }
    return targets;
}

} // namespace

// Anything present but not a regular file counts as a gap, so _readRegularFile never tries to
// open, say, a pipe, which could block. ENOTDIR means that a parent in the path is not a
// directory. For other errors the false sends the reader on to open the file and report why that
// fails.
bool SourceVaultStorage::_hasNoFile(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return !S_ISREG(info.st_mode);
    // A folder this user may not search hides whether the file exists: that is a failure to read, not a gap.
    return errno == ENOENT || errno == ENOTDIR;
}

std::optional<QByteArray> SourceVaultStorage::_readRegularFile(const QString &path) {
    if (_hasNoFile(path)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw io::FileSystemException(file.errorString(), path);
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so this check is what tells a cut-off read
    // from a complete one.
    if (file.error() != QFileDevice::NoError) throw io::FileSystemException(file.errorString(), path);
    return bytes;
}

QString SourceVaultStorage::_failureText(const std::exception &failure) {
    if (const auto *fileFailure = dynamic_cast<const io::FileSystemException *>(&failure))
        return fileFailure->toString();
    return QString::fromUtf8(failure.what());
}

// The logger is kept by address and must outlive this object. Without a directory the process-wide
// default is used, and a null protector is replaced by the current user's.
SourceVaultStorage::SourceVaultStorage(SafeLogger &logger, std::optional<QString> directory,
                                       std::shared_ptr<const DataProtector> protector)
    : m_logger(&logger), m_directory(directory ? std::move(*directory) : _resolveDefaultVaultDirectory()),
      m_protector(protector ? std::move(protector) : DataProtector::forCurrentUser()) {}

QString SourceVaultStorage::_resolveDefaultVaultDirectory() {
    return DataLocations::forProcess().vaultDirectory;
}

// The id becomes a file name, so the pattern admits no slash or dot that could lead out of its
// folder. "src_a-1" passes; "src_" fails for want of a character after the prefix, and "src_a/b"
// for the slash.
bool SourceVaultStorage::isValidSourceId(QStringView sourceId) {
    NIMBRAL_FIXED_REGEX(_safeSourceIdPattern, "^src_[a-zA-Z0-9_-]+$", Regex::Flag::None);
    return _safeSourceIdPattern.test(sourceId);
}

void SourceVaultStorage::_validateSourceId(const QString &sourceId) {
    if (isValidSourceId(sourceId)) return;
    throw ArgumentError(
        QStringLiteral("sourceId"), sourceId,
        QStringLiteral("Invalid internal sourceId format; display names must never be used as storage keys."));
}

int64_t SourceVaultStorage::_currentGeneration(const QString &sourceId) const {
    return m_generations.value(sourceId, 0);
}

// A counter rather than a flag lets an id be saved again after its deletion. If deletion moves it
// from 0 to 1, a save that captured 0 is dropped, while one started afterwards captures 1 and
// lands.
void SourceVaultStorage::_bumpGeneration(const QString &sourceId) {
    m_generations.insert(sourceId, _currentGeneration(sourceId) + 1);
}

QString SourceVaultStorage::_secretsDir() const {
    return m_directory + QStringLiteral("/secrets");
}
QString SourceVaultStorage::_cachesDir() const {
    return m_directory + QStringLiteral("/caches");
}
QString SourceVaultStorage::_activityDir() const {
    return m_directory + QStringLiteral("/activity");
}
QString SourceVaultStorage::_epgDir() const {
    return m_directory + QStringLiteral("/epg");
}
QString SourceVaultStorage::_indexFile() const {
    return m_directory + QStringLiteral("/sources_index.json");
}
QString SourceVaultStorage::_preferencesFile() const {
    return m_directory + QStringLiteral("/playback_preferences.json");
}

// This and the three builders below validate before joining, so an id of the wrong form throws
// ArgumentError and never reaches a path.
QString SourceVaultStorage::_secretFileFor(const QString &sourceId) const {
    _validateSourceId(sourceId);
    return _secretsDir() + QLatin1Char('/') + sourceId + kProtectedSuffix;
}
QString SourceVaultStorage::_cacheFileFor(const QString &sourceId) const {
    _validateSourceId(sourceId);
    return _cachesDir() + QLatin1Char('/') + sourceId + kProtectedSuffix;
}
QString SourceVaultStorage::_activityFileFor(const QString &sourceId) const {
    _validateSourceId(sourceId);
    return _activityDir() + QLatin1Char('/') + sourceId + kProtectedSuffix;
}
QString SourceVaultStorage::_epgFileFor(const QString &sourceId) const {
    _validateSourceId(sourceId);
    return _epgDir() + QLatin1Char('/') + sourceId + kProtectedSuffix;
}

// Parameters are taken by value because the coroutine can outlive the caller's arguments. Records
// not to be remembered are left out, and an invalid id among the rest throws before anything is
// written, so the existing file stays.
QCoro::Task<> SourceVaultStorage::saveIndex(std::vector<SavedSourceRecord> records,
                                            std::optional<QString> selectedSourceId) {
    // Held until the coroutine ends, so the wait for the file's turn also counts as a save under
    // way.
    const async::PendingCount::Ticket underWay = _saveUnderWay(_indexFile());
    json::Json sources = json::Json::array();
    for (const SavedSourceRecord &record : records) {
        if (!record.rememberOnDevice()) continue;
        _validateSourceId(record.sourceId());
        sources.push_back(record.toJson());
    }
    json::Json index = json::Json::object();
    index["version"] = 1;
    index["selectedSourceId"] = json::fromOptionalText(selectedSourceId);
    index["sources"] = std::move(sources);
    // The text is built before the first wait, so the file gets the state as of this call even if
    // the write has to queue.
    QCoro::Task<> writing = _writePlainFile(_indexFile(), json::dump(index));
    co_await writing;
}

QCoro::Task<PersistedVaultIndex> SourceVaultStorage::loadIndex() {
    co_return loadIndexNow(*m_logger, _indexFile());
}

QCoro::Task<> SourceVaultStorage::savePlaybackPreferences(PlaybackPreferences preferences) {
    const async::PendingCount::Ticket underWay = _saveUnderWay(_preferencesFile());
    QCoro::Task<> writing = _writePlainFile(_preferencesFile(), json::dump(preferences.toJson()));
    co_await writing;
}

QCoro::Task<PlaybackPreferences> SourceVaultStorage::loadPlaybackPreferences() {
    try {
        const std::optional<json::Json> object = readJsonObject(_preferencesFile());
        if (!object) co_return PlaybackPreferences();
        co_return PlaybackPreferences::fromJson(*object);
    } catch (const std::exception &failure) {
        m_logger->warning(QString::fromUtf8(kLogTag), QStringLiteral("Failed to load playback preferences: ") +
                                                          SafeLogger::sanitizeText(_failureText(failure)));
    }
    co_return PlaybackPreferences();
}

// Has no await, so on the coroutines' thread no rename can slip in between the raised generation
// and the unlinks. It does not wait for the files' turns; a save in progress notices the new
// generation before its rename. The index is not touched, so the record stays there until
// saveIndex runs without it.
QCoro::Task<> SourceVaultStorage::deleteSourceArtifacts(QString sourceId) {
    _validateSourceId(sourceId);
    _bumpGeneration(sourceId);
    for (const QString &file :
         {_secretFileFor(sourceId), _cacheFileFor(sourceId), _activityFileFor(sourceId), _epgFileFor(sourceId)}) {
        removeFileQuietly(file);
        removeFileQuietly(io::temporarySiblingPath(file));
    }
    co_return;
}

// Joins the index with the file names on disk, so a source that has lost its index entry but still
// has files is found too. An id with an index entry, a secret and a cache is reported once.
QCoro::Task<OrderedSet<QString>> SourceVaultStorage::listPersistedCloudSourceIds() {
    OrderedSet<QString> ids;
    const auto isCloudId = [](const QString &id) { return id.startsWith(kCloudSourcePrefix) && isValidSourceId(id); };

    const PersistedVaultIndex index = loadIndexNow(*m_logger, _indexFile());
    for (const SavedSourceRecord &record : index.sources) {
        if (isCloudId(record.sourceId())) ids.insert(record.sourceId());
    }
    if (index.selectedSourceId && isCloudId(*index.selectedSourceId)) ids.insert(*index.selectedSourceId);

    for (const QString &directory : {_secretsDir(), _cachesDir(), _activityDir(), _epgDir()}) {
        // QDir reports an unreadable or missing directory as empty, which is what a failure must give.
        const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries) {
            QString name = entry.fileName();
            // A leftover such as "src_a1.dpapi.tmp" does not end in the suffix, keeps its dots and
            // fails the id check.
            if (name.endsWith(kProtectedSuffix)) name.chop(kProtectedSuffix.size());
            if (isCloudId(name)) ids.insert(name);
        }
    }
    co_return ids;
}

QCoro::Task<> SourceVaultStorage::removeLeftoverTemporaryFiles() {
    // The lists are built here and moved into the lambda, so the worker reads no member of this
    // object.
    auto find = [directory = m_directory,
                 perSourceDirectories = QStringList{_secretsDir(), _cachesDir(), _activityDir(), _epgDir()},
                 plainFiles = QStringList{_indexFile(), _preferencesFile()}] {
        return leftoverTemporarySiblingTargets(plainFiles, perSourceDirectories);
    };
    // The scan takes no turns, so it may also list the sibling of a running save. Waiting for the
    // turn below settles that: by then the save has renamed or removed it, and the unlink merely
    // finds nothing.
    QCoro::Task<QStringList> finding = async::onWorker(m_fileWorkers->pool(), std::move(find));
    const QStringList targets = co_await finding;
    for (const QString &target : targets) {
        // In the file's turn: a save of it under way now owns its sibling.
        const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(target);
        co_await turn->acquire();
        const async::HeldPermit held(turn);
        QCoro::Task<> removing = async::onWorker(
            m_fileWorkers->pool(), [sibling = io::temporarySiblingPath(target)] { removeFileQuietly(sibling); });
        co_await removing;
    }
}

// One permit per path, created on first use. Callers must pass the same spelling of a path to
// share a turn. The map has no lock here, so this is called from the coroutines and not from the
// worker lambdas.
std::shared_ptr<async::FifoSemaphore> SourceVaultStorage::_turnOf(const QString &file) {
    std::shared_ptr<async::FifoSemaphore> &slot = m_fileTurns[file];
    if (!slot) slot = std::make_shared<async::FifoSemaphore>(1);
    return slot;
}

// Names a file relative to the vault: with directory "/v", "/v/caches/src_a1.dpapi" is cut after 3
// characters to "caches/src_a1.dpapi". A path outside the vault keeps its full form.
async::PendingCount::Ticket SourceVaultStorage::_saveUnderWay(const QString &file) const {
    return m_saves.take(file.startsWith(m_directory + u'/') ? file.mid(m_directory.size() + 1) : file);
}

QStringList SourceVaultStorage::savesUnderWay() const {
    return m_saves.names();
}

// The caller's `produce` runs later on a worker thread, so it must own what it reads or share it
// in a thread-safe way.
QCoro::Task<> SourceVaultStorage::_writeGuarded(QString sourceId, QString targetFile,
                                                std::function<QByteArray()> produce) {
    const async::PendingCount::Ticket underWay = _saveUnderWay(targetFile);
    _validateSourceId(sourceId);
    // Must be read before waiting for the turn. A save that captures 0 and queues while a deletion
    // raises the number to 1 is then dropped; read after the wait, it would see 1 and restore the
    // deleted file.
    const int64_t generation = _currentGeneration(sourceId);
    // Writes of one target take turns: they share its ".tmp" sibling, and the later save lands last.
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(targetFile);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    QCoro::Task<> replacing = _replaceInTurn(std::move(sourceId), generation, std::move(targetFile), std::move(produce),
                                             m_cacheWorkers->pool());
    co_await replacing;
}

// The caller must hold the target's turn for the whole call, since the sibling's path is the same
// for each save of that target.
QCoro::Task<> SourceVaultStorage::_replaceInTurn(QString sourceId, int64_t generation, QString targetFile,
                                                 std::function<QByteArray()> produce, QThreadPool *workers) {
    std::exception_ptr failure;
    // Serialising, protecting, writing and flushing are slow; only the rename stays here. The file it replaces
    // is held open across it, so that freeing a large file's blocks (tens of milliseconds) happens when that is
    // closed, on a worker, and not inside the rename; the directory's flush, which waits for the disk, too.
    auto previous = std::make_shared<int>(-1);
    bool renamed = false;
    try {
        auto write = [produce = std::move(produce), targetFile, previous] {
            // If `produce` throws, nothing has been written and the descriptor stays -1. A first
            // save has no old file to open, so it stays -1 then as well.
            io::writeTemporarySibling(targetFile, produce());
            *previous = ::open(QFile::encodeName(targetFile).constData(), O_RDONLY | O_CLOEXEC);
        };
        QCoro::Task<> writing = async::onWorker(workers, std::move(write));
        co_await writing;
        // No await between this check and the rename: a deletion either came before it or comes after the write.
        if (_currentGeneration(sourceId) != generation) {
            removeFileQuietly(io::temporarySiblingPath(targetFile));
        } else {
            io::renameTemporarySibling(targetFile);
            renamed = true;
        }
    } catch (...) {
        // A handler may not contain co_await, so the exception is kept until the descriptor has
        // been dealt with on a worker.
        failure = std::current_exception();
    }
    // A first save only flushes the directory, a save dropped after a deletion only closes the old
    // file, and a normal replacement does both. A failure before the open skips this step.
    if (*previous >= 0 || renamed) {
        QCoro::Task<> settling = async::onWorker(workers, [previous, renamed, targetFile] {
            if (renamed) io::syncParentDirectory(targetFile);
            if (*previous >= 0) ::close(*previous);
        });
        co_await settling;
    }
    if (failure) std::rethrow_exception(failure);
}

// Takes turns like _writeGuarded but checks no generation, because the index and the preferences
// belong to no single source and are not deleted with one. Here the whole replacement runs on the
// worker.
QCoro::Task<> SourceVaultStorage::_writePlainFile(QString targetFile, QByteArray bytes) {
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(targetFile);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    QCoro::Task<> writing = async::onWorker(
        m_fileWorkers->pool(), [targetFile, bytes = std::move(bytes)] { io::writeFileAtomically(targetFile, bytes); });
    co_await writing;
}

} // namespace nimbral
