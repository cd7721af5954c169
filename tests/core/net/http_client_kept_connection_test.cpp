#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/net/http_client.h"
#include "support/kept_connection_server.h"
#include "support/loopback_certificate.h"
#include "support/run_task.h"

using namespace std::chrono_literals;
using nimbral::testing::KeptConnectionServer;
using nimbral::testing::loopbackTls;
using nimbral::testing::runTask;
using nimbral::testing::ScopedTrust;
using nimbral::testing::stayIdleFor;

namespace nimbral::net {
namespace {

HttpRequest keptGet(const QString &address) {
    HttpRequest request;
    request.url = Uri::parse(address).value();
    return request;
}

const QByteArray kPlantedAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nPOISON";

// A server that writes a whole answer after its last one had ended, on a connection the client keeps: the next
// request must go out on a new connection and get its own answer, whether the same client or another one sends
// it (the connections are shared), over TLS or not. A kept connection with nothing waiting is used again.
TEST(HttpClientKeptConnectionTest, ANextRequestNeverReadsAnAnswerWrittenAfterTheLastOneEnded) {
    const ScopedTrust trust;
    struct Case {
        const char *shape;
        QByteArray firstReply;
        int firstStatus;
        QByteArray firstBody;
        QByteArray planted; // nothing: a clean kept connection
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nFIRST", 200, "FIRST", kPlantedAnswer},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nFIRST\r\n0\r\n\r\n", 200, "FIRST",
         kPlantedAnswer},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", kPlantedAnswer},
        {"clean length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nFIRST", 200, "FIRST", {}},
        {"clean chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nFIRST\r\n0\r\n\r\n",
         200,
         "FIRST",
         {}},
    };
    for (const Case &c : cases) {
        for (const auto &[clients, tls] : {std::pair(1, false), std::pair(2, false), std::pair(1, true)}) {
            SCOPED_TRACE(::testing::Message() << c.shape << ", clients " << clients << (tls ? ", TLS" : ""));
            KeptConnectionServer server(tls ? std::optional(loopbackTls()) : std::nullopt);
            server.route("/first", c.firstReply);
            server.route("/second", KeptConnectionServer::okReply("SECOND"));
            HttpClient one;
            HttpClient two;
            HttpClient &next = clients == 1 ? one : two;

            const HttpResponse first = runTask(one.send(keptGet(server.url("/first"))));
            EXPECT_EQ(first.status, c.firstStatus);
            EXPECT_EQ(first.body, c.firstBody);
            if (!c.planted.isEmpty()) server.plant(c.planted);

            const HttpResponse second = runTask(next.send(keptGet(server.url("/second"))));
            EXPECT_EQ(second.status, 200);
            EXPECT_EQ(second.body, "SECOND");
            // The refused connection is gone; the new one is kept and used again.
            const HttpResponse third = runTask(next.send(keptGet(server.url("/second"))));
            EXPECT_EQ(third.body, "SECOND");
            EXPECT_EQ(server.connections(), c.planted.isEmpty() ? 1 : 2);
        }
    }
}

// curl counts idle time in whole seconds, so a limit of 0 s closes a connection idle for a second or more.
TEST(HttpClientKeptConnectionTest, AConnectionIdleLongerThanTheRequestsLimitIsNotUsedAgain) {
    for (const std::optional<std::chrono::seconds> limit : {std::optional<std::chrono::seconds>(), std::optional(0s)}) {
        SCOPED_TRACE(limit ? "limit 0 s" : "no limit");
        KeptConnectionServer server;
        server.route("/a", KeptConnectionServer::okReply("A"));
        HttpClient client;
        EXPECT_EQ(runTask(client.send(keptGet(server.url("/a")))).body, "A");
        stayIdleFor(1100ms);
        HttpRequest request = keptGet(server.url("/a"));
        request.keptConnectionIdleLimit = limit;
        EXPECT_EQ(runTask(client.send(request)).body, "A");
        EXPECT_EQ(server.connections(), limit ? 2 : 1);
    }
}

} // namespace
} // namespace nimbral::net
