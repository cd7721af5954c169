#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>
#include <zlib.h>

#include "core/net/http_client.h"
#include "support/byte_sizes.h"
#include "support/cut_replies.h"
#include "support/item_list_body.h"
#include "support/loopback_certificate.h"
#include "support/loopback_http_server.h"
#include "support/peak_memory.h"
#include "support/qt_warning_trap.h"
#include "support/run_task.h"
#include "support/streaming_reply_server.h"

using namespace std::chrono_literals;
using nimbral::testing::closedAfterLastByte;
using nimbral::testing::closedPort;
using nimbral::testing::cutBeforeLastChunk;
using nimbral::testing::cutByLength;
using nimbral::testing::HangUpServer;
using nimbral::testing::kItems;
using nimbral::testing::kLoopbackCertificate;
using nimbral::testing::kLoopbackKey;
using nimbral::testing::kMiB;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::PlainTextServer;
using nimbral::testing::replyWith;
using nimbral::testing::runTask;
using nimbral::testing::ScopedTrust;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::StreamingReplyServer;
using nimbral::testing::withStatusLine;

namespace nimbral::net {
namespace {

HttpRequest getRequest(const QString &address) {
    HttpRequest request;
    request.url = Uri::parse(address).value();
    return request;
}

QByteArray gzip(const QByteArray &plain) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, plain.size())), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST(HttpClientTest, SendsTheAddressAsWrittenAndOnlyWellFormedHeaders) {
    LoopbackHttpServer server;
    ScriptedResponse ok;
    ok.body = "ok";
    ok.headers = {{"Set-Cookie", "session=s1"}};
    server.route("/get.php", ok);
    HttpClient client;

    const QString target = "/get.php?username=a%2Bb&password=p%26q%3D&type=m3u_plus&name=%C3%A9t%C3%A9";
    HttpRequest request = getRequest(server.url(target));
    request.headers = {{"User-Agent", "Foo"},
                       {"X-Token", "abc"},
                       {"X-Split", "a\r\nInjected: 1"},
                       {"X-Nul", QByteArray("a\0b", 3)},
                       {"Bad Name", "x"}};
    const HttpResponse first = runTask(client.send(request));
    const HttpResponse second = runTask(client.send(request));

    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(second.body, "ok");
    ASSERT_EQ(server.requests().size(), 2);
    const auto &seen = server.requests().first();
    EXPECT_EQ(seen.target, target.toLatin1());
    EXPECT_EQ(seen.header("User-Agent"), "Foo");
    EXPECT_EQ(seen.header("X-Token"), "abc");
    for (const char *absent : {"X-Split", "Injected", "X-Nul", "Bad Name"}) {
        SCOPED_TRACE(absent);
        EXPECT_TRUE(seen.header(absent).isEmpty());
    }
    // Cookies travel only when the caller sets them.
    EXPECT_TRUE(server.requests().last().header("Cookie").isEmpty());
}

// Qt also reports 4xx and 5xx through its error channel; with a status they are answers, body included.
TEST(HttpClientTest, ReturnsEveryHttpStatusAsAnAnswer) {
    struct Case {
        int status;
        QByteArray body;
    };
    const Case cases[] = {{200, "fine"}, {206, "part"}, {204, ""},         {304, ""},
                          {401, "who"},  {404, "gone"}, {458, "too many"}, {500, "boom"}};
    LoopbackHttpServer server;
    HttpClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedResponse response;
        response.status = c.status;
        response.body = c.body;
        const QString path = QStringLiteral("/status/%1").arg(c.status);
        server.route(path, response);
        const HttpResponse answer = runTask(client.send(getRequest(server.url(path))));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
}

TEST(HttpClientTest, FollowsRedirectsOnlyWhenAsked) {
    LoopbackHttpServer server;
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/final"}};
    hop.body = "moved";
    server.route("/start", hop);
    ScriptedResponse loop;
    loop.status = 301;
    loop.headers = {{"Location", "/loop"}};
    server.route("/loop", loop);
    ScriptedResponse final;
    final.body = "arrived";
    server.route("/final", final);
    HttpClient client;

    HttpRequest manual = getRequest(server.url("/start"));
    manual.redirects = RedirectMode::Manual;
    const HttpResponse notFollowed = runTask(client.send(manual));
    EXPECT_EQ(notFollowed.status, 302);
    EXPECT_EQ(notFollowed.header("location"), "/final");
    EXPECT_EQ(notFollowed.body, "moved");
    EXPECT_EQ(server.requests().size(), 1);

    const HttpResponse followed = runTask(client.send(getRequest(server.url("/start"))));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.finalUrl.toString(), server.url("/final"));

    ScriptedResponse toFile;
    toFile.status = 302;
    toFile.headers = {{"Location", "file:///etc/hostname"}};
    server.route("/to-file", toFile);
    // Never into a local file, whoever asks.
    try {
        runTask(client.send(getRequest(server.url("/to-file"))));
        ADD_FAILURE() << "followed a redirect into a file";
    } catch (const HttpTransportException &e) {
        EXPECT_EQ(e.kind(), HttpFailureKind::Other);
    }

    HttpRequest bounded = getRequest(server.url("/loop"));
    bounded.maxRedirects = 2;
    const HttpResponse gaveUp = runTask(client.send(bounded));
    EXPECT_EQ(gaveUp.status, 301);
}

