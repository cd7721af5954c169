/*
 * Brings back the remembered source at launch. The announcement shows it as restoring and begins
 * reading its guide and library caches while the engine starts; the restore then takes over those
 * reads, adds the user's activity and the secret, and shows the cached library or starts a
 * refresh. An operation token tells whether something newer has taken over, and the restore checks
 * it after its waits. Files that turn out to be unreadable are held in m_restoreFailure, and no
 * import is started over them.
 */
#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

#include <algorithm>
#include <utility>

namespace nimbral {

namespace {

// The remembered source a launch restores: the selected one, else the first.
std::optional<SavedSourceRecord> launchRecord(const PersistedVaultIndex &index) {
    if (index.sources.empty()) return std::nullopt;
    const auto chosen = std::find_if(index.sources.begin(), index.sources.end(), [&](const SavedSourceRecord &record) {
        return record.sourceId() == index.selectedSourceId;
    });
    // A selected id that matches no record falls back to the first: with sources A and B and a
    // selection of C, A is restored. The test for an empty list makes front() valid.
    return chosen != index.sources.end() ? *chosen : index.sources.front();
}

// The vault is shared: the read may outlive the controller that started it.
QCoro::Task<std::pair<QString, PlaylistDocumentPtr>> readLaunchLibraryCache(std::shared_ptr<SourceVault> vault,
                                                                            SavedSourceRecord record) {
    // The cache read takes the secret, so the secret is loaded first. The id travels with the
    // document to let the receiver check which source was read.
    std::optional<SavedSourceSecret> secret = co_await vault->loadSecret(record.sourceId());
    PlaylistDocumentPtr document = co_await vault->loadLibraryCache(record, std::move(secret));
    co_return std::pair<QString, PlaylistDocumentPtr>(record.sourceId(), std::move(document));
}

QCoro::Task<SourceEpgCacheSnapshot> readGuideCache(std::shared_ptr<SourceVault> vault, QString sourceId,
                                                   std::stop_token stop) {
    SourceEpgCacheSnapshot snapshot = co_await vault->loadEpgCache(std::move(sourceId), std::move(stop));
    co_return snapshot;
}

} // namespace

// Runs the restore and cleans up after it in both outcomes. The failure is kept as text, so that
// the leftover reads are dropped before it is reported.
QCoro::Task<> PlayerController::_restoreRememberedSourcesOnLaunch(bool networkAllowed) {
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QString> failure;
    try {
        co_await _restoreSelectedRememberedSource(networkAllowed);
    } catch (const std::exception &error) {
        failure = failureTextForm(error);
    }
    if (alive.expired()) co_return;
    // A restore that ended before the caches (or chose another source) leaves no library held in memory.
    m_launchLibraryCachePrefetch.reset();
    // A read that an operation after the restore waits for is that operation's.
    _dropGuideCacheRead(true);
    if (!failure) co_return;
    // An exception may have left the restore before it lowered this flag, which would keep views
    // in the restoring state.
    m_isRestoringSource = false;
    m_logger.warning(QString::fromUtf8(kLogTag),
                     QStringLiteral("Failed to restore remembered sources: ") + SafeLogger::sanitizeText(*failure));
    emit changed();
}

QCoro::Task<> PlayerController::_restoreSelectedRememberedSource(bool networkAllowed) {
    const std::weak_ptr<bool> alive = m_alive;
    // The announced token is used up here, so a later retry finds none and begins an operation of
    // its own.
    std::shared_ptr<OperationToken> token = std::exchange(m_announcedRestoreToken, nullptr);
    PersistedVaultIndex index = co_await m_vault->loadIndex();
    if (alive.expired()) co_return;
    // What the user began while the engine started replaces the announced restore.
    if (token && !m_importTracker.isCurrent(token)) {
        m_isRestoringSource = false;
        emit changed();
        co_return;
    }
    if (index.sources.empty()) {
        // The announcement named a source that the index no longer lists, so its reads and the
        // restoring state end here.
        if (token) _dropAnnouncedLaunchRestore();
        // An index this user may not read looks like a fresh installation.
        std::optional<UnreadableFiles> unreadable = co_await m_vault->findMendableReadFailure(std::nullopt);
        // An unchanged result, including no failure before and none now, needs no notification.
        if (alive.expired() || unreadable == m_restoreFailure) co_return;
        m_restoreFailure = std::move(unreadable);
        if (m_restoreFailure)
            m_logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("The remembered sources cannot be read: ") +
                                                             SafeLogger::sanitizeText(m_restoreFailure->reason));
        emit changed();
        co_return;
    }
    // Copied before the list it comes from is moved into the member.
    const SavedSourceRecord record = *launchRecord(index);
    m_savedSourceRecords = std::move(index.sources);
    const QString id = record.sourceId();

