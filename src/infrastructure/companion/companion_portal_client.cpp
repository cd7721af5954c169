/*
 * Speaks to the companion portal in three POST calls: device bootstrap, playlist sync and pairing
 * session. Each public call builds a JSON body, passes it to _exchange and reads the returned
 * object into a result. _exchange sends through _postWithTransitionFallback, decodes and parses
 * the reply, and turns errors other than cancellation into a CompanionPortalException with a code.
 * Text that is only shown is cut to a limit and the cuts are logged, while overlong ids, codes and
 * addresses refuse the whole reply. A copy of m_alive tells a waiting coroutine whether the client
 * still exists.
 */
#include "infrastructure/companion/companion_portal_client.h"

#include "core/app_version.h"
#include "core/async/operation_token.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <optional>
#include <stdexcept>

namespace nimbral {

namespace {

const QString kBootstrapPath = QStringLiteral("/api/device/bootstrap");
const QString kSyncPath = QStringLiteral("/api/device/sync");
const QString kPairingSessionPath = QStringLiteral("/api/device/pairing-session");

const QString kPlatform = QStringLiteral("Windows 10/11 x64");
const QString kSyncDefaultNickname = QStringLiteral("Windows PC");

const QString kInsecureCode = QStringLiteral("INSECURE_PORTAL_URL");
const QString kInsecureMessage = QStringLiteral("Remote DarezaZuruvo Companion backend must use HTTPS (https://...).");
const QString kInvalidResponseCode = QStringLiteral("INVALID_RESPONSE");
const QString kNetworkCode = QStringLiteral("NETWORK_UNREACHABLE");

// Texts that differ by call. invalidResponse is for a reply that is JSON but no object,
// errorStatus stands in when a refusal carries no message, and networkLogPrefix goes only to the
// log.
struct OperationTexts {
    QString invalidResponse;
    QString errorStatus;
    QString networkLogPrefix;
    QString reply; // names the reply in the log
};

OperationTexts textsOf(CompanionPortalClient::Operation operation) {
    switch (operation) {
    case CompanionPortalClient::Operation::Bootstrap:
        return {QStringLiteral("Unexpected response from DarezaZuruvo Companion Server."),
                QStringLiteral("Device bootstrap failed on server."),
                QStringLiteral("Device bootstrap network error: "), QStringLiteral("Device bootstrap reply")};
    case CompanionPortalClient::Operation::Sync:
        return {QStringLiteral("Invalid sync response from companion server."),
                QStringLiteral("Failed to synchronize playlists."), QStringLiteral("Playlist sync network error: "),
                QStringLiteral("Playlist sync reply")};
    case CompanionPortalClient::Operation::PairingSession:
        return {QStringLiteral("Invalid pairing session response from server."),
                QStringLiteral("Could not create QR pairing session."),
                QStringLiteral("Pairing session network error: "), QStringLiteral("Pairing session reply")};
    }
    return {};
}

// "The companion server sent a device id longer than 200 characters."
QString overlongText(const QString &what, qsizetype limit) {
    return QStringLiteral("The companion server sent ") + what + QStringLiteral(" longer than ") +
           QString::number(limit) + QStringLiteral(" characters.");
}

QString networkMessageOf(CompanionPortalClient::Operation operation, const CompanionDeviceIdentity &identity) {
    switch (operation) {
    case CompanionPortalClient::Operation::Bootstrap:
        return QStringLiteral("Could not reach companion server (") + identity.portalBaseUrl() + QStringLiteral(").");
    case CompanionPortalClient::Operation::Sync:
        return QStringLiteral("Could not reach companion server during Reload sync.");
    case CompanionPortalClient::Operation::PairingSession:
        return QStringLiteral("Could not connect to server to generate QR pairing session.");
    }
    return {};
}

// Four decimal fields of 0–255 with no leading zeros: no short, octal or hexadecimal forms.
std::optional<quint32> parseStrictIpv4(QStringView host) {
    // Splitting keeps empty fields, so "1..2.3" has four fields and fails on the empty one, while
    // "1.2" fails on the count.
    const QList<QStringView> fields = host.split(QLatin1Char('.'));
    if (fields.size() != 4) return std::nullopt;
    quint32 address = 0;
    for (QStringView field : fields) {
        // Three digits at most keep the value at 999 or below, so the sum cannot overflow before
        // the range check.
        if (field.isEmpty() || field.size() > 3) return std::nullopt;
        if (field.size() > 1 && field.front() == QLatin1Char('0')) return std::nullopt;
        int value = 0;
        for (QChar c : field) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255) return std::nullopt;
        // Fields enter from the left: 10, 1, 2 and 3 become 0x0A010203.
        address = (address << 8) | static_cast<quint32>(value);
    }
    return address;
}

bool inNetwork(quint32 address, quint32 network, int prefixLength) {
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. For prefix 12
    // the mask is 0xFFF00000, so 0xAC1F0001 is reduced to 0xAC100000 and matches that network,
    // while 0xAC200001 gives 0xAC200000 and does not. The network must come with its host bits
    // zero, or nothing matches.
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return (address & mask) == network;
}

// The reply text by the charset of its content type: the named one, UTF-8 for JSON without one, else
// Latin-1. None when the charset is unknown or the bytes are not valid in it.
std::optional<QString> decodeReplyText(const net::HttpResponse &response) {
    const QString contentType = QString::fromLatin1(response.header("Content-Type"));
    const QList<QStringView> parts = QStringView(contentType).split(QLatin1Char(';'));
    const QString mediaType = text::toLower(text::trim(parts.value(0)));
    std::optional<QString> charset;
    // Parameters start after the media type, and the first one named charset wins. In
    // 'application/json; Charset="UTF-8"' the name matches in any letter case and the quotes are
    // stripped from the value.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(QLatin1Char('='));
        if (equals < 0 || text::toLower(text::trim(parts[i].left(equals))) != QLatin1String("charset")) continue;
        QString value = text::trim(parts[i].mid(equals + 1));
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        charset = value;
        break;
    }
    if (!charset) {
        if (mediaType == QLatin1String("application/json")) return text::decodeUtf8Strict(response.body);
        return QString::fromLatin1(response.body);
    }
    const QString name = text::toLower(*charset);
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) return text::decodeUtf8Strict(response.body);
    // Stateless makes a sequence cut off at the end of the body an error, where the decoder would
    // otherwise keep it for a following call.
    QStringDecoder decoder(charset->toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    QString decoded = decoder.decode(response.body);
    // The error flag is meaningful only after the conversion to QString above, which is when the
    // bytes are decoded.
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

QString exceptionText(const std::exception &failure) {
    if (const auto *transport = dynamic_cast<const net::HttpTransportException *>(&failure)) return transport->detail();
    return QString::fromUtf8(failure.what());
}

// The id and secret go out with each request as headers, in addition to what the body holds; the
// same list is sent again if the fallback address is tried.
net::HeaderList authHeaders(const CompanionDeviceIdentity &identity) {
    return {
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"x-nimbral-device-id", text::toUtf8(identity.deviceId())},
        {"x-nimbral-device-key", text::toUtf8(identity.deviceSecret())},
    };
}

