/*
 * Runs the loopback test servers against a real QNetworkAccessManager and checks that the client
 * receives what the script describes: joined chunks, a late error status, a computed reply and the
 * 404 for an unknown path. fetch() makes one GET, spins until the reply finishes and copies the
 * result into a plain struct. The second test uses a server that accepts but never replies, so the
 * client's own time-out has to end the request.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QNetworkProxy>

#include "support/loopback_http_server.h"
#include "support/run_task.h"

using namespace std::chrono_literals;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::spinUntil;

namespace {

// The defaults look like a quiet success, so tests assert finished before they trust the other
// fields.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool finished = false;
};

// The manager lives for this call only, so no connection is reused from an earlier fetch.
Fetched fetch(const QString &url, int transferTimeoutMs = 5000) {
    QNetworkAccessManager manager;
    // Keeps a proxy set for the system or the application from taking the loopback request.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = manager.get(request);
    Fetched out;
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        // Without a status line the attribute is an invalid QVariant, which toInt() turns into 0;
        // the silent server test relies on that.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is already closed, and reading a closed device only logs a warning.
        if (reply->isOpen()) out.body = reply->readAll();
        out.error = reply->error();
        out.finished = true;
    });
    spinUntil([&] { return out.finished; });
    reply->deleteLater();
    return out;
}

} // namespace

// The HTTP tests of every loader lean on these shapes, so each must reach a real client intact.
TEST(LoopbackHttpServer, ServesScriptedShapes) {
    LoopbackHttpServer server;
    ASSERT_NE(server.port(), 0);

    ScriptedResponse chunked;
    chunked.chunks = {"#EXTM3U\n", "#EXTINF:-1,One\n", "http://x/1\n"};
    chunked.chunkDelay = 20ms;
    server.route("/chunked", chunked);

    ScriptedResponse delayed;
    delayed.headDelay = 50ms;
    delayed.status = 503;
    delayed.body = "busy";
    server.route("/delayed", delayed);

    // The route matches on the path alone, while target keeps the query and the undecoded %2F.
    server.route("/echo", [](const nimbral::testing::RecordedRequest &request) {
        ScriptedResponse echo;
        echo.body = request.target;
        return echo;
    });

    struct Case {
        QString path;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"/chunked", 200, "#EXTM3U\n#EXTINF:-1,One\nhttp://x/1\n"},
        {"/delayed", 503, "busy"},
        {"/echo?a=1&b=%2F", 200, "/echo?a=1&b=%2F"},
        {"/missing", 404, "not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Fetched got = fetch(server.url(c.path));
        ASSERT_TRUE(got.finished);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.body, c.body);
    }
    // The request for the unknown path is recorded too; index 2 is the /echo call.
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests().at(2).method, "GET");
}

TEST(LoopbackHttpServer, SilentServerNeverAnswers) {
    SilentTcpServer silent;
    const Fetched got = fetch(silent.url("/x"), 200);
    ASSERT_TRUE(got.finished);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.error, QNetworkReply::OperationCanceledError); // the transfer time-out aborts it
    // One accepted connection proves that the client did connect, so the time-out came from the
    // missing answer and not from a failed connect.
    EXPECT_EQ(silent.acceptedConnections(), 1);
}
