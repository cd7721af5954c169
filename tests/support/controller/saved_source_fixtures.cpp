/*
 * Builds a loopback Xtream account, saved records and secrets, and can make such an account the
 * active one in a controller. xtreamSecret takes its values from loopbackCredentials, and
 * hydrateXtream turns a secret back into credentials, passing in the record's preferred stream
 * format because the secret is built without one.
 */
#include "support/controller/saved_source_fixtures.h"

#include "support/controller/player_controller_peer.h"

namespace nimbral::testing {

XtreamCredentials loopbackCredentials(const QString &username) {
    return {QStringLiteral("http://127.0.0.1:9"), username, QStringLiteral("pw_loopback9"), XtreamStreamFormat::mpegTs};
}

SavedSourceRecord savedRecord(const QString &id, SavedSourceKind kind, std::optional<QString> localFilePath,
                              bool rememberOnDevice) {
    return SavedSourceRecord({.sourceId = id,
                              .playlistName = QStringLiteral("Saved ") + id,
                              .kind = kind,
                              .sanitizedOriginSummary = QStringLiteral("127.0.0.1"),
                              .localFilePath = std::move(localFilePath),
                              .rememberOnDevice = rememberOnDevice});
}

SavedSourceSecret xtreamSecret(const QString &id) {
    const XtreamCredentials credentials = loopbackCredentials();
    return SavedSourceSecret({.sourceId = id,
                              .xtreamServerUrl = credentials.serverUrl,
                              .xtreamUsername = credentials.username,
                              .xtreamPassword = credentials.password});
}

void hydrateXtream(PlayerControllerPeer &controller, const SavedSourceRecord &record, const SavedSourceSecret &secret) {
    const std::optional<XtreamCredentials> credentials = secret.toXtreamCredentials(record.preferredFormat());
    // A secret that yields no credentials leaves the controller's current descriptor and account
    // as they were.
    if (!credentials) return;
    ImportSourceDescriptor descriptor;
    descriptor.kind = ImportSourceKind::xtream;
    descriptor.existingSourceId = record.sourceId();
    descriptor.playlistName = record.playlistName();
    descriptor.rememberOnDevice = record.rememberOnDevice();
    descriptor.credentials = credentials;
    // Both members get the same account. Neither m_activeSourceId nor the saved records are
    // touched here, so a test that needs them sets them itself.
    controller.m_activeSourceDescriptor = descriptor;
    controller.m_activeXtreamCredentials = credentials;
}

} // namespace nimbral::testing
