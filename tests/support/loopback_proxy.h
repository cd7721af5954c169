#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace nimbral::testing {

// A forward proxy on 127.0.0.1 with a random port. Whatever host a request names, the proxy reaches the port it
// names on 127.0.0.1, so tests can name hosts that no lookup knows. A request in absolute form ("GET http://…")
// goes on in origin form without its Proxy- headers; CONNECT opens a tunnel ("502" when nothing listens there).
// Requests sent in the clear carry no body.
class LoopbackProxy {
public:
    LoopbackProxy();
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy &) = delete;
    LoopbackProxy &operator=(const LoopbackProxy &) = delete;

    QString url() const; // "http://127.0.0.1:<port>"

    // Each request head clients sent, with its line ends.
    const QList<QByteArray> &heads() const { return m_heads; }
    // Every byte clients sent, tunnelled bytes included.
    const QByteArray &received() const { return m_received; }

private:
    void serve(class QTcpSocket *client);

    QTcpServer m_server;
    QList<QByteArray> m_heads;
    QByteArray m_received;
};

} // namespace nimbral::testing
