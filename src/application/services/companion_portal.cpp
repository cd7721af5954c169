/*
 * Forwards the portal's device requests to a client that runs over an HTTP client owned by the
 * same adapter. Each method returns the client's task directly, with its arguments moved along.
 */
#include "application/services/companion_portal.h"

#include "core/net/http_client.h"
#include "infrastructure/companion/companion_portal_client.h"

namespace nimbral {

// Delegates with default-constructed settings, so both ways of construction share one setup.
CompanionPortalClientAdapter::CompanionPortalClientAdapter(SafeLogger &logger)
    : CompanionPortalClientAdapter(logger, CompanionPortalSettings{}) {}

// The portal client receives a reference to the HTTP client, so m_http has to be initialised
// first; the member order in the class ensures it.
CompanionPortalClientAdapter::CompanionPortalClientAdapter(SafeLogger &logger, CompanionPortalSettings settings)
    : m_http(std::make_unique<net::HttpClient>()),
      m_client(std::make_unique<CompanionPortalClient>(*m_http, logger, std::move(settings))) {}

// Needs both client types complete, hence its place here.
CompanionPortalClientAdapter::~CompanionPortalClientAdapter() = default;

QCoro::Task<CompanionBootstrapResponse> CompanionPortalClientAdapter::bootstrapDevice(CompanionDeviceIdentity identity,
                                                                                      QString nickname) {
    return m_client->bootstrapDevice(std::move(identity), std::move(nickname));
}

QCoro::Task<CompanionSyncResponse>
CompanionPortalClientAdapter::syncDeviceAndPlaylists(CompanionDeviceIdentity identity) {
    return m_client->syncDeviceAndPlaylists(std::move(identity));
}

QCoro::Task<CompanionPairingSession>
CompanionPortalClientAdapter::createPairingSession(CompanionDeviceIdentity identity, QString intent) {
    return m_client->createPairingSession(std::move(identity), std::move(intent));
}

} // namespace nimbral
