/*
 * Records a finished import in memory and in the vault, and answers questions about the sources
 * saved so far. Recording first puts away the activity of the source being left, then updates the
 * maps and the record list, then writes the vault, with the index last. The lookups let an
 * address, file or account be matched to a source that already exists. Secrets are held in a map
 * that fills from imports and from vault reads, and the address and account lookups see only what
 * that map holds. A saved record and its secret together yield the descriptor that a refresh runs
 * from.
 */
#include "application/player_controller.h"
#include "core/text/text.h"
#include "domain/models/cloud_synced_playlist.h"

namespace nimbral {

namespace {

// Only the stored side is trimmed here, so callers trim theirs once before the loop. A stored "
// tv1 " equals "tv1"; an absent value matches nothing, not even an empty string.
bool trimmedEquals(const std::optional<QString> &stored, const QString &trimmed) {
    return stored && text::trim(*stored) == trimmed;
}

QString savingText(const PlaylistDocument &document) {
    // Each arg() fills the lowest marker left, so the calls must stay in the order channels,
    // movies, series.
    return QStringLiteral("Saving — Caching %1 channels, %2 movies & %3 series locally...")
        .arg(document.channels().size())
        .arg(document.movies().size())
        .arg(document.series().size());
}

} // namespace

// ------------------------------------------------------------------------------ recording an import

QCoro::Task<> PlayerController::_recordAndPersistSource(PlaylistDocumentPtr document, ImportProgress onPhase,
                                                        SavedSourceRecord record, SavedSourceSecret secret,
                                                        bool silentBackground, std::shared_ptr<OperationToken> token) {
    const std::weak_ptr<bool> alive = m_alive;
    // The alive flag is tested first, because the tracker is a member and gone with the
    // controller.
    const auto current = [this, &alive, &token] { return !alive.expired() && m_importTracker.isCurrent(token); };
    if (!current()) co_return;
    // The import is done: the end of the process waits for its saves, which follow the activity's switch.
    const async::PendingCount::Ticket underWay = m_changesUnderWay.take(QStringLiteral("recording a source"));
    const QString id = record.sourceId();

    // The progress and activity of the source being left are put away while m_activeSourceId still
    // names it; after the switch below they would be filed under the new id.
    if (m_activeSourceId && *m_activeSourceId != id) {
        co_await _commitActiveVodProgress(true, false, false);
        if (!current()) co_return;
        m_activeVodContext.reset();
        // Tested again because the active source may have changed during the commit.
        if (m_activeSourceId && *m_activeSourceId != id)
            m_userActivityBySource.insertOrAssign(*m_activeSourceId, _snapshotCurrentUserActivity(*m_activeSourceId));
    }
    // No active source counts as a switch too, since an empty optional differs from the id.
    const bool switched = m_activeSourceId != id;
    m_activeSourceId = id;
    if (switched || !m_userActivityBySource.contains(id)) {
        co_await _loadAndActivateUserActivityForSource(id);
        if (!current()) co_return;
    }

    // From here to the end of the list update nothing suspends, so no other task sees the secret
    // without its document or record. The secret is copied, as it is moved into the vault later.
    m_secretsBySource.insertOrAssign(id, secret);
    m_documentsBySource.insertOrAssign(id, document);
    const auto sameId = [&id](const SavedSourceRecord &saved) { return saved.sourceId() == id; };
    const auto existing = std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(), sameId);
    // Replacing in place keeps the source's position, which matters because the first remembered
    // record can become the selected one.
    if (existing != m_savedSourceRecords.end())
        *existing = record;
    else
        m_savedSourceRecords.push_back(record);

