#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace nimbral::testing {

// Serves one media body on 127.0.0.1 to every GET, as a stream of unknown length (no Content-Length, the
// connection closes at the end), and lets out only as many bytes of it as the test allows: a player fed
// this way starts, drains what it got and waits for the cache, until the test allows more.
class ThrottledMediaServer {
public:
    explicit ThrottledMediaServer(QByteArray body, qsizetype allowance = 0);

    QString url(const QString &pathAndQuery) const;
    // Every connection may receive up to `bytes` of the body from now on (a lower value holds back
    // nothing already sent).
    void allow(qsizetype bytes);
    void allowAll() { allow(m_body.size()); }
    int answeredRequests() const { return m_answered; }
    // Connections answered and not yet closed by either end.
    int openConnections() const;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray head;
        bool answered = false;
        qsizetype sent = 0;
    };

    void onReadable(Connection &connection);
    void feed(Connection &connection);

    QTcpServer m_server;
    QByteArray m_body;
    qsizetype m_allowance = 0;
    int m_answered = 0;
    QList<std::shared_ptr<Connection>> m_connections;
};

} // namespace nimbral::testing
