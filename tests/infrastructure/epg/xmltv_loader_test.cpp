#include "infrastructure/epg/xmltv_loader.h"

#include "core/io/file_system_exception.h"
#include "core/io/gzip.h"
#include "core/logging/safe_logger.h"
#include "core/text/display_bound.h"
#include "infrastructure/epg/xmltv_parse_exception.h"
#include "support/byte_sizes.h"
#include "support/cut_replies.h"
#include "support/isolated_text.h"
#include "support/kept_texts.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"
#include "support/qt_warning_trap.h"
#include "support/run_task.h"
#include "support/streaming_reply_server.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using nimbral::testing::isolated;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::closedAfterLastByte;
using testing::closedPort;
using testing::kMiB;
using testing::LoopbackHttpServer;
using testing::PlainTextServer;
using testing::replyWith;
using testing::runTask;
using testing::ScriptedResponse;
using testing::SilentTcpServer;
using testing::withStatusLine;

constexpr qint64 kDownloadLimit = 52'428'800;
constexpr qint64 kDecompressedLimit = 157'286'400;

const Instant kLoadTime = Instant::fromUtcFields(2025, 3, 1, 12);

const QByteArray kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="one"><display-name>One</display-name></channel>
  <programme start="20250301120000 +0000" stop="20250301130000 +0000" channel="one"><title>Noon</title></programme>
</tv>
)";

// A guide of exactly `size` bytes: the small guide, then blanks the parser passes over cheaply.
QByteArray guideOfSize(qint64 size) {
    return kGuide + QByteArray(size - kGuide.size(), ' ');
}

// The same bytes as a chunk list sharing one 1 MiB buffer, so a 50 MiB body costs the fixture little.
QList<QByteArray> chunkedGuideOfSize(qint64 size) {
    const QByteArray filler(kMiB, ' ');
    QList<QByteArray> chunks{kGuide};
    qint64 total = kGuide.size();
    for (; total + kMiB <= size; total += kMiB)
        chunks.append(filler);
    if (total < size) chunks.append(filler.left(size - total));
    return chunks;
}

struct Failure {
    QString title;
    QString message;
};

class XmltvLoaderTest : public ::testing::Test {
protected:
    XmltvLoaderSettings settings() const {
        XmltvLoaderSettings s;
        s.clock = std::make_shared<FakeClock>(kLoadTime);
        return s;
    }

    XmltvParsedFeed load(const QString &source, XmltvLoaderSettings s) {
        const XmltvLoader loader(logger, std::move(s));
        return runTask(loader.loadFromUrlOrPath(source, token), 120s);
    }
    XmltvParsedFeed load(const QString &source) { return load(source, settings()); }

    Failure loadFailure(const QString &source, XmltvLoaderSettings s) {
        try {
            load(source, std::move(s));
        } catch (const XmltvLoadException &e) {
            return {e.title(), e.message()};
        }
        ADD_FAILURE() << "no XmltvLoadException for " << source.toStdString();
        return {};
    }
    Failure loadFailure(const QString &source) { return loadFailure(source, settings()); }

    QStringList logLines() const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries())
            lines << entry.message();
        return lines;
    }

    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    SafeLogger logger{std::nullopt, false};
    LoopbackHttpServer server;
    QTemporaryDir directory;
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XmltvLoaderTest, LoadsAWebGuideWithItsOwnHeadersAndLogLines) {
    ScriptedResponse guide;
    guide.body = kGuide;
    server.route("/guide.xml", guide);

    const XmltvParsedFeed feed = load(server.url("/guide.xml"));

    EXPECT_EQ(feed.channels->size(), 1u);
    EXPECT_EQ(feed.programCount, 1);
    EXPECT_EQ(feed.fetchedAtUtc, kLoadTime);
    ASSERT_EQ(server.requests().size(), 1);
    const testing::RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.header("user-agent"), "ZozozavEROD/1.0 (Windows; XMLTV/1.0)");
    EXPECT_EQ(request.header("accept"), "application/xml, text/xml, application/octet-stream, */*");
    EXPECT_EQ(request.header("accept-encoding"), "gzip, identity");
    const QString label = server.url("/guide.xml");
    EXPECT_EQ(logLines(), (QStringList{u"Downloading XMLTV guide from "_s + label,
                                       u"Parsed XMLTV guide ("_s + label + u"): 1 channels, 1 programs"_s}));
}