    // True when the announcement already put this same source on screen as restoring; a second
    // notification would then tell views nothing new.
    const bool shownAlready = token && m_isRestoringSource && m_activeSourceId == id;
    if (!token) token = _beginImportOperation();
    m_activeSourceId = id;
    m_isRestoringSource = true;
    if (!shownAlready) emit changed();
    // Whatever superseded the restore shows its own state.
    const auto superseded = [&] {
        // The lifetime test comes first because the tracker and the flag belong to the controller.
        if (alive.expired()) return true;
        if (m_importTracker.isCurrent(token)) return false;
        m_isRestoringSource = false;
        return true;
    };

    // What reading the source's files adds in memory, so that a restore that cannot read them leaves nothing
    // a later read would take for their content.
    const bool activityHeld = m_userActivityBySource.contains(id);
    const bool activityStripped = m_sourcesWithStrippedStreamDetails.contains(id);
    co_await _loadAndActivateUserActivityForSource(id, true);
    if (superseded()) co_return;
    const std::optional<SavedSourceSecret> secret = co_await m_vault->loadSecret(id);
    if (superseded()) co_return;
    if (secret) {
        // Kept in memory as well, where _resolveActiveServerXtreamCredentials looks for the
        // account.
        m_secretsBySource.insertOrAssign(id, *secret);
        _hydrateActiveDescriptorFromRecordAndSecret(record, *secret);
    } else if (record.kind() == SavedSourceKind::m3uFile && record.localFilePath() &&
               !record.localFilePath()->isEmpty()) {
        // A local playlist file can be opened without a secret, so its descriptor is built from
        // the record alone. Without either, the active descriptor is left as it was.
        ImportSourceDescriptor descriptor;
        descriptor.kind = ImportSourceKind::localFile;
        descriptor.existingSourceId = id;
        descriptor.playlistName = record.playlistName();
        descriptor.rememberOnDevice = record.rememberOnDevice();
        descriptor.filePath = record.localFilePath();
        m_activeSourceDescriptor = std::move(descriptor);
    }

    const PlaylistDocumentPtr cached = co_await _takeLaunchLibraryCache(record, secret);
    if (superseded()) co_return;
    // The source may have been removed during the waits while the token stayed current, so the
    // record list is searched again before anything is shown.
    const bool removedMeanwhile = std::none_of(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                                               [&](const SavedSourceRecord &saved) { return saved.sourceId() == id; });
    if (removedMeanwhile) {
        m_isRestoringSource = false;
        co_return;
    }

    std::optional<UnreadableFiles> unreadable;
    // A missing library may be a plain absence or a file that cannot be read, and only the second
    // must stop the restore.
    if (!cached) {
        unreadable = co_await m_vault->findMendableReadFailure(id);
        if (superseded()) co_return;
    }
    if (unreadable) {
        // Shown in place of the library; nothing is imported over the files.
        _holdUnreadableFilesFailure(id, std::move(*unreadable), activityHeld, activityStripped);
        m_isRestoringSource = false;
        emit changed();
        co_return;
    }
    // Done before the library is applied, so that a stored guide is already in m_epgCacheBySource
    // at that point. A cancelled read returns normally, which is why the token is tested again
    // afterwards.
    co_await _storeGuideCache(id);
    if (superseded()) co_return;

