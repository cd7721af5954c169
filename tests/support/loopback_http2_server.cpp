#include "support/loopback_http2_server.h"

#include "support/loopback_certificate.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <algorithm>
#include <cstring>
#include <map>
#include <nghttp2/nghttp2.h>

namespace nimbral::testing {

struct LoopbackHttp2Server::Connection {
    LoopbackHttp2Server *server = nullptr;
    QPointer<QSslSocket> socket;
    nghttp2_session *session = nullptr;
    std::map<int32_t, Request> arriving; // streams whose request has not ended yet
    std::map<int32_t, qsizetype> sent;   // body bytes handed out per answered stream

    ~Connection() { nghttp2_session_del(session); }

    void flush() {
        const uint8_t *data = nullptr;
        for (ssize_t size; socket && (size = nghttp2_session_mem_send(session, &data)) > 0;)
            socket->write(reinterpret_cast<const char *>(data), size);
    }

    void answer(int32_t stream) {
        const auto found = arriving.find(stream);
        if (found == arriving.end()) return;
        server->m_requests << found->second;
        arriving.erase(found);
        const QByteArray length = QByteArray::number(server->m_body.size());
        const auto field = [](const char *name, const QByteArray &value) {
            return nghttp2_nv{reinterpret_cast<uint8_t *>(const_cast<char *>(name)),
                              reinterpret_cast<uint8_t *>(const_cast<char *>(value.constData())), std::strlen(name),
                              static_cast<size_t>(value.size()), NGHTTP2_NV_FLAG_NONE};
        };
        const QByteArray ok("200"), json("application/json");
        const nghttp2_nv head[] = {field(":status", ok), field("content-type", json), field("content-length", length)};
        nghttp2_data_provider body{};
        body.read_callback = &Connection::readBody;
        nghttp2_submit_response(session, stream, head, std::size(head), &body);
    }

    static ssize_t readBody(nghttp2_session *, int32_t stream, uint8_t *buffer, size_t length, uint32_t *flags,
                            nghttp2_data_source *, void *self) {
        auto *connection = static_cast<Connection *>(self);
        const QByteArray &body = connection->server->m_body;
        qsizetype &sent = connection->sent[stream];
        const qsizetype size = std::min<qsizetype>(static_cast<qsizetype>(length), body.size() - sent);
        std::memcpy(buffer, body.constData() + sent, static_cast<size_t>(size));
        sent += size;
        if (sent == body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
        return size;
    }

    static int beginHeaders(nghttp2_session *, const nghttp2_frame *frame, void *self) {
        if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST)
            static_cast<Connection *>(self)->arriving[frame->hd.stream_id].stream = frame->hd.stream_id;
        return 0;
    }

    static int header(nghttp2_session *, const nghttp2_frame *frame, const uint8_t *name, size_t nameLength,
                      const uint8_t *value, size_t valueLength, uint8_t, void *self) {
        auto *connection = static_cast<Connection *>(self);
        const auto found = connection->arriving.find(frame->hd.stream_id);
        if (found == connection->arriving.end()) return 0;
        const QByteArray key(reinterpret_cast<const char *>(name), static_cast<qsizetype>(nameLength));
        const QByteArray text(reinterpret_cast<const char *>(value), static_cast<qsizetype>(valueLength));
        if (key == ":method") found->second.method = text;
        if (key == ":path") found->second.path = text;
        return 0;
    }

    static int frameArrived(nghttp2_session *, const nghttp2_frame *frame, void *self) {
        const bool endsRequest = (frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
                                 (frame->hd.flags & NGHTTP2_FLAG_END_STREAM);
        if (endsRequest) static_cast<Connection *>(self)->answer(frame->hd.stream_id);
        return 0;
    }
};

LoopbackHttp2Server::LoopbackHttp2Server(QByteArray body)
    : m_body(std::move(body)), m_server(std::make_unique<QSslServer>()) {
    QSslConfiguration tls = loopbackTls();
    tls.setAllowedNextProtocols({QByteArrayLiteral("h2")});
    m_server->setSslConfiguration(tls);
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QSslServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (auto *socket = static_cast<QSslSocket *>(m_server->nextPendingConnection())) {
            socket->setParent(m_server.get());
            ++m_connections;
            if (socket->sslConfiguration().nextNegotiatedProtocol() != "h2") {
                socket->disconnectFromHost();
                continue;
            }
            auto connection = std::make_shared<Connection>();
            connection->server = this;
            connection->socket = socket;
            nghttp2_session_callbacks *callbacks = nullptr;
            nghttp2_session_callbacks_new(&callbacks);
            nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &Connection::beginHeaders);
            nghttp2_session_callbacks_set_on_header_callback(callbacks, &Connection::header);
            nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &Connection::frameArrived);
            nghttp2_session_server_new(&connection->session, callbacks, connection.get());
            nghttp2_session_callbacks_del(callbacks);
            nghttp2_submit_settings(connection->session, NGHTTP2_FLAG_NONE, nullptr, 0);
            connection->flush();
            // The connection lives as long as its socket's signal connections do.
            QObject::connect(socket, &QSslSocket::readyRead, socket, [connection] {
                const QByteArray bytes = connection->socket->readAll();
                const ssize_t taken =
                    nghttp2_session_mem_recv(connection->session, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                             static_cast<size_t>(bytes.size()));
                if (taken < 0) {
                    connection->socket->disconnectFromHost();
                    return;
                }
                connection->flush();
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LoopbackHttp2Server::~LoopbackHttp2Server() {
    for (QSslSocket *socket : m_server->findChildren<QSslSocket *>())
        socket->disconnect();
}

QString LoopbackHttp2Server::url(const QString &pathAndQuery) const {
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server->serverPort()) + pathAndQuery;
}

} // namespace nimbral::testing
