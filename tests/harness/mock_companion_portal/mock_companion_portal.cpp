/*
 * Plays the companion portal on a local HTTP server, with a mock Xtream server beside it. A device
 * first bootstraps with an id and a secret; sync and pairing requests then have to carry the same
 * pair in their headers. Sync hands out one M3U playlist served by this same server and one Xtream
 * account on the other. Dropping the M3U playlist changes what later syncs return, and the secrets
 * received are kept for inspection.
 */
#include "mock_companion_portal.h"

#include "core/json/json.h"
#include "core/time/clock.h"
#include "domain/models/cloud_synced_playlist.h"

#include <QUrl>
#include <QUrlQuery>
#include <chrono>

namespace nimbral::testing {

namespace {

const QString kPlaylistPath = QStringLiteral("/playlists/family.m3u");
const QString kOwnerEmailMasked = QStringLiteral("vi***@mock-portal.test");

ScriptedResponse jsonAnswer(int status, const json::Json &body) {
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = json::dump(body);
    return response;
}

// Shared by sync and pairing. The answer is the same for an unknown device, a missing key and a
// wrong key.
ScriptedResponse notRegistered() {
    return jsonAnswer(401, json::Json{{"error", "DEVICE_NOT_REGISTERED"},
                                      {"message", "This device is not registered with the companion portal."}});
}

// A body that does not parse, or is no JSON object, becomes an empty object, so handlers can look
// up fields without checking first.
json::Json bodyOf(const RecordedRequest &request) {
    json::ParseResult parsed = json::parseLenient(QString::fromUtf8(request.body));
    return parsed.ok() && parsed.value.is_object() ? parsed.value : json::Json::object();
}

// A missing field reads as an empty string, and callers treat the two alike.
QString textOf(const json::Json &body, const char *key) {
    return json::textForm(body, key).value_or(QString());
}

// The device is reported as linked from its first bootstrap on, so a client can sync without
// pairing first.
json::Json deviceObject(const QString &deviceId) {
    return json::Json{{"deviceId", json::fromText(deviceId)},
                      {"nickname", "Loopback Test PC"},
                      {"isLinked", true},
                      {"ownerEmailMasked", json::fromText(kOwnerEmailMasked)}};
}

} // namespace

// The Xtream server starts before the routes exist, so a sync can already name its address. The
// handlers capture this object, which must therefore stay in place while the server answers.
MockCompanionPortal::MockCompanionPortal() : m_xtream(MockXtreamServer::start(MockXtreamFixtureSet::runtime())) {
    m_http.route(QStringLiteral("/api/device/bootstrap"),
                 [this](const RecordedRequest &request) { return _bootstrap(request); });
    m_http.route(QStringLiteral("/api/device/sync"), [this](const RecordedRequest &request) { return _sync(request); });
    m_http.route(QStringLiteral("/api/device/pairing-session"),
                 [this](const RecordedRequest &request) { return _pairingSession(request); });
    m_http.route(kPlaylistPath, [this](const RecordedRequest &request) { return _servedPlaylist(request); });
}

// Takes effect from the next sync and is not undone here; calling it again returns the same id.
// The id is derived by the application's own playlist model, so it matches the one the client
// computes for this playlist.
QString MockCompanionPortal::dropM3uPlaylist() {
    m_m3uDropped = true;
    return CloudSyncedPlaylist(CloudSyncedPlaylist::Fields{.id = kM3uPlaylistId}).internalSourceId();
}

// Besides checking, this records the secrets the request carries, in the header and in the body.
// That happens before the verdict, so refused requests leave theirs too.
bool MockCompanionPortal::_isRegistered(const RecordedRequest &request) {
    const QString deviceId = QString::fromUtf8(request.header("x-nimbral-device-id"));
    const QString key = QString::fromUtf8(request.header("x-nimbral-device-key"));
    // A request without the header records an empty entry, which readers of the collection have to
    // skip.
    m_receivedSecrets.insert(key);
    const json::Json body = bodyOf(request);
    if (const QString secret = textOf(body, "deviceSecret"); !secret.isEmpty()) m_receivedSecrets.insert(secret);
    const auto found = m_secretByDevice.constFind(deviceId);
    // The order matters: the iterator may be dereferenced only after the comparison with the end.
    return found != m_secretByDevice.constEnd() && !key.isEmpty() && *found == key;
}

ScriptedResponse MockCompanionPortal::_bootstrap(const RecordedRequest &request) {
    const json::Json body = bodyOf(request);
    const QString deviceId = textOf(body, "deviceId");
    const QString secret = textOf(body, "deviceSecret");
    // Recorded before validation, so a secret sent with a refused bootstrap is kept as well.
    m_receivedSecrets.insert(secret);
    m_receivedSecrets.insert(QString::fromUtf8(request.header("x-nimbral-device-key")));
    if (deviceId.isEmpty() || secret.isEmpty())
        return jsonAnswer(400, json::Json{{"error", "INVALID_REQUEST"}, {"message", "deviceId and deviceSecret"}});
    // Bootstrapping the same id again replaces its secret; requests with the earlier key then get
    // a 401.
    m_secretByDevice.insert(deviceId, secret);
    return jsonAnswer(200, json::Json{{"device", deviceObject(deviceId)}});
}

ScriptedResponse MockCompanionPortal::_sync(const RecordedRequest &request) {
    if (!_isRegistered(request)) return notRegistered();
    json::Json playlists = json::Json::array();
    if (!m_m3uDropped) {
        // The password travels in the query, where _servedPlaylist looks for it. It is joined
        // without escaping, so it must consist of characters that are plain in a URL.
        const QString address = m_http.url(kPlaylistPath + QStringLiteral("?password=") + kM3uPassword);
        playlists.push_back(json::Json{{"id", json::fromText(kM3uPlaylistId)},
                                       {"name", "Cloud Family M3U"},
                                       {"sourceType", "m3u"},
                                       {"credentials", {{"m3uUrl", json::fromText(address)}}}});
    }
    // The credentials come from the running mock's own fixtures, so the account handed out is the
    // one that server knows. This playlist stays in the sync after the M3U one is dropped.
    const MockXtreamAccount &account = m_xtream->fixtures().account();
    playlists.push_back(json::Json{{"id", json::fromText(kXtreamPlaylistId)},
                                   {"name", "Cloud Sports Xtream"},
                                   {"sourceType", "xtream"},
                                   {"credentials",
                                    {{"serverUrl", json::fromText(m_xtream->address())},
                                     {"username", json::fromText(account.username)},
                                     {"password", json::fromText(account.password)}}}});
    // The header is used because _isRegistered has just matched this id to its key; the body need
    // not repeat it.
    const QString deviceId = QString::fromUtf8(request.header("x-nimbral-device-id"));
    return jsonAnswer(
        200,
        json::Json{{"device", deviceObject(deviceId)}, {"syncAllowed", true}, {"playlists", std::move(playlists)}});
}

ScriptedResponse MockCompanionPortal::_pairingSession(const RecordedRequest &request) {
    if (!_isRegistered(request)) return notRegistered();
    const json::Json body = bodyOf(request);
    // Ten minutes from the real clock. "ttlSeconds" below states the same span, 10 * 60 = 600, so
    // the two must change together.
    const Instant expiresAt = SystemClock().now() + std::chrono::minutes(10);
    return jsonAnswer(200,
                      json::Json{{"sessionId", json::fromText(kSessionId)},
                                 {"intent", json::fromText(textOf(body, "intent"))},
                                 {"pairingCode", "PAIR-7F3A-51C2"},
                                 {"matchingConfirmationCode", "K7M2Q9XD"},
                                 {"qrTargetUrl", json::fromText(m_http.url(QStringLiteral("/pair/") + kSessionId))},
                                 {"expiresAt", json::fromText(expiresAt.toUtc().toIso())},
                                 {"ttlSeconds", 600}});
}

ScriptedResponse MockCompanionPortal::_servedPlaylist(const RecordedRequest &request) const {
    // The request target holds only path and query, so a dummy scheme and host are put in front to
    // make a full URL. For "/list?password=x" the query is "password=x".
    const QUrlQuery query(QUrl::fromEncoded("http://host" + request.target).query());
    if (query.queryItemValue(QStringLiteral("password")) != kM3uPassword) {
        ScriptedResponse refused;
        refused.status = 403;
        return refused;
    }
    ScriptedResponse playlist;
    playlist.headers = {{"Content-Type", "audio/x-mpegurl"}};
    QByteArray text = "#EXTM3U\n";
    // Each entry is an #EXTINF line, with the name after the comma, followed by its address.
    // Spaces become underscores there, so "Family Cartoons" points to
    // "/streams/Family_Cartoons.ts".
    for (const char *name : {"Family Cartoons", "Family Documentaries", "Family Movies Live"}) {
        text += QByteArray("#EXTINF:-1 group-title=\"Cloud Family\",") + name + "\n";
        text += m_http
                    .url(QStringLiteral("/streams/") + QString::fromLatin1(name).replace(u' ', u'_') +
                         QStringLiteral(".ts"))
                    .toUtf8() +
                "\n";
    }
    playlist.body = text;
    return playlist;
}

} // namespace nimbral::testing