const json::Json &deviceObjectOf(const json::Json &reply) {
    // A static object, so the reference returned for a reply without a device stays valid.
    // Otherwise the reference points into the reply, which the caller must keep alive as long as
    // it reads the device.
    static const json::Json kEmpty = json::Json::object();
    const json::Json *device = json::readObject(reply, "device");
    return device ? *device : kEmpty;
}

} // namespace

CompanionPortalClient::CompanionPortalClient(net::HttpClient &httpClient, SafeLogger &logger,
                                             CompanionPortalSettings settings)
    : m_http(&httpClient), m_logger(&logger), m_settings(std::move(settings)) {
    // createPairingSession dereferences the clock, so an unset one is replaced by the system clock
    // here.
    if (!m_settings.clock) m_settings.clock = std::make_shared<SystemClock>();
}

// Tells coroutines still waiting for a reply, through the flag they share, to stop before they
// touch a member.
CompanionPortalClient::~CompanionPortalClient() {
    *m_alive = false;
}

// Decides whether plain http is accepted for a host. It goes by the written form alone and looks
// up no name, so apart from localhost a host name is refused even when it leads to a private
// address.
bool CompanionPortalClient::_isLocalOrPrivateHost(QStringView rawHost) {
    QString host = text::toLower(text::trim(rawHost));
    if (host.size() >= 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host == QLatin1String("localhost")) return true;
    if (const std::optional<quint32> v4 = parseStrictIpv4(host)) {
        // Loopback 127/8 and the private ranges 10/8, 172.16/12 and 192.168/16.
        return inNetwork(*v4, 0x7F000000u, 8) || inNetwork(*v4, 0x0A000000u, 8) || inNetwork(*v4, 0xAC100000u, 12) ||
               inNetwork(*v4, 0xC0A80000u, 16);
    }
    // A zone index would let "::1%…" through the comparison below.
    if (!host.contains(QLatin1Char(':')) || host.contains(QLatin1Char('%'))) return false;
    // Parsed instead of compared as text, so longer spellings of the IPv6 loopback address match
    // as well.
    QHostAddress v6;
    return v6.setAddress(host) && v6.protocol() == QAbstractSocket::IPv6Protocol &&
           v6 == QHostAddress(QHostAddress::LocalHostIPv6);
}

