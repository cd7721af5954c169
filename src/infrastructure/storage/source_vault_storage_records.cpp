#include "infrastructure/storage/source_vault_storage.h"

#include "core/async/fifo_semaphore.h"
#include "core/async/operation_token.h"
#include "core/async/worker.h"
#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "infrastructure/storage/data_protector.h"
#include "infrastructure/storage/epg_cache_codec.h"
#include "infrastructure/storage/library_cache_codec.h"
#include "infrastructure/storage/vault_json.h"

namespace nimbral {

namespace {

// The whole file, read on a worker after the existence test: a file deleted in between is a failure.
QByteArray readExistingFile(const QString &path) {
    std::optional<QByteArray> bytes = SourceVaultStorage::_readRegularFile(path);
    if (!bytes) throw io::FileSystemException(QStringLiteral("Cannot open file: No such file or directory"), path);
    return std::move(*bytes);
}

// Services log their own failures; an import that meets one only shows it. A save names what stopped it: the
// seal, or the folder or disk the sealed bytes did not reach.
QString failedSaveWarning(QStringView what, const std::exception &failure) {
    const bool seal = dynamic_cast<const DataProtectionError *>(&failure) != nullptr;
    return QStringLiteral("Could not %1 the %2 of ").arg(seal ? u"seal" : u"save", what);
}

void registerCredentials(const SavedSourceSecret &secret) {
    if (secret.xtreamUsername() && secret.xtreamPassword())
        UrlSanitizer::registerSensitiveValues({*secret.xtreamUsername(), *secret.xtreamPassword()});
}

} // namespace

void SourceVaultStorage::_warn(const QString &what, const QString &sourceId, const std::exception &failure) const {
    m_logger->warning(QString::fromUtf8(kLogTag),
                      what + sourceId + QStringLiteral(": ") + SafeLogger::sanitizeText(_failureText(failure)));
}

QCoro::Task<> SourceVaultStorage::saveSecret(SavedSourceSecret secret) {
    const QString file = _secretFileFor(secret.sourceId());
    const async::PendingCount::Ticket underWay = _saveUnderWay(file);
    const int64_t generation = _currentGeneration(secret.sourceId());
    // Before any file step, so the values are masked even when the save then fails.
    registerCredentials(secret);
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(file);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    try {
        QCoro::Task<QByteArray> sealing =
            m_protector->protectAwaitingKey(json::dump(secret.toJson()), m_fileWorkers->pool());
        const QByteArray sealed = co_await sealing;
        QCoro::Task<> replacing = _replaceInTurn(
            secret.sourceId(), generation, file, [sealed] { return sealed; }, m_fileWorkers->pool());
        co_await replacing;
    } catch (const std::exception &failure) {
        _warn(failedSaveWarning(u"secret", failure), secret.sourceId(), failure);
        throw;
    }
}

QCoro::Task<std::optional<SavedSourceSecret>> SourceVaultStorage::loadSecret(QString sourceId) {
    const QString file = _secretFileFor(sourceId);
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(file);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    if (_hasNoFile(file)) co_return std::nullopt;
    try {
        QCoro::Task<QByteArray> opening =
            m_protector->unprotectAwaitingKey(readExistingFile(file), m_fileWorkers->pool());
        const json::Json value = parseVaultJson(co_await opening);
        if (!value.is_object()) co_return std::nullopt;
        SavedSourceSecret secret = SavedSourceSecret::fromJson(value);
        registerCredentials(secret);
        co_return secret;
    } catch (const std::exception &failure) {
        _warn(QStringLiteral("Could not decrypt secret for "), sourceId, failure);
    }
    co_return std::nullopt;
}

QCoro::Task<> SourceVaultStorage::saveLibraryCache(PlaylistDocumentPtr document, QString sourceId) {
    const QString file = _cacheFileFor(sourceId);
    auto produce = [document = std::move(document), protector = m_protector] {
        return protector->protect(LibraryCacheCodec::_serializeAndCompressDocumentSync(*document));
    };
    const QString id = sourceId;
    try {
        QCoro::Task<> saving = _writeGuarded(std::move(sourceId), file, std::move(produce));
        co_await saving;
    } catch (const std::exception &failure) {
        _warn(failedSaveWarning(u"library cache", failure), id, failure);
        throw;
    }
}

QCoro::Task<PlaylistDocumentPtr> SourceVaultStorage::loadLibraryCache(SavedSourceRecord record,
                                                                      std::optional<SavedSourceSecret> secret) {
    const QString sourceId = record.sourceId();
    const QString file = _cacheFileFor(sourceId);
    if (_hasNoFile(file)) co_return PlaylistDocumentPtr();
    try {
        std::optional<XtreamCredentials> credentials;
        std::optional<QString> detectedXmltvUrl;
        if (secret) {
            credentials = secret->toXtreamCredentials(record.preferredFormat());
            detectedXmltvUrl = secret->xmltvUrl();
        }
        auto read = [file, protector = m_protector, playlistName = record.playlistName(), detectedXmltvUrl,
                     credentials] {
            const QByteArray plain = protector->unprotectInPlace(readExistingFile(file));
            return LibraryCacheCodec::_decompressAndDeserializeDocumentSync(plain, playlistName, detectedXmltvUrl,
                                                                            credentials);
        };
        QCoro::Task<PlaylistDocumentPtr> reading = async::onWorker(std::move(read));
        PlaylistDocumentPtr document = co_await reading;
        co_return document;
    } catch (const std::exception &failure) {
        _warn(QStringLiteral("Could not load library cache for "), sourceId, failure);
    }
    co_return PlaylistDocumentPtr();
}

QCoro::Task<> SourceVaultStorage::saveUserActivity(SourceUserActivity activity) {
    const QString file = _activityFileFor(activity.sourceId());
    const async::PendingCount::Ticket underWay = _saveUnderWay(file);
    const int64_t generation = _currentGeneration(activity.sourceId());
    std::shared_ptr<QueuedActivitySave> queued = m_queuedActivitySaves.value(file);
    if (queued) {
        queued->activity = std::move(activity);
        queued->generation = generation;
    } else {
        queued = std::make_shared<QueuedActivitySave>(QueuedActivitySave{std::move(activity), generation, {}});
        // Listed before the write starts: it may take a free turn, and leave the list, at once.
        m_queuedActivitySaves.insert(file, queued);
        queued->landing = async::SharedTask<void>(_writeQueuedActivity(file, queued));
    }
    const async::SharedTask<void> landing = queued->landing;
    co_await landing.wait();
}

QCoro::Task<> SourceVaultStorage::_writeQueuedActivity(QString file, std::shared_ptr<QueuedActivitySave> queued) {
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(file);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    // From here on a new save waits for the next turn instead of changing what this one writes.
    if (m_queuedActivitySaves.value(file) == queued) m_queuedActivitySaves.remove(file);
    const SourceUserActivity activity = queued->activity;
    try {
        QCoro::Task<QByteArray> sealing =
            m_protector->protectAwaitingKey(json::dump(activity.toJson()), m_fileWorkers->pool());
        const QByteArray sealed = co_await sealing;
        QCoro::Task<> replacing = _replaceInTurn(
            activity.sourceId(), queued->generation, file, [sealed] { return sealed; }, m_fileWorkers->pool());
        co_await replacing;
    } catch (const std::exception &failure) {
        _warn(failedSaveWarning(u"user activity", failure), activity.sourceId(), failure);
        throw;
    }
}

QCoro::Task<SourceUserActivity> SourceVaultStorage::loadUserActivity(QString sourceId) {
    const QString file = _activityFileFor(sourceId);
    const std::shared_ptr<async::FifoSemaphore> turn = _turnOf(file);
    co_await turn->acquire();
    const async::HeldPermit held(turn);
    if (_hasNoFile(file)) co_return SourceUserActivity::empty(sourceId);
    try {
        QCoro::Task<QByteArray> opening =
            m_protector->unprotectAwaitingKey(readExistingFile(file), m_fileWorkers->pool());
        const json::Json value = parseVaultJson(co_await opening);
        if (!value.is_object()) co_return SourceUserActivity::empty(sourceId);
        co_return SourceUserActivity::fromJson(value, sourceId);
    } catch (const std::exception &failure) {
        _warn(QStringLiteral("Could not load user activity for "), sourceId, failure);
    }
    co_return SourceUserActivity::empty(sourceId);
}

QCoro::Task<> SourceVaultStorage::saveEpgCache(SourceEpgCacheSnapshot snapshot) {
    QString sourceId = snapshot.sourceId();
    const QString file = _epgFileFor(sourceId);
    auto produce = [snapshot = std::move(snapshot), protector = m_protector] {
        return protector->protect(EpgCacheCodec::_serializeAndCompressEpgCacheSync(snapshot));
    };
    const QString id = sourceId;
    try {
        QCoro::Task<> saving = _writeGuarded(std::move(sourceId), file, std::move(produce));
        co_await saving;
    } catch (const std::exception &failure) {
        _warn(failedSaveWarning(u"EPG cache", failure), id, failure);
        throw;
    }
}

QCoro::Task<SourceEpgCacheSnapshot> SourceVaultStorage::loadEpgCache(QString sourceId, std::stop_token stop) {
    const QString file = _epgFileFor(sourceId);
    if (_hasNoFile(file)) co_return SourceEpgCacheSnapshot::empty(sourceId);
    try {
        auto read = [file, protector = m_protector, sourceId, stop] {
            if (stop.stop_requested()) throw OperationCanceledException();
            const QByteArray plain = protector->unprotectInPlace(readExistingFile(file));
            return EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(plain, sourceId, stop);
        };
        QCoro::Task<SourceEpgCacheSnapshot> reading = async::onWorker(std::move(read));
        SourceEpgCacheSnapshot snapshot = co_await reading;
        co_return snapshot;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const std::exception &failure) {
        _warn(QStringLiteral("Could not load EPG cache for "), sourceId, failure);
    }
    co_return SourceEpgCacheSnapshot::empty(sourceId);
}

} // namespace nimbral