TEST_F(XmltvLoaderTest, ChoosesTheWayByTheScheme) {
    ScriptedResponse guide;
    guide.body = kGuide;
    server.route("/guide.xml", guide);
    const QString file = writeFile(u"local guide.xml"_s, kGuide);
    const QString host = u"127.0.0.1:%1"_s.arg(server.port());

    struct Case {
        QString source;
        int requestsAfter;
    };
    const Case cases[] = {
        {u"HTTP://"_s + host + u"/guide.xml"_s, 1},
        {u"  Http://"_s + host + u"/guide.xml  "_s, 2},
        {u"file://"_s + QString(file).replace(u" "_s, u"%20"_s), 2},
        {u"FILE://localhost"_s + QString(file).replace(u" "_s, u"%20"_s), 2},
        {file, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        EXPECT_EQ(load(c.source).programCount, 1);
        EXPECT_EQ(server.requests().size(), c.requestsAfter);
    }
    // Any other scheme is part of a local path, and only the path's last piece is shown.
    for (const QString &source : {u"ftp://example.invalid/feeds/tv.xml"_s, u"C:\\Guides\\tv.xml"_s}) {
        const Failure failure = loadFailure(source);
        EXPECT_EQ(failure.title, u"XMLTV File Not Found"_s);
        EXPECT_EQ(failure.message, u"The XMLTV file \""_s + isolated(u"tv.xml"_s) + u"\" does not exist."_s);
    }
    const Failure empty = loadFailure(u" \t "_s);
    EXPECT_EQ(empty.title, u"Empty XMLTV Source"_s);
    EXPECT_EQ(empty.message, u"Please enter a valid XMLTV URL or file path."_s);
}

TEST_F(XmltvLoaderTest, WebFailuresAndTheirTexts) {
    ScriptedResponse missing;
    missing.status = 404;
    missing.body = "not here";
    server.route("/missing.xml", missing);
    server.route("/empty.xml", ScriptedResponse{});
    ScriptedResponse page;
    page.body = "<!DOCTYPE html><html><body>Sign in</body></html>";
    server.route("/page.xml", page);
    ScriptedResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", "/missing.xml"}};
    server.route("/moved.xml", hop);
    const QString refused = u"http://127.0.0.1:%1/guide.xml"_s.arg(closedPort());

    struct Case {
        QString source;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {server.url("/missing.xml"), u"XMLTV HTTP 404 Error"_s,
         u"Server "_s + server.url("/missing.xml") + u" returned HTTP 404."_s},
        {server.url("/moved.xml"), u"XMLTV HTTP 404 Error"_s,
         u"Server "_s + server.url("/moved.xml") + u" returned HTTP 404."_s},
        {server.url("/empty.xml"), u"Empty XMLTV Response"_s,
         u"Server "_s + server.url("/empty.xml") + u" returned an empty XMLTV response (0 bytes)."_s},
        {server.url("/page.xml"), u"HTML Returned Instead of XMLTV"_s,
         u"The server returned an HTML webpage instead of an XMLTV guide feed."_s},
        {refused, u"XMLTV Network Error"_s, u"Could not connect to "_s + refused + u" ("_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const Failure failure = loadFailure(c.source);
        EXPECT_EQ(failure.title, c.title);
        EXPECT_TRUE(failure.message.startsWith(c.message)) << failure.message.toStdString();
    }
}

// A guide cut short or sent in something that is not HTTP fails as "anything else": never as a network
// failure, never as an empty or partial guide. This loader asks for the body as sent and judges gzip by its
// bytes, so a gzip label decides nothing here.
TEST_F(XmltvLoaderTest, CutAndMalformedRepliesAreUnableToLoad) {
    const QList<QPair<QByteArray, QByteArray>> gzipped = {{"Content-Encoding", "gzip"}};
    const QByteArray zipped = io::gzipCompress(kGuide);
    struct Case {
        const char *name;
        ScriptedResponse response;
        QString title; // empty: the guide loads
        bool malformed = false;
    };
    const Case cases[] = {
        {"a length it never sends", testing::cutByLength(replyWith(kGuide), 4000), u"Unable to Load XMLTV Guide"_s},
        {"chunks without the last chunk", testing::cutBeforeLastChunk(replyWith(kGuide)),
         u"Unable to Load XMLTV Guide"_s},
        {"no HTTP status line", withStatusLine(replyWith(kGuide), "THIS IS NOT HTTP"), u"Unable to Load XMLTV Guide"_s,
         true},
        {"a status code that is no number", withStatusLine(replyWith(kGuide), "HTTP/1.1 2x0 OK"),
         u"Unable to Load XMLTV Guide"_s, true},
        {"gzip-labelled bytes that are no gzip", closedAfterLastByte(replyWith("notgzip!", gzipped)),
         u"Unrecognized XMLTV Format"_s, true},
        {"a gzip stream that does not inflate", closedAfterLastByte(replyWith(zipped.left(zipped.size() - 6), gzipped)),
         u"Corrupted Gzip XMLTV Archive"_s, true},
        {"a whole guide, closed after its last byte", closedAfterLastByte(replyWith(kGuide)), {}},
        {"gzip that inflates", closedAfterLastByte(replyWith(zipped, gzipped)), {}},
    };
    testing::QtWarningTrap warnings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/guide.xml", c.response);
        const QString source = server.url("/guide.xml");
        if (c.title.isEmpty()) {
            EXPECT_EQ(load(source).programCount, 1);
            continue;
        }
        const Failure failure = loadFailure(source);
        EXPECT_EQ(failure.title, c.title);
        if (c.title == u"Unable to Load XMLTV Guide"_s) {
            EXPECT_TRUE(failure.message.startsWith(u"Failed to load XMLTV guide from "_s + source + u": "_s))
                << failure.message.toStdString();
        }
        for (const char *wording : {"empty", "0 bytes", "limit"})
            EXPECT_FALSE(failure.message.contains(QLatin1String(wording), Qt::CaseInsensitive)) << wording;
        if (c.malformed) {
            EXPECT_FALSE(failure.message.contains("connect", Qt::CaseInsensitive)) << failure.message.toStdString();
        }
    }
    EXPECT_EQ(warnings.messages(), QStringList());
}

TEST_F(XmltvLoaderTest, TimeOutsAndHandshakeFailures) {
    SilentTcpServer silent;
    XmltvLoaderSettings quick = settings();
    quick.connectTimeout = 300ms;
    const Failure head = loadFailure(silent.url("/guide.xml"), quick);
    EXPECT_EQ(head.title, u"XMLTV Connection Timed Out"_s);
    EXPECT_EQ(head.message, u"Timed out while downloading XMLTV guide from "_s + silent.url("/guide.xml") + u"."_s);

    ScriptedResponse stalled;
    stalled.chunks = {kGuide.left(20), kGuide.mid(20)};
    stalled.chunkDelay = 2s;
    server.route("/stalled.xml", stalled);
    XmltvLoaderSettings impatient = settings();
    impatient.receiveTimeout = 300ms;
    EXPECT_EQ(loadFailure(server.url("/stalled.xml"), impatient).title, u"XMLTV Connection Timed Out"_s);

    PlainTextServer plain;
    const Failure tls = loadFailure(plain.httpsUrl("/guide.xml"));
    EXPECT_EQ(tls.title, u"XMLTV SSL/TLS Error"_s);
    EXPECT_TRUE(tls.message.startsWith(u"TLS/SSL handshake failed for "_s + plain.httpsUrl("/guide.xml") + u" ("_s))
        << tls.message.toStdString();
}

TEST_F(XmltvLoaderTest, AddressesAreRedactedInMessagesAndLogs) {
    ScriptedResponse missing;
    missing.status = 403;
    server.route("/xmltv.php", missing);
    const QString source =
        u"http://viewer:Sup3rSecret@127.0.0.1:%1/xmltv.php?username=viewer&password=hunter22"_s.arg(server.port());
    const Failure failure = loadFailure(source);
    EXPECT_EQ(failure.title, u"XMLTV HTTP 403 Error"_s);
    for (const QString &text : QStringList{failure.message} + logLines()) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(u"Sup3rSecret"_s));
        EXPECT_FALSE(text.contains(u"hunter22"_s));
    }
}

