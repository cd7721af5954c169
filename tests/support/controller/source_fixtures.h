#pragma once

#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/xtream_credentials.h"

#include <QString>
#include <QStringList>
#include <optional>

// Saved sources, accounts and libraries for the import and saved-source tests. Addresses use reserved
// names: nothing here is ever requested.
namespace nimbral::testing {

inline const QString kPlaylistUrl = QStringLiteral("http://tv.example.test/lists/news.m3u");
inline const QString kPlaylistPath = QStringLiteral("/media/playlists/news.m3u");
// An Xtream account's playlist address: user "alice", password "hunter22", MPEG-TS.
inline const QString kGetPhpUrl =
    QStringLiteral("http://tv.example.test:8080/get.php?username=alice&password=hunter22&type=m3u_plus&output=ts");

// The account kGetPhpUrl names.
XtreamCredentials xtreamAccount();

// 3 channels, 2 movies and 1 series of the given type, titled `title`.
PlaylistDocumentPtr libraryDocument(PlaylistSourceType sourceType = PlaylistSourceType::remoteUrl,
                                    const QString &title = QStringLiteral("Loaded title"));

// A saved source as the vault index holds it, created at a fixed moment.
SavedSourceRecord storedRecord(const QString &sourceId, SavedSourceKind kind, bool rememberOnDevice = true,
                               const QString &name = QStringLiteral("Saved name"));
// Its secret: the address for m3uUrl, the account for xtream, nothing else for m3uFile.
SavedSourceSecret savedSecret(const SavedSourceRecord &record, std::optional<QString> xmltvUrl = std::nullopt);

class PlayerControllerPeer;
class RecordingSourceVault;

// Shows a source whose library is in memory as an import would have left it.
void showSource(PlayerControllerPeer &controller, const QString &sourceId);

// The vault calls of the saved-source operations themselves: the user activity switch and the guide load
// they trigger read and write their own files (activity, guide cache), checked with those concerns.
QStringList savedSourceVaultCalls(const RecordingSourceVault &vault);

} // namespace nimbral::testing
