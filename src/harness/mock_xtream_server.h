#pragma once

#include "harness/mock_xtream_sets.h"

#include <QString>
#include <QtGlobal>
#include <memory>

namespace nimbral {

// An Xtream provider on the IPv4 loopback interface that answers every request at once from one fixture
// set. It is served by the event loop of the thread that started it, like the HTTP client calling it.
class MockXtreamServer {
public:
    // Binds 127.0.0.1 on a port the system chooses and returns once it listens. Throws std::runtime_error
    // when nothing can be bound.
    static std::unique_ptr<MockXtreamServer> start(MockXtreamFixtureSet fixtures);

    ~MockXtreamServer();
    MockXtreamServer(const MockXtreamServer &) = delete;
    MockXtreamServer &operator=(const MockXtreamServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:" + port, without a path: the server address of the account.
    QString address() const;
    const MockXtreamFixtureSet &fixtures() const { return m_fixtures; }

    // Stops listening and drops every open connection at once, answered or not. Closing twice is harmless.
    void close();

private:
    class Endpoint;

    explicit MockXtreamServer(MockXtreamFixtureSet fixtures);

    MockXtreamFixtureSet m_fixtures;
    std::unique_ptr<Endpoint> m_endpoint;
    quint16 m_port = 0;
};

} // namespace nimbral