Uri CompanionPortalClient::_resolveEndpoint(QStringView baseUrl, QStringView path) {
    const std::optional<Uri> uri =
        Uri::parse(companion_portal::withoutTrailingSlashes(text::trim(baseUrl)) + path.toString());
    // Unlike the insecure case below, this is no CompanionPortalException, so _exchange reports it
    // as an unreachable network.
    if (!uri) throw std::invalid_argument("The companion server address is malformed.");
    const QString scheme = uri->scheme();
    if (scheme == QLatin1String("https")) return *uri;
    if (scheme == QLatin1String("http") && uri->hasAuthority() && _isLocalOrPrivateHost(uri->host())) return *uri;
    throw CompanionPortalException(kInsecureCode, kInsecureMessage);
}

bool CompanionPortalClient::_shouldTryTransitionFallback(QStringView baseUrl) const {
    const QString address = companion_portal::comparableAddress(baseUrl);
    const QString canonical = companion_portal::comparableAddress(m_settings.defaultPortalBaseUrl);
    if (address == canonical) return true;
    const qsizetype hostStart = canonical.indexOf(QLatin1String("://"));
    if (hostStart < 0) return false;
    QString wwwVariant = canonical;
    wwwVariant.insert(hostStart + 3, QLatin1String("www."));
    return address == wwwVariant;
}

// Sends one attempt. The timeout is set for this attempt alone, so a call that goes on to the
// fallback can take up to twice as long.
QCoro::Task<net::HttpResponse> CompanionPortalClient::_send(Uri url, net::HeaderList headers, QByteArray body) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.totalTimeout = m_settings.attemptTimeout;
    request.maxBodyBytes = m_settings.maxReplyBytes;
    // The device key must never travel to a host it was not sent to.
    request.redirects = net::RedirectMode::None;
    return m_http->send(std::move(request));
}