TEST_F(XmltvLoaderTest, TheAnnouncedLengthIsJudgedBeforeTheBody) {
    ScriptedResponse announced;
    announced.headers = {{"Content-Length", QByteArray::number(kDownloadLimit + 1)}};
    announced.closeAfterHead = true;
    server.route("/announced.xml", announced);
    const Failure failure = loadFailure(server.url("/announced.xml"));
    EXPECT_EQ(failure.title, u"XMLTV Feed Too Large"_s);
    EXPECT_EQ(failure.message, u"Remote XMLTV feed is 50.0 MB, which exceeds the 50 MB download limit."_s);

    ScriptedResponse exact;
    exact.body = guideOfSize(kDownloadLimit);
    server.route("/exact.xml", exact);
    EXPECT_EQ(load(server.url("/exact.xml")).programCount, 1);
}

// A reply refused by its head is not downloaded: the client closes after a few of the bytes a server streams,
// though this thread runs no event loop until then.
TEST_F(XmltvLoaderTest, ARefusedReplyIsNotDownloaded) {
    struct Case {
        const char *name;
        QByteArray head;
        QString title;
    };
    const Case cases[] = {
        {"a length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", u"XMLTV Feed Too Large"_s},
        {"a failing status", "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/xml\r\n\r\n",
         u"XMLTV HTTP 503 Error"_s},
    };
    constexpr qint64 kStreamed = 32 * kMiB; // under the download limit
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::StreamingReplyServer streaming(c.head, QByteArray(64 * 1024, ' '), kStreamed);
        const XmltvLoader loader(logger, settings());
        QCoro::Task<XmltvParsedFeed> loading = loader.loadFromUrlOrPath(streaming.url("/guide.xml"), token);
        const std::optional<testing::StreamingReplyServer::Ending> ending = streaming.waitForReplyEnd();
        ASSERT_TRUE(ending.has_value());
        EXPECT_TRUE(ending->closedByClient);
        EXPECT_LT(ending->pieceBytes, kStreamed / 8);
        try {
            runTask(std::move(loading));
            ADD_FAILURE() << "a guide";
        } catch (const XmltvLoadException &e) {
            EXPECT_EQ(e.title(), c.title);
        }
    }
}

