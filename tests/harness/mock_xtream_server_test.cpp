/*
 * Runs the mock Xtream server on a real loopback port and checks it from two sides: raw HTTP over
 * a plain socket, and a whole library import through XtreamClient. The raw side goes through
 * exchange(), which sends one request and gathers the reply into an Exchange until the server
 * hangs up; the import side goes through the fixture's import(). Each test starts its own server
 * and reads the port back from it, so no port number is fixed here. The sockets progress while
 * spinUntil or runTask runs, which is why state changes are waited for and not checked straight
 * away.
 */
#include <gtest/gtest.h>

#include "core/async/operation_token.h"
#include "core/logging/safe_logger.h"
#include "harness/mock_xtream_server.h"
#include "infrastructure/xtream/xtream_client.h"
#include "mock_test_stream.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::kTestStream;
using nimbral::testing::runTask;
using nimbral::testing::spinUntil;

namespace nimbral {
namespace {

// The fixed instant keeps the guide listings the same on every run, whatever the clock says.
MockXtreamFixtureSet guideSet() {
    return MockXtreamFixtureSet::guide(Instant::fromUtcFields(2026, 10, 23, 6, 52), kTestStream);
}

// One exchange as the client saw it on the wire.
struct Exchange {
    // Stays 0 when the connection fails or no complete head arrives, so a status check then fails
    // too.
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closedByServer = false;