TEST(HttpClientTest, ReportsEachTransportFailureWithItsKind) {
    LoopbackHttpServer server;
    SilentTcpServer silent;
    HangUpServer hangUp;
    ScriptedResponse cut;
    cut.headers = {{"Content-Length", "100"}};
    cut.closeAfterHead = true;
    server.route("/cut", cut);
    ScriptedResponse stalled;
    stalled.chunks = {"first", "second"};
    stalled.chunkDelay = 5s;
    server.route("/stalled", stalled);
    PlainTextServer plainText;
    const QString silentTls = silent.url("/x").replace("http://", "https://");

    struct Case {
        const char *name;
        QString address;
        std::optional<std::chrono::milliseconds> connect, head, chunk, total;
        HttpFailureKind expected;
    };
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()), 2s, 2s, {}, {}, HttpFailureKind::Socket},
        {"closed before the head", hangUp.url("/x"), 2s, 2s, {}, {}, HttpFailureKind::Socket},
        // A TLS handshake that never completes keeps the request unsent: the connect limit applies.
        {"connect time-out", silentTls, 150ms, 5s, {}, {}, HttpFailureKind::Socket},
        {"head time-out", silent.url("/x"), 2s, 150ms, {}, {}, HttpFailureKind::Timeout},
        {"head time-out without a connect limit", silent.url("/x"), {}, 150ms, {}, {}, HttpFailureKind::Timeout},
        {"chunk time-out", server.url("/stalled"), 2s, 2s, 150ms, {}, HttpFailureKind::Timeout},
        {"total time-out", server.url("/stalled"), {}, {}, {}, 150ms, HttpFailureKind::Timeout},
        {"body cut after the head", server.url("/cut"), 2s, 2s, {}, {}, HttpFailureKind::Other},
        {"TLS handshake", plainText.httpsUrl("/x"), 2s, 2s, {}, {}, HttpFailureKind::Tls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client;
        HttpRequest request = getRequest(c.address);
        request.connectTimeout = c.connect;
        request.headTimeout = c.head;
        request.chunkTimeout = c.chunk;
        request.totalTimeout = c.total;
        try {
            runTask(client.send(request), nimbral::testing::kPatientWait);
            ADD_FAILURE() << "no failure";
        } catch (const HttpTransportException &e) {
            EXPECT_EQ(e.kind(), c.expected) << e.detail().toStdString();
            EXPECT_FALSE(e.detail().isEmpty());
        }
    }
}

TEST(HttpClientTest, RefusesAddressesThatAreNotWebAddresses) {
    HttpClient client;
    for (const char *address : {"/relative/only", "file:///etc/hostname", "data:text/plain,x", "http:///no-host"}) {
        SCOPED_TRACE(address);
        HttpRequest request;
        request.url = Uri::parse(QString::fromLatin1(address)).value();
        try {
            runTask(client.send(request));
            ADD_FAILURE() << "no failure";
        } catch (const HttpTransportException &e) {
            EXPECT_EQ(e.kind(), HttpFailureKind::Other);
        }
    }
}