// One wait for the head covers the whole redirect chain: hops that each answer within it may not add up past it.
TEST_F(XmltvLoaderTest, OneHeadWaitCoversEveryRedirect) {
    for (int hop = 1; hop <= 5; ++hop) {
        ScriptedResponse redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", hop < 5 ? "/hop" + QByteArray::number(hop + 1) : QByteArray("/guide.xml")}};
        redirect.headDelay = 350ms;
        server.route(u"/hop%1"_s.arg(hop), redirect);
    }
    ScriptedResponse guide = replyWith(kGuide);
    guide.headDelay = 350ms;
    server.route("/guide.xml", guide);

    XmltvLoaderSettings patient = settings();
    patient.connectTimeout = 20s;
    EXPECT_EQ(load(server.url("/hop1"), patient).programCount, 1);
    XmltvLoaderSettings quick = settings();
    quick.connectTimeout = 1s;
    EXPECT_EQ(loadFailure(server.url("/hop1"), quick).title, u"XMLTV Connection Timed Out"_s);
}

TEST_F(XmltvLoaderTest, TheRunningTotalMayReachTheLimitButNotPassIt) {
    ScriptedResponse exact;
    exact.chunks = chunkedGuideOfSize(kDownloadLimit);
    server.route("/exact.xml", exact);
    EXPECT_EQ(load(server.url("/exact.xml")).programCount, 1);

    ScriptedResponse over;
    over.chunks = chunkedGuideOfSize(kDownloadLimit + 1);
    server.route("/over.xml", over);
    const Failure failure = loadFailure(server.url("/over.xml"));
    EXPECT_EQ(failure.title, u"XMLTV Download Limit Exceeded"_s);
    EXPECT_EQ(failure.message, u"XMLTV download exceeded the 50 MB safety limit and was aborted."_s);
}

