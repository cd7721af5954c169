/*
 * Passes each vault call on to the one SourceVaultStorage the adapter refers to. The adapter keeps
 * no state, takes no lock and catches nothing, so the order, overlap and failures of calls are as
 * the storage makes them. The methods that return a task are plain functions, not coroutines: they
 * return the storage's own task, so no second coroutine frame stands between it and the awaiting
 * caller.
 */
#include "application/services/source_vault.h"

#include "infrastructure/storage/source_vault_storage.h"

namespace nimbral {

QString SourceVaultStorageAdapter::directory() const {
    return m_storage.directory();
}

bool SourceVaultStorageAdapter::hasSavesUnderWay() const {
    return m_storage.hasSavesUnderWay();
}

QStringList SourceVaultStorageAdapter::savesUnderWay() const {
    return m_storage.savesUnderWay();
}

// Both arguments arrive by value and are moved on, so the record list is not copied here; an empty
// selectedSourceId is handed on as empty.
QCoro::Task<> SourceVaultStorageAdapter::saveIndex(std::vector<SavedSourceRecord> records,
                                                   std::optional<QString> selectedSourceId) {
    return m_storage.saveIndex(std::move(records), std::move(selectedSourceId));
}

QCoro::Task<PersistedVaultIndex> SourceVaultStorageAdapter::loadIndex() {
    return m_storage.loadIndex();
}

QCoro::Task<> SourceVaultStorageAdapter::savePlaybackPreferences(PlaybackPreferences preferences) {
    return m_storage.savePlaybackPreferences(std::move(preferences));
}

QCoro::Task<PlaybackPreferences> SourceVaultStorageAdapter::loadPlaybackPreferences() {
    return m_storage.loadPlaybackPreferences();
}

QCoro::Task<> SourceVaultStorageAdapter::saveSecret(SavedSourceSecret secret) {
    return m_storage.saveSecret(std::move(secret));
}

QCoro::Task<std::optional<SavedSourceSecret>> SourceVaultStorageAdapter::loadSecret(QString sourceId) {
    return m_storage.loadSecret(std::move(sourceId));
}

QCoro::Task<> SourceVaultStorageAdapter::saveLibraryCache(PlaylistDocumentPtr document, QString sourceId) {
    return m_storage.saveLibraryCache(std::move(document), std::move(sourceId));
}

// An absent secret is passed on as absent. It is not looked up with loadSecret() first, so a
// caller that has one must supply it.
QCoro::Task<PlaylistDocumentPtr> SourceVaultStorageAdapter::loadLibraryCache(SavedSourceRecord record,
                                                                             std::optional<SavedSourceSecret> secret) {
    return m_storage.loadLibraryCache(std::move(record), std::move(secret));
}

QCoro::Task<> SourceVaultStorageAdapter::saveUserActivity(SourceUserActivity activity) {
    return m_storage.saveUserActivity(std::move(activity));
}

QCoro::Task<SourceUserActivity> SourceVaultStorageAdapter::loadUserActivity(QString sourceId) {
    return m_storage.loadUserActivity(std::move(sourceId));
}

QCoro::Task<> SourceVaultStorageAdapter::saveEpgCache(SourceEpgCacheSnapshot snapshot) {
    return m_storage.saveEpgCache(std::move(snapshot));
}

// The default stop token in the header has no stop state, so a load started without a token can
// never be asked to stop through it.
QCoro::Task<SourceEpgCacheSnapshot> SourceVaultStorageAdapter::loadEpgCache(QString sourceId, std::stop_token stop) {
    return m_storage.loadEpgCache(std::move(sourceId), std::move(stop));
}

QCoro::Task<std::optional<UnreadableFiles>>
SourceVaultStorageAdapter::findMendableReadFailure(std::optional<QString> sourceId) {
    return m_storage.findMendableReadFailure(std::move(sourceId));
}

QCoro::Task<> SourceVaultStorageAdapter::deleteSourceArtifacts(QString sourceId) {
    return m_storage.deleteSourceArtifacts(std::move(sourceId));
}

QCoro::Task<OrderedSet<QString>> SourceVaultStorageAdapter::listPersistedCloudSourceIds() {
    return m_storage.listPersistedCloudSourceIds();
}

} // namespace nimbral
