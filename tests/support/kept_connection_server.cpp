#include "support/kept_connection_server.h"

#include <QSslServer>

namespace nimbral::testing {

KeptConnectionServer::KeptConnectionServer(std::optional<QSslConfiguration> tls) {
    if (tls) {
        auto secure = std::make_unique<QSslServer>();
        secure->setSslConfiguration(*tls);
        m_server = std::move(secure);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->listen(QHostAddress::LocalHost, 0);
    // A TLS connection becomes pending once its handshake is done.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->setParent(m_server.get());
            // Nagle's algorithm would hold a planted answer until the client acknowledges the last one.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                for (qsizetype end = received->indexOf("\r\n\r\n"); end >= 0; end = received->indexOf("\r\n\r\n")) {
                    const QByteArray head = received->left(end);
                    received->remove(0, end + 4);
                    answer(socket, head);
                }
            });
        }
    });
}

QString KeptConnectionServer::url(const QString &path) const {
    const bool tls = qobject_cast<QSslServer *>(m_server.get()) != nullptr;
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? u"https" : u"http").arg(m_server->serverPort()) + path;
}

void KeptConnectionServer::route(const QByteArray &path, QByteArray wire) {
    m_routes.insert(path, std::move(wire));
}

QByteArray KeptConnectionServer::okReply(const QByteArray &body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void KeptConnectionServer::answer(QTcpSocket *socket, const QByteArray &head) {
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    QByteArray path = requestLine.value(1);
    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    socket->write(m_routes.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    socket->flush();
    m_lastAnswered = socket;
}

void KeptConnectionServer::plant(const QByteArray &wire) {
    if (!m_lastAnswered) return;
    m_lastAnswered->write(wire);
    // On loopback the bytes are in the client's receive queue once the write returns.
    m_lastAnswered->flush();
}

} // namespace nimbral::testing