    std::optional<QString> selectedId;
    if (record.rememberOnDevice()) {
        const QString text = savingText(*document);
        if (!silentBackground && m_isPlaylistLoading) _setPlaylistLoading(ImportPhase::saving, text);
        if (onPhase) onPhase(ImportPhase::saving, text);
        // The callback is outside code and may have ended the controller, whose vault is needed
        // next.
        if (alive.expired()) co_return;
        co_await m_vault->saveSecret(std::move(secret));
        // Asked after each write, since the source may have been removed or the import replaced
        // meanwhile. A true answer ends the recording before the index is written.
        if (co_await _isImportSaveOver(id, token)) co_return;
        co_await m_vault->saveLibraryCache(document, id);
        if (co_await _isImportSaveOver(id, token)) co_return;
        selectedId = m_activeSourceId;
    } else {
        // A source that is not remembered leaves nothing in the vault, also when it was remembered before.
        co_await m_vault->deleteSourceArtifacts(id);
        if (!current()) co_return;
        // The index then selects the first remembered source: with A not remembered and B
        // remembered it names B, and with none remembered it names nothing.
        for (const SavedSourceRecord &saved : m_savedSourceRecords) {
            if (!saved.rememberOnDevice()) continue;
            selectedId = saved.sourceId();
            break;
        }
    }
    co_await m_vault->saveIndex(m_savedSourceRecords, std::move(selectedId));
}

// True tells the caller to stop. Removal is checked before the token, because an import that is no
// longer current must still delete what it wrote for a removed source.
QCoro::Task<bool> PlayerController::_isImportSaveOver(QString sourceId, std::shared_ptr<OperationToken> token) {
    const std::weak_ptr<bool> alive = m_alive;
    if (alive.expired()) co_return true;
    if (!_savedSourceRecord(sourceId)) {
        // Removed while this import wrote it: what the import wrote after the removal goes too.
        co_await m_vault->deleteSourceArtifacts(std::move(sourceId));
        co_return true;
    }
    co_return !m_importTracker.isCurrent(token);
}

// ------------------------------------------------------------------------------ finding saved sources

const SavedSourceRecord *PlayerController::_savedSourceRecord(const QString &sourceId) const {
    // The pointer reaches into the vector and is valid only until the list changes, so copy the
    // record before suspending.
    for (const SavedSourceRecord &record : m_savedSourceRecords)
        if (record.sourceId() == sourceId) return &record;
    return nullptr;
}

std::optional<Instant> PlayerController::_existingCreatedAt(const QString &sourceId) const {
    const SavedSourceRecord *record = _savedSourceRecord(sourceId);
    if (!record) return std::nullopt;
    return record->createdAt();
}

// A source whose secret has not been loaded cannot match here, as the address is kept in the
// secret and not in the record. The first match in list order wins.
std::optional<QString> PlayerController::_findExistingSourceIdForUrl(const QString &address) const {
    const QString trimmed = text::trim(address);
    for (const SavedSourceRecord &record : m_savedSourceRecords) {
        if (record.sourceId().startsWith(kCloudSourcePrefix) || record.kind() != SavedSourceKind::m3uUrl) continue;
        const SavedSourceSecret *secret = m_secretsBySource.find(record.sourceId());
        if (secret && trimmedEquals(secret->remoteM3uUrl(), trimmed)) return record.sourceId();
    }
    return std::nullopt;
}

// The path is part of the record itself, so this lookup needs no secret.
std::optional<QString> PlayerController::_findExistingSourceIdForFile(const QString &path) const {
    const QString trimmed = text::trim(path);
    for (const SavedSourceRecord &record : m_savedSourceRecords)
        if (record.kind() == SavedSourceKind::m3uFile && trimmedEquals(record.localFilePath(), trimmed))
            return record.sourceId();
    return std::nullopt;
}

// The password is not compared, so an account with a changed password still finds its source.
// Letter case counts: "tv1" and "TV1" are different accounts.
std::optional<QString> PlayerController::_findExistingSourceIdForXtream(const XtreamCredentials &credentials) const {
    const QString server = text::trim(credentials.serverUrl);
    const QString username = text::trim(credentials.username);
    for (const SavedSourceRecord &record : m_savedSourceRecords) {
        if (record.sourceId().startsWith(kCloudSourcePrefix) || record.kind() != SavedSourceKind::xtream) continue;
        const SavedSourceSecret *secret = m_secretsBySource.find(record.sourceId());
        if (secret && trimmedEquals(secret->xtreamServerUrl(), server) &&
            trimmedEquals(secret->xtreamUsername(), username))
            return record.sourceId();
    }
    return std::nullopt;
}

