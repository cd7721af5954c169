/*
 * Brings the locally saved cloud sources into line with one portal reply. Cloud ids known here but
 * absent from the reply are removed first; then, if the reply allows syncing, its playlists are
 * saved and imported one after another; at the end the app either shows a saved source or has an
 * empty workspace. A run carries a generation number, and after its waits it checks that the
 * controller still exists and the number is still current. An empty result means the run was
 * overtaken, while failed imports are counted in the tally the caller turns into messages.
 */
#include "application/player_controller.h"
#include "application/player_controller_companion_shared.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

// Gives log text such as "[a, b]", and "[]" for an empty range.
template <typename Items> QString listText(const Items &items) {
    QStringList texts(items.begin(), items.end());
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

// A missing stored value equals nothing, not even blank text, so a source without one counts as
// changed. A stored " bob " matches a given "bob".
bool equalsWhenBothTrimmed(const std::optional<QString> &stored, const QString &given) {
    return stored && text::trim(*stored) == text::trim(given);
}

// Local ids of portal-synced sources, each once, in the order first seen.
class CloudIdCollector {
public:
    // Takes an optional so that callers can pass ids that may be unset. Dropping ids without the
    // cloud prefix here is what keeps other sources out of the deletion list.
    void add(const std::optional<QString> &id) {
        if (id && id->startsWith(kCloudSourcePrefix)) m_ids.insert(*id);
    }
    template <typename Map> void addKeysOf(const Map &map) {
        for (const auto &entry : map)
            add(entry.first);
    }
    const OrderedSet<QString> &ids() const { return m_ids; }

private:
    OrderedSet<QString> m_ids;
};

} // namespace

// ------------------------------------------------------------------------------ reconciliation

