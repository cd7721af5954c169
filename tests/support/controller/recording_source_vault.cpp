/*
 * Puts a recording gate in front of a real SourceVaultStorage. Every coroutine defined here first
 * awaits script.enter, giving it the operation's bare name and the text of the call, and goes on
 * to the storage only when that await returns normally; an exception from it leaves the storage
 * uncalled. Arguments are taken by value, so they live in the coroutine frame however long a call
 * is held.
 */
#include "support/controller/recording_source_vault.h"

#include "core/async/operation_token.h"

#include "infrastructure/storage/data_protector.h"

namespace nimbral::testing {

namespace {

// An operation "loadSecret" with id "src_a" gives "loadSecret(src_a)", and an empty id gives
// "loadSecret()". The operation is read as Latin-1, so it should stay plain ASCII.
QString withId(const char *operation, const QString &sourceId) {
    return QString::fromLatin1(operation) + u'(' + sourceId + u')';
}

} // namespace

// m_root is declared before m_storage, so the temporary directory exists when both paths are built
// from it, and on destruction the storage goes before the directory is removed. Swapping the two
// members would break both.
RecordingSourceVault::RecordingSourceVault(SafeLogger &logger)
    : m_storage(std::make_unique<SourceVaultStorage>(
          logger, m_root.path() + QStringLiteral("/vault"),
          std::make_shared<const DataProtector>(m_root.path() + QStringLiteral("/vault.key")))) {}

QCoro::Task<> RecordingSourceVault::saveIndex(std::vector<SavedSourceRecord> records,
                                              std::optional<QString> selectedSourceId) {
    // The text must be built before the next statement moves the selection away. Without a
    // selection it is "saveIndex()"; the records do not show in it.
    co_await script.enter(QStringLiteral("saveIndex"), withId("saveIndex", selectedSourceId.value_or(QString())));
    co_await m_storage->saveIndex(std::move(records), std::move(selectedSourceId));
}

QCoro::Task<PersistedVaultIndex> RecordingSourceVault::loadIndex() {
    // Operations without an id use the bare name as their text too, so the recorded call is
    // "loadIndex" with no parentheses.
    co_await script.enter(QStringLiteral("loadIndex"), QStringLiteral("loadIndex"));
    co_return co_await m_storage->loadIndex();
}

QCoro::Task<> RecordingSourceVault::savePlaybackPreferences(PlaybackPreferences preferences) {
    co_await script.enter(QStringLiteral("savePlaybackPreferences"), QStringLiteral("savePlaybackPreferences"));
    co_await m_storage->savePlaybackPreferences(std::move(preferences));
}

QCoro::Task<PlaybackPreferences> RecordingSourceVault::loadPlaybackPreferences() {
    co_await script.enter(QStringLiteral("loadPlaybackPreferences"), QStringLiteral("loadPlaybackPreferences"));
    co_return co_await m_storage->loadPlaybackPreferences();
}

QCoro::Task<> RecordingSourceVault::saveSecret(SavedSourceSecret secret) {
    co_await script.enter(QStringLiteral("saveSecret"), withId("saveSecret", secret.sourceId()));
    co_await m_storage->saveSecret(std::move(secret));
}

QCoro::Task<std::optional<SavedSourceSecret>> RecordingSourceVault::loadSecret(QString sourceId) {
    co_await script.enter(QStringLiteral("loadSecret"), withId("loadSecret", sourceId));
    co_return co_await m_storage->loadSecret(std::move(sourceId));
}

QCoro::Task<> RecordingSourceVault::saveLibraryCache(PlaylistDocumentPtr document, QString sourceId) {
    co_await script.enter(QStringLiteral("saveLibraryCache"), withId("saveLibraryCache", sourceId));
    co_await m_storage->saveLibraryCache(std::move(document), std::move(sourceId));
}

QCoro::Task<PlaylistDocumentPtr> RecordingSourceVault::loadLibraryCache(SavedSourceRecord record,
                                                                        std::optional<SavedSourceSecret> secret) {
    // Only the record's id is written down; whether a secret came along cannot be told from the
    // recorded call.
    co_await script.enter(QStringLiteral("loadLibraryCache"), withId("loadLibraryCache", record.sourceId()));
    co_return co_await m_storage->loadLibraryCache(std::move(record), std::move(secret));
}

QCoro::Task<> RecordingSourceVault::saveUserActivity(SourceUserActivity activity) {
    co_await script.enter(QStringLiteral("saveUserActivity"), withId("saveUserActivity", activity.sourceId()));
    co_await m_storage->saveUserActivity(std::move(activity));
}

QCoro::Task<SourceUserActivity> RecordingSourceVault::loadUserActivity(QString sourceId) {
    co_await script.enter(QStringLiteral("loadUserActivity"), withId("loadUserActivity", sourceId));
    co_return co_await m_storage->loadUserActivity(std::move(sourceId));
}

QCoro::Task<> RecordingSourceVault::saveEpgCache(SourceEpgCacheSnapshot snapshot) {
    co_await script.enter(QStringLiteral("saveEpgCache"), withId("saveEpgCache", snapshot.sourceId()));
    co_await m_storage->saveEpgCache(std::move(snapshot));
}

QCoro::Task<SourceEpgCacheSnapshot> RecordingSourceVault::loadEpgCache(QString sourceId, std::stop_token stop) {
    // This await stays outside the try block, so a cancellation thrown by the script itself is not
    // listed as a stopped read. The stop token goes only to the storage.
    co_await script.enter(QStringLiteral("loadEpgCache"), withId("loadEpgCache", sourceId));
    try {
        // sourceId is passed without a move because the handler below still needs it.
        QCoro::Task<SourceEpgCacheSnapshot> reading = m_storage->loadEpgCache(sourceId, std::move(stop));
        co_return co_await reading;
    } catch (const OperationCanceledException &) {
        // Other exceptions pass by unrecorded. The same source is appended again for each stopped
        // read, and the rethrow lets the caller see the cancellation.
        stoppedEpgCacheReads.append(sourceId);
        throw;
    }
}

QCoro::Task<std::optional<UnreadableFiles>>
RecordingSourceVault::findMendableReadFailure(std::optional<QString> sourceId) {
    co_await script.enter(QStringLiteral("findMendableReadFailure"),
                          withId("findMendableReadFailure", sourceId.value_or(QString())));
    co_return co_await m_storage->findMendableReadFailure(std::move(sourceId));
}

QCoro::Task<> RecordingSourceVault::deleteSourceArtifacts(QString sourceId) {
    co_await script.enter(QStringLiteral("deleteSourceArtifacts"), withId("deleteSourceArtifacts", sourceId));
    co_await m_storage->deleteSourceArtifacts(std::move(sourceId));
}

QCoro::Task<OrderedSet<QString>> RecordingSourceVault::listPersistedCloudSourceIds() {
    co_await script.enter(QStringLiteral("listPersistedCloudSourceIds"), QStringLiteral("listPersistedCloudSourceIds"));
    co_return co_await m_storage->listPersistedCloudSourceIds();
}

} // namespace nimbral::testing
