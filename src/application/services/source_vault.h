#pragma once

#include "domain/models/ordered_map.h"
#include "domain/models/playback_preferences.h"
#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/source_epg_cache_snapshot.h"
#include "domain/models/source_user_activity.h"
#include "domain/models/unreadable_files.h"
#include "infrastructure/storage/persisted_vault_index.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>
#include <vector>

namespace nimbral {

class SourceVaultStorage;

// The on-device vault as the controller uses it: the index, the preferences file and the four protected
// files of each source. Saves pass their failures on; loads give defaults instead of failing.
class SourceVault {
public:
    virtual ~SourceVault() = default;

    virtual QString directory() const = 0;
    // True while a save asked for has not yet ended.
    virtual bool hasSavesUnderWay() const = 0;
    // The files of the saves under way, relative to the vault's directory.
    virtual QStringList savesUnderWay() const = 0;

    virtual QCoro::Task<> saveIndex(std::vector<SavedSourceRecord> records,
                                    std::optional<QString> selectedSourceId) = 0;
    virtual QCoro::Task<PersistedVaultIndex> loadIndex() = 0;
    virtual QCoro::Task<> savePlaybackPreferences(PlaybackPreferences preferences) = 0;
    virtual QCoro::Task<PlaybackPreferences> loadPlaybackPreferences() = 0;

    virtual QCoro::Task<> saveSecret(SavedSourceSecret secret) = 0;
    virtual QCoro::Task<std::optional<SavedSourceSecret>> loadSecret(QString sourceId) = 0;
    virtual QCoro::Task<> saveLibraryCache(PlaylistDocumentPtr document, QString sourceId) = 0;
    virtual QCoro::Task<PlaylistDocumentPtr> loadLibraryCache(SavedSourceRecord record,
                                                              std::optional<SavedSourceSecret> secret) = 0;
    virtual QCoro::Task<> saveUserActivity(SourceUserActivity activity) = 0;
    virtual QCoro::Task<SourceUserActivity> loadUserActivity(QString sourceId) = 0;
    virtual QCoro::Task<> saveEpgCache(SourceEpgCacheSnapshot snapshot) = 0;
    virtual QCoro::Task<SourceEpgCacheSnapshot> loadEpgCache(QString sourceId, std::stop_token stop = {}) = 0;
    // Why the index (no id) or a source's protected files cannot be read, when the user can mend the cause;
    // none otherwise. Never fails.
    virtual QCoro::Task<std::optional<UnreadableFiles>> findMendableReadFailure(std::optional<QString> sourceId) = 0;

    virtual QCoro::Task<> deleteSourceArtifacts(QString sourceId) = 0;
    virtual QCoro::Task<OrderedSet<QString>> listPersistedCloudSourceIds() = 0;
};

// The start-up's vault storage; it must outlive the adapter.
class SourceVaultStorageAdapter final : public SourceVault {
public:
    explicit SourceVaultStorageAdapter(SourceVaultStorage &storage) : m_storage(storage) {}

    QString directory() const override;
    bool hasSavesUnderWay() const override;
    QStringList savesUnderWay() const override;
    QCoro::Task<> saveIndex(std::vector<SavedSourceRecord> records, std::optional<QString> selectedSourceId) override;
    QCoro::Task<PersistedVaultIndex> loadIndex() override;
    QCoro::Task<> savePlaybackPreferences(PlaybackPreferences preferences) override;
    QCoro::Task<PlaybackPreferences> loadPlaybackPreferences() override;
    QCoro::Task<> saveSecret(SavedSourceSecret secret) override;
    QCoro::Task<std::optional<SavedSourceSecret>> loadSecret(QString sourceId) override;
    QCoro::Task<> saveLibraryCache(PlaylistDocumentPtr document, QString sourceId) override;
    QCoro::Task<PlaylistDocumentPtr> loadLibraryCache(SavedSourceRecord record,
                                                      std::optional<SavedSourceSecret> secret) override;
    QCoro::Task<> saveUserActivity(SourceUserActivity activity) override;
    QCoro::Task<SourceUserActivity> loadUserActivity(QString sourceId) override;
    QCoro::Task<> saveEpgCache(SourceEpgCacheSnapshot snapshot) override;
    QCoro::Task<SourceEpgCacheSnapshot> loadEpgCache(QString sourceId, std::stop_token stop = {}) override;
    QCoro::Task<std::optional<UnreadableFiles>> findMendableReadFailure(std::optional<QString> sourceId) override;
    QCoro::Task<> deleteSourceArtifacts(QString sourceId) override;
    QCoro::Task<OrderedSet<QString>> listPersistedCloudSourceIds() override;

private:
    SourceVaultStorage &m_storage;
};

} // namespace nimbral