QCoro::Task<std::optional<PlayerController::CloudImportTally>>
PlayerController::_reconcileCloudPlaylists(int64_t generation, CompanionSyncResponse reply,
                                           bool skipUnchangedProviderRefetch) {
    // Copied into the coroutine's own frame, because after a co_await the controller, and m_alive
    // with it, may be gone.
    const std::weak_ptr<bool> alive = m_alive;
    // The expiry test has to come first: the second test calls a member and must not run on a
    // destroyed controller.
    const auto current = [this, &alive, generation] {
        return !alive.expired() && _isCompanionReloadCurrent(generation);
    };

    // Includes playlists that the import later passes over as unusable, so their existing sources
    // are not taken for deleted ones.
    OrderedSet<QString> remoteIds;
    for (const CloudSyncedPlaylist &playlist : reply.playlists)
        remoteIds.insert(playlist.internalSourceId());

    // A cloud source may have left a secret, a document, activity or guide data without a saved
    // record, so every one of these places is searched. An id found in three of them is still
    // listed once.
    CloudIdCollector candidates;
    for (const SavedSourceRecord &record : m_savedSourceRecords)
        candidates.add(record.sourceId());
    candidates.addKeysOf(m_secretsBySource);
    candidates.addKeysOf(m_documentsBySource);
    candidates.addKeysOf(m_userActivityBySource);
    candidates.addKeysOf(m_epgCacheBySource);
    candidates.add(m_activeSourceId);
    candidates.add(m_loadedSourceId);
    if (m_activeSourceDescriptor) candidates.add(m_activeSourceDescriptor->existingSourceId);
    if (m_pendingSourceDescriptor) candidates.add(m_pendingSourceDescriptor->existingSourceId);
    // Adds ids that the vault holds but memory does not. The places above were read before this
    // wait, so a record that appears during it is left to the second pass near the end.
    const OrderedSet<QString> persisted = co_await m_vault->listPersistedCloudSourceIds();
    if (!current()) co_return std::nullopt;
    for (const QString &id : persisted)
        candidates.add(id);

    // With candidates A, B and C and remote ids A and D, this gives B and C. D is no candidate and
    // is left to the import loop.
    QStringList deleted;
    for (const QString &id : candidates.ids())
        if (!remoteIds.contains(id)) deleted.append(id);
    m_logger.info(kCompanionSyncLogTag,
                  QStringLiteral("Reconciling cloud playlists for %1 (linked=%2, syncAllowed=%3): remoteActiveIds=%4, "
                                 "localCloudCandidates=%5, deletedCloudIds=%6")
                      .arg(m_companionIdentity ? m_companionIdentity->deviceId() : m_companionState.deviceId(),
                           flagText(reply.isLinked), flagText(reply.syncAllowed), listText(remoteIds.keys()),
                           listText(candidates.ids().keys()), listText(deleted)));

    if (!deleted.isEmpty()) {
        // Stopped before the removal, so that work in progress does not go on filling a source
        // that is about to go. With nothing to delete, running work is left alone here.
        m_importTracker.cancelCurrent();
        m_catalogSyncTracker.cancelCurrent();
        if (!co_await _removeCloudSources(generation, deleted)) co_return std::nullopt;
    }

    CloudImportTally tally;
    // The removal above does not depend on this flag: a reply that forbids syncing still drops the
    // sources it no longer lists, but imports nothing.
    if (reply.syncAllowed) {
        for (const CloudSyncedPlaylist &playlist : reply.playlists) {
            const QString sourceId = playlist.internalSourceId();
            // Two portal ids that differ only in characters a source id cannot hold would share one source;
            // the later one is refused rather than overwrite the earlier one's.
            if (const QString *earlier = tally.portalIdBySourceId.find(sourceId)) {
                m_logger.warning(kCompanionSyncLogTag,
                                 QStringLiteral("Cloud playlist %1 not imported: its source id %2 is already taken by "
                                                "cloud playlist %3.")
                                     .arg(playlist.id(), sourceId, *earlier));
                // Counted as started too, so that failed stays a part of started: one import that
                // succeeds and one refusal read as 1 of 2.
                ++tally.started;
                ++tally.failed;
                continue;
            }
            // The id is claimed before the outcome is known, so an earlier playlist that fails or
            // is passed over still holds it against a later one.
            tally.portalIdBySourceId.insertOrAssign(sourceId, playlist.id());
            const CloudPlaylistOutcome outcome =
                co_await _applyCloudPlaylist(generation, playlist, skipUnchangedProviderRefetch);
            switch (outcome) {
            case CloudPlaylistOutcome::superseded: co_return std::nullopt;
            // Leaves every count as it is, whereas an unchanged playlist counts as synced but not
            // as started.
            case CloudPlaylistOutcome::passedOver: break;
            case CloudPlaylistOutcome::unchanged: ++tally.importedOrUnchanged; break;
            case CloudPlaylistOutcome::imported:
                ++tally.started;
                ++tally.importedOrUnchanged;
                break;
            case CloudPlaylistOutcome::failed:
                ++tally.started;
                ++tally.failed;
                break;
            }
        }
    }

    // Cloud records that came back while the run waited.
    QStringList reappeared;
    // The ids are collected before any removal, since removing sources can change the records this
    // loop walks over.
    for (const SavedSourceRecord &record : m_savedSourceRecords)
        if (record.sourceId().startsWith(kCloudSourcePrefix) && !remoteIds.contains(record.sourceId()))
            reappeared.append(record.sourceId());
    if (!co_await _removeCloudSources(generation, reappeared)) co_return std::nullopt;

    if (m_savedSourceRecords.empty()) {
        if (!co_await _emptyWorkspaceAfterCloudSync(generation)) co_return std::nullopt;
        // Written once memory has been cleared, so the stored index agrees with it: no sources and
        // no active id.
        co_await m_vault->saveIndex({}, std::nullopt);
        if (!current()) co_return std::nullopt;
        co_return tally;
    }
    // The active id alone proves little, because saving a cloud source sets it when none is set,
    // before anything is loaded. The loaded id and the playlist are therefore tested as well.
    const bool showsSavedSource = m_playlist && m_activeSourceId && m_loadedSourceId &&
                                  _savedSourceRecord(*m_activeSourceId) && _savedSourceRecord(*m_loadedSourceId);
    if (!showsSavedSource) {
        // Taking the front is valid because the branch for an empty list has already returned and
        // nothing has been awaited since.
        co_await selectSavedSource(m_savedSourceRecords.front().sourceId());
        if (!current()) co_return std::nullopt;
    }
    co_return tally;
}

