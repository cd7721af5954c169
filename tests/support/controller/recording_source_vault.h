#pragma once

#include "application/services/source_vault.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "support/call_script.h"

#include <QTemporaryDir>
#include <memory>

namespace nimbral {
class SafeLogger;
}

namespace nimbral::testing {

// A real vault in a temporary directory of its own, with its own key file beside it, whose calls are
// recorded in `script` (text such as "saveUserActivity(src_a)") and can be held or failed by name before
// they reach the files.
class RecordingSourceVault final : public SourceVault {
public:
    // The logger must outlive the vault.
    explicit RecordingSourceVault(SafeLogger &logger);

    CallScript script;
    // The sources whose guide cache read was stopped before its end.
    QStringList stoppedEpgCacheReads;

    SourceVaultStorage &storage() { return *m_storage; }
    // The vault directory's parent, which also holds the key file.
    QString root() const { return m_root.path(); }
    QString preferencesFile() const { return m_storage->_preferencesFile(); }

    QString directory() const override { return m_storage->directory(); }
    bool hasSavesUnderWay() const override { return m_storage->hasSavesUnderWay(); }
    QStringList savesUnderWay() const override { return m_storage->savesUnderWay(); }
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
    QTemporaryDir m_root;
    std::unique_ptr<SourceVaultStorage> m_storage;
};

} // namespace nimbral::testing
