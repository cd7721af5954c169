#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

#include <algorithm>

namespace nimbral {

namespace {

QCoro::Task<> discardResult(QCoro::Task<bool> task) {
    co_await task;
}

} // namespace

QCoro::Task<> PlayerController::_restoreRememberedSourcesOnLaunch(bool networkAllowed) {
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QString> failure;
    try {
        co_await _restoreSelectedRememberedSource(networkAllowed);
    } catch (const std::exception &error) {
        failure = failureTextForm(error);
    }
    if (!failure || alive.expired()) co_return;
    m_isRestoringSource = false;
    m_logger.warning(QString::fromUtf8(kLogTag),
                     QStringLiteral("Failed to restore remembered sources: ") + SafeLogger::sanitizeText(*failure));
    emit changed();
}

QCoro::Task<> PlayerController::_restoreSelectedRememberedSource(bool networkAllowed) {
    const std::weak_ptr<bool> alive = m_alive;
    PersistedVaultIndex index = co_await m_vault->loadIndex();
    if (alive.expired() || index.sources.empty()) co_return;
    m_savedSourceRecords = std::move(index.sources);
    auto chosen =
        std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                     [&](const SavedSourceRecord &record) { return record.sourceId() == index.selectedSourceId; });
    const SavedSourceRecord record = chosen != m_savedSourceRecords.end() ? *chosen : m_savedSourceRecords.front();
    const QString id = record.sourceId();

    const std::shared_ptr<OperationToken> token = _beginImportOperation();
    m_activeSourceId = id;
    m_isRestoringSource = true;
    emit changed();
    // Whatever superseded the restore shows its own state.
    const auto superseded = [&] {
        if (alive.expired()) return true;
        if (m_importTracker.isCurrent(token)) return false;
        m_isRestoringSource = false;
        return true;
    };

    co_await _loadAndActivateUserActivityForSource(id);
    if (superseded()) co_return;
    const std::optional<SavedSourceSecret> secret = co_await m_vault->loadSecret(id);
    if (superseded()) co_return;
    if (secret) {
        m_secretsBySource.insertOrAssign(id, *secret);
        _hydrateActiveDescriptorFromRecordAndSecret(record, *secret);
    } else if (record.kind() == SavedSourceKind::m3uFile && record.localFilePath() &&
               !record.localFilePath()->isEmpty()) {
        ImportSourceDescriptor descriptor;
        descriptor.kind = ImportSourceKind::localFile;
        descriptor.existingSourceId = id;
        descriptor.playlistName = record.playlistName();
        descriptor.rememberOnDevice = record.rememberOnDevice();
        descriptor.filePath = record.localFilePath();
        m_activeSourceDescriptor = std::move(descriptor);
    }

    const PlaylistDocumentPtr cached = co_await m_vault->loadLibraryCache(record, secret);
    if (superseded()) co_return;
    const bool removedMeanwhile = std::none_of(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                                               [&](const SavedSourceRecord &saved) { return saved.sourceId() == id; });
    if (removedMeanwhile) {
        m_isRestoringSource = false;
        co_return;
    }

    if (!cached) {
        if (networkAllowed) _startRefreshInBackground(false);
    } else {
        const auto document = std::make_shared<const PlaylistDocument>(cached->copyWith(record.playlistName()));
        m_documentsBySource.insertOrAssign(id, document);
        m_isShowingCachedLibrary = true;
        m_backgroundRefreshError.reset();
        _applyLoadedPlaylist(document, true, true, false);
        if (networkAllowed && document->hasPartialErrors()) {
            const bool missesMoviesOrSeries =
                !document->channels().empty() && (document->movies().empty() || document->series().empty());
            if (missesMoviesOrSeries && _resolveActiveServerXtreamCredentials()) {
                async::runDetached(discardResult(ensureActiveServerCatalogLoaded()), [&logger =
                                                                                          m_logger](QString text) {
                    logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Catalogue completion failed: ") + text);
                });
            } else {
                _startRefreshInBackground(true);
            }
        }
    }
    // Cleared last, with a notification of its own, so no view keeps the restoring state once it is over.
    m_isRestoringSource = false;
    emit changed();
}

void PlayerController::_startRefreshInBackground(bool silentBackground) {
    async::runDetached(discardResult(refreshCurrentSource(silentBackground)), [&logger = m_logger](QString text) {
        logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Source refresh failed: ") + text);
    });
}

} // namespace nimbral