// Removes the sources one by one and returns false as soon as the run is overtaken, leaving the
// remaining ids untouched. An empty list returns true without any check. The list is taken by
// value so that it outlives the waits.
QCoro::Task<bool> PlayerController::_removeCloudSources(int64_t generation, QStringList sourceIds) {
    const std::weak_ptr<bool> alive = m_alive;
    for (const QString &id : sourceIds) {
        co_await removeSource(id);
        if (alive.expired() || !_isCompanionReloadCurrent(generation)) co_return false;
    }
    co_return true;
}

// ------------------------------------------------------------------------------ one cloud playlist

QCoro::Task<PlayerController::CloudPlaylistOutcome>
PlayerController::_applyCloudPlaylist(int64_t generation, CloudSyncedPlaylist playlist,
                                      bool skipUnchangedProviderRefetch) {
    // From here on the playlist is first checked for a usable form, then saved, and only then
    // imported.
    const std::weak_ptr<bool> alive = m_alive;
    const auto current = [this, &alive, generation] {
        return !alive.expired() && _isCompanionReloadCurrent(generation);
    };
    const QString sourceId = playlist.internalSourceId();
    const QString &name = playlist.name();

    std::optional<SavedSourceSecret> secret;
    // Memory is asked first, then the vault if the source has a saved record. A secret from the
    // vault is kept in memory for later lookups.
    if (const SavedSourceSecret *known = m_secretsBySource.find(sourceId)) {
        secret = *known;
    } else if (_savedSourceRecord(sourceId)) {
        secret = co_await m_vault->loadSecret(sourceId);
        if (!current()) co_return CloudPlaylistOutcome::superseded;
        if (secret) m_secretsBySource.insertOrAssign(sourceId, *secret);
    }
    // Looked up after the vault wait and copied, because a pointer into the record list may not
    // outlast a later change to it.
    std::optional<SavedSourceRecord> existing;
    if (const SavedSourceRecord *found = _savedSourceRecord(sourceId)) existing = *found;

    // All three values must be present; a partial login does not count as this form.
    const bool isXtream =
        playlist.sourceType() == u"xtream" && playlist.serverUrl() && playlist.username() && playlist.password();
    // Trimmed once here, so the comparison, the stored secret and the import all use the same
    // text. An address of blanks alone ends up empty and is refused below.
    const std::optional<QString> address =
        playlist.m3uUrl() ? std::optional<QString>(text::trim(*playlist.m3uUrl())) : std::nullopt;
    const bool isM3u = !isXtream && playlist.sourceType() == u"m3u" && address && !address->isEmpty();
    // No usable form: passed over, and an existing source of that id stays.
    if (!isXtream && !isM3u) co_return CloudPlaylistOutcome::passedOver;

    const bool inMemory = m_documentsBySource.contains(sourceId);
    const bool sameName = existing && existing->playlistName() == name;
    const Instant now = m_clock->now().toLocal();
    // An existing source keeps its creation and refresh times, while a new one gets the current
    // time for both.
    SavedSourceRecord::Fields record{
        .sourceId = sourceId,
        .playlistName = name,
        .rememberOnDevice = true,
        .createdAt = existing ? existing->createdAt() : now,
        .lastRefreshAt = existing ? existing->lastRefreshAt() : std::optional<Instant>(now),
    };
    // Starts with the id alone, so login values of the other form are not carried over from the
    // old secret.
    SavedSourceSecret::Fields stored{.sourceId = sourceId};
    // A guide address the user set for this source is not the portal's to drop.
    if (existing) record.sanitizedXmltvSummary = existing->sanitizedXmltvSummary();
    if (secret) stored.xmltvUrl = secret->xmltvUrl();
    // Opens home if nothing is shown or home is already open; a user inside a playlist is not
    // taken out of it.
    const bool openHome = !m_playlist || m_isHomeOpen;

    std::optional<XtreamCredentials> credentials;
    // A document must be in memory too: after a restart matching credentials alone do not spare
    // the import. Each later test is joined with && to this value, so secret is read there only
    // when it exists.
    bool unchanged = skipUnchangedProviderRefetch && sameName && secret && inMemory;
    if (isXtream) {
        credentials = XtreamCredentials{*playlist.serverUrl(), *playlist.username(), *playlist.password(),
                                        XtreamStreamFormat::mpegTs};
        // Done before the connection starts, so that these values are known to the sanitizer by
        // then.
        UrlSanitizer::registerSensitiveValues({credentials->username, credentials->password});
        // Passwords compare exactly: a trailing blank may be part of one.
        unchanged = unchanged && equalsWhenBothTrimmed(secret->xtreamServerUrl(), credentials->serverUrl) &&
                    equalsWhenBothTrimmed(secret->xtreamUsername(), credentials->username) &&
                    secret->xtreamPassword() == credentials->password;
        record.kind = SavedSourceKind::xtream;
        record.sanitizedOriginSummary = credentials->serverHostSummary();
        stored.xtreamServerUrl = credentials->serverUrl;
        stored.xtreamUsername = credentials->username;
        stored.xtreamPassword = credentials->password;
    } else {
        unchanged = unchanged && equalsWhenBothTrimmed(secret->remoteM3uUrl(), *address);
        const std::optional<ExtractedXtreamFromUrl> found = tryExtractXtreamFromM3uUrl(*address);
        // The Xtream form is kept only if the record was already marked as detected and the new
        // address still yields credentials. Otherwise it is saved as a plain M3U source.
        if (existing && existing->wasAutoDetectedXtream() && found) {
            record.kind = SavedSourceKind::xtream;
            record.sanitizedOriginSummary = found->toCredentials().serverHostSummary();
            record.preferredFormat = found->format;
            record.wasAutoDetectedXtream = true;
            stored.xtreamServerUrl = found->serverUrl;
            stored.xtreamUsername = found->username;
            stored.xtreamPassword = found->password;
        } else {
            record.kind = SavedSourceKind::m3uUrl;
            record.sanitizedOriginSummary = UrlSanitizer::displayHostSummary(*address);
        }
        // Stored in both cases, as the next sync compares the portal's address with this value.
        stored.remoteM3uUrl = *address;
    }
    // Saved before the import and even when unchanged, so a source whose import fails stays in the
    // list with its new credentials.
    co_await _upsertCloudSourceMetadataAndSecret(SavedSourceRecord(std::move(record)),
                                                 SavedSourceSecret(std::move(stored)));
    if (!current()) co_return CloudPlaylistOutcome::superseded;
    if (unchanged) co_return CloudPlaylistOutcome::unchanged;

    bool applied = false;
    // The options are named first: GCC 12 destroys an aggregate temporary inside a co_await operand twice.
    if (credentials) {
        XtreamConnectOptions options{.existingSourceId = sourceId,
                                     .openHomeOnSuccess = openHome,
                                     .playlistName = name,
                                     .rememberOnDevice = true};
        const XtreamConnectResult result = co_await connectXtreamCodes(*credentials, std::move(options));
        applied = result.success;
    } else {
        UrlImportOptions options{.existingSourceId = sourceId,
                                 .fallbackToM3uOnXtreamFailure = true,
                                 .openHomeOnSuccess = openHome,
                                 .playlistName = name,
                                 .rememberOnDevice = true};
        applied = co_await loadPlaylistFromUrl(*address, std::move(options));
    }
    // An overtaken run reports neither success nor failure, even if its import went through.
    if (!current()) co_return CloudPlaylistOutcome::superseded;
    co_return applied ? CloudPlaylistOutcome::imported : CloudPlaylistOutcome::failed;
}

