#pragma once

#include "domain/models/companion_device_identity.h"
#include "domain/models/companion_pairing_session.h"
#include "infrastructure/companion/companion_portal_responses.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace nimbral {

class CompanionPortalClient;
class SafeLogger;
struct CompanionPortalSettings;
namespace net {
class HttpClient;
}

// The companion portal's three device requests; every failure is a CompanionPortalException.
class CompanionPortal {
public:
    virtual ~CompanionPortal() = default;
    virtual QCoro::Task<CompanionBootstrapResponse> bootstrapDevice(CompanionDeviceIdentity identity,
                                                                    QString nickname) = 0;
    virtual QCoro::Task<CompanionSyncResponse> syncDeviceAndPlaylists(CompanionDeviceIdentity identity) = 0;
    virtual QCoro::Task<CompanionPairingSession> createPairingSession(CompanionDeviceIdentity identity,
                                                                      QString intent) = 0;
};

// The landed portal client over an HTTP client of its own; the logger must outlive the adapter.
class CompanionPortalClientAdapter final : public CompanionPortal {
public:
    explicit CompanionPortalClientAdapter(SafeLogger &logger);
    // With other portal addresses or time-outs than the build's.
    CompanionPortalClientAdapter(SafeLogger &logger, CompanionPortalSettings settings);
    ~CompanionPortalClientAdapter() override;
    QCoro::Task<CompanionBootstrapResponse> bootstrapDevice(CompanionDeviceIdentity identity,
                                                            QString nickname) override;
    QCoro::Task<CompanionSyncResponse> syncDeviceAndPlaylists(CompanionDeviceIdentity identity) override;
    QCoro::Task<CompanionPairingSession> createPairingSession(CompanionDeviceIdentity identity,
                                                              QString intent) override;

private:
    std::unique_ptr<net::HttpClient> m_http;
    std::unique_ptr<CompanionPortalClient> m_client; // declared after m_http, so destroyed before it
};

} // namespace nimbral