void PlayerController::_hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &record,
                                                                   const SavedSourceSecret &secret) {
    // Built locally and moved into the member at the end, so an early return for a missing path,
    // address or account never leaves a half-filled descriptor behind.
    ImportSourceDescriptor descriptor;
    descriptor.existingSourceId = record.sourceId();
    descriptor.playlistName = record.playlistName();
    descriptor.rememberOnDevice = record.rememberOnDevice();
    switch (record.kind()) {
    case SavedSourceKind::m3uFile:
        if (!record.localFilePath() || record.localFilePath()->isEmpty()) return;
        descriptor.kind = ImportSourceKind::localFile;
        descriptor.filePath = record.localFilePath();
        // Credentials kept from an earlier Xtream source would otherwise supply the host label for
        // this one.
        m_activeXtreamCredentials.reset();
        break;
    case SavedSourceKind::m3uUrl:
        if (!secret.remoteM3uUrl() || secret.remoteM3uUrl()->isEmpty()) return;
        descriptor.kind = ImportSourceKind::remoteUrl;
        descriptor.url = secret.remoteM3uUrl();
        m_activeXtreamCredentials.reset();
        break;
    case SavedSourceKind::xtream: {
        // The account comes from the secret, the stream format from the record.
        std::optional<XtreamCredentials> credentials = secret.toXtreamCredentials(record.preferredFormat());
        if (!credentials) return;
        descriptor.kind = ImportSourceKind::xtream;
        descriptor.wasAutoDetectedXtream = record.wasAutoDetectedXtream();
        descriptor.credentials = credentials;
        m_activeXtreamCredentials = credentials;
        _rememberLastXtreamAccount(*credentials);
        break;
    }
    }
    m_activeSourceDescriptor = std::move(descriptor);
}

// A secret missing from the vault is not remembered as missing, so the next call asks again. The
// loaded value is returned even if the controller has gone, so callers test their own alive flag
// before using members.
QCoro::Task<std::optional<SavedSourceSecret>> PlayerController::getSourceSecretForEditing(QString sourceId) {
    if (const SavedSourceSecret *secret = m_secretsBySource.find(sourceId)) co_return *secret;
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<SavedSourceSecret> loaded = co_await m_vault->loadSecret(sourceId);
    if (loaded && !alive.expired()) m_secretsBySource.insertOrAssign(sourceId, *loaded);
    co_return loaded;
}

// ------------------------------------------------------------------------------ labels

std::optional<SavedSourceRecord> PlayerController::activeSourceRecord() const {
    if (!m_activeSourceId) return std::nullopt;
    const SavedSourceRecord *record = _savedSourceRecord(*m_activeSourceId);
    if (!record) return std::nullopt;
    // Returned as a copy, which callers can keep across a suspension while the list changes.
    return *record;
}

// The saved record's summary comes first, then the Xtream host, then the playlist's label. Blank
// summaries and labels are passed over, and nothing is returned when no step applies.
std::optional<QString> PlayerController::activeServerHostLabel() const {
    const std::optional<SavedSourceRecord> record = activeSourceRecord();
    if (record && !text::isBlank(record->sanitizedOriginSummary())) return text::trim(record->sanitizedOriginSummary());
    if (m_activeXtreamCredentials) return m_activeXtreamCredentials->serverHostSummary();
    if (m_playlist && !text::isBlank(m_playlist->sanitizedSourceLabel()))
        return text::trim(m_playlist->sanitizedSourceLabel());
    return std::nullopt;
}

// Blank names fall through to the next choice, and the fixed text at the end means the result is
// never empty.
QString PlayerController::activeServerDisplayName() const {
    const std::optional<SavedSourceRecord> record = activeSourceRecord();
    if (record && !text::isBlank(record->playlistName())) return text::trim(record->playlistName());
    if (m_playlist && !text::isBlank(m_playlist->title())) return text::trim(m_playlist->title());
    return QStringLiteral("Active Server");
}

} // namespace nimbral
