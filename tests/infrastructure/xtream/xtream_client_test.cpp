/*
 * Checks how XtreamClient builds request addresses, fetches and decodes bodies and turns failures
 * into short texts. The address, decoding and summary tests call static methods directly, while
 * the fetch tests go through a fixture that owns a loopback server and a cancellation token. There
 * a test scripts a response, routes it to a path and then fetches that path, so the route has to
 * come first. runTask drives the coroutine tasks to their end and returns the text or lets the
 * failure out as an exception.
 */
#include <gtest/gtest.h>

#include "core/security/url_sanitizer.h"
#include "infrastructure/xtream/xtream_client.h"
#include "support/byte_sizes.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::kMiB;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::spinUntil;

namespace nimbral {
namespace {

Uri parsed(const QString &text) {
    return Uri::parse(text).value();
}

// The server's path is kept with or without a trailing slash, while its own query and fragment are
// dropped, as ?old=1#frag shows. An empty action leaves that parameter out, and extras follow last
// in the order given, encoded: k y and v&w become k+y=v%26w.
TEST(XtreamApiUriTest, BuildsPlayerApiAddressesWithTheQueryInOrder) {
    struct Case {
        const char *server;
        const char *action;
        XtreamQueryParameters extras;
        const char *expected;
    };
    const Case cases[] = {
        {"http://tv.example:8080", "", {}, "http://tv.example:8080/player_api.php?username=user&password=pass"},
        {"http://tv.example:8080/prefix/",
         "get_live_streams",
         {},
         "http://tv.example:8080/prefix/player_api.php?username=user&password=pass&action=get_live_streams"},
        {"https://tv.example/a/b",
         "get_short_epg",
         {{"stream_id", "42"}, {"limit", "4"}},
         "https://tv.example/a/b/player_api.php?username=user&password=pass&action=get_short_epg&stream_id=42&limit=4"},
        {"http://tv.example/?old=1#frag",
         "",
         {{"k y", "v&w"}},
         "http://tv.example/player_api.php?username=user&password=pass&k+y=v%26w"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        const Uri uri =
            XtreamClient::_buildApiUri(parsed(c.server), u"user", u"pass", QString::fromUtf8(c.action), c.extras);
        EXPECT_EQ(uri.toString(), c.expected);
    }
}

TEST(XtreamApiUriTest, EncodesCredentialsAsQueryComponents) {
    const Uri uri = XtreamClient::_buildApiUri(parsed("http://tv.example"), u"jo hn@x", u"p&ss=/#?\u00e9", u"");
    EXPECT_EQ(uri.toString(), "http://tv.example/player_api.php?username=jo+hn%40x&password=p%26ss%3D%2F%23%3F%C3%A9");
    // Reading the value back gives the password as typed, even the U+00E9 that went out as the two
    // bytes C3 A9.
    EXPECT_EQ(uri.queryValue(u"password"), u"p&ss=/#?\u00e9"_s);
}

// GoogleTest builds a new fixture for each test, so routes, recorded requests and a cancelled
// token do not carry over.
class XtreamFetchTest : public ::testing::Test {
protected:
    // The task gets a bare pointer to the client, so the local owner has to live until runTask
    // returns. Client and task share the fixture's token.
    QString fetch(const QString &path, std::chrono::milliseconds timeout = 5s, QString label = u"VOD streams"_s,
                  qint64 maxBodyBytes = XtreamClient::kMaxBodyBytes) {
        const auto client = XtreamClient::_createHttpClient(token);
        return runTask(XtreamClient::_fetchUtf8Body(client.get(), std::move(label), timeout, token,
                                                    parsed(server.url(path)), maxBodyBytes),
                       120s);
    }

    // The exception type cannot be deduced and has to be named in the call. Other types pass
    // through uncaught, and a fetch that succeeds ends in a logic_error, since there is no
    // Exception to hand back.
    template <typename Exception>
    Exception fetchFailure(const QString &path, std::chrono::milliseconds timeout = 5s,
                           qint64 maxBodyBytes = XtreamClient::kMaxBodyBytes) {
        try {
            fetch(path, timeout, u"VOD streams"_s, maxBodyBytes);
        } catch (const Exception &e) {
            return e;
        }
        throw std::logic_error("the fetch did not fail as expected");
    }

    LoopbackHttpServer server;
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XtreamFetchTest, SendsTheClientHeadersAndReturnsTrimmedText) {
    ScriptedResponse response;
    // The mark and the white space at both ends go, C3 A9 becomes U+00E9, and the byte FF, which
    // UTF-8 does not allow, becomes U+FFFD without failing the fetch.
    response.body = "\xEF\xBB\xBF \r\n[\"caf\xC3\xA9\",\"\xFF\"]\n\t ";
    server.route("/player_api.php", response);

    const QString body = fetch("/player_api.php?username=u&password=p");

    EXPECT_EQ(body, u"[\"caf\u00e9\",\"\uFFFD\"]"_s);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), "VLC/3.0.20 LibVLC/3.0.20 ZozozavEROD/1.0");
    EXPECT_EQ(request.header("Accept"), "application/json, text/plain, */*");
}

TEST_F(XtreamFetchTest, MapsStatusesOutsideTwoHundredToTitles) {
    struct Case {
        int status;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {401, "Authentication Rejected (HTTP 401)",
         "The Xtream server rejected the login credentials or blocked access (HTTP 401). Verify your username and "
         "password."},
        {403, "Authentication Rejected (HTTP 403)",
         "The Xtream server rejected the login credentials or blocked access (HTTP 403). Verify your username and "
         "password."},
        {404, "Xtream API Endpoint Not Found (HTTP 404)",
         "Could not find /player_api.php on this server. Check the Server URL and port number."},
        {500, "Xtream Server Error (HTTP 500)", "The server returned HTTP 500 while requesting VOD streams."},
        {429, "Xtream Server Error (HTTP 429)", "The server returned HTTP 429 while requesting VOD streams."},
        {304, "Xtream Server Error (HTTP 304)", "The server returned HTTP 304 while requesting VOD streams."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedResponse response;
        response.status = c.status;
        // A 304 answer has no body in HTTP. The others get a valid catalog, which shows that the
        // status alone causes the failure.
        if (c.status != 304) response.body = "[{\"stream_id\":1}]";
        const QString path = u"/status/%1"_s.arg(c.status);
        server.route(path, response);
        const XtreamException e = fetchFailure<XtreamException>(path);
        EXPECT_EQ(e.title(), c.title);
        EXPECT_EQ(e.message(), c.message);
    }
    // Any 2xx answer is read.
    ScriptedResponse partial;
    partial.status = 203;
    partial.body = "[1]";
    server.route("/partial", partial);
    EXPECT_EQ(fetch("/partial"), "[1]");
}

// A body of just a mark and white space is treated like one of zero bytes. The title is fixed; the
// label passed to the fetch ends the message.
TEST_F(XtreamFetchTest, AnEmptyOrBlankBodyNamesTheRequest) {
    for (const QByteArray &body : {QByteArray(), QByteArray(" \r\n\t"), QByteArray("\xEF\xBB\xBF  ")}) {
        SCOPED_TRACE(body.toStdString());
        ScriptedResponse response;
        response.body = body;
        server.route("/empty", response);
        const XtreamException e = fetchFailure<XtreamException>("/empty");
        EXPECT_EQ(e.title(), "Empty Server Response");
        EXPECT_EQ(e.message(), "The Xtream server returned an empty response during VOD streams.");
    }
}

// The cap's edges at a small size, streamed in 1 MiB chunks that share one buffer: exactly the cap is read and
// one byte more fails. Streaming the real 250 MiB through the sanitizers only measures the machine, so the
// product number is checked as a number.
TEST_F(XtreamFetchTest, CapsTheBodyAt250MiBInclusive) {
    EXPECT_EQ(XtreamClient::kMaxBodyBytes, 250 * kMiB);
    // Not a multiple of the chunk size, so the limit falls inside a chunk: the exact body is three
    // full chunks and 17 bytes, the longer one ends in 18.
    const qint64 cap = 3 * kMiB + 17;
    const QByteArray filler(kMiB, 'x');
    const auto chunksOf = [&filler](qint64 size) {
        QList<QByteArray> chunks;
        qint64 total = 0;
        for (; total + kMiB <= size; total += kMiB)
            chunks.append(filler);
        if (total < size) chunks.append(filler.left(size - total));
        return chunks;
    };
    ScriptedResponse exact;
    exact.chunks = chunksOf(cap);
    server.route("/exact", exact);
    // An x is one byte and one code unit and nothing is trimmed, so the text is as long as the
    // body.
    EXPECT_EQ(fetch("/exact", 5s, u"VOD streams"_s, cap).size(), cap);

    ScriptedResponse over;
    over.chunks = chunksOf(cap + 1);
    server.route("/over", over);
    const XtreamException e = fetchFailure<XtreamException>("/over", 5s, cap);
    EXPECT_EQ(e.title(), "Catalog Response Too Large");
    // The wording is fixed: it names 250 MB even under the small cap passed here.
    EXPECT_EQ(e.message(), "The server response exceeded the 250 MB safety limit.");
}

// One limit of 150 ms has to end a request without an answer, one whose head is late and one that
// stalls between chunks. The scripted delays of 2 s lie far above it, so an answer cannot arrive
// in time.
TEST_F(XtreamFetchTest, TheLimitCoversTheHeadAndEveryChunk) {
    SilentTcpServer silent;
    ScriptedResponse stalled;
    stalled.chunks = {"[1", ",2]"};
    stalled.chunkDelay = 2s;
    server.route("/stalled", stalled);
    ScriptedResponse slowHead;
    slowHead.body = "[1]";
    slowHead.headDelay = 2s;
    server.route("/slow-head", slowHead);

    for (const QString &address : {silent.url("/player_api.php"), server.url("/slow-head"), server.url("/stalled")}) {
        SCOPED_TRACE(address.toStdString());
        const auto client = XtreamClient::_createHttpClient(token);
        try {
            runTask(XtreamClient::_fetchUtf8Body(client.get(), u"Authentication"_s, 150ms, token, parsed(address)));
            ADD_FAILURE() << "no time-out";
        } catch (const net::HttpTransportException &e) {
            EXPECT_EQ(e.kind(), net::HttpFailureKind::Timeout);
        }
    }
}

TEST_F(XtreamFetchTest, CancellingTheTokenEndsAWaitingRequest) {
    SilentTcpServer silent;
    const auto client = XtreamClient::_createHttpClient(token);
    // The timer needs a running event loop, so it is set before runTask takes over. The request's
    // own limit of 10 s lies far behind the 50 ms, which keeps a time-out from ending it first.
    QTimer::singleShot(50ms, [this] { token->cancel(); });
    EXPECT_THROW(runTask(XtreamClient::_fetchUtf8Body(client.get(), u"VOD streams"_s, 10s, token,
                                                      parsed(silent.url("/player_api.php")))),
                 OperationCanceledException);
    EXPECT_TRUE(client->isClosed());
}

// Holds every thread of the global pool until released, so work sent to a worker cannot finish meanwhile.
// The semaphores are shared with the holding tasks, which may still be leaving them after the release.
class BlockedThreadPool {
public:
    BlockedThreadPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([gates = m_gates] {
                gates->started.release();
                gates->open.acquire();
            });
        }
        // Waits until the holders are all running; without this a pool thread could still be free
        // to take the decoding job. If other work fills the pool, the constructor waits for that
        // too.
        m_gates->started.acquire(m_threads);
    }
    // Frees the pool if an exception leaves the scope early; after an explicit release() the flag
    // makes this do nothing.
    ~BlockedThreadPool() { release(); }
    void release() {
        if (!m_released) m_gates->open.release(m_threads);
        m_released = true;
    }

private:
    struct Gates {
        QSemaphore started;
        QSemaphore open;
    };
    // Read once, so that the tasks started, the permits awaited and the permits released agree in
    // number.
    int m_threads;
    bool m_released = false;
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
};

