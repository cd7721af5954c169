#include "core/net/connection_reuse_guard.h"

#include <poll.h>
#include <unistd.h>

namespace nimbral::net::detail {

void ConnectionReuseGuard::watch(CURL *easy) {
    // A connection keeps the close callback of the handle that opened it, so the guard outlives every handle.
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &ConnectionReuseGuard::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

int ConnectionReuseGuard::closeSocket(void *self, curl_socket_t socket) {
    static_cast<ConnectionReuseGuard *>(self)->m_connections.erase(socket);
    return close(socket);
}

void ConnectionReuseGuard::transferEnded(CURL *easy) {
    // Only a connection kept for reuse still has a socket here.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) return;
    Connection connection;
    char *primaryIp = nullptr;
    char *localIp = nullptr;
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &primaryIp);
    curl_easy_getinfo(easy, CURLINFO_LOCAL_IP, &localIp);
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &connection.primaryPort);
    curl_easy_getinfo(easy, CURLINFO_LOCAL_PORT, &connection.localPort);
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    connection.primaryIp = primaryIp;
    connection.localIp = localIp;
    connection.http1 = version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1;
    m_connections.insert_or_assign(socket, std::move(connection));
}

bool ConnectionReuseGuard::mustNotReuse(CURL *easy, const char *primaryIp, const char *localIp, int primaryPort,
                                        int localPort) const {
    // A transfer that opened a connection of its own counts it; one that reuses a kept connection does not.
    long connects = 0;
    if (curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects > 0) return false;
    // curl names the connection only by its addresses before a request has been sent on it.
    for (const auto &[socket, connection] : m_connections) {
        if (connection.primaryPort != primaryPort || connection.localPort != localPort ||
            connection.primaryIp != primaryIp || connection.localIp != localIp)
            continue;
        if (!connection.http1) return false;
        // Readable means bytes no request asked for, or the peer's close: either way no answer to this request.
        pollfd waiting{socket, POLLIN, 0};
        return poll(&waiting, 1, 0) != 0;
    }
    return false;
}

} // namespace nimbral::net::detail