TEST(HttpClientTest, CapsTheBodyPerChunk) {
    LoopbackHttpServer server;
    const QByteArray piece(64 * 1024, 'x');
    ScriptedResponse chunked;
    chunked.chunks = {piece, piece, piece, piece, piece};
    chunked.chunkDelay = 10ms;
    server.route("/chunked", chunked);
    HttpClient client;

    struct Case {
        const char *name;
        qint64 cap;
        CapMode mode;
        std::optional<qint64> expectedBody; // none: HttpBodyTooLargeException
        bool truncated;
    };
    const Case cases[] = {
        {"exactly the cap", 5 * piece.size(), CapMode::Abort, 5 * piece.size(), false},
        {"one byte over", 5 * piece.size() - 1, CapMode::Abort, std::nullopt, false},
        {"dropped chunks", 4 * piece.size(), CapMode::DropChunk, 4 * piece.size(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = getRequest(server.url("/chunked"));
        request.maxBodyBytes = c.cap;
        request.capMode = c.mode;
        if (!c.expectedBody) {
            try {
                runTask(client.send(request));
                ADD_FAILURE() << "no failure";
            } catch (const HttpBodyTooLargeException &e) {
                EXPECT_EQ(e.limit(), c.cap);
                EXPECT_GT(e.received(), c.cap);
            }
            continue;
        }
        const HttpResponse response = runTask(client.send(request));
        EXPECT_EQ(response.body.size(), *c.expectedBody);
        EXPECT_EQ(response.bodyTruncated, c.truncated);
    }
}

// 48 MiB of one repeated line compresses far beyond Qt's own bomb ratio; the caller's cap is the guard.
TEST(HttpClientTest, DecompressesLargeGzipBodiesAndCapsTheDecompressedSize) {
    const QByteArray line = "#EXTINF:-1 tvg-id=\"x\",Channel\nhttp://example.test/live/1.ts\n";
    QByteArray plain;
    while (plain.size() < 48 * 1024 * 1024)
        plain += line;
    LoopbackHttpServer server;
    ScriptedResponse compressed;
    compressed.headers = {{"Content-Encoding", "gzip"}};
    compressed.body = gzip(plain);
    server.route("/list.m3u.gz", compressed);
    HttpClient client;

    HttpRequest request = getRequest(server.url("/list.m3u.gz"));
    request.maxBodyBytes = plain.size();
    const HttpResponse response = runTask(client.send(request));
    EXPECT_TRUE(response.body == plain);
    EXPECT_TRUE(server.requests().first().header("Accept-Encoding").contains("gzip"));

    request.maxBodyBytes = plain.size() - 1;
    EXPECT_THROW(runTask(client.send(request)), HttpBodyTooLargeException);
}

TEST(HttpClientTest, TokenCancelEndsTheRequestWithOperationCanceled) {
    SilentTcpServer silent;
    LoopbackHttpServer server;
    ScriptedResponse slow;
    slow.chunks = {"a", "b", "c"};
    slow.chunkDelay = 100ms;
    server.route("/slow", slow);

    {
        SCOPED_TRACE("waiting for the head");
        HttpClient client;
        auto token = std::make_shared<OperationToken>(1);
        QTimer::singleShot(50ms, [token] { token->cancel(); });
        EXPECT_THROW(runTask(client.send(getRequest(silent.url("/x")), token)), OperationCanceledException);
    }
    {
        // Cancelled from inside the progress callback, that is inside the reply's own signal.
        SCOPED_TRACE("from the progress callback");
        HttpClient client;
        auto token = std::make_shared<OperationToken>(2);
        int reports = 0;
        HttpRequest request = getRequest(server.url("/slow"));
        request.onProgress = [&reports, token](qint64, std::optional<qint64>) {
            ++reports;
            token->cancel();
        };
        EXPECT_THROW(runTask(client.send(request, token)), OperationCanceledException);
        EXPECT_EQ(reports, 1);
    }
    {
        SCOPED_TRACE("already cancelled");
        HttpClient client;
        auto token = std::make_shared<OperationToken>(3);
        token->cancel();
        EXPECT_THROW(runTask(client.send(getRequest(server.url("/slow")), token)), OperationCanceledException);
    }
}

TEST(HttpClientTest, ClosingOrDestroyingTheClientEndsRequestsInFlight) {
    SilentTcpServer silent;
    const auto expectAborted = [](QCoro::Task<HttpResponse> task) {
        try {
            runTask(std::move(task));
            ADD_FAILURE() << "no failure";
        } catch (const HttpTransportException &e) {
            EXPECT_EQ(e.kind(), HttpFailureKind::Canceled);
        }
    };
    {
        SCOPED_TRACE("close");
        HttpClient client;
        QTimer::singleShot(50ms, &client, [&client] { client.close(); });
        expectAborted(client.send(getRequest(silent.url("/x"))));
        SCOPED_TRACE("send after close");
        expectAborted(client.send(getRequest(silent.url("/x"))));
    }
    {
        SCOPED_TRACE("close from a token callback");
        HttpClient client;
        auto token = std::make_shared<OperationToken>(1);
        token->onCancel([&client] { client.close(); });
        QTimer::singleShot(50ms, [token] { token->cancel(); });
        HttpRequest request = getRequest(silent.url("/x"));
        // Not given to send(): the closed client reports the abort, and the caller reads its token.
        expectAborted(client.send(request));
    }
    {
        SCOPED_TRACE("destroy");
        auto client = std::make_unique<HttpClient>();
        QTimer::singleShot(50ms, [&client] { client.reset(); });
        expectAborted(client->send(getRequest(silent.url("/x"))));
    }
}

TEST(HttpClientTest, CallbacksSeeTheFinalHeadFirstAndCanStopTheTransfer) {
    LoopbackHttpServer server;
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/slow"}};
    server.route("/start", hop);
    ScriptedResponse slow;
    slow.chunks = {"a", "b", "c"};
    slow.chunkDelay = 30ms;
    server.route("/slow", slow);
    HttpClient client;

    QStringList events;
    HttpRequest request = getRequest(server.url("/start"));
    request.onHead = [&events](int status, const HeaderList &) { events << QStringLiteral("head %1").arg(status); };
    request.onProgress = [&events](qint64 received, std::optional<qint64>) {
        events << QStringLiteral("body %1").arg(received);
    };
    EXPECT_EQ(runTask(client.send(request)).body, "abc");
    EXPECT_EQ(events.first(), "head 200");
    EXPECT_EQ(events.count("head 200"), 1);
    EXPECT_EQ(events.last(), "body 3");

    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    HttpRequest refusedHead = getRequest(server.url("/slow"));
    refusedHead.onHead = [](int, const HeaderList &) { throw Refused("head"); };
    refusedHead.onProgress = [](qint64, std::optional<qint64>) { ADD_FAILURE() << "body after a refused head"; };
    EXPECT_THROW(runTask(client.send(refusedHead)), Refused);
    HttpRequest refusedChunk = getRequest(server.url("/slow"));
    refusedChunk.onProgress = [](qint64, std::optional<qint64>) { throw Refused("chunk"); };
    EXPECT_THROW(runTask(client.send(refusedChunk)), Refused);
}

// Each hop of an automatic redirect gets the connect and body limits afresh: the body wait started by the 302's
// head must not run into the next hop's slow head.
TEST(HttpClientTest, AutomaticRedirectsRestartThePhaseLimits) {
    LoopbackHttpServer server;
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/final"}};
    server.route("/start", hop);
    ScriptedResponse final;
    final.body = "arrived";
    final.headDelay = 400ms;
    server.route("/final", final);
    HttpClient client;
    HttpRequest request = getRequest(server.url("/start"));
    request.connectTimeout = 200ms;
    request.headTimeout = 2s;
    request.chunkTimeout = 200ms;
    EXPECT_EQ(runTask(client.send(request)).body, "arrived");
}

// --- Cut and malformed replies -------------------------------------------------------------------------

const QByteArray kFirstItem = R"([{"stream_id":1,"name":"A"}])";

// How many of the sends ended in an answer, and in each failure kind.
struct Endings {
    int answers = 0;
    std::map<HttpFailureKind, int> failures;
    QByteArray lastBody;
};

QCoro::Task<> sendInTurn(HttpClient *client, HttpRequest request, int runs, Endings *endings) {
    for (int run = 0; run < runs; ++run) {
        try {
            const HttpResponse response = co_await client->send(request);
            ++endings->answers;
            endings->lastBody = response.body;
        } catch (const HttpTransportException &e) {
            ++endings->failures[e.kind()];
        }
    }
}

// `runs` sends of one request, `lanes` at a time, each lane waiting for its previous send.
QCoro::Task<> sendRepeatedly(HttpClient *client, HttpRequest request, int runs, int lanes, Endings *endings) {
    std::vector<QCoro::Task<>> running;
    for (int lane = 0; lane < lanes; ++lane)
        running.push_back(sendInTurn(client, request, runs / lanes, endings));
    for (QCoro::Task<> &task : running)
        co_await std::move(task);
}

// The server closes after every reply, straight away or after a pause; only the reply's own framing may
// decide whether it was whole, whatever the timing of the close.
TEST(HttpClientTest, ABodyCutByACloseIsAFailureWhateverThePause) {
    const QByteArray cafe = R"({"name":"Caf)"
                            "\xC3\xA9"
                            R"("})";
    struct Case {
        const char *name;
        ScriptedResponse response;
        bool whole;
    };
    ScriptedResponse untilClose = replyWith(kItems);
    untilClose.bodyEndsAtClose = true;
    ScriptedResponse wholeChunks = cutBeforeLastChunk(replyWith(kItems));
    wholeChunks.omitLastChunk = false;
    const Case cases[] = {
        {"a length of 4000 and a body that looks complete", cutByLength(replyWith(kFirstItem), 4000), false},
        {"a length cut at an item boundary", cutByLength(replyWith(kItems.left(kFirstItem.size() - 1)), kItems.size()),
         false},
        {"a length cut inside a two-byte character", cutByLength(replyWith(cafe.left(12)), cafe.size()), false},
        {"chunks without the last chunk", cutBeforeLastChunk(replyWith(kItems)), false},
        {"a whole body", replyWith(kItems), true},
        {"whole chunks", wholeChunks, true},
        {"a body that runs to the close", untilClose, true},
    };
    constexpr int kRuns = 100;
    constexpr int kLanes = 20;
    testing::QtWarningTrap warnings;
    for (const std::chrono::milliseconds pause : {0ms, 1ms, 10ms, 50ms, 200ms}) {
        LoopbackHttpServer server;
        HttpClient client;
        std::vector<Endings> endings(std::size(cases));
        std::vector<QCoro::Task<>> running;
        for (size_t i = 0; i < std::size(cases); ++i) {
            ScriptedResponse response = cases[i].response;
            response.closeAfter = pause;
            const QString path = QStringLiteral("/case/%1").arg(i);
            server.route(path, response);
            running.push_back(sendRepeatedly(&client, getRequest(server.url(path)), kRuns, kLanes, &endings[i]));
        }
        for (QCoro::Task<> &task : running)
            runTask(std::move(task), nimbral::testing::kPatientWait);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + ", pause " + std::to_string(pause.count()) + " ms");
            if (cases[i].whole) {
                EXPECT_EQ(endings[i].answers, kRuns);
                EXPECT_EQ(endings[i].lastBody, kItems);
            } else {
                EXPECT_EQ(endings[i].answers, 0);
                EXPECT_EQ(endings[i].failures[HttpFailureKind::Other], kRuns);
            }
        }
    }
    EXPECT_EQ(warnings.messages(), QStringList());
}

