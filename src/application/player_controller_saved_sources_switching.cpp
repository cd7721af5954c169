#include "application/catalogue_lists.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"

#include <algorithm>

namespace nimbral {

namespace {

// The document under the saved name; the same object when it already carries it.
PlaylistDocumentPtr titled(const PlaylistDocumentPtr &document, const QString &name) {
    if (document->title() == name) return document;
    return std::make_shared<const PlaylistDocument>(document->copyWith(name));
}

bool namesSource(const std::optional<ImportSourceDescriptor> &descriptor, const QString &sourceId) {
    return descriptor && descriptor->existingSourceId == sourceId;
}

} // namespace

void PlayerController::_closeDetailsAndEmptyTheirCaches() {
    _closeSelectedMovieInternal();
    m_movieDetailsCache = {};
    _closeSelectedSeriesInternal();
    m_seriesDetailsCache = {};
}

// ------------------------------------------------------------------------------ switching

QCoro::Task<bool> PlayerController::selectSavedSource(QString sourceId) {
    const std::weak_ptr<bool> alive = m_alive;
    const SavedSourceRecord *found = _savedSourceRecord(sourceId);
    if (!found) co_return false;
    const SavedSourceRecord record = *found;
    // Until the index names the new source; the end of the process waits for it.
    std::optional<async::PendingCount::Ticket> underWay =
        m_changesUnderWay.take(QStringLiteral("switching the source"));
    // The working activity of a source whose files could not be read is no activity of that source.
    const bool leavingUnreadableFiles = m_restoreFailure.has_value();
    const std::shared_ptr<OperationToken> token = _beginImportOperation();
    const auto current = [this, &alive, &token] { return !alive.expired() && m_importTracker.isCurrent(token); };
    const bool otherSource = !(m_loadedSourceId == sourceId && m_activeSourceId == sourceId);
    const bool homeWasOpen = m_isHomeOpen;

    cancelNextEpisodeCountdown();
    co_await _commitActiveVodProgress(true, false, false);
    if (!current()) co_return false;

    m_activeVodContext.reset();
    if (m_activeSourceId && !leavingUnreadableFiles)
        m_userActivityBySource.insertOrAssign(*m_activeSourceId, _snapshotCurrentUserActivity(*m_activeSourceId));
    m_activeSourceId = sourceId;
    m_isBackgroundRefreshing = false;
    m_backgroundRefreshError.reset();
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();

    if (otherSource) {
        m_selectedLiveCategoryId = m_selectedMovieCategoryId = m_selectedSeriesCategoryId =
            m_selectedTvGuideCategoryId = catalogue::kAllId;
        m_liveSearchQuery.clear();
        m_movieSearchQuery.clear();
        m_seriesSearchQuery.clear();
        m_tvGuideSearchQuery.clear();
        m_chosenTvGuideDate.reset();
        _closeDetailsAndEmptyTheirCaches();
        _resetEpgStateInternal();
        // The old catalogue goes at once when the new one is not in memory yet.
        if (!m_documentsBySource.contains(sourceId)) {
            m_playlist.reset();
            m_loadedSourceId.reset();
            _recomputeAllSections();
        }
    }

    // Read from the vault, the guide cache is read beside the library cache and stored before the library shows.
    const bool readsLibraryCache = !m_documentsBySource.contains(sourceId) && record.rememberOnDevice();
    const bool activityHeld = m_userActivityBySource.contains(sourceId);
    const bool activityStripped = m_sourcesWithStrippedStreamDetails.contains(sourceId);
    co_await _loadAndActivateUserActivityForSource(sourceId, readsLibraryCache);
    if (!current()) co_return false;

    std::optional<SavedSourceSecret> secret;
    if (const SavedSourceSecret *known = m_secretsBySource.find(sourceId)) secret = *known;
    if (!secret && record.rememberOnDevice()) {
        secret = co_await m_vault->loadSecret(sourceId);
        if (!current()) co_return false;
        if (secret) m_secretsBySource.insertOrAssign(sourceId, *secret);
    }
    // Without a secret only a file source still has what its descriptor needs.
    _hydrateActiveDescriptorFromRecordAndSecret(record, secret.value_or(SavedSourceSecret({.sourceId = sourceId})));

    co_await m_vault->saveIndex(m_savedSourceRecords, m_activeSourceId);
    underWay.reset();
    if (!current()) co_return false;

    PlaylistDocumentPtr document;
    if (const PlaylistDocumentPtr *known = m_documentsBySource.find(sourceId)) document = *known;
    if (!document && record.rememberOnDevice()) {
        m_isRestoringSource = true;
        emit changed();
        try {
            document = co_await m_vault->loadLibraryCache(record, secret);
        } catch (...) {
            if (current()) m_isRestoringSource = false;
            throw;
        }
        if (!current()) co_return false;
        m_isRestoringSource = false;
        if (document) {
            document = titled(document, record.playlistName());
            m_documentsBySource.insertOrAssign(sourceId, document);
        } else {
            std::optional<UnreadableFiles> unreadable = co_await m_vault->findMendableReadFailure(sourceId);
            if (!current()) co_return false;
            if (unreadable) {
                // Importing again would replace the files; Retry reads them once mended.
                _holdUnreadableFilesFailure(sourceId, std::move(*unreadable), activityHeld, activityStripped);
                emit changed();
                co_return false;
            }
        }
    }
    co_await _storeGuideCache(sourceId);
    if (!current()) co_return false;
    if (!document) co_return co_await refreshCurrentSource(false);

    m_isShowingCachedLibrary = record.rememberOnDevice();
    m_backgroundRefreshError.reset();
    _applyLoadedPlaylist(titled(document, record.playlistName()), homeWasOpen, record.rememberOnDevice(), false);
    if (document->hasPartialErrors() && record.kind() == SavedSourceKind::xtream) {
        async::runDetached(async::discardResult(refreshCurrentSource(true)), [&logger = m_logger](QString failure) {
            logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Background refresh failed: ") + failure);
        });
    }
    co_return true;
}

QCoro::Task<> PlayerController::removeSource(QString sourceId) {
    const std::weak_ptr<bool> alive = m_alive;
    // Its files go at once, the index only after playback has stopped: the end of the process waits for that, or
    // the next start would find a source whose files are gone.
    std::optional<async::PendingCount::Ticket> underWay = m_changesUnderWay.take(QStringLiteral("removing a source"));
    const bool affectsActive = m_activeSourceId == sourceId || m_loadedSourceId == sourceId ||
                               namesSource(m_activeSourceDescriptor, sourceId) ||
                               namesSource(m_pendingSourceDescriptor, sourceId);

    std::erase_if(m_savedSourceRecords,
                  [&sourceId](const SavedSourceRecord &record) { return record.sourceId() == sourceId; });
    m_secretsBySource.erase(sourceId);
    m_documentsBySource.erase(sourceId);
    m_userActivityBySource.erase(sourceId);
    // What failed to save of it goes with it, and so does the notice.
    _noteSaveLanded(sourceId);
    m_epgCacheBySource.erase(sourceId);
    if (m_pendingM3uFallbackSourceId == sourceId) _clearPendingM3uFallback();
    if (namesSource(m_activeSourceDescriptor, sourceId)) {
        m_activeSourceDescriptor.reset();
        m_activeXtreamCredentials.reset();
    }
    if (namesSource(m_pendingSourceDescriptor, sourceId)) m_pendingSourceDescriptor.reset();
    if (m_activeVodContext && m_activeVodContext->sourceId == sourceId) m_activeVodContext.reset();

    cancelNextEpisodeCountdown();
    if (affectsActive) {
        // A guide answer arriving while the files go would still see this source active and store itself
        // under the removed key.
        m_channelEpgTracker.cancelCurrent();
        cancelAllVisibleEpgRequests();
    }
    co_await m_vault->deleteSourceArtifacts(sourceId);
    if (alive.expired()) co_return;

    if (affectsActive) {
        // Each cancel may resume a continuation at once; nothing is held across them and state is read after.
        m_importTracker.cancelCurrent();
        m_movieDetailsTracker.cancelCurrent();
        m_seriesDetailsTracker.cancelCurrent();
        m_castPhotoTracker.cancelCurrent();
        m_playbackTracker.cancelCurrent();
        m_channelEpgTracker.cancelCurrent();
        m_catalogSyncTracker.cancelCurrent();
        cancelAllVisibleEpgRequests();
        m_isSyncingCatalogFromServer = false;
        m_catalogSyncMessage.reset();
        m_isRestoringSource = false;
        m_activeVodContext.reset();

        co_await stopPlayback();
        if (alive.expired()) co_return;
        _clearStoppedPlaybackAndShownSource();

        if (!m_savedSourceRecords.empty()) {
            const QString next = m_savedSourceRecords.front().sourceId();
            co_await m_vault->saveIndex(m_savedSourceRecords, next);
            underWay.reset();
            if (alive.expired()) co_return;
            co_await selectSavedSource(next);
            co_return;
        }

        // The empty installation.
        m_isHomeOpen = true;
        m_importPhase = ImportPhase::idle;
        m_isPlaylistLoading = false;
        m_playlistLoadingMessage.reset();
        m_playlistErrorTitle.reset();
        m_playlistErrorMessage.reset();
        m_liveSearchQuery.clear();
        m_movieSearchQuery.clear();
        m_seriesSearchQuery.clear();
        m_tvGuideSearchQuery.clear();
        m_favoriteChannelIds = {};
        m_favoriteMovieIds = {};
        m_favoriteSeriesIds = {};
        m_recentChannelIds.clear();
        m_continueWatchingByKey = {};
        _invalidateContinueWatchingCache();
        m_manualEpgMappings = {};
        _closeDetailsAndEmptyTheirCaches();
        _resetEpgStateInternal();
        _recomputeAllSections();
    }

    co_await m_vault->saveIndex(m_savedSourceRecords, m_activeSourceId);
    if (alive.expired()) co_return;
    emit changed();
}

QCoro::Task<bool> PlayerController::renameSource(QString sourceId, QString name) {
    const std::weak_ptr<bool> alive = m_alive;
    name = text::trim(name);
    if (name.isEmpty()) co_return false;
    const auto found =
        std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                     [&sourceId](const SavedSourceRecord &record) { return record.sourceId() == sourceId; });
    if (found == m_savedSourceRecords.end()) co_return false;
    *found = found->copyWith({.playlistName = name});
    const SavedSourceRecord record = *found;

    PlaylistDocumentPtr *stored = m_documentsBySource.find(sourceId);
    const PlaylistDocumentPtr before = stored ? *stored : nullptr;
    if (stored) *stored = std::make_shared<const PlaylistDocument>((*stored)->copyWith(name));

    if (m_activeSourceId == sourceId && m_playlist) {
        // The shown document stays the same object as the stored one when it was.
        m_playlist =
            m_playlist == before ? *stored : std::make_shared<const PlaylistDocument>(m_playlist->copyWith(name));
        if (m_activeSourceDescriptor) {
            ImportSourceDescriptor &descriptor = *m_activeSourceDescriptor;
            descriptor.playlistName = name;
            descriptor.rememberOnDevice = record.rememberOnDevice();
            descriptor.wasAutoDetectedXtream =
                descriptor.kind == ImportSourceKind::xtream && record.wasAutoDetectedXtream();
        }
    }

    co_await m_vault->saveIndex(m_savedSourceRecords, m_activeSourceId);
    if (alive.expired()) co_return false;
    emit changed();
    co_return true;
}

} // namespace nimbral