// Tries the identity's address and, after a transport failure, the fallback once. A returned reply
// ends the call whatever its status, so a refusal by the server is not retried. When both attempts
// fail, the caller gets the second failure.
QCoro::Task<net::HttpResponse> CompanionPortalClient::_postWithTransitionFallback(QString baseUrl, QString path,
                                                                                  net::HeaderList headers,
                                                                                  QByteArray body) {
    const std::shared_ptr<bool> alive = m_alive;
    const Uri primary = _resolveEndpoint(baseUrl, path);
    std::exception_ptr primaryFailure;
    try {
        // Headers and body are copied here because the fallback may need them again; the second
        // send can move them.
        QCoro::Task<net::HttpResponse> sending = _send(primary, headers, body);
        co_return co_await sending;
    } catch (const net::HttpTransportException &) {
        // Kept for later because co_await is not allowed inside a catch block, and the fallback
        // has to wait.
        primaryFailure = std::current_exception();
    }
    if (!*alive) throw OperationCanceledException();
    if (!_shouldTryTransitionFallback(baseUrl)) std::rethrow_exception(primaryFailure);

    m_logger->info(QString::fromLatin1(kLogTag),
                   QStringLiteral("Canonical domain (") + baseUrl +
                       QStringLiteral(") unreachable during transition; falling back to ") +
                       m_settings.transitionFallbackBaseUrl + QStringLiteral(" for ") + path + QStringLiteral("."));
    const Uri fallback = _resolveEndpoint(m_settings.transitionFallbackBaseUrl, path);
    QCoro::Task<net::HttpResponse> retrying = _send(fallback, std::move(headers), std::move(body));
    co_return co_await retrying;
}

// Logs and builds the exception without throwing it, so the throw stays visible at the call site.
// The reason appears both in the log and as the message.
CompanionPortalException CompanionPortalClient::_refusedReply(Operation operation, const QString &reason) {
    m_logger->warning(QString::fromLatin1(kLogTag), textsOf(operation).reply + QStringLiteral(" refused: ") + reason);
    return CompanionPortalException(kInvalidResponseCode, reason);
}

// The failure's own text goes to the log, sanitized, while the exception carries the fixed message
// for the operation. The caller throws it.
CompanionPortalException CompanionPortalClient::_networkFailure(Operation operation,
                                                                const CompanionDeviceIdentity &identity,
                                                                const QString &failureText) {
    m_logger->warning(QString::fromLatin1(kLogTag),
                      textsOf(operation).networkLogPrefix + SafeLogger::sanitizeText(failureText));
    return CompanionPortalException(kNetworkCode, networkMessageOf(operation, identity));
}

// A returned value is always a JSON object from a reply with a status from 200 to 299, so callers
// read its members without checking that again.
QCoro::Task<json::Json> CompanionPortalClient::_exchange(Operation operation, CompanionDeviceIdentity identity,
                                                         QString path, json::Json body) {
    const std::shared_ptr<bool> alive = m_alive;
    const OperationTexts texts = textsOf(operation);
    // Normally done when the identity was loaded; repeated so no log line can ever show this secret.
    UrlSanitizer::registerSensitiveValues({identity.deviceSecret()});

    std::optional<QString> failure;
    try {
        QCoro::Task<net::HttpResponse> posting =
            _postWithTransitionFallback(identity.portalBaseUrl(), path, authHeaders(identity), json::dump(body));
        const net::HttpResponse response = co_await posting;
        // Checked right after the wait, since the refusal below logs through a member.
        if (!*alive) throw OperationCanceledException();

        const std::optional<QString> replyText = decodeReplyText(response);
        // Thrown as plain runtime errors, the text and JSON failures here end up in the last catch
        // below as NETWORK_UNREACHABLE, with their own wording in the log only.
        if (!replyText) throw std::runtime_error("The companion server reply is not valid text.");
        json::ParseResult parsed = json::parseLenient(QStringView(*replyText));
        if (parsed.outcome == json::ParseOutcome::Blank)
            throw std::runtime_error("The companion server sent an empty reply.");
        if (!parsed.ok()) throw std::runtime_error("The companion server reply is not JSON.");
        if (!parsed.value.is_object()) throw CompanionPortalException(kInvalidResponseCode, texts.invalidResponse);

        // The body has been parsed by now, so a refusal can bring its own code and message. Status
        // 503 with an empty object gives the code HTTP_503 and the operation's own error text.
        if (response.status < 200 || response.status > 299) {
            // The code is only compared and shown; a cut one is still no code the player acts on.
            text::IntakeCuts cuts;
            CompanionPortalException refusal(
                cuts.bounded(json::textForm(parsed.value, "error")
                                 .value_or(QStringLiteral("HTTP_") + QString::number(response.status)),
                             text::kShownNameLimit),
                cuts.bounded(json::textForm(parsed.value, "message").value_or(texts.errorStatus),
                             text::kShownMessageLimit));
            logIntakeCuts(*m_logger, QString::fromLatin1(kLogTag), texts.reply, cuts);
            throw refusal;
        }
        co_return std::move(parsed.value);
    } catch (const CompanionPortalException &) {
        throw;
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const std::exception &error) {
        failure = exceptionText(error);
    }
    // The wait may also have ended in an exception after the client was destroyed, and
    // _networkFailure uses the logger.
    if (!*alive) throw OperationCanceledException();
    throw _networkFailure(operation, identity, *failure);
}

