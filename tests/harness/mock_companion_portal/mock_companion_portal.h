#pragma once

#include "harness/mock_xtream_server.h"
#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>

namespace nimbral::testing {

// The companion portal on 127.0.0.1 as the verification runs reach it: it registers any device, links it to
// an account, creates "playlists" pairing sessions and syncs two cloud playlists on loopback: an M3U
// playlist it serves itself behind a password, and an Xtream account on a mock Xtream server it runs.
// Requests of a device it has not registered with the same key are refused as not registered.
class MockCompanionPortal {
public:
    static inline const QString kM3uPlaylistId = QStringLiteral("mock-m3u-family");
    static inline const QString kXtreamPlaylistId = QStringLiteral("mock-xtream-sports");
    static inline const QString kSessionId = QStringLiteral("mock-session-7f3a");
    // Needed to read the served playlist; it must never show in a log line or an output file.
    static inline const QString kM3uPassword = QStringLiteral("cloud_m3u_cipher_2961");

    MockCompanionPortal();

    QString baseUrl() const { return m_http.baseUrl(); }
    // Every device key a request carried, in its header or its body.
    const QSet<QString> &receivedDeviceSecrets() const { return m_receivedSecrets; }
    // From now on the sync lists only the Xtream account; gives the local id of the dropped playlist.
    QString dropM3uPlaylist();

private:
    ScriptedResponse _bootstrap(const RecordedRequest &request);
    ScriptedResponse _sync(const RecordedRequest &request);
    ScriptedResponse _pairingSession(const RecordedRequest &request);
    ScriptedResponse _servedPlaylist(const RecordedRequest &request) const;
    // The device of a request whose id and key match a registration; none otherwise.
    bool _isRegistered(const RecordedRequest &request);

    LoopbackHttpServer m_http;
    std::unique_ptr<MockXtreamServer> m_xtream;
    QHash<QString, QString> m_secretByDevice;
    QSet<QString> m_receivedSecrets;
    bool m_m3uDropped = false;
};

} // namespace nimbral::testing
