#include "support/loopback_proxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <utility>

namespace nimbral::testing {

namespace {

// Kept alive by the callbacks that capture it. It does not own the sockets: the client belongs to
// the server and the upstream to the client, so either pointer can turn null.
struct Session {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray pending; // bytes not yet passed on: incomplete heads, or a tunnel's first bytes
    bool tunnel = false;
    bool established = false;
};

// What the upstream sends goes back to the client, and either side's close closes the other.
void openUpstream(const std::shared_ptr<Session> &session, quint16 port) {
    auto *upstream = new QTcpSocket(session->client);
    session->upstream = upstream;
    QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [session] {
        if (session->client) session->client->write(session->upstream->readAll());
    });
    QObject::connect(upstream, &QTcpSocket::connected, upstream, [session] {
        session->established = true;
        if (!session->client) return;
        // Success is reported only once the upstream is connected. Bytes the client sent right
        // behind its CONNECT waited in `pending` and follow now.
        if (session->tunnel) session->client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        if (session->tunnel && !session->pending.isEmpty())
            session->upstream->write(std::exchange(session->pending, {}));
    });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, upstream, [session] {
        // After a connection was made, the disconnected handler does the closing; this one covers
        // failed attempts only.
        if (session->established || !session->client) return;
        if (session->tunnel)
            session->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        session->client->disconnectFromHost();
    });
    QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [session] {
        if (session->client) session->client->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress::LocalHost, port);
}

} // namespace

LoopbackProxy::LoopbackProxy() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
}

// A socket closing as it is destroyed must not reach its peer, destroyed with it.
LoopbackProxy::~LoopbackProxy() {
    // Cuts the signal connections, not the network ones. The search is recursive, so it also finds
    // the upstream sockets below their clients.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect();
}

QString LoopbackProxy::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackProxy::serve(QTcpSocket *client) {
    client->setParent(&m_server);
    auto session = std::make_shared<Session>();
    session->client = client;

    // Each whole head is recorded and passed on; a CONNECT turns the rest of the connection into a tunnel.
    auto takeHeads = [this, session] {
        // One read may bring several heads or part of one; an unfinished head stays in `pending`
        // for the next read.
        for (qsizetype end; !session->tunnel && (end = session->pending.indexOf("\r\n\r\n")) >= 0;) {
            const QByteArray head = session->pending.left(end + 4);
            session->pending.remove(0, end + 4);
            m_heads << head;
            QList<QByteArray> lines = head.first(end).split('\n');
            for (QByteArray &line : lines)
                line = line.trimmed();
            const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
            if (requestLine.size() != 3) {
                session->client->disconnectFromHost();
                return;
            }
            const QByteArray &method = requestLine[0];
            if (method == "CONNECT") {
                // The leading "//" makes QUrl take "example.test:443" as host and port; without it
                // the host would be read as a scheme.
                const QUrl authority(QStringLiteral("//") + QString::fromLatin1(requestLine[1]));
                // Set before the upstream opens, because its callbacks choose their replies by
                // this flag.
                session->tunnel = true;
                openUpstream(session, static_cast<quint16>(authority.port()));
                return;
            }
            const QUrl target(QString::fromLatin1(requestLine[1]));
            if (target.scheme() != u"http") {
                session->client->disconnectFromHost();
                return;
            }
            QByteArray forwarded = method + ' ' + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' ' +
                                   requestLine[2] + "\r\n";
            for (const QByteArray &line : lines)
                if (!line.toLower().startsWith("proxy-")) forwarded += line + "\r\n";
            // The split head ended before its blank line, so that line is added back here.
            forwarded += "\r\n";
            // Later requests on this connection reuse the same upstream. A URL without a port
            // means 80.
            if (!session->upstream) openUpstream(session, static_cast<quint16>(target.port(80)));
            session->upstream->write(forwarded);
        }
    };
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, session, takeHeads] {
        const QByteArray bytes = session->client->readAll();
        m_received += bytes;
        // While a tunnel is still connecting, bytes fall through to `pending`, and takeHeads()
        // leaves them unparsed.
        if (session->tunnel && session->established) {
            session->upstream->write(bytes);
            return;
        }
        session->pending += bytes;
        takeHeads();
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, [session] {
        if (session->upstream) session->upstream->disconnectFromHost();
        // Deleting the client also deletes the upstream, its child.
        if (session->client) session->client->deleteLater();
    });
}

} // namespace nimbral::testing
