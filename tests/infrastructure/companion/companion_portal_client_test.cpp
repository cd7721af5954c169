/*
 * Drives the companion portal client through bootstrap, sync and pairing against loopback servers,
 * and checks what is sent, what comes back and what is logged. A typical test routes a scripted
 * reply, builds an identity whose base address points at the fixture's server, and runs the
 * operation to its end; a failure arrives as a portal exception whose code and message are
 * compared. The server and the logger keep their records for a whole test, so loops clear the log
 * or count requests from a saved size. The host rule and secret redaction tests work without the
 * fixture.
 */
#include "infrastructure/companion/companion_portal_client.h"

#include "core/async/operation_token.h"
#include "core/io/atomic_write.h"
#include "core/logging/safe_logger.h"
#include "core/text/display_bound.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "infrastructure/companion/companion_identity_vault.h"
#include "scoped_environment_variable.h"
#include "support/byte_sizes.h"
#include "support/cut_replies.h"
#include "support/gzip_bomb.h"
#include "support/kept_texts.h"
#include "support/loopback_http_server.h"
#include "support/peak_memory.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::closedPort;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::runTask;
using testing::ScriptedResponse;
using testing::SilentTcpServer;
using Operation = CompanionPortalClient::Operation;

// Expected in two places: where an endpoint is resolved directly, and where a whole operation is
// refused before it sends anything.
const QString kInsecureMessage = QStringLiteral("Remote DarezaZuruvo Companion backend must use HTTPS (https://...).");

// Asks for a closed port on each call, so two calls need not give the same address. A test that
// needs one dead address in several places, such as a setting and an expected message, has to keep
// the result in a variable.
QString deadAddress() {
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
}

// An empty content type leaves the header out altogether instead of sending it blank. The charset
// test uses this to see how a reply without the header is decoded.
ScriptedResponse reply(int status, QByteArray body, QByteArray contentType = "application/json") {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    if (!contentType.isEmpty()) response.headers = {{"Content-Type", contentType}};
    return response;
}

// Only the base address varies, because it decides which server is asked and whether the fallback
// applies. The id, hash and secret are fixed so that request bodies can be compared byte for byte;
// the request test spells the same values out again, so a change here must be made there too.
CompanionDeviceIdentity identityAt(QString portalBaseUrl) {
    return CompanionDeviceIdentity({
        .deviceId = u"ZIV-TEST-DEV1-0001"_qs,
        .hardwareFingerprintHash = QString(64, QLatin1Char('f')),
        .deviceSecret = QStringLiteral("zed_eda_") + QString(64, QLatin1Char('5')),
        .portalBaseUrl = std::move(portalBaseUrl),
    });
}

// The switch has no default, so a compiler can warn when a new operation lacks a path. The empty
// string after it is reached only by a value outside the enumerators.
QString pathOf(Operation operation) {
    switch (operation) {
    case Operation::Bootstrap: return QStringLiteral("/api/device/bootstrap");
    case Operation::Sync: return QStringLiteral("/api/device/sync");
    case Operation::PairingSession: return QStringLiteral("/api/device/pairing-session");
    }
    return {};
}

// Gives text for traces and failure messages. It never returns null, which matters because one
// caller builds a std::string from the result.
const char *nameOf(Operation operation) {
    switch (operation) {
    case Operation::Bootstrap: return "bootstrap";
    case Operation::Sync: return "sync";
    case Operation::PairingSession: return "pairing session";
    }
    return "";
}

// Kept by hand: a new operation missing here is silently left out of the loops over cut replies
// and refused addresses.
constexpr Operation kOperations[] = {Operation::Bootstrap, Operation::Sync, Operation::PairingSession};

// Keeps at most one client at a time, together with what that client works on. Tests either call
// client() to choose settings or let run() build one with the plain settings on first use.
class CompanionPortalClientTest : public ::testing::Test {
protected:
    // Tests that care about the fallback set their own addresses; elsewhere both are dead loopback ports.
    CompanionPortalClient &client(CompanionPortalSettings settings = {}) {
        // A setting still equal to its built-in value counts as not chosen and is replaced, so a
        // test that forgets it cannot reach a real portal. It also means a test cannot ask for the
        // built-in address through this helper.
        if (settings.defaultPortalBaseUrl == CompanionPortalSettings().defaultPortalBaseUrl)
            settings.defaultPortalBaseUrl = deadAddress();
        if (settings.transitionFallbackBaseUrl == CompanionPortalSettings().transitionFallbackBaseUrl)
            settings.transitionFallbackBaseUrl = deadAddress();
        // Overwrites any clock the caller passed, so times in every fixture test are measured from
        // m_clock.
        settings.clock = m_clock;
        // The former client is destroyed here, so a reference from an earlier client() call
        // dangles after the next one.
        m_client = std::make_unique<CompanionPortalClient>(m_http, m_logger, std::move(settings));
        return *m_client;
    }

    // Drops the operation's result and lets its exceptions through, which is what failureOf()
    // relies on. Tests that need the result call the client directly.
    void run(Operation operation, const CompanionDeviceIdentity &identity) {
        // Reuses the client a test has set up, so custom settings stay in force. Calling client()
        // unconditionally would replace it with one that has the plain settings.
        CompanionPortalClient &portal = m_client ? *m_client : client();
        switch (operation) {
        case Operation::Bootstrap: runTask(portal.bootstrapDevice(identity, u"Living room"_qs)); return;
        case Operation::Sync: runTask(portal.syncDeviceAndPlaylists(identity)); return;
        case Operation::PairingSession: runTask(portal.createPairingSession(identity, u"playlists"_qs)); return;
        }
    }

    // The failure of an operation that must fail.
    CompanionPortalException failureOf(Operation operation, const CompanionDeviceIdentity &identity) {
        // Only portal exceptions are caught. An exception of another type leaves the function and
        // fails the test, so a wrong exception type cannot pass as an expected failure.
        try {
            run(operation, identity);
        } catch (const CompanionPortalException &failure) {
            return failure;
        }
        // ADD_FAILURE records the failure and goes on, whereas the ASSERT macros return without a
        // value and so cannot be used in a function that returns one.
        ADD_FAILURE() << nameOf(operation) << " succeeded";
        // The empty code and message match none of the expected ones, so the caller's comparisons
        // fail as well.
        return CompanionPortalException(QString(), QString());
    }

    // Looks through the whole log but returns copies of the entries at one level, in log order.
    // The tag is checked before the level filter, so an entry with a foreign tag fails the test
    // whatever its level.
    std::vector<SafeLogEntry> entriesAt(LogLevel level) const {
        std::vector<SafeLogEntry> found;
        for (const SafeLogEntry &entry : m_logger.entries()) {
            EXPECT_EQ(entry.tag(), "CompanionPortalClient");
            if (entry.level() == level) found.push_back(entry);
        }
        return found;
    }