// The full identity goes out here, fingerprint hash included; the nickname sent also stands in
// when the reply names none.
QCoro::Task<CompanionBootstrapResponse> CompanionPortalClient::bootstrapDevice(CompanionDeviceIdentity identity,
                                                                               QString nickname) {
    json::Json body = json::Json::object();
    body["deviceId"] = json::fromText(identity.deviceId());
    body["hardwareFingerprintHash"] = json::fromText(identity.hardwareFingerprintHash());
    body["deviceSecret"] = json::fromText(identity.deviceSecret());
    body["nickname"] = json::fromText(nickname);
    body["platform"] = json::fromText(kPlatform);
    body["appVersion"] = json::fromText(appVersion());
    QCoro::Task<json::Json> exchanging = _exchange(Operation::Bootstrap, identity, kBootstrapPath, std::move(body));
    const json::Json reply = co_await exchanging;

    const json::Json &device = deviceObjectOf(reply);
    CompanionBootstrapResponse result;
    const QString reportedId = text::trim(json::textForm(device, "deviceId").value_or(QString()));
    // The id signs every later request: a cut one would be another device's, or none.
    if (reportedId.size() > text::kKeptIdLimit)
        throw _refusedReply(Operation::Bootstrap, overlongText(QStringLiteral("a device id"), text::kKeptIdLimit));
    // A missing or blank id keeps the one that was sent; another is trimmed and upper-cased, so "
    // ziv-ab12-cd34-ef56 " becomes "ZIV-AB12-CD34-EF56".
    result.deviceId = reportedId.isEmpty() ? identity.deviceId() : text::toUpper(reportedId);
    // A missing value does not count as linked.
    result.isLinked = json::readBool(device, "isLinked") == true;
    text::IntakeCuts cuts;
    result.ownerEmailMasked = json::textForm(device, "ownerEmailMasked");
    cuts.bound(result.ownerEmailMasked, text::kShownNameLimit);
    result.nickname = cuts.bounded(json::textForm(device, "nickname").value_or(nickname), text::kShownNameLimit);
    logIntakeCuts(*m_logger, QString::fromLatin1(kLogTag), textsOf(Operation::Bootstrap).reply, cuts);
    co_return result;
}

