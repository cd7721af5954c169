#include "harness/mock_xtream_server.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

namespace nimbral {

class MockXtreamServer::Endpoint final : public QAbstractHttpServer {
public:
    explicit Endpoint(const MockXtreamServer &owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        const MockXtreamReply reply =
            m_owner.m_fixtures.answer(m_owner.m_port, request.url().path(), QUrlQuery(request.url()));
        const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        {
            QHttpServerResponder responder = makeResponder(request, socket);
            if (reply.isRedirect())
                responder.write({{"location", reply.location.toUtf8()}, {"Connection", "close"}}, status);
            else
                responder.write(reply.body,
                                {{"Content-Type", "application/json; charset=utf-8"}, {"Connection", "close"}}, status);
        }
        // Each connection carries one exchange; the socket closes once the body has gone out.
        socket->disconnectFromHost();
        return true;
    }

    // Every request has an answer, so this is never reached.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override { socket->abort(); }

private:
    const MockXtreamServer &m_owner;
};

MockXtreamServer::MockXtreamServer(MockXtreamFixtureSet fixtures)
    : m_fixtures(std::move(fixtures)), m_endpoint(std::make_unique<Endpoint>(*this)) {}

std::unique_ptr<MockXtreamServer> MockXtreamServer::start(MockXtreamFixtureSet fixtures) {
    std::unique_ptr<MockXtreamServer> server(new MockXtreamServer(std::move(fixtures)));
    server->m_port = server->m_endpoint->listen(QHostAddress(kMockXtreamHost.toString()), 0);
    if (server->m_port == 0)
        throw std::runtime_error("The mock Xtream server could not listen on the loopback interface.");
    return server;
}

MockXtreamServer::~MockXtreamServer() = default;

QString MockXtreamServer::address() const {
    return QStringLiteral("http://%1:%2").arg(kMockXtreamHost).arg(m_port);
}

void MockXtreamServer::close() {
    // The listening sockets are children of the endpoint and every accepted connection is a child of its
    // listening socket, so destroying the endpoint aborts them all.
    m_endpoint.reset();
}

} // namespace nimbral