TEST(HttpClientTest, AReplyThatBreaksHttpIsMalformedAndAskedOnce) {
    struct Case {
        const char *name;
        ScriptedResponse response;
        std::optional<QByteArray> body; // none: Malformed
    };
    const QByteArray zipped = gzip(kItems);
    const QList<QPair<QByteArray, QByteArray>> gzipped = {{"Content-Encoding", "gzip"}};
    const Case cases[] = {
        {"not HTTP", withStatusLine(replyWith(kItems), "THIS IS NOT HTTP"), std::nullopt},
        {"a status code that is no number", withStatusLine(replyWith(kItems), "HTTP/1.1 2x0 OK"), std::nullopt},
        {"two lengths", closedAfterLastByte(replyWith("abcd", {{"Content-Length", "3"}, {"Content-Length", "4"}})),
         std::nullopt},
        {"gzip that does not inflate", closedAfterLastByte(replyWith("notgzip!", gzipped)), std::nullopt},
        {"gzip cut short", closedAfterLastByte(replyWith(zipped.left(zipped.size() - 4), gzipped)), std::nullopt},
        {"gzip that inflates", closedAfterLastByte(replyWith(zipped, gzipped)), kItems},
    };
    testing::QtWarningTrap warnings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.route("/x", c.response);
        HttpClient client;
        try {
            const HttpResponse response = runTask(client.send(getRequest(server.url("/x"))));
            EXPECT_EQ(response.body, c.body.value_or("(a failure)"));
        } catch (const HttpTransportException &e) {
            EXPECT_FALSE(c.body) << e.detail().toStdString();
            EXPECT_EQ(e.kind(), HttpFailureKind::Malformed);
            EXPECT_TRUE(e.detail().startsWith("Malformed HTTP response")) << e.detail().toStdString();
        }
        // No second try of a request the server already answered.
        EXPECT_EQ(server.requests().size(), 1);
    }
    EXPECT_EQ(warnings.messages(), QStringList());
}