TEST_F(XmltvLoaderTest, LocalFilesUpToTheLimit) {
    // Sparse files: the guide, then zero bytes, which the parser never reads past the head.
    const auto sparseGuide = [this](const QString &name, qint64 size) {
        const QString path = writeFile(name, kGuide);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
        return path;
    };
    EXPECT_EQ(load(sparseGuide(u"exact.xml"_s, kDownloadLimit)).programCount, 1);
    EXPECT_EQ(logLines().mid(logLines().size() - 2),
              (QStringList{u"Loading local XMLTV guide (exact.xml)"_s,
                           u"Parsed local XMLTV guide (exact.xml): 1 channels, 1 programs"_s}));

    const Failure tooLarge = loadFailure(sparseGuide(u"over.xml"_s, kDownloadLimit + 1));
    EXPECT_EQ(tooLarge.title, u"XMLTV File Too Large"_s);
    EXPECT_EQ(tooLarge.message, u"The XMLTV file is 50.0 MB, which exceeds the 50 MB safety limit."_s);

    const Failure empty = loadFailure(writeFile(u"empty.xml"_s, {}));
    EXPECT_EQ(empty.title, u"Empty XMLTV File"_s);
    EXPECT_EQ(empty.message, u"The XMLTV file \""_s + isolated(u"empty.xml"_s) + u"\" is empty (0 bytes)."_s);
    // A file name can come from anywhere: an override in it is closed inside its isolate.
    EXPECT_EQ(loadFailure(writeFile(u"\u202Elmx.vt"_s, {})).message,
              u"The XMLTV file \""_s + isolated(u"\u202Elmx.vt\u202C"_s) + u"\" is empty (0 bytes)."_s);

    EXPECT_EQ(loadFailure(directory.path()).title, u"XMLTV File Not Found"_s);
}

// What a guide shows is cut where it is read, an overlong icon address goes, and the log says so once.
// Programmes that show alike after the cut count as one.
TEST_F(XmltvLoaderTest, AHostileGuideIsCutWhereItIsReadAndTheLogSaysWhatWentOnce) {
    const QByteArray megabyte(kMiB, 'T');
    const QByteArray noon = R"(start="20250301120000 +0000" stop="20250301130000 +0000" channel="one")";
    const QByteArray guide = "<tv>\n<channel id=\"one\"><display-name>" + megabyte +
                             "D</display-name><icon src=\"http://icon.test/" + QByteArray(9000, 'p') +
                             ".png\"/></channel>\n<programme " + noon + "><title>" + megabyte + "A</title><desc>" +
                             QByteArray(5000, 'd') + "</desc></programme>\n<programme " + noon + "><title>" + megabyte +
                             "B</title></programme>\n" +
                             R"(<programme start="20250301130000 +0000" stop="20250301140000 +0000" channel="one">)" +
                             "<title>Next</title><sub-title>" + megabyte + "</sub-title></programme>\n</tv>\n";

    const XmltvParsedFeed feed = load(writeFile(u"hostile.xml"_s, guide));

    const XmltvChannelDescriptor *channel = feed.channels->find(u"one"_s);
    ASSERT_TRUE(channel);
    ASSERT_EQ(channel->displayNames().size(), 1);
    const EpgProgramListPtr *programs = feed.programsByChannelId->find(u"one"_s);
    ASSERT_TRUE(programs);
    ASSERT_EQ((*programs)->size(), 2u); // the two noon programmes alike up to the cut are one
    const EpgProgram &first = (*programs)->at(0);
    const QString cut = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownNameLimit);
    testing::expectKept({
        {"a display name", channel->displayNames().front(), cut},
        {"an icon address past its limit", channel->iconUrl().value_or(u"none"_s), u"none"_s},
        {"a title", first.title(), cut},
        {"a description", first.description().value_or(QString()), QString(4000, u'd') + u'\u2026'},
        {"a sub-title", (*programs)->at(1).subtitle().value_or(QString()), cut},
    });
    QStringList warnings;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.level() == LogLevel::warning) warnings << entry.message();
    EXPECT_EQ(warnings, QStringList{u"XMLTV guide (hostile.xml): cut 5 text(s) to their length bound; dropped 1 "
                                    u"overlong address(es)."_s});
}