    LoopbackHttpServer m_server;
    net::HttpClient m_http;
    SafeLogger m_logger{std::nullopt, false};
    // A clock that stands still makes computed times exact: a session with 600 seconds to live
    // must expire at 10:10:00Z.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(*Instant::parseIso(u"2026-05-04T10:00:00Z"));
    // Declared last so that it is destroyed first, while the HTTP client and the logger it was
    // given still exist.
    std::unique_ptr<CompanionPortalClient> m_client;
};

// Bodies are compared as exact bytes, so the order of members and the absence of blanks are part
// of what is checked. Parsing the JSON first would let a changed order through.
TEST_F(CompanionPortalClientTest, RequestsAreJsonPostsWithTheDeviceHeaders) {
    struct Case {
        Operation operation;
        QByteArray body;
    };
    // Written out here and not read from the identity, so that the expectation does not depend on
    // the object under test.
    const QByteArray secret = "zed_eda_" + QByteArray(64, '5');
    const QByteArray hash = QByteArray(64, 'f');
    const Case cases[] = {
        {Operation::Bootstrap, "{\"deviceId\":\"ZIV-TEST-DEV1-0001\",\"hardwareFingerprintHash\":\"" + hash +
                                   "\",\"deviceSecret\":\"" + secret +
                                   "\",\"nickname\":\"Living room\",\"platform\":\"Windows 10/11 x64\","
                                   "\"appVersion\":\"0.6.0-preview\"}"},
        {Operation::Sync, "{\"deviceId\":\"ZIV-TEST-DEV1-0001\",\"deviceSecret\":\"" + secret + "\"}"},
        {Operation::PairingSession, "{\"deviceId\":\"ZIV-TEST-DEV1-0001\",\"deviceSecret\":\"" + secret +
                                        "\",\"hardwareFingerprintHash\":\"" + hash + "\",\"intent\":\"playlists\"}"},
    };
    // Blanks and trailing slashes around the base address leave one "/" before the path.
    const CompanionDeviceIdentity identity = identityAt("  " + m_server.baseUrl() + "///  ");
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.operation));
        m_server.route(pathOf(c.operation), reply(200, "{}"));
        // The server's list grows over the loop. Comparing with the size before the call proves
        // that the operation sent exactly one request, and the ASSERT keeps back() from being
        // called on an empty list.
        const qsizetype before = m_server.requests().size();
        run(c.operation, identity);
        ASSERT_EQ(m_server.requests().size(), before + 1);
        const RecordedRequest &request = m_server.requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, pathOf(c.operation).toLatin1());
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept"), "application/json");
        EXPECT_EQ(request.header("x-nimbral-device-id"), "ZIV-TEST-DEV1-0001");
        EXPECT_EQ(request.header("x-nimbral-device-key"), secret);
        EXPECT_EQ(request.body, c.body);
    }
}

// The cases fall into three groups. An object with a non-success status gives the portal's own
// code and message, or HTTP_ plus the status and the operation's text when they are absent. JSON
// that is no object gives INVALID_RESPONSE whatever the status. A body that cannot be decoded or
// parsed counts as a network failure, even with status 200.
TEST_F(CompanionPortalClientTest, RepliesThatAreNoSuccessBecomeCodesAndMessages) {
    const QString network = QStringLiteral("NETWORK_UNREACHABLE");
    const QString networkMessage = QStringLiteral("Could not reach companion server during Reload sync.");
    struct Case {
        const char *name;
        ScriptedResponse response;
        QString code;
        QString message;
    };
    // The body is an empty object, so the case ends as a plain HTTP_302 with the operation's own
    // text. The Location header points at a route that exists, so following it would be noticed.
    ScriptedResponse redirect = reply(302, "{}");
    redirect.headers.append({"Location", m_server.url("/elsewhere").toLatin1()});
    const Case cases[] = {
        {"portal error",
         reply(404, "{\"error\":\"DEVICE_NOT_REGISTERED\",\"message\":\"Register this device first.\"}"),
         u"DEVICE_NOT_REGISTERED"_qs, u"Register this device first."_qs},
        {"members as text", reply(409, "{\"error\":42,\"message\":true}"), u"42"_qs, u"true"_qs},
        {"empty object", reply(500, "{}"), u"HTTP_500"_qs, u"Failed to synchronize playlists."_qs},
        {"redirect is not followed", redirect, u"HTTP_302"_qs, u"Failed to synchronize playlists."_qs},
        {"array on success", reply(200, "[]"), u"INVALID_RESPONSE"_qs,
         u"Invalid sync response from companion server."_qs},
        {"array on error", reply(500, "[]"), u"INVALID_RESPONSE"_qs,
         u"Invalid sync response from companion server."_qs},
        {"string on success", reply(200, "\"ok\""), u"INVALID_RESPONSE"_qs,
         u"Invalid sync response from companion server."_qs},
        {"empty body", reply(200, ""), network, networkMessage},
        {"blank body", reply(200, " \n "), network, networkMessage},
        {"HTML error page", reply(502, "<html><body>Bad gateway</body></html>", "text/html"), network, networkMessage},
        {"cut JSON", reply(200, "{\"syncAllowed\":"), network, networkMessage},
        {"invalid UTF-8", reply(200, "{\"nickname\":\"\xff\"}"), network, networkMessage},
        {"unknown charset", reply(200, "{}", "application/json; charset=x-no-such-charset"), network, networkMessage},
    };
    // This target would answer with a valid, successful sync. A client that followed the redirect
    // would therefore not throw, and failureOf() would report it.
    m_server.route("/elsewhere", reply(200, "{}"));
    const CompanionDeviceIdentity identity = identityAt(m_server.baseUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The warning count below is for one case, so the warnings of earlier cases must go first.
        m_logger.clear();
        m_server.route("/api/device/sync", c.response);
        const CompanionPortalException failure = failureOf(Operation::Sync, identity);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.toString(), "[" + c.code + "] " + c.message);
        const std::vector<SafeLogEntry> warnings = entriesAt(LogLevel::warning);
        // Only a failure without a usable reply is logged.
        ASSERT_EQ(warnings.size(), c.code == network ? 1u : 0u);
        if (!warnings.empty()) {
            EXPECT_TRUE(warnings[0].message().startsWith("Playlist sync network error: "));
        }
    }
    // Checks the requests of all cases together, so the redirect target must not have been asked
    // at any point of the loop.
    for (const RecordedRequest &request : m_server.requests())
        EXPECT_NE(request.target, "/elsewhere");
}