// --- Replies on the wire ---------------------------------------------------------------------------------

QByteArray chunkedWire(const QList<QByteArray> &chunks, const QByteArray &end = "0\r\n\r\n") {
    QByteArray wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        wire += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return wire + end;
}

// The bytes the server writes, then it closes; what the client makes of them.
struct WireOutcome {
    std::optional<HttpResponse> response;
    std::optional<HttpFailureKind> failure;
    QString detail;
    int requests = 0;
};

WireOutcome sendForWire(const QByteArray &wire, const QByteArray &method = "GET") {
    testing::RawReplyServer server(wire);
    HttpClient client;
    HttpRequest request = getRequest(server.url("/x"));
    request.method = method;
    WireOutcome outcome;
    try {
        outcome.response = runTask(client.send(request));
    } catch (const HttpTransportException &e) {
        outcome.failure = e.kind();
        outcome.detail = e.detail();
    }
    outcome.requests = server.answered();
    return outcome;
}

TEST(HttpClientTest, ReadsEveryWellFormedFraming) {
    struct Case {
        const char *name;
        QByteArray wire;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
        {"bytes after the length are not body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", 200, "he"},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
        {"zero length", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404, ""},
        {"bare LF line ends and no reason", "HTTP/1.0 200\nContent-Length: 2\n\nok", 200, "ok"},
        {"interim answers first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
         "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
         201, "ok"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 204, ""},
        {"no body for 304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", 304, ""},
        {"chunked", chunkedWire({"[{\"a\":", "1}]"}), 200, "[{\"a\":1}]"},
        {"chunked wins over a length", chunkedWire({"abc"}).replace("chunked\r\n", "chunked\r\nContent-Length: 99\r\n"),
         200, "abc"},
        {"chunk extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;name=value\r\nabc\r\nA \r\n0123456789\r\n"
         "0\r\nExpires: never\r\n\r\n",
         200, "abc0123456789"},
        {"until the close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it", 200, "all of it"},
        {"chunked in an HTTP/1.0 reply", chunkedWire({"abc"}).replace("HTTP/1.1", "HTTP/1.0"), 200, "abc"},
        {"the identity coding alone", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 2\r\n\r\nok",
         200, "ok"},
        {"no body for 204 even when chunked", "HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n", 204, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WireOutcome outcome = sendForWire(c.wire);
        ASSERT_TRUE(outcome.response.has_value()) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.response->status, c.status);
        EXPECT_EQ(outcome.response->body, c.body);
    }
    const WireOutcome folded = sendForWire("HTTP/1.1 200 OK\r\nX-Long: one\r\n  two\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(folded.response.has_value()) << folded.detail.toStdString();
    EXPECT_EQ(folded.response->header("X-Long"), "one two");
    for (const QByteArray framing : {"Content-Length: 9", "Transfer-Encoding: chunked"}) {
        SCOPED_TRACE(framing.toStdString());
        const WireOutcome head = sendForWire("HTTP/1.1 200 OK\r\n" + framing + "\r\n\r\n", "HEAD");
        ASSERT_TRUE(head.response.has_value()) << head.detail.toStdString();
        EXPECT_EQ(head.response->body, "");
    }
}

// A reply is whole only at the end its framing names: a close one byte earlier, anywhere, is no answer.
TEST(HttpClientTest, AReplyCutAnywhereIsNoAnswer) {
    const QByteArray byLength =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kItems.size()) + "\r\n\r\n" + kItems;
    const QByteArray byChunks = chunkedWire({kItems.left(28), kItems.mid(28)});
    for (const QByteArray &wire : {byLength, byChunks}) {
        for (qsizetype cut = 0; cut < wire.size(); ++cut) {
            SCOPED_TRACE(wire.left(cut).toPercentEncoding().toStdString());
            const WireOutcome outcome = sendForWire(wire.left(cut));
            EXPECT_FALSE(outcome.response.has_value()) << outcome.response->body.toStdString();
            // Nothing at all is a server that never answered; once the head is whole, a cut body.
            if (cut == 0) {
                EXPECT_EQ(outcome.failure, HttpFailureKind::Socket);
            } else if (cut > wire.indexOf("\r\n\r\n") + 3) {
                EXPECT_EQ(outcome.failure, HttpFailureKind::Other);
            }
        }
        const WireOutcome whole = sendForWire(wire);
        ASSERT_TRUE(whole.response.has_value()) << whole.detail.toStdString();
        EXPECT_EQ(whole.response->body, kItems);
    }
}

