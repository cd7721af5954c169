#pragma once

#include <QByteArray>
#include <curl/curl.h>
#include <unordered_map>

namespace nimbral::net::detail {

// Keeps a kept HTTP/1 connection that has input waiting from carrying another request. curl (7.88) reuses such a
// connection, and bytes a server wrote after an answer had ended would then be read as the next request's answer.
// It remembers the socket and protocol of every connection a transfer ended on; a request about to reuse one asks
// whether it may. HTTP/2 connections are left alone: their frames may arrive at any time. Network thread only.
class ConnectionReuseGuard {
public:
    // Given to every easy handle, so that each connection tells the guard when its socket closes.
    void watch(CURL *easy);
    // When a transfer has ended, before its handle leaves the multi handle.
    void transferEnded(CURL *easy);
    // In the pre-request callback, with its arguments: true when `easy` is about to send on a kept HTTP/1
    // connection that has bytes waiting or that the peer has closed.
    bool mustNotReuse(CURL *easy, const char *primaryIp, const char *localIp, int primaryPort, int localPort) const;

private:
    struct Connection {
        QByteArray primaryIp;
        QByteArray localIp;
        long primaryPort = 0;
        long localPort = 0;
        bool http1 = false;
    };

    static int closeSocket(void *self, curl_socket_t socket);

    std::unordered_map<curl_socket_t, Connection> m_connections;
};

} // namespace nimbral::net::detail