// Updates memory completely before the first wait, then writes the vault. It checks only that the
// controller exists; whether the run is still current is for the caller to test.
QCoro::Task<> PlayerController::_upsertCloudSourceMetadataAndSecret(SavedSourceRecord record,
                                                                    SavedSourceSecret secret) {
    const std::weak_ptr<bool> alive = m_alive;
    // Copied because the record is moved away below while the id is still needed.
    const QString id = record.sourceId();
    const auto sameId = [&id](const SavedSourceRecord &saved) { return saved.sourceId() == id; };
    // Replacing in place keeps the source's position in the list; a new source goes to the end.
    if (const auto found = std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(), sameId);
        found != m_savedSourceRecords.end())
        *found = std::move(record);
    else
        m_savedSourceRecords.push_back(std::move(record));
    m_secretsBySource.insertOrAssign(id, secret);
    if (!m_activeSourceId) m_activeSourceId = id;

    // The secret goes first, so an interruption between the two writes does not leave a newly
    // indexed source without one.
    co_await m_vault->saveSecret(std::move(secret));
    if (alive.expired()) co_return;
    co_await m_vault->saveIndex(m_savedSourceRecords, m_activeSourceId);
    if (alive.expired()) co_return;
    emit changed();
}

// ------------------------------------------------------------------------------ emptying the workspace