TEST(HttpClientTest, AHeadOrFramingThatBreaksHttpIsMalformedAndAskedOnce) {
    const QByteArray rest = "\r\nContent-Length: 2\r\n\r\nok";
    struct Case {
        const char *name;
        QByteArray wire;
    };
    const Case cases[] = {
        {"not HTTP at all", "THIS IS NOT HTTP\r\n\r\n"},
        {"a status code with a letter", "HTTP/1.1 2x0 OK" + rest},
        {"a two-digit status code", "HTTP/1.1 20 OK" + rest},
        {"a status code out of range", "HTTP/1.1 600 Odd" + rest},
        {"no space after the code", "HTTP/1.1 200OK" + rest},
        {"another protocol version", "HTTP/2 200 OK" + rest},
        {"a streaming server's own status line", "ICY 200 OK" + rest},
        // Tolerated by the client's own reader of old; curl takes the first line for the status line.
        {"blank lines before the status", "\r\n\r\nHTTP/1.1 200 OK" + rest},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nBroken\r\nContent-Length: 2\r\n\r\nok"},
        {"a header name with a space", "HTTP/1.1 200 OK\r\nBad Name: x\r\nContent-Length: 2\r\n\r\nok"},
        {"a fold before any header", "HTTP/1.1 200 OK\r\n folded\r\nContent-Length: 2\r\n\r\nok"},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok"},
        {"two different lengths in one field", "HTTP/1.1 200 OK\r\nContent-Length: 2, 3\r\n\r\nok"},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: two\r\n\r\nok"},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok"},
        {"a transfer coding that cannot be undone", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok"},
        {"a chunk size that is no number", chunkedWire({}, "zz\r\nok\r\n0\r\n\r\n")},
        {"a chunk longer than its size", chunkedWire({}, "2\r\nokay\r\n0\r\n\r\n")},
        {"a chunk size that overflows", chunkedWire({}, "10000000000000000\r\n")},
        {"a head past 64 KiB", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'a') + rest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WireOutcome outcome = sendForWire(c.wire);
        EXPECT_FALSE(outcome.response.has_value()) << outcome.response->body.toStdString();
        EXPECT_EQ(outcome.failure, HttpFailureKind::Malformed) << outcome.detail.toStdString();
        EXPECT_TRUE(outcome.detail.startsWith("Malformed HTTP response")) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.requests, 1);
    }
}