    if (!cached) {
        // Without a cache only a refresh can fill the library; with the network ruled out it stays
        // empty.
        if (networkAllowed) _startRefreshInBackground(false);
    } else {
        // The name in the record replaces the one stored in the cached document.
        const auto document = std::make_shared<const PlaylistDocument>(cached->copyWith(record.playlistName()));
        m_documentsBySource.insertOrAssign(id, document);
        m_isShowingCachedLibrary = true;
        m_backgroundRefreshError.reset();
        _applyLoadedPlaylist(document, true, true, false);
        if (networkAllowed && document->hasPartialErrors()) {
            // With 200 channels and no movies, only the catalogue is completed, provided an
            // account can be found. With no channels at all, or without an account, the whole
            // source is refreshed silently.
            const bool missesMoviesOrSeries =
                !document->channels().empty() && (document->movies().empty() || document->series().empty());
            if (missesMoviesOrSeries && _resolveActiveServerXtreamCredentials()) {
                async::runDetached(async::discardResult(ensureActiveServerCatalogLoaded()), [&logger = m_logger](
                                                                                                QString text) {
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

// Shows the remembered source before the engine is ready and starts its reads early. It leaves the
// token, the prefetch and the guide read for the restore to pick up, or for
// _dropAnnouncedLaunchRestore to discard.
QCoro::Task<> PlayerController::_announceLaunchRestore() {
    const std::weak_ptr<bool> alive = m_alive;
    PersistedVaultIndex index;
    try {
        index = co_await m_vault->loadIndex();
    } catch (const std::exception &) {
        // The restore reads the index again and reports the failure.
        co_return;
    }
    if (alive.expired()) co_return;
    const std::optional<SavedSourceRecord> record = launchRecord(index);
    if (!record) co_return;
    m_announcedRestoreToken = _beginImportOperation();
    // The guide cache and the library cache are read side by side, while the engine starts.
    _beginGuideCacheRead(record->sourceId());
    // Both the vault pointer and the record are copied into the task, so the index can be moved
    // from on the next line.
    m_launchLibraryCachePrefetch.emplace(readLaunchLibraryCache(m_vault, *record));
    m_savedSourceRecords = std::move(index.sources);
    m_activeSourceId = record->sourceId();
    m_isRestoringSource = true;
    emit changed();
}

void PlayerController::_dropAnnouncedLaunchRestore() {
    m_launchLibraryCachePrefetch.reset();
    _dropGuideCacheRead();
    m_announcedRestoreToken.reset();
    // Reads and token are dropped in any case, but views are told only if a restoring state was
    // set.
    if (!m_isRestoringSource) return;
    m_isRestoringSource = false;
    emit changed();
}

QCoro::Task<PlaylistDocumentPtr> PlayerController::_takeLaunchLibraryCache(SavedSourceRecord record,
                                                                           std::optional<SavedSourceSecret> secret) {
    if (m_launchLibraryCachePrefetch) {
        // The local copy keeps a handle on the shared task, so the member can be cleared before
        // the wait and the prefetch is used once at most.
        const async::SharedTask<std::pair<QString, PlaylistDocumentPtr>> prefetch = *m_launchLibraryCachePrefetch;
        m_launchLibraryCachePrefetch.reset();
        std::pair<QString, PlaylistDocumentPtr> read;
        try {
            read = co_await prefetch.wait();
        } catch (const std::exception &) {
            // The read below reports the failure in its own words.
        }
        // The prefetch counts only if it read this very source and found a document. A failed,
        // empty or mismatched one leads to a fresh read with the secret the restore has loaded.
        if (read.first == record.sourceId() && read.second) co_return read.second;
    }
    PlaylistDocumentPtr document = co_await m_vault->loadLibraryCache(std::move(record), std::move(secret));
    co_return document;
}

void PlayerController::_beginGuideCacheRead(const QString &sourceId) {
    // Nothing is started for a guide already in memory or an id without the src_ prefix. A running
    // read of the same source is kept, and one of another source is dropped first.
    if (m_epgCacheBySource.contains(sourceId) || !sourceId.startsWith(u"src_")) return;
    if (m_guideCacheReadAhead && m_guideCacheReadAhead->sourceId == sourceId) return;
    _dropGuideCacheRead();
    // Copies of a stop_source share one state, so the copy stored with the read can stop the token
    // handed to the worker.
    std::stop_source stop;
    m_guideCacheReadAhead.emplace(GuideCacheReadAhead{
        sourceId, async::SharedTask<SourceEpgCacheSnapshot>(readGuideCache(m_vault, sourceId, stop.get_token())),
        stop});
}

void PlayerController::_dropGuideCacheRead(bool unlessAwaited) {
    // With unlessAwaited set, a read that _taken_ by a waiting operation is left alone.
    if (!m_guideCacheReadAhead || (unlessAwaited && m_guideCacheReadAhead->awaited)) return;
    // The member is emptied before the stop is requested, so code that runs in response does not
    // find the dropped read there.
    const GuideCacheReadAhead dropped = *std::exchange(m_guideCacheReadAhead, std::nullopt);
    // The worker leaves the rest of the file at its next object; whoever waits gets OperationCanceledException.
    dropped.stop.request_stop();
}

QCoro::Task<SourceEpgCacheSnapshot> PlayerController::_takeGuideCache(QString sourceId) {
    _beginGuideCacheRead(sourceId);
    // No read ahead exists when the source was not eligible for one, so the vault is asked
    // directly.
    if (!m_guideCacheReadAhead) {
        SourceEpgCacheSnapshot snapshot = co_await m_vault->loadEpgCache(std::move(sourceId));
        co_return snapshot;
    }
    // Marks the read as in use, which protects it from the cleanup at the end of a launch restore.
    m_guideCacheReadAhead->awaited = true;
    // A copy, since the member may be dropped or replaced during the wait.
    const GuideCacheReadAhead readAhead = *m_guideCacheReadAhead;
    std::optional<SourceEpgCacheSnapshot> read;
    try {
        read = co_await readAhead.read.wait();
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const std::exception &) {
        // The read below reports the failure in its own words.
    }
    // Two stop sources are equal when they share a state, so this clears the read that was waited
    // for and not a newer one.
    if (m_guideCacheReadAhead && m_guideCacheReadAhead->stop == readAhead.stop) m_guideCacheReadAhead.reset();
    // A read may finish just as it is dropped; its result is then discarded, so the caller ends as
    // cancelled.
    if (readAhead.stop.stop_requested()) throw OperationCanceledException();
    if (read) co_return std::move(*read);
    SourceEpgCacheSnapshot snapshot = co_await m_vault->loadEpgCache(std::move(sourceId));
    co_return snapshot;
}

QCoro::Task<> PlayerController::_storeGuideCache(QString sourceId) {
    const std::weak_ptr<bool> alive = m_alive;
    if (m_epgCacheBySource.contains(sourceId) || !sourceId.startsWith(u"src_")) co_return;
    std::optional<SourceEpgCacheSnapshot> cache;
    try {
        // Failures other than a cancellation pass through to the caller.
        cache = co_await _takeGuideCache(sourceId);
    } catch (const OperationCanceledException &) {
        // Whatever dropped the read superseded this operation too.
        co_return;
    }
    // Another operation may have stored a guide during the wait; that one is kept.
    if (alive.expired() || m_epgCacheBySource.contains(sourceId)) co_return;
    m_epgCacheBySource.insertOrAssign(sourceId, std::make_shared<const SourceEpgCacheSnapshot>(std::move(*cache)));
}

void PlayerController::_holdUnreadableFilesFailure(const QString &sourceId, UnreadableFiles failure,
                                                   bool activityWasHeld, bool activityWasStripped) {
    // Puts memory back as it was before the restore: activity it added is removed, activity held
    // earlier stays, and the mark for stripped stream details is set again if it was set before.
    if (!activityWasHeld) m_userActivityBySource.erase(sourceId);
    if (activityWasStripped) m_sourcesWithStrippedStreamDetails.insert(sourceId);
    if (m_guideCacheReadAhead && m_guideCacheReadAhead->sourceId == sourceId) _dropGuideCacheRead();
    m_restoreFailure = std::move(failure);
    m_logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("The saved library of ") + sourceId +
                                                     QStringLiteral(" cannot be read: ") +
                                                     SafeLogger::sanitizeText(m_restoreFailure->reason));
}

QCoro::Task<bool> PlayerController::_retryUnreadableRestore() {
    const std::weak_ptr<bool> alive = m_alive;
    // The source whose files could not be read is selected again, with the sources known this run; without one,
    // not even the index could be read.
    if (m_activeSourceId && _savedSourceRecord(*m_activeSourceId)) {
        // Goes through the ordinary selection of a saved source, which replaces reading the index
        // again.
        const bool shown = co_await selectSavedSource(*m_activeSourceId);
        // The lifetime test stands first, so the members after it are not read once the controller
        // is gone. Success also requires that no failure is held and a playlist is loaded.
        co_return !alive.expired() && shown && !m_restoreFailure && m_playlist != nullptr;
    }
    co_await _restoreRememberedSourcesOnLaunch(true);
    co_return !alive.expired() && !m_restoreFailure && m_playlist != nullptr;
}

void PlayerController::_startRefreshInBackground(bool silentBackground) {
    // Detached, so the restore can clear its restoring flag without waiting for the refresh.
    async::runDetached(async::discardResult(refreshCurrentSource(silentBackground)),
                       [&logger = m_logger](QString text) {
                           logger.warning(QString::fromUtf8(kLogTag), QStringLiteral("Source refresh failed: ") + text);
                       });
}

} // namespace nimbral