// Each operation is put through three failures in turn: a JSON array, an error status without a
// message, and an address nobody listens on. That shows that no operation borrows another's
// wording.
TEST_F(CompanionPortalClientTest, EachOperationHasItsOwnTexts) {
    struct Case {
        Operation operation;
        QString invalid;
        QString errorStatus;
        QString logPrefix;
        QString network;
    };
    // Taken once because the bootstrap message quotes the address; the identity used below and the
    // expected text must name the same port.
    const QString dead = deadAddress();
    const Case cases[] = {
        {Operation::Bootstrap, u"Unexpected response from DarezaZuruvo Companion Server."_qs,
         u"Device bootstrap failed on server."_qs, u"Device bootstrap network error: "_qs,
         "Could not reach companion server (" + dead + ")."},
        {Operation::Sync, u"Invalid sync response from companion server."_qs, u"Failed to synchronize playlists."_qs,
         u"Playlist sync network error: "_qs, u"Could not reach companion server during Reload sync."_qs},
        {Operation::PairingSession, u"Invalid pairing session response from server."_qs,
         u"Could not create QR pairing session."_qs, u"Pairing session network error: "_qs,
         u"Could not connect to server to generate QR pairing session."_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.operation));
        // Cleared once per operation, not per failure. The single warning expected at the end thus
        // also shows that the array reply and the 503 logged no warning.
        m_logger.clear();
        m_server.route(pathOf(c.operation), reply(200, "[]"));
        EXPECT_EQ(failureOf(c.operation, identityAt(m_server.baseUrl())).message(), c.invalid);
        m_server.route(pathOf(c.operation), reply(503, "{}"));
        EXPECT_EQ(failureOf(c.operation, identityAt(m_server.baseUrl())).message(), c.errorStatus);

        const CompanionPortalException unreachable = failureOf(c.operation, identityAt(dead));
        EXPECT_EQ(unreachable.code(), "NETWORK_UNREACHABLE");
        EXPECT_EQ(unreachable.message(), c.network);
        const std::vector<SafeLogEntry> warnings = entriesAt(LogLevel::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].message().startsWith(c.logPrefix)) << warnings[0].message().toStdString();
        // Something must follow the prefix, so a warning that lost the cause of the failure does
        // not pass.
        EXPECT_GT(warnings[0].message().size(), c.logPrefix.size());
    }
}

// A reply cut short, even one whose part is a JSON object, or one that breaks HTTP never counts as the
// portal's answer: each operation gives its network failure.
TEST_F(CompanionPortalClientTest, CutRepliesAreNetworkFailures) {
    // A complete JSON object, so a client that parsed whatever had arrived would take it for an
    // answer. Only the damaged transfer may make these cases fail.
    const QByteArray answer = R"({"device":{"deviceId":"ziv-x","isLinked":true,"nickname":"Den"},"sessionId":"s"})";
    // Kept in a variable because the same reply is used again below, where the server is the
    // default address.
    const ScriptedResponse byLength = testing::cutByLength(reply(200, answer), 4000);
    const std::pair<const char *, ScriptedResponse> replies[] = {
        {"by length", byLength},
        {"chunked", testing::cutBeforeLastChunk(reply(200, answer))},
        {"not HTTP", testing::withStatusLine(reply(200, answer), "HTTP/1.1 2x0 OK")}};
    // The default address is a dead port during the loop, so this identity is not on it and no
    // fallback hides the failure of the first attempt.
    const CompanionDeviceIdentity identity = identityAt(m_server.baseUrl());
    for (const Operation operation : kOperations) {
        for (const auto &[name, cut] : replies) {
            SCOPED_TRACE(std::string(nameOf(operation)) + ", " + name);
            m_server.route(pathOf(operation), cut);
            EXPECT_EQ(failureOf(operation, identity).code(), "NETWORK_UNREACHABLE");
        }
    }
    // On the default address a cut reply is a failed attempt, so the fallback answers.
    LoopbackHttpServer fallback;
    fallback.route("/api/device/sync", reply(200, R"({"device":{"nickname":"From fallback"}})"));
    m_server.route("/api/device/sync", byLength);
    // Replaces the client used in the loop. The server that sends the cut reply is now the default
    // address, which makes the same failure lead to a second attempt.
    client({.defaultPortalBaseUrl = m_server.baseUrl(), .transitionFallbackBaseUrl = fallback.baseUrl()});
    EXPECT_EQ(runTask(m_client->syncDeviceAndPlaylists(identity)).nickname, "From fallback");
}

// A 10 MB gzip reply that inflates to 10 GiB ends on the reply cap, not on the attempt's 12 s limit, and
// never holds much more than the cap.
TEST_F(CompanionPortalClientTest, AReplyThatInflatesPastTheCapFailsWithinItsMemory) {
    // 10 * 1024 MiB is 10 GiB of inflated data. Holding it whole is what the memory check below
    // would catch.
    ScriptedResponse bomb = reply(200, testing::gzipBomb(10 * 1024 * testing::kMiB));
    bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    m_server.route(pathOf(Operation::Sync), bomb);
    const CompanionDeviceIdentity identity = identityAt(m_server.baseUrl());
    // Built before the measurement starts; otherwise run() would create the client inside it and
    // its memory would count as the reply's.
    client();
    // Must come after the bomb and the client exist and before the operation runs, so that the
    // figure covers the handling of the reply.
    const testing::PeakMemory peak;
    EXPECT_EQ(failureOf(Operation::Sync, identity).code(), "NETWORK_UNREACHABLE");
    // 64 MiB is 16 times the reply cap of 4194304 bytes, which leaves room for buffers and the
    // loopback server while staying far below the inflated size.
    EXPECT_LT(peak.extraBytes(), 64 * testing::kMiB);
    const std::vector<SafeLogEntry> warnings = entriesAt(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 1u);
    // A timeout would give the same exception code. Only the logged reason tells that the size cap
    // ended the reply.
    EXPECT_TRUE(warnings[0].message().contains(u"exceeds 4194304 bytes")) << warnings[0].message().toStdString();
}