TEST(XtreamBodyDecodingTest, DecodesLargeBodiesOnAWorker) {
    struct Case {
        qint64 size;
        bool onWorker;
    };
    const Case cases[] = {{XtreamClient::kWorkerDecodeThresholdBytes, false},
                          {XtreamClient::kWorkerDecodeThresholdBytes + 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // A cut multi-byte sequence and a byte-order mark at the start, white space at both ends.
        QByteArray bytes = "\xEF\xBB\xBF  \xC3";
        // The front is 6 bytes (3 for the mark, 2 spaces, 1 for C3) and the end 2, so size - 8
        // letters fill the body to exactly c.size. Mark and white space go and the lone C3 becomes
        // one U+FFFD, which leaves size - 8 + 1 code units: 93 for a size of 100.
        bytes += QByteArray(c.size - bytes.size() - 2, 'a') + "\n ";
        // Has to stand before the decoding starts, or a worker could finish ahead of the isReady()
        // check.
        BlockedThreadPool pool;
        QCoro::Task<QString> decoding = XtreamClient::_decodeUtf8Body(bytes);
        // Decoding on the calling thread is done at once; a worker cannot start while the pool is held.
        EXPECT_EQ(decoding.isReady(), !c.onWorker);
        // The threads must be let go before runTask waits, or the decoding job would have none to
        // run on.
        pool.release();
        const QString text = runTask(std::move(decoding));
        EXPECT_EQ(text.size(), c.size - 8 + 1);
        EXPECT_EQ(text.front(), QChar(0xFFFD));
        EXPECT_EQ(text.back(), u'a');
    }
}

TEST(XtreamSectionErrorSummaryTest, SummarisesEachKindOfFailure) {
    // The redacted rows rest on this call, which makes the value known to the sanitizer before the
    // summaries are made.
    UrlSanitizer::registerSensitiveValues({u"summarySecret77"_s});
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString expected;
    };
    // A provider failure gives its message without the title. A time-out swaps the text it carries
    // for a fixed sentence, while socket and other failures keep theirs with the registered value
    // replaced.
    const Case cases[] = {
        {"provider failure gives its message",
         std::make_exception_ptr(XtreamException(u"Empty VOD streams Response"_s, u"The server returned nothing."_s)),
         "The server returned nothing."},
        {"time-out",
         std::make_exception_ptr(net::HttpTransportException(net::HttpFailureKind::Timeout, u"Timed out"_s)),
         "Request timed out waiting for server response."},
        {"socket failure, redacted",
         std::make_exception_ptr(
             net::HttpTransportException(net::HttpFailureKind::Socket, u"Connection refused for summarySecret77"_s)),
         "Connection refused for <redacted>"},
        {"any other failure, redacted", std::make_exception_ptr(std::runtime_error("bad summarySecret77 state")),
         "bad <redacted> state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XtreamClient::_summarizeSectionError(c.error), c.expected);
    }
}

} // namespace
} // namespace nimbral