// A chunk line curl reads leniently ("0x5" is to curl a last chunk with an extension, after which the data reads as
// trailers) and a trailer only curl reads are malformed whether the bad bytes come in one piece or one by one: the
// kind and the reason do not depend on which check meets the fault first.
TEST(HttpClientTest, ABrokenChunkLineOrTrailerIsMalformedHoweverItArrives) {
    struct Case {
        const char *name;
        QByteArray afterHead;
        const char *reason;
    };
    const Case cases[] = {
        {"a size written as in C", "0x5\r\nhello\r\n0\r\n\r\n", "invalid chunk size"},
        {"a size written as in C before what reads as a trailer", "5\r\nhello\r\n0x5\r\nab: cd\r\n\r\n",
         "invalid chunk size"},
        {"a word after the size", "5 five\r\nhello\r\n0\r\n\r\n", "invalid chunk size"},
        {"a trailer that is no header field", "5\r\nhello\r\n0\r\nBroken\r\n\r\n", "invalid trailer field"},
    };
    for (const Case &c : cases) {
        for (const qsizetype pieceBytes : {qsizetype(0), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + (pieceBytes ? ", byte by byte" : ", in one piece"));
            testing::RawReplyServer server(chunkedWire({}, c.afterHead), pieceBytes);
            HttpClient client;
            try {
                const HttpResponse response = runTask(client.send(getRequest(server.url("/x"))));
                ADD_FAILURE() << "an answer: " << response.body.toStdString();
            } catch (const HttpTransportException &e) {
                EXPECT_EQ(e.kind(), HttpFailureKind::Malformed) << e.detail().toStdString();
                EXPECT_EQ(e.detail().toStdString(), "Malformed HTTP response (" + std::string(c.reason) + ")");
            }
            EXPECT_EQ(server.answered(), 1);
        }
    }
}

// A head, trailers or a chunk line that never end: malformed once past the head's bound, the connection closed,
// and nothing grown by what the server goes on sending.
TEST(HttpClientTest, AHeadTrailersOrAChunkLineThatNeverEndAreMalformedWithinTheBound) {
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    QByteArray trailers;
    for (int i = 0; trailers.size() < 64 * 1024; ++i)
        trailers += "X-Trailer-" + QByteArray::number(i) + ": " + QByteArray(100, 'v') + "\r\n";
    const QByteArray filler(64 * 1024, 'a');
    struct Case {
        const char *name;
        QByteArray head;
        QByteArray piece; // sent again and again after the head; none: the head is all
        const char *reason;
    };
    const Case cases[] = {
        {"a 1 MB status line",
         "HTTP/1.1 200 " + QByteArray(kMiB, 'a') + "\r\nContent-Length: 2\r\n\r\nok",
         {},
         "response head too long"},
        {"a status line that never ends", "HTTP/1.1 200 ", filler, "response head too long"},
        {"a header line that never ends", "HTTP/1.1 200 OK\r\nX-Long: ", filler, "response head too long"},
        {"header fields that never end", "HTTP/1.1 200 OK\r\n", trailers, "response head too long"},
        {"trailer fields that never end", chunked + "5\r\nhello\r\n0\r\n", trailers, "response head too long"},
        {"a chunk extension that never ends", chunked + "5;", filler, "chunk extension too long"},
    };
    constexpr qint64 kStreamed = 64 * kMiB;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreamingReplyServer server(c.head, c.piece, c.piece.isEmpty() ? 0 : kStreamed);
        HttpClient client;
        const testing::PeakMemory memory;
        try {
            runTask(client.send(getRequest(server.url("/x"))));
            ADD_FAILURE() << "an answer";
        } catch (const HttpTransportException &e) {
            EXPECT_EQ(e.kind(), HttpFailureKind::Malformed);
            EXPECT_EQ(e.detail(), QStringLiteral("Malformed HTTP response (%1)").arg(QLatin1String(c.reason)));
        }
        EXPECT_LT(memory.extraBytes(), 16 * kMiB);
        const std::optional<StreamingReplyServer::Ending> ending = server.waitForReplyEnd();
        ASSERT_TRUE(ending.has_value());
        // curl skips a chunk extension a whole read loop at a time, up to 100 reads, before the client can end it.
        if (!c.piece.isEmpty()) {
            EXPECT_TRUE(ending->closedByClient);
            EXPECT_LT(ending->pieceBytes, kStreamed / 2);
        }
    }
}

// A head refused on the network thread: no body is read whatever length it announces, and onHead still sees the
// head first.
TEST(HttpClientTest, ABodyItsHeadRefusesIsNotRead) {
    constexpr qint64 kStreamed = 32 * kMiB;
    StreamingReplyServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 1073741824\r\n\r\n",
                                QByteArray(64 * 1024, 'x'), kStreamed);
    HttpClient client;
    HttpRequest request = getRequest(server.url("/x"));
    std::optional<int> headSeen;
    request.wantsBody = [](int status, const HeaderList &) { return status == 200; };
    request.onHead = [&headSeen](int status, const HeaderList &) { headSeen = status; };
    QCoro::Task<HttpResponse> sending = client.send(request);
    // This thread runs no event loop meanwhile: only the network thread can stop the body.
    const std::optional<StreamingReplyServer::Ending> ending = server.waitForReplyEnd();
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(ending->closedByClient);
    EXPECT_LT(ending->pieceBytes, kStreamed / 8);
    const HttpResponse response = runTask(std::move(sending));
    EXPECT_EQ(headSeen, 404);
    EXPECT_EQ(response.status, 404);
    EXPECT_TRUE(response.bodyRefused);
    EXPECT_EQ(response.body, "");
}

