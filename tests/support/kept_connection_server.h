#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace nimbral::testing {

// An HTTP/1.1 server on loopback (https with a TLS configuration) that keeps every connection open and answers each GET
// with the exact bytes routed for its path (a 404 for others). It counts the connections it accepted and can write a
// whole answer no one asked for on the connection that answered last, as a hostile server would after its answer had
// ended.
class KeptConnectionServer {
public:
    explicit KeptConnectionServer(std::optional<QSslConfiguration> tls = std::nullopt);

    QString url(const QString &path) const;
    void route(const QByteArray &path, QByteArray wire);
    static QByteArray okReply(const QByteArray &body); // 200 with a Content-Length

    // Writes `wire` now on the connection that carried the last answer.
    void plant(const QByteArray &wire);
    int connections() const { return m_connections; }

private:
    void answer(QTcpSocket *socket, const QByteArray &head);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, QByteArray> m_routes;
    int m_connections = 0;
    QPointer<QTcpSocket> m_lastAnswered;
};

// Runs the event loop for `span`, leaving the client's kept connections idle that long.
inline void stayIdleFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace nimbral::testing