// The bytes go into the JSON unconverted, so each case shows which charset the client chose from
// the header alone.
TEST_F(CompanionPortalClientTest, ReplyTextIsDecodedByItsCharset) {
    struct Case {
        QByteArray contentType;
        QByteArray nicknameBytes;
        QString expected;
    };
    // JSON without a charset is read as UTF-8, and the media type is matched without regard to
    // case. A named charset wins, quoted or not. Other types and a missing header fall back to
    // Latin-1: the bytes C3 A9 sent as text/plain come out as two characters, while the single
    // byte E9 gives the accented letter.
    const Case cases[] = {
        {"application/json", "caf\xc3\xa9", QString::fromUtf8("café")},
        {"Application/JSON", "caf\xc3\xa9", QString::fromUtf8("café")},
        {"application/json; charset=\"ISO-8859-1\"", "caf\xe9", QString::fromUtf8("café")},
        {"application/json;charset=utf-8", "caf\xc3\xa9", QString::fromUtf8("café")},
        {"text/plain", "caf\xe9", QString::fromUtf8("café")},
        {"text/plain", "caf\xc3\xa9", QString::fromUtf8("cafÃ©")},
        {"", "caf\xe9", QString::fromUtf8("café")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        m_server.route("/api/device/bootstrap",
                       reply(200, "{\"device\":{\"nickname\":\"" + c.nicknameBytes + "\"}}", c.contentType));
        const CompanionBootstrapResponse response =
            runTask(client().bootstrapDevice(identityAt(m_server.baseUrl()), u"Sent"_qs));
        EXPECT_EQ(response.nickname, c.expected);
    }
}

// Sends a nickname with each request, because the client returns that one when the reply has none.
// The expected values thus show for each member whether it was read or replaced.
TEST_F(CompanionPortalClientTest, BootstrapReplyIsRead) {
    struct Case {
        const char *body;
        QString deviceId;
        bool isLinked;
        std::optional<QString> email;
        QString nickname;
    };
    // The device id is trimmed and put in upper case, and a blank or missing one is replaced by
    // the identity's own. Only the JSON value true links the device, so neither "true" nor 1 does.
    // A numeric nickname becomes text, 7 giving "7". A device member that is no object is treated
    // as absent, and isLinked beside it does not count.
    const Case cases[] = {
        {R"({"device":{"deviceId":"  ziv-abcd-efgh-jkmn \n","isLinked":true,"ownerEmailMasked":"a***@example.com",
            "nickname":"Den"}})",
         u"ZIV-ABCD-EFGH-JKMN"_qs, true, u"a***@example.com"_qs, u"Den"_qs},
        {R"({"device":{"deviceId":"   ","isLinked":"true"}})", u"ZIV-TEST-DEV1-0001"_qs, false, std::nullopt,
         u"Sent nickname"_qs},
        {R"({"device":{"isLinked":1,"ownerEmailMasked":null,"nickname":7}})", u"ZIV-TEST-DEV1-0001"_qs, false,
         std::nullopt, u"7"_qs},
        {R"({"device":"not an object","isLinked":true})", u"ZIV-TEST-DEV1-0001"_qs, false, std::nullopt,
         u"Sent nickname"_qs},
        {R"({})", u"ZIV-TEST-DEV1-0001"_qs, false, std::nullopt, u"Sent nickname"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        m_server.route("/api/device/bootstrap", reply(200, c.body));
        const CompanionBootstrapResponse response =
            runTask(client().bootstrapDevice(identityAt(m_server.baseUrl()), u"Sent nickname"_qs));
        EXPECT_EQ(response.deviceId, c.deviceId);
        EXPECT_EQ(response.isLinked, c.isLinked);
        EXPECT_EQ(response.ownerEmailMasked, c.email);
        EXPECT_EQ(response.nickname, c.nickname);
    }
}

// Checks the defaults and the lenient reading of a sync reply first, then the members of one
// playlist record.
TEST_F(CompanionPortalClientTest, SyncReplyIsRead) {
    struct Case {
        const char *body;
        bool syncAllowed;
        std::optional<QString> blockedReason;
        QString nickname;
        std::vector<QString> playlistIds;
    };
    // Sync is allowed unless the reply holds the JSON value false, so "false" and 0 leave it
    // allowed. A reason given as the number 12 becomes "12", and a missing nickname becomes
    // "Windows PC". In the playlist array the stray 5 is skipped while p1 and p2 around it are
    // kept; a playlists member that is no array gives an empty list.
    const Case cases[] = {
        {R"({})", true, std::nullopt, u"Windows PC"_qs, {}},
        {R"({"syncAllowed":false,"syncBlockedReason":"Plan expired"})",
         false,
         u"Plan expired"_qs,
         u"Windows PC"_qs,
         {}},
        {R"({"syncAllowed":"false"})", true, std::nullopt, u"Windows PC"_qs, {}},
        {R"({"syncAllowed":0,"syncBlockedReason":12})", true, u"12"_qs, u"Windows PC"_qs, {}},
        {R"({"syncAllowed":true,"device":{"nickname":"Den","isLinked":true},
            "playlists":[{"id":"p1","name":"One"},5,{"id":"p2","credentials":{"m3uUrl":"http://x/a.m3u"}}]})",
         true,
         std::nullopt,
         u"Den"_qs,
         {u"p1"_qs, u"p2"_qs}},
        {R"({"playlists":{"id":"p1"}})", true, std::nullopt, u"Windows PC"_qs, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        m_server.route("/api/device/sync", reply(200, c.body));
        const CompanionSyncResponse response = runTask(client().syncDeviceAndPlaylists(identityAt(m_server.baseUrl())));
        EXPECT_EQ(response.syncAllowed, c.syncAllowed);
        EXPECT_EQ(response.syncBlockedReason, c.blockedReason);
        EXPECT_EQ(response.nickname, c.nickname);
        std::vector<QString> ids;
        for (const CloudSyncedPlaylist &playlist : response.playlists)
            ids.push_back(playlist.id());
        // Compares the vectors whole, so a changed order of playlists fails as well as a lost or
        // added one.
        EXPECT_EQ(ids, c.playlistIds);
    }

    // The elements become full playlist records.
    m_server.route("/api/device/sync", reply(200, R"({"device":{"isLinked":true,"ownerEmailMasked":"b***@x.org"},
        "playlists":[{"id":"p2","name":"Two","sourceType":"m3u","credentials":{"m3uUrl":"http://x/a.m3u"}}]})"));
    const CompanionSyncResponse response = runTask(client().syncDeviceAndPlaylists(identityAt(m_server.baseUrl())));
    EXPECT_TRUE(response.isLinked);
    EXPECT_EQ(response.ownerEmailMasked, u"b***@x.org"_qs);
    // Stops the test here when the count is wrong, because the checks below index the first
    // element.
    ASSERT_EQ(response.playlists.size(), 1u);
    EXPECT_EQ(response.playlists[0].name(), "Two");
    EXPECT_EQ(response.playlists[0].sourceType(), "m3u");
    EXPECT_EQ(response.playlists[0].m3uUrl(), u"http://x/a.m3u"_qs);
    // An address the reply leaves out stays without a value, so callers can tell it from an empty
    // one.
    EXPECT_EQ(response.playlists[0].serverUrl(), std::nullopt);
}

