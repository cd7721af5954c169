/*
 * Supplies matching accounts, libraries, records and secrets, plus one helper for a controller and
 * one for a recorded vault. savedSecret picks its fields by the kind of the record passed in, so a
 * record from storedRecord and its secret agree on the id and the kind of source.
 */
#include "support/controller/source_fixtures.h"

#include "support/controller/document_builder.h"
#include "support/controller/player_controller_peer.h"
#include "support/controller/recording_source_vault.h"

namespace nimbral::testing {

// The values repeat those in kGetPhpUrl by hand and are not parsed from it, so a change to one has
// to be made in the other.
XtreamCredentials xtreamAccount() {
    return {QStringLiteral("http://tv.example.test:8080"), QStringLiteral("alice"), QStringLiteral("hunter22"),
            XtreamStreamFormat::mpegTs};
}

PlaylistDocumentPtr libraryDocument(PlaylistSourceType sourceType, const QString &title) {
    return DocumentBuilder()
        .title(title)
        .sourceType(sourceType)
        .channel("c1", "News")
        .channel("c2", "News")
        .channel("c3", "Sport")
        .movie("m1", "Drama")
        .movie("m2", "Comedy")
        .series("s1", "Crime")
        .build();
}

SavedSourceRecord storedRecord(const QString &sourceId, SavedSourceKind kind, bool rememberOnDevice,
                               const QString &name) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = sourceId;
    fields.playlistName = name;
    fields.kind = kind;
    fields.sanitizedOriginSummary = QStringLiteral("HTTP • tv.example.test");
    if (kind == SavedSourceKind::m3uFile) fields.localFilePath = kPlaylistPath;
    fields.rememberOnDevice = rememberOnDevice;
    // Fixed times keep comparisons repeatable; the refresh lies 500,000 ms, or 500 seconds, after
    // the creation.
    fields.createdAt = Instant::fromMillis(1'700'000'000'000, true);
    fields.lastRefreshAt = Instant::fromMillis(1'700'000'500'000, true);
    return SavedSourceRecord(std::move(fields));
}

SavedSourceSecret savedSecret(const SavedSourceRecord &record, std::optional<QString> xmltvUrl) {
    SavedSourceSecret::Fields fields;
    fields.sourceId = record.sourceId();
    if (record.kind() == SavedSourceKind::m3uUrl) fields.remoteM3uUrl = kPlaylistUrl;
    if (record.kind() == SavedSourceKind::xtream) {
        const XtreamCredentials account = xtreamAccount();
        fields.xtreamServerUrl = account.serverUrl;
        fields.xtreamUsername = account.username;
        fields.xtreamPassword = account.password;
    }
    fields.xmltvUrl = std::move(xmltvUrl);
    return SavedSourceSecret(std::move(fields));
}

void showSource(PlayerControllerPeer &controller, const QString &sourceId) {
    // The id is in place before the document is applied. The source must already have an entry in
    // m_documentsBySource, since the lookup result is dereferenced directly.
    controller.m_activeSourceId = sourceId;
    controller._applyLoadedPlaylist(*controller.m_documentsBySource.find(sourceId), false, false, false);
}

QStringList savedSourceVaultCalls(const RecordingSourceVault &vault) {
    QStringList calls = vault.script.calls();
    // Works on a copy, so the vault keeps its full record. The opening parenthesis in each prefix
    // ties the match to the whole operation name; the remaining calls keep their order.
    calls.removeIf([](const QString &call) {
        return call.startsWith(u"loadUserActivity(") || call.startsWith(u"loadEpgCache(") ||
               call.startsWith(u"saveEpgCache(");
    });
    return calls;
}

} // namespace nimbral::testing
