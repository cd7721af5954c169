#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSslServer;

namespace nimbral::testing {

// An https server on 127.0.0.1 with a random port that offers only HTTP/2 by ALPN, with the loopback test
// certificate, and answers every request with 200, a JSON content type and `body`. A client that does not
// speak HTTP/2 gets no answer.
class LoopbackHttp2Server {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        int stream = 0;
    };

    explicit LoopbackHttp2Server(QByteArray body);
    ~LoopbackHttp2Server();
    LoopbackHttp2Server(const LoopbackHttp2Server &) = delete;
    LoopbackHttp2Server &operator=(const LoopbackHttp2Server &) = delete;

    QString url(const QString &pathAndQuery) const;
    const QList<Request> &requests() const { return m_requests; }
    int connections() const { return m_connections; }

private:
    struct Connection;

    QByteArray m_body;
    std::unique_ptr<QSslServer> m_server;
    QList<Request> m_requests;
    int m_connections = 0;
};

} // namespace nimbral::testing