    // HTTP header names ignore case, so a test may ask for "location" however the server spells
    // it. The first match wins, and a missing header reads as an empty value.
    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
};

// Gives false when the socket does not reach the connected state within the wait, and leaves it to
// the caller to report that.
bool connectTo(QTcpSocket &socket, quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
}

// Sends one GET that asks to keep the connection alive and reads until the server closes it.
Exchange exchange(quint16 port, const QByteArray &target) {
    Exchange seen;
    QTcpSocket socket;
    QByteArray received;
    // Collects data as it arrives during the waits below, since a reply may come in several
    // pieces.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    if (!connectTo(socket, port)) {
        // ADD_FAILURE and not ASSERT, because the fatal assertions of GoogleTest only work in
        // functions that return void. The caller gets the default Exchange and goes on.
        ADD_FAILURE() << "no connection to port " << port;
        return seen;
    }
    // Asking for keep-alive matters: if the connection still ends, it was the server's own
    // decision and not the client's wish.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    // The end of the connection marks the end of the reply, so the body length is measured
    // independently of the Content-Length header, which a test can then compare with it.
    seen.closedByServer = spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    // Picks up bytes still buffered in the socket when it closed.
    received += socket.readAll();

    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        ADD_FAILURE() << "no complete response head: " << received.toStdString();
        return seen;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() removes
    // from the header values below.
    QList<QByteArray> lines = received.left(headEnd).split('\n');
    // The status line is taken off first so that only headers remain. "HTTP/1.1 302 Found" splits
    // into three parts, and part 1 gives 302; a malformed line gives 0.
    seen.status = lines.takeFirst().split(' ').value(1).toInt();
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        seen.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Skips the four bytes of the blank line that ends the head.
    seen.body = received.mid(headEnd + 4);
    return seen;
}

TEST(MockXtreamServerTest, ListensOnLoopbackAndNamesItsAddress) {
    const auto server = MockXtreamServer::start(MockXtreamFixtureSet::runtime());
    ASSERT_NE(server->port(), 0);
    EXPECT_EQ(server->address(), u"http://127.0.0.1:"_s + QString::number(server->port()));
    EXPECT_EQ(server->fixtures().kind(), MockXtreamFixtureSet::Kind::runtime);
}

// Compares what arrives on the wire with what the same fixture set answers in process, so the test
// covers the transport and leaves the contents to the tests of the sets.
TEST(MockXtreamServerTest, AnswersEachRequestOnceAndClosesAfterTheBody) {
    struct Case {
        const char *name;
        MockXtreamFixtureSet fixtures;
        QByteArray target;
    };
    const Case cases[] = {
        {"account check", MockXtreamFixtureSet::runtime(),
         "/player_api.php?username=xtream_sub_user&password=panel_mega_hidden_cipherkeys_418"},
        {"catalogue list", MockXtreamFixtureSet::uiUpgrades(),
         "/player_api.php?username=u&password=p&action=get_series"},
        {"non-ASCII texts", MockXtreamFixtureSet::settings(), "/player_api.php?action=get_live_streams"},
        {"guide listings", guideSet(), "/player_api.php?action=get_short_epg&stream_id=10101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = MockXtreamServer::start(c.fixtures);
        const Exchange seen = exchange(server->port(), c.target);
        const QUrl target(QString::fromLatin1(c.target));
        // The bound port goes in because the account reply contains it; with another port the
        // bodies would differ.
        const MockXtreamReply expected = c.fixtures.answer(server->port(), target.path(), QUrlQuery(target));

        EXPECT_TRUE(seen.closedByServer);
        EXPECT_EQ(seen.status, 200);
        EXPECT_EQ(seen.header("Content-Type"), "application/json; charset=utf-8");
        // Both sides count bytes. In the non-ASCII case a length counted in characters would come
        // out too small.
        EXPECT_EQ(seen.header("Content-Length"), QByteArray::number(seen.body.size()));
        EXPECT_EQ(seen.body, expected.body);
        EXPECT_FALSE(seen.body.contains('\n')); // compact
    }
}

// The home set does not list get_series_info, so the query falls through to the account reply. The
// port there is text, hence the comparison with a string.
TEST(MockXtreamServerTest, AccountReplyCarriesTheBoundPort) {
    const auto server = MockXtreamServer::start(MockXtreamFixtureSet::home());
    const Exchange seen = exchange(server->port(), "/player_api.php?action=get_series_info&series_id=40401");
    const json::ParseResult parsed = json::parse(seen.body);
    ASSERT_TRUE(parsed.ok()) << seen.body.toStdString();
    EXPECT_EQ(json::readText(parsed.value.at("server_info"), "port"), QString::number(server->port()));
    EXPECT_EQ(json::readText(parsed.value.at("user_info"), "username"), u"synth_demo_user"_s);
}

TEST(MockXtreamServerTest, GuideStreamRequestIsRedirectedWithoutABody) {
    const auto server = MockXtreamServer::start(guideSet());
    const Exchange seen = exchange(server->port(), "/live/synth_epg_user/mock_guides_cipher_5813/10101.m3u8");
    EXPECT_TRUE(seen.closedByServer);
    EXPECT_EQ(seen.status, 302);
    EXPECT_EQ(seen.header("location"), kTestStream.toUtf8());
    EXPECT_TRUE(seen.body.isEmpty());
}

// Holds one connection in the middle of its request while the server closes, then checks that it
// ends without an answer and that the port no longer accepts anyone.
TEST(MockXtreamServerTest, CloseDropsAnOpenRequestAndStopsListening) {
    auto server = MockXtreamServer::start(MockXtreamFixtureSet::runtime());
    const quint16 port = server->port();

    QTcpSocket open;
    QByteArray received;
    QObject::connect(&open, &QTcpSocket::readyRead, &open, [&] { received += open.readAll(); });
    ASSERT_TRUE(connectTo(open, port));
    open.write("GET /player_api.php?action=get_live_streams HTTP/1.1\r\nHost: 127.0.0.1\r\n"); // head unfinished
    // The server takes connections in the order they come, so once a later exchange is answered it holds
    // the first one too.
    EXPECT_EQ(exchange(port, "/player_api.php").status, 200);
    // Makes sure the close below is what ends this connection, and not an earlier drop.
    ASSERT_EQ(open.state(), QAbstractSocket::ConnectedState);

    server->close();
    EXPECT_TRUE(spinUntil([&] { return open.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(received.isEmpty()) << received.toStdString();

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    // connectToHost leaves the unconnected state at once, so reaching it again means the attempt
    // has ended and error() holds the reason.
    EXPECT_TRUE(spinUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);

    server->close(); // a second close changes nothing
}

// Takes any duration and finishes at once. The co_return is what makes this a coroutine, so it
// must stay although it returns nothing.
QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

class MockXtreamImportTest : public ::testing::Test {
protected:
    MockXtreamImportTest() { settings.pause = noWait; }

    // Logs in with the account of the server's own fixture set, pointed at its loopback address.
    // The client is a local, so the task has to be run to its end here and can't be handed to the
    // caller.
    PlaylistDocumentPtr import(const MockXtreamServer &server) {
        const XtreamClient client(logger, settings);
        auto token = std::make_shared<OperationToken>(1);
        return runTask(client.connectAndLoadLibrary(server.fixtures().account().credentials(server.address()),
                                                    u"Loopback"_s, {}, token),
                       nimbral::testing::kPatientWait);
    }

    SafeLogger logger{std::nullopt, false};
    XtreamClientSettings settings;
};

// The sizes repeat those of the list tests for the sets, so adding an item to a set means changing
// both.
TEST_F(MockXtreamImportTest, XtreamClientImportsEachSetOverLoopback) {
    struct Case {
        const char *name;
        MockXtreamFixtureSet fixtures;
        size_t channels;
        size_t movies;
        size_t series;
        const char *firstChannel;
    };
    const Case cases[] = {
        {"runtime", MockXtreamFixtureSet::runtime(), 2, 1, 1, "Sports 1 FHD"},
        {"ui-upgrades", MockXtreamFixtureSet::uiUpgrades(), 2, 12, 3, "Big Buck Bunny 1080p FHD"},
        {"home", MockXtreamFixtureSet::home(), 48, 24, 12, "Synthetic Broadcast HD #1"},
        {"guide", guideSet(), 4, 0, 0, "Sky Sports Main Event FHD"},
        {"settings", MockXtreamFixtureSet::settings(), 2, 1, 1, "Al Jazeera Documentary • الجزيرة الوثائقية HD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = MockXtreamServer::start(c.fixtures);
        const PlaylistDocumentPtr document = import(*server);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->channels().size(), c.channels);
        EXPECT_EQ(document->movies().size(), c.movies);
        EXPECT_EQ(document->series().size(), c.series);
        ASSERT_FALSE(document->channels().empty());
        EXPECT_EQ(document->channels().front()->name(), QString::fromUtf8(c.firstChannel));
    }
}

// Follows the address the client itself built for a channel, which shows that the client's stream
// path and the server's redirect rule agree.
TEST_F(MockXtreamImportTest, GuideChannelAddressIsRedirectedToTheTestStream) {
    const auto server = MockXtreamServer::start(guideSet());
    const PlaylistDocumentPtr document = import(*server);
    ASSERT_TRUE(document);
    ASSERT_FALSE(document->channels().empty());
    const QUrl streamUrl(document->channels().front()->streamUrl());
    ASSERT_EQ(streamUrl.port(), server->port());
    ASSERT_TRUE(streamUrl.path().startsWith(u"/live/"_s)) << streamUrl.toString().toStdString();

    // The path goes into the request line as it is, so it has to be percent-encoded first.
    const Exchange seen = exchange(server->port(), streamUrl.path(QUrl::FullyEncoded).toLatin1());
    EXPECT_EQ(seen.status, 302);
    EXPECT_EQ(seen.header("location"), kTestStream.toUtf8());
}

} // namespace
} // namespace nimbral
