#include <gtest/gtest.h>

#include "core/net/http_client.h"
#include "support/loopback_certificate.h"
#include "support/loopback_http2_server.h"
#include "support/run_task.h"

using nimbral::testing::LoopbackHttp2Server;
using nimbral::testing::runTask;
using nimbral::testing::ScopedTrust;

namespace nimbral::net {
namespace {

// The server speaks nothing but HTTP/2, so every answer shows the client chose it; the second request travels
// on the first one's connection.
TEST(HttpClientHttp2Test, SpeaksHttp2WhenTheServerOffersItAndKeepsTheConnection) {
    const QByteArray body = R"([{"stream_id":1,"name":"A"}])";
    LoopbackHttp2Server server(body);
    const ScopedTrust trust;
    HttpClient client;

    for (const QString &path : {QStringLiteral("/player_api.php?action=first"), QStringLiteral("/second")}) {
        SCOPED_TRACE(path.toStdString());
        HttpRequest request;
        request.url = Uri::parse(server.url(path)).value();
        const HttpResponse response = runTask(client.send(std::move(request)));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.header("Content-Type"), "application/json");
        EXPECT_EQ(response.body, body);
    }
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/player_api.php?action=first");
    EXPECT_EQ(server.requests()[1].path, "/second");
    EXPECT_EQ(server.requests()[1].stream, 3);
    EXPECT_EQ(server.connections(), 1);
}

} // namespace
} // namespace nimbral::net