// An absent playlists array gives an empty list and no error, while a count or member over its
// limit refuses the reply as a whole.
QCoro::Task<CompanionSyncResponse> CompanionPortalClient::syncDeviceAndPlaylists(CompanionDeviceIdentity identity) {
    json::Json body = json::Json::object();
    body["deviceId"] = json::fromText(identity.deviceId());
    body["deviceSecret"] = json::fromText(identity.deviceSecret());
    QCoro::Task<json::Json> exchanging = _exchange(Operation::Sync, identity, kSyncPath, std::move(body));
    const json::Json reply = co_await exchanging;

    const json::Json &device = deviceObjectOf(reply);
    CompanionSyncResponse result;
    text::IntakeCuts cuts;
    result.isLinked = json::readBool(device, "isLinked") == true;
    result.ownerEmailMasked = json::textForm(device, "ownerEmailMasked");
    cuts.bound(result.ownerEmailMasked, text::kShownNameLimit);
    result.nickname =
        cuts.bounded(json::textForm(device, "nickname").value_or(kSyncDefaultNickname), text::kShownNameLimit);
    if (const json::Json *playlists = json::readArray(reply, "playlists")) {
        if (playlists->size() > text::kKeptCompanionPlaylists) {
            // The throw skips the log call at the end, so the cuts made so far are logged here.
            logIntakeCuts(*m_logger, QString::fromLatin1(kLogTag), textsOf(Operation::Sync).reply, cuts);
            throw _refusedReply(Operation::Sync, QStringLiteral("The companion server sent more than ") +
                                                     QString::number(text::kKeptCompanionPlaylists) +
                                                     QStringLiteral(" playlists. No playlist was synced."));
        }
        for (const json::Json &element : *playlists) {
            // Entries that are not objects are passed over without ending the sync.
            if (!element.is_object()) continue;
            CloudSyncedPlaylist playlist = CloudSyncedPlaylist::fromJson(element, &cuts);
            // The whole reply goes, not the one playlist: passed over, its source would be removed as gone.
            if (const auto overlong = playlist.overlongMember()) {
                logIntakeCuts(*m_logger, QString::fromLatin1(kLogTag), textsOf(Operation::Sync).reply, cuts);
                throw _refusedReply(Operation::Sync,
                                    overlongText(QStringLiteral("a playlist with ") + overlong->what, overlong->limit) +
                                        QStringLiteral(" No playlist was synced."));
            }
            result.playlists.push_back(std::move(playlist));
        }
    }
    // Only an explicit false blocks syncing; a reply without the member allows it, the reverse of
    // isLinked above.
    result.syncAllowed = json::readBool(reply, "syncAllowed") != false;
    result.syncBlockedReason = json::textForm(reply, "syncBlockedReason");
    cuts.bound(result.syncBlockedReason, text::kShownMessageLimit);
    logIntakeCuts(*m_logger, QString::fromLatin1(kLogTag), textsOf(Operation::Sync).reply, cuts);
    co_return result;
}

QCoro::Task<CompanionPairingSession> CompanionPortalClient::createPairingSession(CompanionDeviceIdentity identity,
                                                                                 QString intent) {
    json::Json body = json::Json::object();
    body["deviceId"] = json::fromText(identity.deviceId());
    body["deviceSecret"] = json::fromText(identity.deviceSecret());
    body["hardwareFingerprintHash"] = json::fromText(identity.hardwareFingerprintHash());
    body["intent"] = json::fromText(intent);
    QCoro::Task<json::Json> exchanging =
        _exchange(Operation::PairingSession, identity, kPairingSessionPath, std::move(body));
    const json::Json reply = co_await exchanging;

    const json::Json *ttlSeconds = json::member(reply, "ttlSeconds");
    // A reply without ttlSeconds goes on to fromJson, while a value of another type is reported as
    // a network failure with the detail in the log.
    if (ttlSeconds != nullptr && !ttlSeconds->is_number())
        throw _networkFailure(Operation::PairingSession, identity,
                              QStringLiteral("The pairing session's \"ttlSeconds\" is not a number."));
    CompanionPairingSession session = CompanionPairingSession::fromJson(reply, *m_settings.clock);
    // Every member names or opens the session, which a cut one would not: the address is scanned, the codes
    // are compared with what the portal shows.
    const struct {
        qsizetype size;
        const char16_t *what;
        qsizetype limit;
    } members[] = {
        {session.sessionId().size(), u"a session id", text::kKeptIdLimit},
        {session.intent().size(), u"a pairing intent", text::kKeptIdLimit},
        {session.pairingCode().size(), u"a pairing code", text::kKeptIdLimit},
        {session.matchingConfirmationCode().size(), u"a confirmation code", text::kKeptIdLimit},
        {session.qrTargetUrl().size(), u"a pairing address", text::kKeptAddressLimit},
    };
    // The first member over its limit, in the order of the table, ends the call; one exactly at
    // the limit passes.
    for (const auto &member : members)
        if (member.size > member.limit)
            throw _refusedReply(Operation::PairingSession, overlongText(QString::fromUtf16(member.what), member.limit));
    co_return session;
}

} // namespace nimbral