TEST_F(XmltvLoaderTest, ParseFailuresStayParseFailuresForLocalFiles) {
    const QString page = writeFile(u"page.xml"_s, "<html><body>404</body></html>");
    EXPECT_THROW(
        {
            try {
                load(page);
            } catch (const XmltvParseException &e) {
                EXPECT_EQ(e.kind(), XmltvParseException::Kind::htmlPage);
                throw;
            }
        },
        XmltvParseException);
    // A single 1F byte is no gzip stream: it is read as text.
    EXPECT_THROW(load(writeFile(u"one.xml"_s, "\x1F")), XmltvParseException);
}

TEST_F(XmltvLoaderTest, GzipFeedsAreInflatedHereWhateverTheHeadersSay) {
    ScriptedResponse compressed;
    compressed.body = io::gzipCompress(kGuide);
    compressed.headers = {{"Content-Encoding", "gzip"}, {"Content-Type", "application/gzip"}};
    server.route("/guide.xml.gz", compressed);
    EXPECT_EQ(load(server.url("/guide.xml.gz")).programCount, 1);

    const QByteArray whole = io::gzipCompress(kGuide);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case corrupt[] = {
        {"a header and nonsense", QByteArray("\x1F\x8B") + QByteArray(64, 'x')},
        {"a truncated stream", whole.left(whole.size() - 6)},
        {"a complete member and half of another", whole + whole.left(whole.size() / 2)},
    };
    for (const Case &c : corrupt) {
        SCOPED_TRACE(c.what);
        const Failure failure = loadFailure(writeFile(u"bad.xml.gz"_s, c.bytes));
        EXPECT_EQ(failure.title, u"Corrupted Gzip XMLTV Archive"_s);
        EXPECT_EQ(failure.message,
                  u"Failed to decompress gzipped XMLTV feed. The archive may be corrupted or truncated."_s);
    }
}

TEST_F(XmltvLoaderTest, ConcatenatedGzipMembersAreAllInflatedAndCountedTogether) {
    const qsizetype cut = kGuide.indexOf("<programme");
    const QByteArray members = io::gzipCompress(kGuide.left(cut)) + io::gzipCompress(kGuide.mid(cut));
    XmltvLoaderSettings tight = settings();
    tight.maxDecompressedBytes = kGuide.size();
    const XmltvParsedFeed feed = load(writeFile(u"members.xml.gz"_s, members), tight);
    EXPECT_EQ(feed.programCount, 1); // the programme sits in the second member

    tight.maxDecompressedBytes = kGuide.size() - 1;
    const Failure failure = loadFailure(writeFile(u"members.xml.gz"_s, members), tight);
    EXPECT_EQ(failure.title, u"XMLTV Decompression Limit Exceeded"_s);
}

