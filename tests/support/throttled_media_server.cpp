/*
 * Serves one body over HTTP on the loopback address and meters how much of it each connection
 * gets. A new socket gets a Connection record, onReadable() answers once the request head is
 * complete, and feed() then writes up to the shared allowance. Raising the allowance through
 * allow() feeds the connections already answered, so both paths end in feed().
 */
#include "support/throttled_media_server.h"

#include <algorithm>

namespace nimbral::testing {

ThrottledMediaServer::ThrottledMediaServer(QByteArray body, qsizetype allowance)
    : m_body(std::move(body)), m_allowance(std::clamp<qsizetype>(allowance, 0, m_body.size())) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            m_connections.append(connection);
            // The raw pointer stays valid because m_connections keeps a shared_ptr to each record
            // and never drops one; a growing list moves the pointers, not the records.
            Connection *raw = connection.get();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, raw] { onReadable(*raw); });
        }
    });
}

QString ThrottledMediaServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + pathAndQuery;
}

int ThrottledMediaServer::openConnections() const {
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(), [](const auto &connection) {
        return connection->answered && connection->socket &&
               connection->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void ThrottledMediaServer::allow(qsizetype bytes) {
    m_allowance = std::clamp<qsizetype>(bytes, 0, m_body.size());
    for (const std::shared_ptr<Connection> &connection : m_connections)
        feed(*connection);
}

void ThrottledMediaServer::onReadable(Connection &connection) {
    if (!connection.socket) return;
    connection.head += connection.socket->readAll();
    // A request head may arrive in several reads, so it is collected until its blank line; the
    // answered flag keeps later bytes from starting a second reply.
    if (connection.answered || !connection.head.contains("\r\n\r\n")) return;
    connection.answered = true;
    ++m_answered;
    connection.socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
    feed(connection);
}

void ThrottledMediaServer::feed(Connection &connection) {
    if (!connection.socket || !connection.answered || connection.sent >= m_allowance) return;
    // Only the newly allowed part goes out: with 300 bytes sent and an allowance of 700, this
    // writes 400 bytes from offset 300.
    connection.socket->write(m_body.mid(connection.sent, m_allowance - connection.sent));
    connection.sent = m_allowance;
    // disconnectFromHost() lets the bytes still waiting in the socket go out before it closes.
    if (connection.sent == m_body.size()) connection.socket->disconnectFromHost();
}

} // namespace nimbral::testing