QCoro::Task<bool> PlayerController::_emptyWorkspaceAfterCloudSync(int64_t generation) {
    // Clears state in memory only; the caller writes the empty index. False means the run was
    // overtaken while playback stopped, and the shown source has then not been cleared here.
    const std::weak_ptr<bool> alive = m_alive;
    m_importTracker.cancelCurrent();
    m_catalogSyncTracker.cancelCurrent();
    m_activeVodContext.reset();

    co_await stopPlayback();
    if (alive.expired() || !_isCompanionReloadCurrent(generation)) co_return false;
    _clearStoppedPlaybackAndShownSource();
    // The work behind these flags was cancelled above, so they are reset here rather than left
    // showing progress.
    m_isSyncingCatalogFromServer = false;
    m_isRestoringSource = false;
    m_isPlaylistLoading = false;
    m_catalogSyncMessage.reset();
    m_playlistLoadingMessage.reset();
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();
    m_isHomeOpen = true;
    m_importPhase = ImportPhase::idle;
    // Comes after the playlist has been dropped, so the sections are worked out from the empty
    // state.
    _recomputeAllSections();
    co_return true;
}

void PlayerController::_clearStoppedPlaybackAndShownSource() {
    m_lastLiveChannel.reset();
    m_guideChannel.reset();
    m_isDedicatedPlaybackOpen = false;
    m_isTheaterMode = false;
    // The optional parts have clear flags of their own, since leaving a field out of copyWith
    // keeps its old value.
    m_currentSnapshot = m_currentSnapshot.copyWith({.status = PlaybackStatus::idle,
                                                    .sanitizedStreamUrl = QString(),
                                                    .position = std::chrono::microseconds(0),
                                                    .duration = std::chrono::microseconds(0),
                                                    .buffer = std::chrono::microseconds(0),
                                                    .isBuffering = false,
                                                    .bufferPercentage = 0.0,
                                                    .clearActiveChannel = true,
                                                    .clearSelectedAudio = true,
                                                    .clearSelectedSubtitle = true,
                                                    .clearNextRetryIn = true,
                                                    .clearError = true,
                                                    .clearResolution = true});
    _syncPlaybackNotifier();

    // Reconciliation gathers candidates from these ids and descriptors, so a cloud id left here
    // would be listed for deletion again on the next run.
    m_activeSourceId.reset();
    m_loadedSourceId.reset();
    m_activeSourceDescriptor.reset();
    m_pendingSourceDescriptor.reset();
    m_activeXtreamCredentials.reset();
    m_playlist.reset();
    m_isShowingCachedLibrary = false;
    m_isBackgroundRefreshing = false;
    m_backgroundRefreshError.reset();
}

} // namespace nimbral