// The limit's edges at a small size; inflating and parsing the real 150 MB through the sanitizers only
// measures the machine, so the product number is checked as a number.
TEST_F(XmltvLoaderTest, TheDecompressedSizeMayReachTheLimitButNotPassIt) {
    EXPECT_EQ(XmltvLoaderSettings{}.maxDecompressedBytes, kDecompressedLimit);
    const qint64 limit = 3 * kMiB + 17;
    const QByteArray exact = io::gzipCompress(guideOfSize(limit));
    EXPECT_EQ(XmltvLoader::_decompressAndParseXmltvBytesSync(exact, kLoadTime, limit).programCount, 1);

    const QByteArray over = io::gzipCompress(guideOfSize(limit + 1));
    try {
        XmltvLoader::_decompressAndParseXmltvBytesSync(over, kLoadTime, limit);
        ADD_FAILURE() << "no failure for one byte over the limit";
    } catch (const XmltvLoadException &e) {
        EXPECT_EQ(e.title(), u"XMLTV Decompression Limit Exceeded"_s);
        EXPECT_EQ(e.message(), u"Decompressed XMLTV feed exceeded the 3 MB safety limit."_s);
    }
}

TEST_F(XmltvLoaderTest, APlainFeedMayNotPassTheDecompressedLimitEither) {
    EXPECT_EQ(XmltvLoader::_decompressAndParseXmltvBytesSync(kGuide, kLoadTime, kGuide.size()).programCount, 1);
    try {
        XmltvLoader::_decompressAndParseXmltvBytesSync(kGuide, kLoadTime, kGuide.size() - 1);
        ADD_FAILURE() << "no failure for a plain feed over the limit";
    } catch (const XmltvLoadException &e) {
        EXPECT_EQ(e.title(), u"XMLTV Feed Limit Exceeded"_s);
        EXPECT_EQ(e.message(), u"XMLTV feed exceeded the 0 MB safety limit."_s);
    }
}

TEST_F(XmltvLoaderTest, ASingleByteCodePageFeedDecodesItsLettersAsReplacementCharacters) {
    const QByteArray latin1 = "<tv><channel id=\"a\"><display-name>Caf\xE9 Cr\xE8me</display-name></channel></tv>";
    const XmltvParsedFeed feed = load(writeFile(u"latin1.xml"_s, latin1));
    EXPECT_EQ(feed.channels->find(u"a"_s)->displayNames(), QStringList{u"Caf\uFFFD Cr\uFFFDme"_s});
}

TEST_F(XmltvLoaderTest, CancellationStopsALoadAtAnyStep) {
    token->cancel();
    EXPECT_THROW(load(server.url("/guide.xml")), OperationCanceledException);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_THROW(load(writeFile(u"guide.xml"_s, kGuide)), OperationCanceledException);

    token = std::make_shared<OperationToken>(2);
    ScriptedResponse slow;
    slow.chunks = QList<QByteArray>{kGuide.left(30)} + QList<QByteArray>(20, QByteArray(" "));
    slow.chunkDelay = 100ms;
    server.route("/slow.xml", slow);
    QTimer::singleShot(250ms, [token = token] { token->cancel(); });
    EXPECT_THROW(load(server.url("/slow.xml")), OperationCanceledException);
}

TEST_F(XmltvLoaderTest, LocalPathLabels) {
    struct Case {
        const char16_t *path;
        const char16_t *label;
    };
    const Case cases[] = {
        {u"C:\\Users\\me\\tv guide.xml", u"tv guide.xml"},
        {u"C:\\Users\\me\\", u"local-xmltv"},
        {u"/home/me/guides/tv.xml.gz", u"tv.xml.gz"},
        {u"mixed/dirs\\guide.xml", u"guide.xml"},
        {u"guide.xml", u"guide.xml"},
        {u"", u"local-xmltv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString());
        EXPECT_EQ(XmltvLoader::_sanitizeLocalPathLabel(QString::fromUtf16(c.path)), QString::fromUtf16(c.label));
    }
}

} // namespace
} // namespace nimbral
