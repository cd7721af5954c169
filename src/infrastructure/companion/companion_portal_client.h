#pragma once

#include "core/json/json.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "core/uri/uri.h"
#include "domain/models/companion_device_identity.h"
#include "domain/models/companion_pairing_session.h"
#include "infrastructure/companion/companion_portal_addresses.h"
#include "infrastructure/companion/companion_portal_exception.h"
#include "infrastructure/companion/companion_portal_responses.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <chrono>
#include <exception>
#include <memory>

namespace nimbral {

class SafeLogger;

struct CompanionPortalSettings {
    // Only a base address equal to this one (or its "www." variant) may fall back.
    QString defaultPortalBaseUrl = companion_portal::kDefaultPortalBaseUrl.toString();
    QString transitionFallbackBaseUrl = companion_portal::kTransitionFallbackPortalBaseUrl.toString();
    // For the whole reply of one attempt; a late reply is dropped.
    std::chrono::milliseconds attemptTimeout{12'000};
    // The replies are small JSON objects; a larger (or inflated) body fails the attempt like a transport failure.
    qint64 maxReplyBytes = qint64(4) << 20;
    std::shared_ptr<const Clock> clock{}; // the system clock when null
};

// The device's side of the companion portal API: three authenticated JSON POSTs. Every failure reaches the
// caller as a CompanionPortalException. Plain HTTP is refused before anything is sent unless the host is
// local or private; a transport failure on the built-in default address is retried once on the transition
// fallback. Calls are independent and may overlap. UI thread only.
class CompanionPortalClient {
public:
    static constexpr const char *kLogTag = "CompanionPortalClient";

    CompanionPortalClient(net::HttpClient &httpClient, SafeLogger &logger, CompanionPortalSettings settings = {});
    ~CompanionPortalClient();
    CompanionPortalClient(const CompanionPortalClient &) = delete;
    CompanionPortalClient &operator=(const CompanionPortalClient &) = delete;

    QCoro::Task<CompanionBootstrapResponse> bootstrapDevice(CompanionDeviceIdentity identity, QString nickname);
    QCoro::Task<CompanionSyncResponse> syncDeviceAndPlaylists(CompanionDeviceIdentity identity);
    QCoro::Task<CompanionPairingSession> createPairingSession(CompanionDeviceIdentity identity, QString intent);

    // The hosts that may be reached over plain HTTP: exactly "localhost", or a strict IP literal (four
    // decimal fields without leading zeros, or IPv6) in 127.0.0.0/8, ::1, 10.0.0.0/8, 172.16.0.0/12 or
    // 192.168.0.0/16. A name is never resolved, so "10.example.net" is a public host.
    static bool _isLocalOrPrivateHost(QStringView host);
    // The base address (trimmed, trailing "/" removed) followed by the path. Throws
    // CompanionPortalException "INSECURE_PORTAL_URL" for a disallowed scheme or host, std::invalid_argument
    // when the text is no address.
    static Uri _resolveEndpoint(QStringView baseUrl, QStringView path);
    bool _shouldTryTransitionFallback(QStringView baseUrl) const;

    enum class Operation { Bootstrap, Sync, PairingSession };

private:
    // The reply's JSON object for a 2xx status; every failure as a CompanionPortalException.
    QCoro::Task<json::Json> _exchange(Operation operation, CompanionDeviceIdentity identity, QString path,
                                      json::Json body);
    QCoro::Task<net::HttpResponse> _postWithTransitionFallback(QString baseUrl, QString path, net::HeaderList headers,
                                                               QByteArray body);
    QCoro::Task<net::HttpResponse> _send(Uri url, net::HeaderList headers, QByteArray body);
    // Logs the reason and turns it into "INVALID_RESPONSE" with it: a reply holding an id, a code or a
    // credential past its figure in outside_data_bounds.h, which would be wrong if cut.
    CompanionPortalException _refusedReply(Operation operation, const QString &reason);
    // Logs the failure and turns it into "NETWORK_UNREACHABLE" with the operation's message.
    CompanionPortalException _networkFailure(Operation operation, const CompanionDeviceIdentity &identity,
                                             const QString &failureText);

    net::HttpClient *m_http;
    SafeLogger *m_logger;
    CompanionPortalSettings m_settings;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