// Covers the two ways a session gets its expiry and a reply whose lifetime has the wrong type.
TEST_F(CompanionPortalClientTest, PairingSessionReplyIsRead) {
    m_server.route("/api/device/pairing-session",
                   reply(200, R"({"sessionId":"s1","pairingCode":"123456","matchingConfirmationCode":"42",
                    "qrTargetUrl":"https://p.example/pair/s1","deviceId":"ignored","ttlSeconds":600})"));
    const CompanionPairingSession session =
        runTask(client().createPairingSession(identityAt(m_server.baseUrl()), u"playlists"_qs));
    EXPECT_EQ(session.sessionId(), "s1");
    // The reply has no intent member, so this value can only come from the request.
    EXPECT_EQ(session.intent(), "playlists");
    EXPECT_EQ(session.pairingCode(), "123456");
    EXPECT_EQ(session.matchingConfirmationCode(), "42");
    EXPECT_EQ(session.qrTargetUrl(), "https://p.example/pair/s1");
    EXPECT_EQ(session.expiresAt(), m_clock->now() + 600s);

    // An explicit expiry wins over a lifetime. 12:30 at offset +02:00 is 10:30Z, whereas the 90.5
    // seconds would have given 10:01:30.5Z from the fixed clock.
    m_server.route("/api/device/pairing-session",
                   reply(200, R"({"expiresAt":"2026-05-04T12:30:00+02:00","ttlSeconds":90.5})"));
    EXPECT_EQ(runTask(client().createPairingSession(identityAt(m_server.baseUrl()), u"playlists"_qs)).expiresAt(),
              *Instant::parseIso(u"2026-05-04T10:30:00Z"));

    // The lifetime is a string here and is not converted. The reply arrived complete with status
    // 200, yet the operation reports it with the network code and logs a warning.
    m_server.route("/api/device/pairing-session", reply(200, R"({"sessionId":"s1","ttlSeconds":"600"})"));
    m_logger.clear();
    const CompanionPortalException failure = failureOf(Operation::PairingSession, identityAt(m_server.baseUrl()));
    EXPECT_EQ(failure.code(), "NETWORK_UNREACHABLE");
    EXPECT_EQ(failure.message(), "Could not connect to server to generate QR pairing session.");
    const std::vector<SafeLogEntry> warnings = entriesAt(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].message().startsWith("Pairing session network error: "));
}

// What the portal sends to be shown is cut where its reply is read, and the log says once per reply what went.
TEST_F(CompanionPortalClientTest, ShownTextsAreCutWhereAReplyIsReadAndTheLogSaysWhatWentOnce) {
    // Five of them fit in one reply under its size cap.
    const QByteArray huge(500'000, 'N');
    // The expected texts are made with the same bounding function the application uses, so the
    // test follows a change of the limits. Names and messages have separate limits, hence two
    // values.
    const QString name = text::boundForDisplay(QString::fromLatin1(huge), text::kShownNameLimit);
    const QString message = text::boundForDisplay(QString::fromLatin1(huge), text::kShownMessageLimit);
    const CompanionDeviceIdentity identity = identityAt(m_server.baseUrl());
    // Only the device member, without the braces of the whole reply, so that the bootstrap and
    // sync replies can both be built around it.
    const QByteArray device = R"("device":{"nickname":")" + huge + R"(","ownerEmailMasked":")" + huge + "\"}";
    // Returns all warning texts, so comparing with a list of one proves both the wording and that
    // nothing else was warned about.
    const auto warnings = [this] {
        QStringList lines;
        for (const SafeLogEntry &entry : entriesAt(LogLevel::warning))
            lines << entry.message();
        return lines;
    };

    m_server.route("/api/device/bootstrap", reply(200, "{" + device + "}"));
    const CompanionBootstrapResponse registered = runTask(client().bootstrapDevice(identity, u"Sent nickname"_qs));
    testing::expectKept({{"a registration's nickname", registered.nickname, name},
                         {"a registration's owner", registered.ownerEmailMasked.value_or(QString()), name}});
    // The two texts are the nickname and the owner. They are counted in one line, not logged one
    // by one.
    EXPECT_EQ(warnings(), QStringList{u"Device bootstrap reply: cut 2 text(s) to their length bound."_qs});

    // The next reply is judged by a list of exactly one warning, so the line just checked has to
    // go.
    m_logger.clear();
    m_server.route("/api/device/sync", reply(200, "{" + device + R"(,"syncAllowed":false,"syncBlockedReason":")" +
                                                      huge + R"(","playlists":[{"id":"p1","name":")" + huge +
                                                      R"(","sourceType":")" + huge + R"("}]})"));
    const CompanionSyncResponse synced = runTask(client().syncDeviceAndPlaylists(identity));
    ASSERT_EQ(synced.playlists.size(), 1u);
    testing::expectKept({{"a sync's nickname", synced.nickname, name},
                         {"a sync's owner", synced.ownerEmailMasked.value_or(QString()), name},
                         {"why the sync is blocked", synced.syncBlockedReason.value_or(QString()), message},
                         {"a playlist's name", synced.playlists[0].name(), name},
                         {"a playlist's kind", synced.playlists[0].sourceType(), name}});
    // Five counts the nickname, the owner, the reason for the block, and the playlist's name and
    // kind, so device members and playlist members share one total.
    EXPECT_EQ(warnings(), QStringList{u"Playlist sync reply: cut 5 text(s) to their length bound."_qs});

    m_logger.clear();
    // Texts in an error reply are bounded too: the code like a name, the message like a message.
    // The refusal itself adds no warning, so the line about the cut stands alone.
    m_server.route("/api/device/sync", reply(403, R"({"error":")" + huge + R"(","message":")" + huge + R"("})"));
    const CompanionPortalException refusal = failureOf(Operation::Sync, identity);
    testing::expectKept(
        {{"an error's code", refusal.code(), name}, {"an error's message", refusal.message(), message}});
    EXPECT_EQ(warnings(), QStringList{u"Playlist sync reply: cut 2 text(s) to their length bound."_qs});
}

