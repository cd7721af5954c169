#pragma once

#include "application/player_controller.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace nimbral::testing {

// Whether the Xtream provider the controller signed in to still accepts connections on loopback.
inline bool signedInProviderListens(const PlayerController &controller) {
    const std::optional<XtreamCredentials> account = controller.activeXtreamCredentials();
    if (!account) return false;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, QUrl(account->serverUrl).port());
    return probe.waitForConnected(2000);
}

} // namespace nimbral::testing
