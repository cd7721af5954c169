/*
 * Refreshes the active source and completes a loaded Xtream library that lacks its movies or
 * series. The completing path fetches just the empty sections when it can, and otherwise hands
 * over to the full refresh. Both paths look in memory first for what they need, then fill it in
 * from the saved record and its secret. The controller can be destroyed or moved to another source
 * during a suspension, so an alive flag, a token and the source key guard the shared state.
 */
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

bool PlayerController::canRefresh() const {
    return (m_activeSourceDescriptor || m_activeSourceId || m_restoreFailure) && !m_isPlaylistLoading;
}

// The signal goes out before a source is looked for, so it does not promise an import. False also
// means that no descriptor could be found. The restore retry takes no account of silentBackground.
QCoro::Task<bool> PlayerController::refreshCurrentSource(bool silentBackground) {
    const std::weak_ptr<bool> alive = m_alive;
    emit sourceRefreshStarted();
    // Importing again would replace the files that could not be read; the restore reads them once mended.
    if (m_restoreFailure) co_return co_await _retryUnreadableRestore();
    std::optional<ImportSourceDescriptor> descriptor =
        m_activeSourceDescriptor ? m_activeSourceDescriptor : m_pendingSourceDescriptor;
    if (!descriptor && m_activeSourceId) {
        if (const std::optional<SavedSourceRecord> record = activeSourceRecord()) {
            const std::optional<SavedSourceSecret> secret = co_await getSourceSecretForEditing(record->sourceId());
            if (alive.expired()) co_return false;
            if (secret) {
                _hydrateActiveDescriptorFromRecordAndSecret(*record, *secret);
                // Hydration returns early when the record or secret lacks what its kind needs, so
                // the member may still be empty here; the refresh then ends with false.
                descriptor = m_activeSourceDescriptor;
            }
        }
    }
    if (!descriptor) co_return false;
    co_return co_await _executeSourceDescriptor(std::move(*descriptor), m_isHomeOpen, silentBackground);
}

// Where this fetches sections itself, true means that movies or series were gained, not merely
// that the fetch succeeded.
QCoro::Task<bool> PlayerController::ensureActiveServerCatalogLoaded() {
    const std::weak_ptr<bool> alive = m_alive;
    if (!m_playlist) co_return co_await refreshCurrentSource(false);
    if (m_playlist->sourceType() == PlaylistSourceType::syntheticBenchmark) co_return true;
    const PlaylistDocumentPtr document = m_playlist;
    const QString sourceKey = _activeSourceKey();

    std::optional<XtreamCredentials> credentials = _resolveActiveServerXtreamCredentials();
    if (!credentials) {
        if (const std::optional<SavedSourceRecord> record = activeSourceRecord()) {
            const std::optional<SavedSourceSecret> secret = co_await getSourceSecretForEditing(record->sourceId());
            if (alive.expired() || _activeSourceKey() != sourceKey) co_return false;
            if (secret) {
                _hydrateActiveDescriptorFromRecordAndSecret(*record, *secret);
                credentials = _resolveActiveServerXtreamCredentials();
            }
        }
    }

    const bool fetchMovies = document->movies().empty();
    const bool fetchSeries = document->series().empty();
    // The narrow fetch needs credentials, channels and an empty section. With 500 channels, 0
    // movies and 80 series it asks for movies alone; with 40 movies instead of 0 nothing is
    // missing, so the whole source is refreshed silently.
    if (!credentials || document->channels().empty() || (!fetchMovies && !fetchSeries))
        co_return co_await refreshCurrentSource(true);

    const std::shared_ptr<OperationToken> token = m_catalogSyncTracker.beginNext();
    m_isSyncingCatalogFromServer = true;
    m_catalogSyncMessage =
        QStringLiteral("Syncing Movies & Series from ") + credentials->serverHostSummary() + QStringLiteral("...");
    emit changed();
    // Progress may arrive after destruction, so alive is tested before the tracker, which is a
    // member.
    const auto onProgress = [this, alive, token](ImportPhase, const QString &text) {
        if (alive.expired() || !m_catalogSyncTracker.isCurrent(token)) return;
        m_catalogSyncMessage = text;
        emit changed();
    };

    PlaylistDocumentPtr completed;
    bool failed = false;
    try {
        completed = co_await m_xtreamClient->fetchMissingCatalogSections(document, fetchMovies, fetchSeries, onProgress,
                                                                         *credentials, token);
    } catch (const std::exception &) {
        // Cancelled or failed alike: the catalogue stays as shown, and no error is shown for it.
        failed = true;
    }
    if (alive.expired()) co_return false;
    const bool current = m_catalogSyncTracker.isCurrent(token);
    if (failed) {
        // A run that is no longer current leaves the flag and message to whatever replaced or
        // cancelled it.
        if (current) {
            m_isSyncingCatalogFromServer = false;
            m_catalogSyncMessage.reset();
            emit changed();
        }
        co_return false;
    }
    if (!current || _activeSourceKey() != sourceKey) co_return false;

    if (!m_activeXtreamCredentials) m_activeXtreamCredentials = credentials;
    m_isSyncingCatalogFromServer = false;
    m_catalogSyncMessage.reset();
    const bool gained = completed->movies().size() > document->movies().size() ||
                        completed->series().size() > document->series().size();
    m_playlist = completed;
    // The shown and the stored document are kept as one object: renaming compares the pointers to
    // decide whether they stay shared.
    m_documentsBySource.insertOrAssign(sourceKey, completed);
    _recomputeAllSections();
    emit changed();

    // Slots run by the signal may have started another sync, so the token is tested again before
    // the save.
    if (gained && sourceKey.startsWith(QStringLiteral("src_")) && m_catalogSyncTracker.isCurrent(token)) {
        const std::optional<SavedSourceRecord> record = activeSourceRecord();
        if (record && record->sourceId() == sourceKey && record->rememberOnDevice())
            async::runDetached(m_vault->saveLibraryCache(completed, sourceKey), [&logger = m_logger](QString text) {
                logger.warning(QString::fromUtf8(kLogTag),
                               QStringLiteral("Could not save the completed library: ") + text);
            });
    }
    co_return gained;
}

} // namespace nimbral