// An id, a code, a credential or an address the portal sends is refused past its bound, never cut: a cut one
// would name another source or device, or sign in wrongly. The reply fails as a whole with a message that says
// why, logged once, and the overlong text reaches neither.
// Cut, an id or a credential would name another record or fail; a playlist left out of a sync would be removed from
// the device as gone. So each refuses the whole reply.
TEST_F(CompanionPortalClientTest, AnOverlongIdOrCredentialOrTooManyPlaylistsRefuseTheReply) {
    // Longer than the largest bound in the table, 8192 characters, so one text serves for every
    // member.
    const QByteArray huge(100'000, 'z');
    // Builds a reply with the given number of minimal playlists, p0, p1 and so on. With 200000 of
    // them the body is about 3.3 million bytes, still under the cap of 4194304, so the count limit
    // refuses it and not the size limit.
    const auto playlists = [](int count) {
        QByteArray list;
        for (int i = 0; i < count; ++i)
            list += (i > 0 ? "," : "") + QByteArray(R"({"id":"p)") + QByteArray::number(i) + R"("})";
        return R"({"playlists":[)" + list + "]}";
    };
    struct Case {
        Operation operation;
        QByteArray body;
        QString message;
    };
    // Sync messages end with this sentence, while bootstrap and pairing messages do not; the table
    // adds it where it applies.
    const QString noneSynced = u" No playlist was synced."_qs;
    // Puts a valid playlist before the bad one. If the client kept what it had read so far, the
    // operation would succeed with p0 and failureOf() would report it.
    const auto playlist = [](const QByteArray &members) { return R"({"playlists":[{"id":"p0"},)" + members + "]}"; };
    const Case cases[] = {
        {Operation::Bootstrap, R"({"device":{"deviceId":")" + huge + R"("}})",
         u"The companion server sent a device id longer than 200 characters."_qs},
        {Operation::Sync, playlist(R"({"id":")" + huge + R"("})"),
         u"The companion server sent a playlist with an id longer than 200 characters."_qs + noneSynced},
        {Operation::Sync, playlist(R"({"id":"p1","credentials":{"username":")" + huge + R"("}})"),
         u"The companion server sent a playlist with a user name longer than 256 characters."_qs + noneSynced},
        {Operation::Sync, playlist(R"({"id":"p1","credentials":{"password":")" + huge + R"("}})"),
         u"The companion server sent a playlist with a password longer than 256 characters."_qs + noneSynced},
        {Operation::Sync, playlist(R"({"id":"p1","credentials":{"serverUrl":"http://)" + huge + R"("}})"),
         u"The companion server sent a playlist with a server address longer than 8192 characters."_qs + noneSynced},
        {Operation::Sync,
         playlist(R"({"id":"p1","sourceType":"m3u","credentials":{"m3uUrl":"http://)" + huge + R"("}})"),
         u"The companion server sent a playlist with an M3U address longer than 8192 characters."_qs + noneSynced},
        {Operation::Sync, playlists(101), u"The companion server sent more than 100 playlists."_qs + noneSynced},
        {Operation::Sync, playlists(200'000), // as many as the reply's size cap lets through
         u"The companion server sent more than 100 playlists."_qs + noneSynced},
        {Operation::PairingSession, R"({"sessionId":")" + huge + R"("})",
         u"The companion server sent a session id longer than 200 characters."_qs},
        {Operation::PairingSession, R"({"sessionId":"s1","pairingCode":")" + huge + R"("})",
         u"The companion server sent a pairing code longer than 200 characters."_qs},
        {Operation::PairingSession, R"({"sessionId":"s1","matchingConfirmationCode":")" + huge + R"("})",
         u"The companion server sent a confirmation code longer than 200 characters."_qs},
        {Operation::PairingSession, R"({"sessionId":"s1","qrTargetUrl":"https://)" + huge + R"("})",
         u"The companion server sent a pairing address longer than 8192 characters."_qs},
    };
    const CompanionDeviceIdentity identity = identityAt(m_server.baseUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        m_logger.clear();
        m_server.route(pathOf(c.operation), reply(200, c.body));
        const CompanionPortalException failure = failureOf(c.operation, identity);
        // The code is the one for an invalid reply and not the network one, since the portal did
        // answer.
        EXPECT_EQ(failure.code(), u"INVALID_RESPONSE"_qs);
        // Comparing the whole message, and below the whole log line, also proves that the overlong
        // text is in neither.
        EXPECT_EQ(failure.message(), c.message);
        const std::vector<SafeLogEntry> warnings = entriesAt(LogLevel::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].message(), QString::fromLatin1(c.operation == Operation::Bootstrap ? "Device bootstrap"
                                                             : c.operation == Operation::Sync    ? "Playlist sync"
                                                                                                 : "Pairing session") +
                                             u" reply refused: "_qs + c.message);
    }

    // The largest list accepted. Together with the 101 playlists refused above, it fixes the limit
    // at exactly 100.
    m_server.route(pathOf(Operation::Sync), reply(200, playlists(100)));
    EXPECT_EQ(runTask(client().syncDeviceAndPlaylists(identity)).playlists.size(), 100u) << "an account's whole list";
}

// Tests the rule on bare host names, apart from address parsing, so each spelling can be checked
// without a port or a scheme.
TEST(CompanionPortalHostRuleTest, PlainHttpOnlyToLocalOrPrivateLiterals) {
    struct Case {
        const char *host;
        bool allowed;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.45.6.7", true}, // all of 127.0.0.0/8 is this machine
        {"::1", true},
        {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},
        {"10.0.0.1", true},
        {"10.255.255.255", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"192.168.1.20", true},
        {"172.32.0.1", false},
        {"172.15.0.1", false},
        {"192.169.0.1", false},
        {"11.0.0.1", false},
        {"8.8.8.8", false},
        {"10.example.net", false},
        {"192.168.evil.org", false},
        {"172.16.attacker.com", false},
        {"127.0.0.1.nip.io", false},
        {"localhost.example", false},
        {"localhost.", false},
        {"010.0.0.1", false},
        {"10.1", false},
        {"127.1", false},
        {"0x7f.0.0.1", false},
        {"192.168.1.256", false},
        {"192.168.1.", false},
        {"::2", false},
        {"::ffff:127.0.0.1", false},
        {"::1%lo", false},
        {"portal.example.com", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(CompanionPortalClient::_isLocalOrPrivateHost(QString::fromLatin1(c.host)), c.allowed);
    }
}

// Joins the host rule with the scheme check and the building of the final address, which the
// operations depend on before they send.
TEST(CompanionPortalHostRuleTest, EndpointsNeedHttpsUnlessTheHostIsLocalOrPrivate) {
    struct Case {
        const char *base;
        std::optional<const char *> endpoint; // none: refused as insecure
    };
    const Case cases[] = {
        {"http://192.168.1.20:3000", "http://192.168.1.20:3000/api/device/sync"},
        {"HTTPS://Portal.Example.com", "https://Portal.Example.com/api/device/sync"},
        {" https://portal.example.com/base// ", "https://portal.example.com/base/api/device/sync"},
        {"http://[::1]:8080/", "http://[::1]:8080/api/device/sync"},
        {"http://LOCALHOST:3000", "http://LOCALHOST:3000/api/device/sync"},
        {"http://172.32.0.1", std::nullopt},
        {"http://172.15.0.1:3000", std::nullopt},
        {"http://portal.example.com", std::nullopt},
        {"http://10.example.net", std::nullopt},
        {"http://192.168.evil.org", std::nullopt},
        {"http://10.0.0.1@evil.example", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"portal.example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        try {
            const Uri endpoint =
                CompanionPortalClient::_resolveEndpoint(QString::fromLatin1(c.base), u"/api/device/sync");
            // Reached only if no exception was thrown. For a case without an endpoint it names the
            // address that was wrongly allowed, and it must stand before the optional is
            // dereferenced.
            ASSERT_TRUE(c.endpoint.has_value()) << "allowed " << endpoint.toString().toStdString();
            EXPECT_EQ(endpoint.toString(), QString::fromLatin1(*c.endpoint));
        } catch (const CompanionPortalException &failure) {
            // The other half of the check above: a refusal is right only for a case that expects
            // no endpoint.
            EXPECT_FALSE(c.endpoint.has_value());
            EXPECT_EQ(failure.code(), "INSECURE_PORTAL_URL");
            EXPECT_EQ(failure.message(), kInsecureMessage);
        }
    }
    // The host passes the rule, but 99999 is above the highest port, 65535. That fails as an
    // invalid argument and not as a portal exception, so the handler in the loop above would not
    // have caught it.
    EXPECT_THROW(CompanionPortalClient::_resolveEndpoint(u"http://127.0.0.1:99999", u"/api/device/sync"),
                 std::invalid_argument);
}

// These spellings all reach the loopback mock if the rule lets them through, so a loose rule shows up as a
// request; nothing can leave the machine.
TEST_F(CompanionPortalClientTest, RefusedAddressesSendNothing) {
    // Every path gets a good answer, so an address let through by mistake makes the operation
    // succeed and failureOf() report it.
    for (Operation operation : kOperations)
        m_server.route(pathOf(operation), reply(200, "{}"));
    const QString port = QString::number(m_server.port());
    const QString bases[] = {"http://0177.0.0.1:" + port, "http://127.1:" + port, "http://2130706433:" + port,
                             "ftp://127.0.0.1:" + port};
    for (const QString &base : bases) {
        for (Operation operation : kOperations) {
            SCOPED_TRACE(base.toStdString() + " " + nameOf(operation));
            const CompanionPortalException failure = failureOf(operation, identityAt(base));
            EXPECT_EQ(failure.code(), "INSECURE_PORTAL_URL");
            EXPECT_EQ(failure.message(), kInsecureMessage);
        }
    }
    // Covers all addresses and operations at once. The empty log also shows that a refusal is
    // handled neither as a network failure nor as a reason to try the fallback, since both leave a
    // line.
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_TRUE(m_logger.entries().isEmpty());
}

TEST_F(CompanionPortalClientTest, OnlyTheDefaultAddressAndItsWwwVariantFallBack) {
    // The setting itself ends in a slash, so both sides of the comparison have to be normalised
    // for the first case to match. The reference stays valid because the test does not call
    // client() again.
    CompanionPortalClient &portal = client({.defaultPortalBaseUrl = u"https://portal.example/"_qs});
    struct Case {
        const char *base;
        bool fallsBack;
    };
    const Case cases[] = {
        {"https://portal.example", true},          {" HTTPS://Portal.Example/// ", true},
        {"https://www.portal.example", true},      {"https://WWW.portal.example/", true},
        {"https://portal.example/api", false},     {"https://wwwportal.example", false},
        {"https://www.www.portal.example", false}, {"http://portal.example", false},
        {"https://other.example", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(portal._shouldTryTransitionFallback(QString::fromLatin1(c.base)), c.fallsBack);
    }
}

// Combines an address that refuses, one that does not reply and one that answers as first and
// second target. Each case checks the result, the attempts made and the log lines, so an extra
// retry shows up even when the outcome is right.
TEST_F(CompanionPortalClientTest, TransportFailureOnTheDefaultAddressFallsBackOnce) {
    SilentTcpServer silent;
    const QString silentBase = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
    // Names the kind of address and not the address itself, because dead ports are picked anew for
    // each case.
    enum class Target { Dead, Silent, Mock };
    struct Case {
        const char *name;
        Target primary;
        Target fallback;
        bool succeeds;
    };
    // In the last case the fallback is the one that times out, which shows that the second attempt
    // has a time limit too and that no third one follows.
    const Case cases[] = {
        {"refused, then answered", Target::Dead, Target::Mock, true},
        {"timed out, then answered", Target::Silent, Target::Mock, true},
        {"refused twice", Target::Dead, Target::Dead, false},
        {"refused, then timed out", Target::Dead, Target::Silent, false},
    };
    m_server.route("/api/device/sync", reply(200, R"({"device":{"nickname":"From fallback"}})"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_logger.clear();
        const qsizetype requestsBefore = m_server.requests().size();
        const int connectionsBefore = silent.acceptedConnections();
        auto addressOf = [&](Target target) {
            switch (target) {
            case Target::Dead: return deadAddress();
            case Target::Silent: return silentBase;
            case Target::Mock: return m_server.baseUrl();
            }
            return QString();
        };
        // Resolved once per case, since a second lookup of a dead target could give another port
        // and the identity would no longer be on the default address.
        const QString primary = addressOf(c.primary);
        const QString fallback = addressOf(c.fallback);
        // The short limit keeps the cases with a silent server quick; it applies to a single
        // attempt, not to both together.
        client({.defaultPortalBaseUrl = primary, .transitionFallbackBaseUrl = fallback, .attemptTimeout = 300ms});
        // The identity's address differs from the setting only in case and a trailing "/".
        const QString base = primary.toUpper().replace("HTTP://", "http://") + "/";
        const CompanionDeviceIdentity identity = identityAt(base);

        if (c.succeeds) {
            const CompanionSyncResponse response = runTask(m_client->syncDeviceAndPlaylists(identity));
            EXPECT_EQ(response.nickname, "From fallback");
            ASSERT_EQ(m_server.requests().size(), requestsBefore + 1);
            // The fallback gets the same device key as the first address would have, so
            // authentication does not change with the address.
            EXPECT_EQ(m_server.requests().back().header("x-nimbral-device-key"), text::toUtf8(identity.deviceSecret()));
        } else {
            const CompanionPortalException failure = failureOf(Operation::Sync, identity);
            EXPECT_EQ(failure.code(), "NETWORK_UNREACHABLE");
            EXPECT_EQ(m_server.requests().size(), requestsBefore);
        }
        // Each comparison adds 0 or 1, giving the number of times the silent server is a target.
        // The difference in connections must equal it, so a repeated attempt at that server fails
        // the test.
        const int silentAttempts = (c.primary == Target::Silent) + (c.fallback == Target::Silent);
        EXPECT_EQ(silent.acceptedConnections() - connectionsBefore, silentAttempts);

        const std::vector<SafeLogEntry> lines = entriesAt(LogLevel::info);
        ASSERT_EQ(lines.size(), 1u);
        // The line quotes the identity's address as given, with its trailing slash, and not the
        // normalised form used for the comparison.
        EXPECT_EQ(lines[0].message(), "Canonical domain (" + base +
                                          ") unreachable during transition; falling back to " + fallback +
                                          " for /api/device/sync.");
        // A fallback that answers leaves no warning. When both attempts fail there is one warning
        // for the operation, not one for each attempt.
        EXPECT_EQ(entriesAt(LogLevel::warning).size(), c.succeeds ? 0u : 1u);
    }
}

// Two separate reasons not to fall back: the default address gave an answer, or the address asked
// was not the default one. The second server would answer successfully, so a wrong fallback would
// also change the result.
TEST_F(CompanionPortalClientTest, NoFallbackAfterAnHttpStatusOrFromAnotherAddress) {
    LoopbackHttpServer fallback;
    fallback.route("/api/device/sync", reply(200, "{}"));
    m_server.route("/api/device/sync", reply(500, "{}"));

    // The identity is on the default address here, so the only thing that keeps the client from
    // the fallback is that a status arrived.
    client({.defaultPortalBaseUrl = m_server.baseUrl(), .transitionFallbackBaseUrl = fallback.baseUrl()});
    EXPECT_EQ(failureOf(Operation::Sync, identityAt(m_server.baseUrl())).code(), "HTTP_500");

    // The identity's address below must differ from this default, so the two calls have to give
    // different ports. With the same port the client would rightly fall back and the test would
    // fail.
    client({.defaultPortalBaseUrl = deadAddress(), .transitionFallbackBaseUrl = fallback.baseUrl()});
    EXPECT_EQ(failureOf(Operation::Sync, identityAt(deadAddress())).code(), "NETWORK_UNREACHABLE");

    // Checked once for both parts, since neither the log nor the fallback's requests are cleared
    // between them.
    EXPECT_TRUE(fallback.requests().isEmpty());
    EXPECT_TRUE(entriesAt(LogLevel::info).empty());
}

// Covers an operation that outlives its client, as when the owner is torn down while a reply is
// still awaited.
TEST_F(CompanionPortalClientTest, AClientDestroyedDuringARequestIsNotTouchedAgain) {
    SilentTcpServer silent;
    const QString silentBase = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
    // The identity is on the default address, so a failed attempt would normally log a line and go
    // on to the fallback. That is the path on which a destroyed client would be used.
    client({.defaultPortalBaseUrl = silentBase, .attemptTimeout = 200ms});
    // A QCoro task starts running when it is called, not when it is awaited, so the operation is
    // already under way when the client is destroyed on the next line.
    QCoro::Task<CompanionSyncResponse> pending = m_client->syncDeviceAndPlaylists(identityAt(silentBase));
    m_client.reset();
    // The operation ends as cancelled and not as a portal failure, so callers can tell a shutdown
    // from an unreachable portal.
    EXPECT_THROW(runTask(std::move(pending)), OperationCanceledException);
    // The logger belongs to the fixture and is still alive, so an entry written after the
    // destruction would be seen here.
    EXPECT_TRUE(m_logger.entries().isEmpty());
}

TEST(CompanionSecretRedactionTest, TheDeviceSecretNeverReachesALogLine) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    testing::ScopedEnvironmentVariable override("NIMBRAL_PORTAL_URL", std::nullopt);
    // The vault and the client share this logger, so one scan at the end covers the lines of both.
    SafeLogger logger(std::nullopt, false);
    auto protector = std::make_shared<DataProtector>(root.path() + "/vault.key");
    // An unreadable identity file: the vault warns, then creates the identity whose secret is scanned for.
    io::writeFileAtomically(root.path() + "/vault/companion_device_identity.dpapi", "not sealed");
    CompanionIdentityVault vault(root.path() + "/vault", logger, protector, [] { return u"machine"_qs; });
    const CompanionDeviceIdentity created = runTask(vault.loadOrCreateIdentity());
    const QString secret = created.deviceSecret();

    // A default address that carries the secret puts it into the fallback line and the transport errors.
    const QString base = deadAddress() + "/" + secret;
    net::HttpClient http;
    LoopbackHttpServer server;
    // The secret also comes back in a reply body. That body is HTML and not JSON, so the sync
    // attempt on the fallback fails as well, and its error must not quote the text.
    server.route("/api/device/sync", reply(500, "<html>" + text::toUtf8(secret) + "</html>", "text/html"));
    CompanionPortalClient client(http, logger,
                                 {.defaultPortalBaseUrl = base, .transitionFallbackBaseUrl = server.baseUrl()});
    // Puts the new identity on the default address, so each operation below fails there first and
    // logs its fallback line with the secret in the address.
    const CompanionDeviceIdentity identity = created.copyWith({.portalBaseUrl = base});
    EXPECT_THROW(runTask(client.bootstrapDevice(identity, u"Den"_qs)), CompanionPortalException);
    EXPECT_THROW(runTask(client.syncDeviceAndPlaylists(identity)), CompanionPortalException);
    EXPECT_THROW(runTask(client.createPairingSession(identity, u"playlists"_qs)), CompanionPortalException);
    // Hands the secret straight to the logger, so redaction is tested even if none of the client's
    // own lines happened to contain it.
    logger.warning("Probe", "key=" + secret);

    const QList<SafeLogEntry> entries = logger.entries();
    // Without a minimum count the loop below would also pass on an empty or shortened log.
    ASSERT_GE(entries.size(), 8); // vault warning, three fallback lines, three network warnings, probe
    // An address can carry the secret percent-encoded, which a search for the plain form would
    // miss if any character is changed by the encoding.
    const QString encoded = Uri::encodeComponent(secret);
    for (const SafeLogEntry &entry : entries) {
        SCOPED_TRACE(entry.message().toStdString());
        // Searches without the first eight characters, so a line that hides only the start of the
        // secret and shows the rest still fails.
        EXPECT_FALSE(entry.message().contains(secret.mid(8)));
        EXPECT_FALSE(entry.message().contains(encoded));
    }
}

} // namespace
} // namespace nimbral
