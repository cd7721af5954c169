#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "core/io/gzip.h"
#include "core/logging/safe_logger.h"
#include "core/text/display_bound.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/playlist/stable_content_hash.h"
#include "support/byte_sizes.h"
#include "support/cut_replies.h"
#include "support/event_loop_probe.h"
#include "support/gzip_bomb.h"
#include "support/import_phase_report.h"
#include "support/isolated_text.h"
#include "support/kept_texts.h"
#include "support/loopback_http_server.h"
#include "support/loopback_server_thread.h"
#include "support/png_bytes.h"
#include "support/qt_warning_trap.h"
#include "support/run_task.h"
#include "support/streaming_reply_server.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::closedAfterLastByte;
using nimbral::testing::closedPort;
using nimbral::testing::cutBeforeLastChunk;
using nimbral::testing::cutByLength;
using nimbral::testing::EventLoopProbe;
using nimbral::testing::isolated;
using nimbral::testing::kMiB;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::LoopbackServerThread;
using nimbral::testing::Phase;
using nimbral::testing::PlainTextServer;
using nimbral::testing::replyWith;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;
using nimbral::testing::SilentTcpServer;
using nimbral::testing::withStatusLine;

namespace nimbral {
namespace {

const QByteArray kPlaylist = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://example.test/live/1.ts\n";

// A playlist of exactly `size` bytes: one entry, then one long comment line the parser skips cheaply.
QByteArray playlistOfSize(qint64 size) {
    QByteArray bytes = kPlaylist + '#';
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

// The same bytes as a chunk list: all but the first chunk share one 1 MiB buffer, so a 350 MiB body costs
// the fixture almost nothing until it is written.
QList<QByteArray> chunkedPlaylistOfSize(qint64 size) {
    const QByteArray filler(kMiB, 'x');
    QList<QByteArray> chunks{playlistOfSize(std::min(size, kMiB))};
    qint64 total = chunks.first().size();
    for (; total + kMiB <= size; total += kMiB)
        chunks.append(filler);
    if (total < size) chunks.append(filler.left(size - total));
    return chunks;
}

// A stopwatch that reads `elapsed` from its second reading on: the start and the classification.
std::function<std::chrono::steady_clock::time_point()> stopwatchShowing(std::chrono::milliseconds elapsed) {
    const auto start = std::chrono::steady_clock::time_point() + 1h;
    return [start, elapsed, readings = 0]() mutable { return readings++ == 0 ? start : start + elapsed; };
}

class PlaylistLoaderTest : public ::testing::Test {
protected:
    PlaylistLoader loader(PlaylistLoaderSettings settings = {}) { return PlaylistLoader(parser, logger, settings); }

    PlaylistLoader::PhaseCallback recordPhases() {
        return [this](ImportPhase phase, const QString &text) { phases.push_back({phase, text}); };
    }

    PlaylistDocumentPtr load(const QString &input, PlaylistLoaderSettings settings = {},
                             std::optional<QString> title = std::nullopt) {
        return runTask(loader(settings).loadFromUrl(input, title, recordPhases(), token),
                       nimbral::testing::kPatientWait);
    }

    PlaylistLoadException loadFailure(const QString &input, PlaylistLoaderSettings settings = {}) {
        try {
            load(input, std::move(settings));
        } catch (const PlaylistLoadException &e) {
            return e;
        }
        ADD_FAILURE() << "no PlaylistLoadException for " << input.toStdString();
        return PlaylistLoadException({}, {});
    }

    PlaylistLoadException fileFailure(const QString &path, PlaylistLoaderSettings settings = {}) {
        try {
            runTask(loader(settings).loadFromFile(path, std::nullopt, recordPhases(), token));
        } catch (const PlaylistLoadException &e) {
            return e;
        }
        ADD_FAILURE() << "no PlaylistLoadException for " << path.toStdString();
        return PlaylistLoadException({}, {});
    }

    QStringList logLines(std::optional<LogLevel> level = std::nullopt) const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries())
            if (!level || entry.level() == *level) lines << entry.message();
        return lines;
    }

    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    M3uParser parser;
    SafeLogger logger{std::nullopt, false};
    LoopbackHttpServer server;
    QTemporaryDir directory;
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
    std::vector<Phase> phases;
};

TEST_F(PlaylistLoaderTest, LoadsARemotePlaylistReportingEachPhase) {
    // Just past 2 MiB, so the one progress report reads "2.0" however the bytes are split on the way.
    const QByteArray body = playlistOfSize(2 * kMiB + 1024);
    ScriptedResponse response;
    response.chunks = {body.left(kMiB), body.mid(kMiB, kMiB), body.mid(2 * kMiB)};
    response.chunkDelay = 20ms;
    server.route("/lists/Sports.m3u", response);
    const QString host = u"127.0.0.1:%1"_s.arg(server.port());

    const PlaylistDocumentPtr document = load(server.url("/lists/Sports.m3u"));

    ASSERT_EQ(document->channels().size(), 1u);
    EXPECT_EQ(document->title(), "127.0.0.1 (Sports.m3u)");
    EXPECT_EQ(document->sourceType(), PlaylistSourceType::remoteUrl);
    const std::vector<Phase> expected{
        {ImportPhase::connecting, "Connecting to " + host + "..."},
        {ImportPhase::fetchingContent, "Downloading M3U playlist from " + host + "..."},
        {ImportPhase::fetchingContent, "Downloading M3U playlist (2.0 MB received)..."},
        {ImportPhase::processing, "Processing 2.0 MB playlist & classifying Live TV, Movies, and Series..."},
    };
    EXPECT_EQ(phases, expected);
    const QString label = server.url("/lists/Sports.m3u");
    EXPECT_EQ(logLines(LogLevel::info).first(), "Downloading playlist from " + label);
    EXPECT_TRUE(logLines(LogLevel::info)
                    .last()
                    .startsWith("Loaded remote playlist (" + label +
                                ", 2.0 MB): 1 Live TV (0 unclassified), 0 Movies, 0 Series in "))
        << logLines().last().toStdString();
}

TEST_F(PlaylistLoaderTest, DerivesTheTitleFromTheAddressUnlessOneIsGiven) {
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    const QString segment41 = QString(41, u'a');
    for (const QString &path : {u"/get.php"_s, u"/lists/Sports.m3u"_s, u"/lists/"_s, "/" + segment41})
        server.route(path, playlist);
    struct Case {
        QString path;
        std::optional<QString> given;
        QString expected;
    };
    const Case cases[] = {
        {"/get.php?username=u1&password=p1", std::nullopt, "M3U Playlist (127.0.0.1)"},
        {"/lists/Sports.m3u", std::nullopt, "127.0.0.1 (Sports.m3u)"},
        {"/lists/", std::nullopt, "M3U Playlist (127.0.0.1)"},
        {"/" + segment41, std::nullopt, "M3U Playlist (127.0.0.1)"},
        {"/lists/Sports.m3u", u"  My List  "_s, "My List"},
        {"/lists/Sports.m3u", u"   "_s, "127.0.0.1 (Sports.m3u)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(load(server.url(c.path), {}, c.given)->title(), c.expected);
    }
}

TEST_F(PlaylistLoaderTest, SendsPipeHeadersOnEveryRequestOfTheChain) {
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/final"}};
    server.route("/start", hop);
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    server.route("/final", playlist);

    load(server.url("/start") + "|User-Agent=Foo&Referer=a%20b");
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto &request : server.requests()) {
        SCOPED_TRACE(request.target.toStdString());
        EXPECT_EQ(request.header("User-Agent"), "Foo");
        EXPECT_EQ(request.header("Referer"), "a b");
        EXPECT_EQ(request.header("Accept"), "*/*");
        EXPECT_EQ(request.header("Connection").toLower(), "keep-alive");
    }
    EXPECT_EQ(logLines(LogLevel::info).at(1), "Following HTTP 302 redirect to " + server.url("/final"));

    // Malformed pieces are skipped; a name in another letter case still replaces the default.
    load(server.url("/final") + " | =x&novalue&k=&user-agent=Bar&X-A=1&X-A=2");
    const auto &last = server.requests().last();
    EXPECT_EQ(last.header("User-Agent"), "Bar");
    EXPECT_EQ(std::count_if(last.headers.begin(), last.headers.end(),
                            [](const auto &h) { return h.first.compare("user-agent", Qt::CaseInsensitive) == 0; }),
              1);
    EXPECT_EQ(last.header("X-A"), "2");
    EXPECT_TRUE(last.header("k").isEmpty());
}

TEST_F(PlaylistLoaderTest, RejectsBadInputBeforeAnyRequest) {
    struct Case {
        QString input;
        QString message;
    };
    const Case cases[] = {
        {"", "URL cannot be empty."},
        {"ftp://example.test/list.m3u", "Unsupported URL scheme \"ftp\". Use http:// or https://."},
        {"http://my host/list.m3u", "URL host cannot contain spaces."},
        // The failure names the header, never its value, which may be a token.
        {server.url("/x") + "|X-Token=%ZZsecret",
         "The value of the request header \"" + isolated("X-Token") +
             "\" after \"|\" is not valid percent-encoding. Write special characters as %XX (UTF-8)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const PlaylistLoadException failure = loadFailure(c.input);
        EXPECT_EQ(failure.title(), "Invalid Playlist URL");
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_FALSE(failure.technicalDetails().has_value());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(phases.empty());
}

TEST_F(PlaylistLoaderTest, FollowsAtMostEightRedirects) {
    for (int hop = 1; hop <= 9; ++hop) {
        ScriptedResponse redirect;
        redirect.status = QList<int>{301, 302, 303, 307, 308}.at(hop % 5);
        // Relative targets resolve against the current address.
        redirect.headers = {{"Location", hop == 1 ? "../end" : "hop" + QByteArray::number(hop - 1)}};
        redirect.body = "moved";
        server.route(u"/r/hop%1"_s.arg(hop), redirect);
    }
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    server.route("/end", playlist);

    EXPECT_EQ(load(server.url("/r/hop8"))->channels().size(), 1u);
    EXPECT_EQ(server.requests().size(), 9);

    const PlaylistLoadException failure = loadFailure(server.url("/r/hop9"));
    EXPECT_EQ(failure.title(), "Too Many HTTP Redirects");
    EXPECT_EQ(failure.message(), "The playlist URL redirected more than 8 times. Verify the URL with your provider.");
    EXPECT_FALSE(failure.technicalDetails().has_value());
}

TEST_F(PlaylistLoaderTest, DropsCredentialHeadersOnlyWhenARedirectLeavesTheOrigin) {
    LoopbackHttpServer other;
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    other.route("/final", playlist);
    server.route("/final", playlist);
    ScriptedResponse away;
    away.status = 302;
    away.headers = {{"Location", other.url("/final").toUtf8()}};
    server.route("/away", away);
    ScriptedResponse stay;
    stay.status = 307;
    stay.headers = {{"Location", "/final"}};
    server.route("/stay", stay);
    const QString headers = "|Authorization=Bearer%20abc&Cookie=s%3D1&Proxy-Authorization=Basic%20x&X-Keep=1";

    load(server.url("/away") + headers);
    const auto &offOrigin = other.requests().last();
    for (const char *name : {"Authorization", "Cookie", "Proxy-Authorization"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(server.requests().last().header(name).isEmpty());
        EXPECT_TRUE(offOrigin.header(name).isEmpty());
    }
    EXPECT_EQ(offOrigin.header("X-Keep"), "1");

    load(server.url("/stay") + headers);
    EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer abc");
}

TEST_F(PlaylistLoaderTest, ResolvesRelativeEntriesAgainstTheFinalAddress) {
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/moved/deeper/list.m3u8"}};
    server.route("/start/list.m3u8", hop);
    ScriptedResponse media;
    media.body = "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\nseg1.ts\n#EXTINF:6,\nseg2.ts\n";
    server.route("/moved/deeper/list.m3u8", media);

    const PlaylistDocumentPtr document = load(server.url("/start/list.m3u8"));
    ASSERT_EQ(document->channels().size(), 2u);
    EXPECT_EQ(document->channels().at(0)->streamUrl(), server.url("/moved/deeper/seg1.ts"));
    EXPECT_EQ(document->channels().at(1)->streamUrl(), server.url("/moved/deeper/seg2.ts"));
}

TEST_F(PlaylistLoaderTest, TurnsStatusesIntoTheirFailures) {
    struct Case {
        int status;
        QByteArray location;
        QString title;
        QString message; // "%1" stands for the host label
    };
    const Case cases[] = {
        {401,
         {},
         "Access Denied (HTTP 401)",
         "The server at %1 rejected the playlist request (HTTP 401). Verify your username, password, or whether your "
         "subscription is active."},
        {403,
         {},
         "Access Denied (HTTP 403)",
         "The server at %1 rejected the playlist request (HTTP 403). Verify your username, password, or whether your "
         "subscription is active."},
        {404,
         {},
         "Playlist Not Found (HTTP 404)",
         "The server at %1 returned HTTP 404 Not Found. Check the URL path (e.g. /get.php) and query parameters."},
        {429,
         {},
         "Connection Limit or Rate Limit (HTTP 429)",
         "The provider server returned HTTP 429. Close other active players or wait a moment before retrying."},
        {458,
         {},
         "Connection Limit or Rate Limit (HTTP 458)",
         "The provider server returned HTTP 458. Close other active players or wait a moment before retrying."},
        {418, {}, "HTTP 418 Error", "The playlist server at %1 returned HTTP 418."},
        {302, {}, "HTTP 302 Error", "The playlist server at %1 returned HTTP 302."},
        {302, "   ", "HTTP 302 Error", "The playlist server at %1 returned HTTP 302."},
        {304, "/elsewhere", "HTTP 304 Error", "The playlist server at %1 returned HTTP 304."},
        {500,
         {},
         "Provider Server Error (HTTP 500)",
         "The playlist server at %1 encountered an internal error (HTTP 500). Try again or use \"Add Xtream "
         "Codes\"."},
        {503,
         {},
         "Provider Server Error (HTTP 503)",
         "The playlist server at %1 encountered an internal error (HTTP 503). Try again or use \"Add Xtream "
         "Codes\"."},
        {204,
         {},
         "Empty Server Response",
         "The server at %1 returned HTTP 204 with an empty body (0 bytes). Verify your M3U credentials or check if "
         "your subscription is active."},
        {200,
         {},
         "Empty Server Response",
         "The server at %1 returned HTTP 200 with an empty body (0 bytes). Verify your M3U credentials or check if "
         "your subscription is active."},
    };
    const QString hostLabel = u"127.0.0.1:%1"_s.arg(server.port());
    int route = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedResponse response;
        response.status = c.status;
        if (!c.location.isNull()) response.headers = {{"Location", c.location}};
        if (c.status != 200 && c.status != 204 && c.status != 304) response.body = "<html>error page</html>";
        const QString path = u"/status/%1"_s.arg(++route);
        server.route(path, response);
        const QString label = server.url(path);
        const PlaylistLoadException failure = loadFailure(label);
        EXPECT_EQ(failure.title(), c.title);
        EXPECT_EQ(failure.message(), QString(c.message).replace("%1", hostLabel));
        const QString detail = c.title == "Empty Server Response" ? "GET " + label + " -> 0 bytes"
                                                                  : u"GET %1 -> HTTP %2"_s.arg(label).arg(c.status);
        EXPECT_EQ(failure.technicalDetails(), detail);
    }
}

// A failing status is refused as soon as its head arrives: an error page that never ends is not downloaded up to
// the cap, though this thread runs no event loop until the client has closed.
TEST_F(PlaylistLoaderTest, TheBodyOfAFailingStatusIsNotDownloaded) {
    constexpr qint64 kStreamed = 32 * kMiB; // far under the cap
    testing::StreamingReplyServer streaming("HTTP/1.1 404 Not Found\r\nContent-Length: 367001600\r\n\r\n",
                                            QByteArray(64 * 1024, 'x'), kStreamed);
    const PlaylistLoader playlists = loader();
    QCoro::Task<PlaylistDocumentPtr> loading =
        playlists.loadFromUrl(streaming.url("/get.php"), std::nullopt, recordPhases(), token);
    const std::optional<testing::StreamingReplyServer::Ending> ending = streaming.waitForReplyEnd();
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(ending->closedByClient);
    EXPECT_LT(ending->pieceBytes, kStreamed / 8);
    try {
        runTask(std::move(loading));
        ADD_FAILURE() << "a playlist";
    } catch (const PlaylistLoadException &e) {
        EXPECT_EQ(e.title(), u"Playlist Not Found (HTTP 404)"_s);
    }
}

TEST_F(PlaylistLoaderTest, AnyTwoHundredStatusWithABodyLoads) {
    for (int status : {203, 206}) {
        SCOPED_TRACE(status);
        ScriptedResponse response;
        response.status = status;
        response.body = kPlaylist;
        const QString path = u"/ok/%1"_s.arg(status);
        server.route(path, response);
        EXPECT_EQ(load(server.url(path))->channels().size(), 1u);
    }
}

TEST_F(PlaylistLoaderTest, CapsTheBodyAtTheLimitInclusive) {
    PlaylistLoaderSettings settings;
    settings.maxBytes = 3 * kMiB;
    ScriptedResponse exact;
    exact.chunks = chunkedPlaylistOfSize(settings.maxBytes);
    server.route("/exact", exact);
    ScriptedResponse over;
    over.chunks = chunkedPlaylistOfSize(settings.maxBytes + 1);
    server.route("/over", over);
    // A live stream entered as a playlist never ends; the cap stops it.
    ScriptedResponse endless;
    endless.chunks = QList<QByteArray>(64, QByteArray(kMiB, 'G'));
    server.route("/live.ts", endless);

    EXPECT_EQ(load(server.url("/exact"), settings)->channels().size(), 1u);
    EXPECT_EQ(phases.back().text, "Processing 3.0 MB playlist & classifying Live TV, Movies, and Series...");
    for (const char *path : {"/over", "/live.ts"}) {
        SCOPED_TRACE(path);
        const PlaylistLoadException failure = loadFailure(server.url(path), settings);
        EXPECT_EQ(failure.title(), "Playlist Response Exceeds 350 MB");
        EXPECT_EQ(failure.message(), "Download exceeded the 350 MB safety limit. If this URL is a continuous live "
                                     "video stream (.ts), open it via \"Direct Stream URL\" instead of M3U Import.");
        EXPECT_FALSE(failure.technicalDetails().has_value());
    }
}

// The download cap's edges are exercised small above and the file cap with a sparse file below; streaming the
// real 350 MiB through the sanitizers only measures the machine, so the product number is checked as a number.
TEST_F(PlaylistLoaderTest, TheProductCapIs350MiB) {
    EXPECT_EQ(PlaylistLoaderSettings{}.maxBytes, 350 * kMiB);
    EXPECT_EQ(PlaylistLoaderSettings{}.maxBytes, 367'001'600);
}

// Bodies arrive and inflate off this thread: neither an ordinary large gzip playlist nor a gzip bomb keeps its
// event loop busy while it downloads (the wall-clock figure is in bench/http_client_bench.cpp).
TEST_F(PlaylistLoaderTest, DownloadingLeavesTheEventLoopFree) {
    // About 150 MiB that compress like a playlist (11 to 1) but are comment lines the parser skips, sent as gzip
    // members of a MiB each, so the fixture compresses one MiB instead of the whole.
    QByteArray lines;
    for (int channel = 1; lines.size() < kMiB - 4096; ++channel)
        lines += QByteArray(channel % 8 == 1 ? "# " : " ") + "EXTINF:-1 tvg-id=\"ch" + QByteArray::number(channel) +
                 "\" group-title=\"Group " + QByteArray::number(channel % 97) + "\",Channel " +
                 QByteArray::number(channel) + " http://provider.example:8080/live/" + QByteArray::number(channel) +
                 ".ts" + (channel % 8 == 0 ? "\n" : "");
    lines += '\n';
    const QByteArray zippedLines = io::gzipCompress(lines);
    ScriptedResponse playlist;
    playlist.headers = {{"Content-Encoding", "gzip"}};
    playlist.body = io::gzipCompress(kPlaylist);
    for (int member = 0; member < 150; ++member)
        playlist.body += zippedLines;
    ScriptedResponse bomb;
    bomb.headers = {{"Content-Encoding", "gzip"}};
    bomb.body = nimbral::testing::gzipBomb(10 * 1024 * kMiB);
    // Writing megabytes from this thread would be a stall of the test's own making.
    const LoopbackServerThread remote([&](LoopbackHttpServer &server) {
        server.route("/list.m3u", playlist);
        server.route("/bomb.m3u", bomb);
    });

    for (const char *path : {"/list.m3u", "/bomb.m3u"}) {
        SCOPED_TRACE(path);
        EventLoopProbe probe;
        std::optional<std::chrono::milliseconds> busiest;
        std::optional<std::chrono::milliseconds> gap;
        const auto downloadEnded = [&] {
            if (busiest) return;
            busiest = probe.busiestStretch();
            gap = probe.longestGap();
        };
        // Parsing is the worker's; the watch ends where the download does.
        const auto onPhase = [&](ImportPhase phase, const QString &) {
            if (phase == ImportPhase::processing) downloadEnded();
        };
        try {
            const PlaylistDocumentPtr document =
                runTask(loader().loadFromUrl(remote.url(path), std::nullopt, onPhase, token));
            EXPECT_EQ(QString(path), "/list.m3u");
            EXPECT_EQ(document->channels().size(), 1u);
        } catch (const PlaylistLoadException &failure) {
            downloadEnded();
            EXPECT_EQ(QString(path), "/bomb.m3u");
            EXPECT_EQ(failure.title(), "Playlist Response Exceeds 350 MB");
        }
        ASSERT_TRUE(busiest.has_value());
        // Inflating on this thread kept it busy for seconds at a time. Its own CPU time, unlike the wall
        // clock, does not grow on a loaded machine, but a loaded machine lets the worker's progress notices pile
        // up, and one turn then handles them all (just over 100 ms seen at a load of 18 on 8 cores). The
        // wall-clock bound catches a thread left waiting.
        EXPECT_LT(*busiest, 400ms) << "longest gap " << gap->count() << " ms";
        EXPECT_LT(*gap, 2s);
    }
}

TEST_F(PlaylistLoaderTest, ClassifiesTimeOutsByElapsedTime) {
    SilentTcpServer silent;
    ScriptedResponse stalled;
    stalled.chunks = {kPlaylist, kPlaylist};
    stalled.chunkDelay = 10s;
    server.route("/stalled", stalled);
    struct Case {
        const char *name;
        QString address;
        std::chrono::milliseconds elapsed;
        QString title;
        qint64 seconds;
    };
    const Case cases[] = {
        {"head wait, quick", silent.url("/x"), 3s, "Server Connection Timed Out", 3},
        {"head wait, just under the boundary", silent.url("/x"), 23999ms, "Server Connection Timed Out", 23},
        {"head wait, at the boundary", silent.url("/x"), 24s, "Playlist Download Timed Out", 24},
        {"head wait, full", silent.url("/x"), 90s, "Playlist Download Timed Out", 90},
        {"chunk wait", server.url("/stalled"), 45s, "Playlist Download Timed Out", 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logger.clear();
        PlaylistLoaderSettings settings;
        settings.headTimeout = 100ms;
        settings.chunkTimeout = 100ms;
        settings.now = stopwatchShowing(c.elapsed);
        const QString label = c.address;
        const QString hostLabel = Uri::parse(label)->host() + u':' + QString::number(*Uri::parse(label)->port());
        const PlaylistLoadException failure = loadFailure(label, settings);
        EXPECT_EQ(failure.title(), c.title);
        const QString message =
            c.seconds < 24
                ? "The server at " + hostLabel +
                      " did not accept the connection within 20 seconds. Verify that the hostname and port are "
                      "active (for example, check if your provider changed domains)."
                : u"The server at %1 took too long (%2s) to generate or transmit the M3U playlist. For very large "
                  u"provider libraries (150k+ items), connecting via \"Add Xtream Codes\" is faster and avoids "
                  u"server-side M3U dump timeouts."_s.arg(hostLabel)
                      .arg(c.seconds);
        EXPECT_EQ(failure.message(), message);
        EXPECT_EQ(failure.technicalDetails(), u"Timeout after %1s on %2"_s.arg(c.seconds).arg(label));
        EXPECT_EQ(logLines(LogLevel::warning),
                  QStringList{u"Timeout after %1s downloading playlist: %2"_s.arg(c.seconds).arg(label)});
    }
}

TEST_F(PlaylistLoaderTest, ReportsConnectionFailuresByKind) {
    SilentTcpServer silent;
    PlainTextServer plainText;
    ScriptedResponse cut;
    cut.headers = {{"Content-Length", "1000"}};
    cut.closeAfterHead = true;
    server.route("/cut", cut);
    struct Case {
        const char *name;
        QString address;
        std::chrono::milliseconds connectTimeout;
        QString title;
        QString warningPrefix; // empty: no warning line
    };
    const Case cases[] = {
        {"refused", u"http://127.0.0.1:%1/list.m3u"_s.arg(closedPort()), 5s, "Cannot Reach Playlist Server",
         "Network error downloading "},
        // The connect limit also covers a TLS handshake that never completes, and counts as a socket failure.
        {"connect time-out", silent.url("/x").replace("http:", "https:"), 150ms, "Cannot Reach Playlist Server",
         "Network error downloading "},
        {"TLS handshake", plainText.httpsUrl("/list.m3u"), 5s, "TLS Certificate Verification Failed",
         "TLS handshake failed on "},
        {"connection closed mid-body", server.url("/cut"), 5s, "HTTP Download Error", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logger.clear();
        PlaylistLoaderSettings settings;
        settings.connectTimeout = c.connectTimeout;
        const PlaylistLoadException failure = loadFailure(c.address, settings);
        EXPECT_EQ(failure.title(), c.title);
        ASSERT_TRUE(failure.technicalDetails().has_value());
        const QString reason = *failure.technicalDetails();
        EXPECT_FALSE(reason.isEmpty());
        const Uri address = *Uri::parse(c.address);
        const QString hostLabel = address.host() + u':' + QString::number(*address.port());
        EXPECT_TRUE(failure.message().contains(hostLabel)) << failure.message().toStdString();
        if (c.title != "TLS Certificate Verification Failed") {
            EXPECT_TRUE(failure.message().contains(" (" + reason + ")")) << failure.message().toStdString();
        }
        const QStringList expectedWarnings =
            c.warningPrefix.isEmpty() ? QStringList() : QStringList{c.warningPrefix + c.address + ": " + reason};
        EXPECT_EQ(logLines(LogLevel::warning), expectedWarnings);
    }
}

// The server was reached, so a reply that is cut or breaks HTTP is a download error: never a connection
// failure, never a blame on the credentials or an empty body, and never a shortened playlist.
TEST_F(PlaylistLoaderTest, CutAndMalformedRepliesAreDownloadErrors) {
    const QList<QPair<QByteArray, QByteArray>> gzipped = {{"Content-Encoding", "gzip"}};
    ScriptedResponse wholeChunks = cutBeforeLastChunk(replyWith(kPlaylist));
    wholeChunks.omitLastChunk = false;
    enum class Outcome { Loads, Cut, Malformed };
    struct Case {
        const char *name;
        ScriptedResponse response;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a length it never sends", cutByLength(replyWith(kPlaylist), 4000), Outcome::Cut},
        {"chunks without the last chunk", cutBeforeLastChunk(replyWith(kPlaylist)), Outcome::Cut},
        {"no HTTP status line", withStatusLine(replyWith(kPlaylist), "THIS IS NOT HTTP"), Outcome::Malformed},
        {"a status code that is no number", withStatusLine(replyWith(kPlaylist), "HTTP/1.1 2x0 OK"),
         Outcome::Malformed},
        {"gzip that does not inflate", closedAfterLastByte(replyWith("notgzip!", gzipped)), Outcome::Malformed},
        {"a whole body, closed after its last byte", closedAfterLastByte(replyWith(kPlaylist)), Outcome::Loads},
        {"whole chunks, closed after the last chunk", wholeChunks, Outcome::Loads},
        {"gzip that inflates", closedAfterLastByte(replyWith(io::gzipCompress(kPlaylist), gzipped)), Outcome::Loads},
    };
    testing::QtWarningTrap warnings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logger.clear();
        server.route("/get.php", c.response);
        const QString address = server.url("/get.php?username=u1&password=p1");
        if (c.outcome == Outcome::Loads) {
            EXPECT_EQ(load(address)->channels().size(), 1u);
            continue;
        }
        const PlaylistLoadException failure = loadFailure(address);
        EXPECT_EQ(failure.title(), "HTTP Download Error");
        ASSERT_TRUE(failure.technicalDetails().has_value());
        const QString reason = *failure.technicalDetails();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(failure.message(), u"Failed while downloading playlist from 127.0.0.1:%1 (%2). Verify the URL and "
                                     u"try again."_s.arg(server.port())
                                         .arg(reason));
        for (const char *wording : {"credentials", "subscription", "empty", "0 bytes"})
            EXPECT_FALSE(failure.message().contains(QLatin1String(wording), Qt::CaseInsensitive)) << wording;
        if (c.outcome == Outcome::Malformed) {
            EXPECT_FALSE(failure.message().contains("connect", Qt::CaseInsensitive));
        }
        EXPECT_EQ(logLines(LogLevel::warning), QStringList());
    }
    EXPECT_EQ(warnings.messages(), QStringList());
}

TEST_F(PlaylistLoaderTest, CancellationEndsTheLoadWithoutADocument) {
    // The first 2 MiB arrive at once; the rest trickles, so the cancel lands mid-download.
    ScriptedResponse slow;
    slow.chunks = chunkedPlaylistOfSize(8 * kMiB).mid(0, 2);
    slow.chunks.append(QList<QByteArray>(6, QByteArray(kMiB, 'x')));
    slow.chunkDelay = 200ms;
    server.route("/slow", slow);
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    server.route("/list.m3u", playlist);

    struct Case {
        const char *name;
        QString path;
        QString cancelAtPhaseText; // empty: cancelled before the call
        bool infoLine;             // noticed at a token check rather than as the closed client's failure
    };
    const Case cases[] = {
        {"before the call", "/slow", "", false},
        {"mid-download", "/slow", "Downloading M3U playlist (", false},
        {"after the head", "/slow", "Downloading M3U playlist from 127.0.0.1", false},
        {"during the parse", "/list.m3u", "Processing", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logger.clear();
        token = std::make_shared<OperationToken>(2);
        if (c.cancelAtPhaseText.isEmpty()) token->cancel();
        auto cancelOnPhase = [this, &c](ImportPhase, const QString &text) {
            if (text.startsWith(c.cancelAtPhaseText)) token->cancel();
        };
        PlaylistDocumentPtr document;
        EXPECT_THROW(document = runTask(loader().loadFromUrl(server.url(c.path), std::nullopt, cancelOnPhase, token)),
                     OperationCanceledException);
        EXPECT_EQ(document, nullptr);
        const QString line = "Canceled playlist download: " + server.url(c.path);
        EXPECT_EQ(logLines(LogLevel::info).contains(line), c.infoLine);
    }
}

TEST_F(PlaylistLoaderTest, RegistersAddressCredentialsBeforeLogging) {
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/final?token=redirectsecret42"}};
    server.route("/get.php", hop);
    ScriptedResponse playlist;
    playlist.body = kPlaylist;
    server.route("/final", playlist);
    const QString address =
        u"http://alice%1:hunter%1@127.0.0.1:%2/get.php?username=bob77&password=pw9921&type=m3u"_s.arg(77).arg(
            server.port());

    load(address);
    for (const QString &line : logLines()) {
        SCOPED_TRACE(line.toStdString());
        for (const char *secret : {"alice77", "hunter77", "bob77", "pw9921", "redirectsecret42"})
            EXPECT_FALSE(line.contains(QLatin1String(secret)));
    }
    // Registered values are masked anywhere, not only inside addresses.
    EXPECT_FALSE(SafeLogger::sanitizeText(u"user hunter77 said redirectsecret42"_s).contains("hunter77"));
    EXPECT_FALSE(SafeLogger::sanitizeText(u"said redirectsecret42"_s).contains("redirectsecret42"));
}

TEST_F(PlaylistLoaderTest, DecodesFilesByTheirByteOrderMark) {
    const QString name = u"Caf\u00e9 \U0001F4FA"_s;
    const QString entry = "#EXTM3U\n#EXTINF:-1," + name + "\nhttp://example.test/1.ts\n";
    const auto utf16 = [&entry](bool littleEndian, QByteArray tail) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar unit : entry) {
            const char high = static_cast<char>(unit.unicode() >> 8), low = static_cast<char>(unit.unicode() & 0xFF);
            bytes.append(littleEndian ? low : high);
            bytes.append(littleEndian ? high : low);
        }
        return bytes + tail;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        QString expectedName;
    };
    const Case cases[] = {
        {"UTF-8", entry.toUtf8(), name},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + entry.toUtf8(), name},
        // A trailing odd byte is dropped, not decoded.
        {"UTF-16 LE, odd length", utf16(true, "\x41"), name},
        {"UTF-16 BE", utf16(false, {}), name},
        {"invalid UTF-8", "#EXTM3U\n#EXTINF:-1,Bad\xC3(\nhttp://example.test/1.ts\n", u"Bad\uFFFD("_s},
    };
    int written = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(u"list-%1.m3u"_s.arg(++written), c.bytes);
        const PlaylistDocumentPtr document = runTask(loader().loadFromFile(path, std::nullopt, nullptr, token));
        ASSERT_EQ(document->channels().size(), 1u);
        EXPECT_EQ(document->channels().front()->name(), c.expectedName);
    }
}

TEST_F(PlaylistLoaderTest, UnpairedSurrogatesOfUtf16SurviveDecoding) {
    QByteArray bytes("\xFF\xFE");
    const QString prefix = u"#EXTM3U\n#EXTINF:-1,A"_s;
    const QString suffix = u"\nhttp://example.test/1.ts\n"_s;
    const auto append = [&bytes](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (QChar unit : prefix)
        append(unit.unicode());
    append(0xD800);
    for (QChar unit : suffix)
        append(unit.unicode());
    const PlaylistDocumentPtr document =
        runTask(loader().loadFromFile(writeFile("lone.m3u", bytes), std::nullopt, nullptr, token));
    EXPECT_EQ(document->channels().front()->name(), u"A\xD800");
}

TEST_F(PlaylistLoaderTest, LoadsAFileReportingEachPhase) {
    QDir(directory.path()).mkdir("dir");
    // A Windows-style path: both separators split the name off.
    const QString path = writeFile("dir/old\\tv.m3u", kPlaylist);
    const PlaylistDocumentPtr document =
        runTask(loader().loadFromFile(" " + path + " ", std::nullopt, recordPhases(), token));
    EXPECT_EQ(document->title(), "tv.m3u");
    EXPECT_EQ(document->sanitizedSourceLabel(), "tv.m3u");
    EXPECT_EQ(document->sourceType(), PlaylistSourceType::localFile);
    const std::vector<Phase> expected{
        {ImportPhase::connecting, "Validating local M3U playlist file..."},
        {ImportPhase::fetchingContent, "Reading local M3U file (" + isolated("tv.m3u") + ")..."},
        {ImportPhase::processing, "Processing & classifying Live TV, Movies, and Series..."},
    };
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(logLines().first(), "Reading local playlist file: tv.m3u");
    EXPECT_TRUE(logLines().last().startsWith(
        "Parsed local playlist \"tv.m3u\": 1 Live TV (0 unclassified), 0 Movies, 0 Series in "));
    EXPECT_EQ(runTask(loader().loadFromFile(path, u" Given "_s, nullptr, token))->title(), "Given");

    // A file name can come from anywhere: an override in it is closed inside its isolate.
    phases.clear();
    runTask(loader().loadFromFile(writeFile(u"\u202Eu3m.vt"_s, kPlaylist), std::nullopt, recordPhases(), token));
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases[1].text, "Reading local M3U file (" + isolated(u"\u202Eu3m.vt\u202C"_s) + ")...");
}

// What a playlist shows is cut where it is read, overlong addresses go, and the log says so once. An id
// hashes the name as read, so ids stored before the cut existed still find their channel.
TEST_F(PlaylistLoaderTest, AHostilePlaylistIsCutWhereItIsReadAndTheLogSaysWhatWentOnce) {
    const QString megabyteName(kMiB, u'N');
    const QString megabyteGroup(kMiB, u'G');
    const QString longPath = QString(9000, u'p');
    // The cut falls inside a character of two units, which must not be split.
    const QString straddling = QString(299, u'e') + u"\U0001F600"_s + u"tail"_s;
    const QString playlist =
        u"#EXTM3U\n"_s + u"#EXTINF:-1 tvg-id=\"one\" group-title=\""_s + megabyteGroup + u"\","_s + megabyteName +
        u"A\nhttp://example.test/1.ts\n"_s + u"#EXTINF:-1 group-title=\""_s + megabyteGroup + u"\","_s + megabyteName +
        u"B\nhttp://example.test/2.ts\n"_s + u"#EXTINF:-1 tvg-logo=\"http://logo.test/"_s + longPath +
        u"\" group-title=\"News\","_s + straddling + u"\nhttp://example.test/3.ts\n"_s +
        u"#EXTINF:-1 group-title=\"News\",Lost\n"_s + u"http://example.test/"_s + longPath + u".ts\n"_s +
        u"#EXTINF:-1 group-title=\"Movies\","_s + megabyteName + u"\nhttp://example.test/f.mp4\n"_s;
    const QByteArray bytes = playlist.toUtf8();

    const PlaylistDocumentPtr document =
        runTask(loader().loadFromFile(writeFile(u"hostile.m3u"_s, bytes), std::nullopt, nullptr, token));

    const ChannelList &channels = document->channels();
    ASSERT_EQ(channels.size(), 3u); // the channel whose address no server takes is gone
    ASSERT_EQ(document->movies().size(), 1u);
    const QString cutName = text::boundForDisplay(megabyteName, text::kShownNameLimit);
    const QString cutGroup = text::boundForDisplay(megabyteGroup, text::kShownNameLimit);
    testing::expectKept({
        {"a megabyte name", channels[0]->name(), cutName},
        {"the other name alike up to the cut", channels[1]->name(), cutName},
        {"a megabyte group title", channels[0]->group(), cutGroup},
        {"a movie's megabyte name", document->movies()[0]->name(), cutName},
        {"a cut inside a pair of units", channels[2]->name(), QString(299, u'e') + u'\u2026'},
        {"a logo address past its limit", channels[2]->logoUrl().value_or(u"none"_s), u"none"_s},
        {"the id of the name as read", channels[0]->id(),
         StableContentHash()
             .add(u"one")
             .add(u'|')
             .add(megabyteName + u'A')
             .add(u'|')
             .add(u"http://example.test/1.ts")
             .hexWithPrefix(u"ch_")},
    });
    // Both channels of the long group share one category, keyed by the cut title.
    const auto category = std::find_if(document->channelCategories().begin(), document->channelCategories().end(),
                                       [&](const PlaylistCategoryPtr &c) { return c->id() == cutGroup; });
    ASSERT_NE(category, document->channelCategories().end());
    EXPECT_EQ((*category)->itemCount(), 2);

    const QString summary =
        u"Playlist (hostile.m3u): cut 6 text(s) to their length bound; dropped 2 overlong address(es)."_s;
    EXPECT_EQ(logLines(LogLevel::warning), QStringList{summary});
    // Read in pieces, the playlist is cut and counted alike.
    const PlaylistDocumentPtr pieces = parser.parseBytesSync(bytes, u"hostile.m3u"_s, PlaylistSourceType::localFile,
                                                             u"t"_s, std::nullopt, M3uParser::kWindowBytes, 1024);
    EXPECT_EQ(pieces->intakeCuts(), document->intakeCuts());
    EXPECT_EQ(pieces->channels().size(), 3u);
}

TEST_F(PlaylistLoaderTest, TurnsFileProblemsIntoTheirFailures) {
    PlaylistLoaderSettings settings;
    settings.maxBytes = 4096;
    const QString exact = writeFile("exact.m3u", playlistOfSize(4096));
    const QString over = writeFile("over.m3u", playlistOfSize(4097));
    const QString empty = writeFile("empty.m3u", {});
    const QString html = writeFile("page.m3u", "<!DOCTYPE html><html></html>");
    EXPECT_EQ(runTask(loader(settings).loadFromFile(exact, std::nullopt, nullptr, token))->channels().size(), 1u);

    struct Case {
        QString path;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {"   ", "Invalid File Path", "Please select a valid local .m3u or .m3u8 file."},
        {directory.filePath("missing.m3u"), "File Not Found", "The selected playlist file does not exist on disk."},
        {directory.path(), "File Not Found", "The selected playlist file does not exist on disk."},
        {empty, "Empty Playlist File", "The selected file is 0 bytes."},
        {over, "File Too Large",
         "The file exceeds the 350 MB playlist safety limit. Make sure you selected an M3U playlist and not a raw "
         "video recording."},
        {html, "HTML Webpage Returned Instead of M3U",
         "The server returned an HTML/XML webpage (such as an error page, login portal, or firewall challenge) "
         "instead of an M3U playlist. Verify the URL and credentials."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        logger.clear();
        const PlaylistLoadException failure = fileFailure(c.path, settings);
        EXPECT_EQ(failure.title(), c.title);
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_FALSE(failure.technicalDetails().has_value());
    }
    EXPECT_EQ(logLines(LogLevel::warning),
              QStringList{"Failed to parse \"page.m3u\": HTML Webpage Returned Instead of M3U: " +
                          M3uParseException(M3uParseException::Kind::htmlPage).message()});

    // The product limit applies to files too; a sparse file shows it without writing 350 MiB.
    QFile sparse(directory.filePath("sparse.m3u"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(367'001'601));
    sparse.close();
    EXPECT_EQ(fileFailure(sparse.fileName()).title(), "File Too Large");
}

QByteArray randomBytes(uint64_t seed, qsizetype size) {
    std::mt19937_64 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// A download or a file that holds no text is no playlist, whatever its lines look like once decoded.
TEST_F(PlaylistLoaderTest, BytesThatAreNoTextHoldNoPlayableStreams) {
    struct Case {
        QString name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    for (const uint64_t seed : {1, 2, 3})
        for (const qsizetype size : {2 * 1024, 20 * 1024, 200 * 1024})
            cases.push_back({u"random %1 bytes, seed %2"_s.arg(size).arg(seed), randomBytes(seed, size)});
    cases.push_back({u"PNG"_s, nimbral::testing::pngBytes(QSize(640, 360))});
    // A compressed playlist sent without its Content-Encoding.
    QByteArray playlist = "#EXTM3U\n";
    for (int i = 1; i <= 200; ++i)
        playlist += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\nlive/" +
                    QByteArray::number(i) + ".ts\n";
    cases.push_back({u"gzip body"_s, io::gzipCompress(playlist)});

    const M3uParseException expected(M3uParseException::Kind::noPlayableStreams);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ScriptedResponse body;
        body.headers = {{"Content-Type", "application/octet-stream"}};
        body.body = c.bytes;
        const QString path = u"/bytes-%1"_s.arg(&c - cases.data());
        server.route(path, body);
        const PlaylistLoadException byAddress = loadFailure(server.url(path));
        EXPECT_EQ(byAddress.title(), expected.title());
        const PlaylistLoadException byFile = fileFailure(writeFile(u"bytes-%1.m3u"_s.arg(&c - cases.data()), c.bytes));
        EXPECT_EQ(byFile.title(), expected.title());
    }
}

// A real playlist saved as UTF-8 with one name left in Latin-1: that name shows replacement characters, and
// every entry loads.
TEST_F(PlaylistLoaderTest, PlaylistWithALatin1NameInsideUtf8Loads) {
    const QByteArray bytes = "#EXTM3U url-tvg=\"http://guide.example.test/epg.xml.gz\"\r\n"
                             "#EXTINF:-1 tvg-id=\"news.de\" tvg-logo=\"http://img.example.test/n.png\" "
                             "group-title=\"Deutschland\",Nachrichten \xC3\x9C\x62\x65rblick\r\n"
                             "http://tv.example.test/live/user/pass/101.ts\r\n"
                             "#EXTINF:-1 tvg-id=\"sport.fr\" group-title=\"France\",T\xE9l\xE9 Sport\r\n"
                             "#EXTVLCOPT:http-user-agent=Mozilla/5.0\r\n"
                             "http://tv.example.test/live/user/pass/102.ts\r\n"
                             "#EXTINF:-1 tvg-id=\"film\" group-title=\"Movies\",Le Film (2019)\r\n"
                             "http://tv.example.test/movie/user/pass/7.mkv\r\n";
    ScriptedResponse body;
    body.headers = {{"Content-Type", "audio/x-mpegurl"}};
    body.body = bytes;
    server.route("/list.m3u", body);
    const PlaylistDocumentPtr documents[] = {
        load(server.url("/list.m3u")),
        runTask(loader().loadFromFile(writeFile("list.m3u", bytes), std::nullopt, nullptr, token)),
    };
    for (const PlaylistDocumentPtr &document : documents) {
        SCOPED_TRACE(document->sanitizedSourceLabel().toStdString());
        ASSERT_EQ(document->channels().size(), 2u);
        EXPECT_EQ(document->channels()[0]->name(), u"Nachrichten \u00DCberblick"_s);
        EXPECT_EQ(document->channels()[1]->name(), u"T\uFFFDl\uFFFD Sport"_s);
        EXPECT_EQ(document->channels()[1]->group(), u"France"_s);
        EXPECT_EQ(document->movies().size(), 1u);
        EXPECT_EQ(document->malformedLineCount(), 0);
        EXPECT_EQ(document->detectedXmltvUrl(), u"http://guide.example.test/epg.xml.gz"_s);
    }
}

TEST_F(PlaylistLoaderTest, RemoteParseFailuresNameTheSource) {
    ScriptedResponse page;
    page.body = "<html><title>404</title></html>";
    server.route("/page", page);
    const QString label = server.url("/page");
    const PlaylistLoadException failure = loadFailure(label);
    const M3uParseException expected(M3uParseException::Kind::htmlPage);
    EXPECT_EQ(failure.title(), expected.title());
    EXPECT_EQ(failure.message(), expected.message());
    EXPECT_EQ(failure.technicalDetails(), "Source: " + label);
    EXPECT_EQ(logLines(LogLevel::warning),
              QStringList{"Parse failure on " + label + ": " + expected.title() + ": " + expected.message()});
}

} // namespace
} // namespace nimbral