// A length past the cap fails as the cap fails once it is read, from the head, with nothing of the body read however
// fast or long it comes; a length of exactly the cap is read whole.
TEST(HttpClientTest, ALengthPastTheCapIsRefusedFromTheHead) {
    constexpr qint64 kCap = 8 * kMiB;
    struct Case {
        qint64 announced;
        qint64 sent;
        bool refused;
    };
    const Case cases[] = {
        {qint64(10) << 30, qint64(1) << 40, true},
        {kCap + 1, kCap + 1, true},
        {kCap, kCap, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.announced);
        StreamingReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(c.announced) +
                                        "\r\n\r\n",
                                    QByteArray(64 * 1024, 'x'), c.sent);
        HttpClient client;
        HttpRequest request = getRequest(server.url("/x"));
        request.maxBodyBytes = kCap;
        std::optional<int> headSeen;
        request.onHead = [&headSeen](int status, const HeaderList &) { headSeen = status; };
        QCoro::Task<HttpResponse> sending = client.send(request);
        if (c.refused) {
            // This thread runs no event loop meanwhile: only the network thread can stop the body.
            const std::optional<StreamingReplyServer::Ending> ending = server.waitForReplyEnd();
            ASSERT_TRUE(ending.has_value());
            EXPECT_TRUE(ending->closedByClient);
            EXPECT_LT(ending->pieceBytes, kCap / 4);
            try {
                runTask(std::move(sending));
                ADD_FAILURE() << "an answer";
            } catch (const HttpBodyTooLargeException &e) {
                EXPECT_EQ(e.limit(), kCap);
                EXPECT_EQ(e.received(), c.announced);
            }
        } else {
            EXPECT_EQ(runTask(std::move(sending)).body.size(), kCap);
        }
        EXPECT_EQ(headSeen, 200);
    }
}

// What wantsBody throws ends the transfer at the head, unread, and reaches the caller as itself.
TEST(HttpClientTest, WhatWantsBodyThrowsIsTheSendsFailure) {
    struct Unjudged {
        int status;
    };
    constexpr qint64 kStreamed = 32 * kMiB;
    StreamingReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", QByteArray(64 * 1024, 'x'),
                                kStreamed);
    HttpClient client;
    HttpRequest request = getRequest(server.url("/x"));
    request.wantsBody = [](int status, const HeaderList &) -> bool { throw Unjudged{status}; };
    try {
        const HttpResponse response = runTask(client.send(request));
        ADD_FAILURE() << "an answer, refused: " << response.bodyRefused;
    } catch (const Unjudged &failure) {
        EXPECT_EQ(failure.status, 200);
    }
    const std::optional<StreamingReplyServer::Ending> ending = server.waitForReplyEnd();
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(ending->closedByClient);
    EXPECT_LT(ending->pieceBytes, kStreamed / 8);
}

// The same framing rules over TLS; the peer's certificate is checked against the system's trust and the name.
TEST(HttpClientTest, SpeaksTlsAndJudgesTheFramingTheSameWay) {
    const QSslCertificate certificate{QByteArray(kLoopbackCertificate)};
    ASSERT_FALSE(certificate.isNull());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(QByteArray(kLoopbackKey), QSsl::Ec));
    LoopbackHttpServer server(tls);
    server.route("/whole", closedAfterLastByte(replyWith(kItems)));
    server.route("/cut", cutByLength(replyWith(kFirstItem), 4000));
    ScriptedResponse slowHead = replyWith(kItems);
    slowHead.headDelay = 300ms;
    server.route("/slow-head", slowHead);
    const auto address = [&server](const char *host, const char *path) {
        return QStringLiteral("https://%1:%2%3").arg(QLatin1String(host)).arg(server.port()).arg(QLatin1String(path));
    };
    const auto failureKind = [](HttpClient &client, const QString &url) -> std::optional<HttpFailureKind> {
        try {
            runTask(client.send(getRequest(url)));
        } catch (const HttpTransportException &e) {
            return e.kind();
        }
        return std::nullopt;
    };
    HttpClient client;
    EXPECT_EQ(failureKind(client, address("127.0.0.1", "/whole")), HttpFailureKind::Tls);

    const ScopedTrust trust(certificate);
    for (const char *host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const HttpResponse response = runTask(client.send(getRequest(address(host, "/whole"))));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, kItems);
        EXPECT_EQ(failureKind(client, address(host, "/cut")), HttpFailureKind::Other);
    }
    // The connect limit ends once the request is written through the TLS layer; the head has its own.
    HttpRequest request = getRequest(address("127.0.0.1", "/slow-head"));
    request.connectTimeout = 200ms;
    request.headTimeout = 2s;
    EXPECT_EQ(runTask(client.send(request)).body, kItems);
}

} // namespace
} // namespace nimbral::net
