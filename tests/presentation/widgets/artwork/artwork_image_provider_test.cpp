#include "infrastructure/playlist/m3u_parser.h"
#include "presentation/widgets/artwork/artwork_image_provider.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "support/file_touch_watch.h"
#include "support/held_decode_memory.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/qt_warning_trap.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::ScriptedResponse;

ScriptedResponse answer(QByteArray body, int status = 200) {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// One request through the provider, as the engine makes it: the id without "image://art/", then the wait
// for `finished`, then the texture the engine would upload (none for no image).
struct Served {
    bool finished = false;
    QSize imageSize;
};

// The head limit is short so that a time-out ends within the test; loopback answers come well within it.
ArtworkTimeLimits quickLimits() {
    ArtworkTimeLimits limits;
    limits.head = 2s;
    return limits;
}

class ArtworkImageProviderTest : public ::testing::Test {
protected:
    std::unique_ptr<QQuickImageResponse> ask(const QString &address, int width, bool *finished) {
        const QString id = artworkImageSource(address, width).mid(QStringLiteral("image://art/").size());
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize()));
        QObject::connect(response.get(), &QQuickImageResponse::finished, [finished] { *finished = true; });
        return response;
    }

    static QSize imageSize(const QQuickImageResponse &response) {
        std::unique_ptr<QQuickTextureFactory> texture{response.textureFactory()};
        return texture ? texture->image().size() : QSize();
    }

    Served serve(const QString &address, int width) {
        bool finished = false;
        std::unique_ptr<QQuickImageResponse> response = ask(address, width, &finished);
        testing::spinUntil([&] { return finished; });
        return Served{finished, imageSize(*response)};
    }

    qsizetype asked(const QByteArray &path) const {
        qsizetype count = 0;
        for (const testing::RecordedRequest &request : server.requests())
            count += request.target == path ? 1 : 0;
        return count;
    }

    std::chrono::steady_clock::time_point now;
    std::shared_ptr<ArtworkCache> cache =
        std::make_shared<ArtworkCache>(ArtworkCache::kMaxImages, ArtworkCache::kMaxBytes, [this] { return now; });
    ArtworkImageProvider provider{cache, std::make_shared<ArtworkFetches>(quickLimits())};
    LoopbackHttpServer server;
};

TEST_F(ArtworkImageProviderTest, DecodesAtTheWidthKeepsItAndServesItAgainFromTheCache) {
    server.route("/logo.png", answer(testing::pngBytes(QSize(200, 100))));

    const Served first = serve(server.url("/logo.png"), 76);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.imageSize, QSize(76, 38));
    EXPECT_TRUE(cache->contains(server.url("/logo.png"), 76));

    const Served again = serve(server.url("/logo.png"), 76);
    EXPECT_EQ(again.imageSize, QSize(76, 38));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ArtworkImageProviderTest, RefusesThePlaceholderDomainWithoutARequest) {
    server.route("/nimbral-benchmark.local/logo.png", answer(testing::pngBytes(QSize(10, 10))));

    const Served served = serve(server.url("/nimbral-benchmark.local/logo.png"), 76);

    EXPECT_TRUE(served.finished);
    EXPECT_FALSE(served.imageSize.isValid());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ArtworkImageProviderTest, FailedFetchesEndWithoutAnImageAndWithoutAWord) {
    server.route("/missing.png", answer("not here", 404));
    server.route("/not-an-image.png", answer("<html>surely not a picture</html>"));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(testing::closedPort());

    testing::QtWarningTrap trap;
    for (const QString &address :
         {server.url("/missing.png"), server.url("/not-an-image.png"), refused, QStringLiteral("ftp://host/x.png")}) {
        SCOPED_TRACE(address.toStdString());
        const Served served = serve(address, 76);
        EXPECT_TRUE(served.finished);
        EXPECT_FALSE(served.imageSize.isValid());
        EXPECT_FALSE(cache->contains(address, 76));
    }
    EXPECT_TRUE(trap.messages().isEmpty()) << trap.messages().join('\n').toStdString();
}

// An SVG may draw pictures it names by path, absolute or from the working folder. Served as a PNG, named
// like one, it is still refused, and neither named picture is opened.
TEST_F(ArtworkImageProviderTest, AnSvgNamingLocalPicturesIsRefusedWithoutOpeningThem) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "without Qt's SVG image plugin (scripts/install-deps.sh installs it) this proves nothing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString absolute = folder.filePath("absolute.png");
    const QString relative = folder.filePath("relative.png");
    testing::writeFileBytes(absolute, testing::pngBytes(QSize(40, 40), Qt::red));
    testing::writeFileBytes(relative, testing::pngBytes(QSize(40, 40), Qt::blue));
    testing::FileTouchWatch absoluteWatch(absolute);
    testing::FileTouchWatch relativeWatch(relative);
    ASSERT_TRUE(absoluteWatch.isWatching() && relativeWatch.isWatching());
    ScriptedResponse svg = answer(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                                 R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="80" height="40">)"
                                                 R"(<image width="40" height="40" xlink:href="%1"/>)"
                                                 R"(<image x="40" width="40" height="40" xlink:href="%2"/></svg>)")
                                      .arg(absolute, QDir::current().relativeFilePath(relative))
                                      .toUtf8());
    svg.headers = {{"Content-Type", "image/png"}};
    server.route("/logo.png", svg);

    const Served served = serve(server.url("/logo.png"), 76);

    EXPECT_TRUE(served.finished);
    EXPECT_FALSE(served.imageSize.isValid())
        << "drawn at " << served.imageSize.width() << "x" << served.imageSize.height();
    EXPECT_EQ(absoluteWatch.touches(), 0);
    EXPECT_EQ(relativeWatch.touches(), 0);
    // The watches do see an open.
    EXPECT_NE(testing::readFileBytes(absolute), "<missing>");
    EXPECT_NE(testing::readFileBytes(relative), "<missing>");
    EXPECT_GT(absoluteWatch.touches(), 0);
    EXPECT_GT(relativeWatch.touches(), 0);
}

// A final answer (the server's refusal, bytes that are no picture or too many of them) stands for the session:
// the server is not asked again, not after a pause, not for another decode width.
TEST_F(ArtworkImageProviderTest, AFinalAnswerIsNotAskedForAgainThisSession) {
    ScriptedResponse oversized = answer(QByteArray(17 * 1024 * 1024, 'x'));
    const std::pair<const char *, ScriptedResponse> failures[] = {
        {"/missing.png", answer("not here", 404)},
        {"/gone.png", answer("gone", 410)},
        {"/forbidden.png", answer("no", 403)},
        {"/page.png", answer("<html>surely not a picture</html>")},
        {"/drawing.png", answer(R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)")},
        {"/empty.png", answer(QByteArray())},
        {"/oversized.png", oversized},
    };
    for (const auto &[path, response] : failures)
        server.route(path, response);

    for (const auto &[path, response] : failures) {
        SCOPED_TRACE(path);
        const QString address = server.url(path);
        for (const int width : {76, 76, 64})
            EXPECT_FALSE(serve(address, width).imageSize.isValid()) << width;
        now += ArtworkCache::kPassingFailurePause * 10;
        EXPECT_FALSE(serve(address, 76).imageSize.isValid());
        EXPECT_EQ(asked(path), 1);
    }
}

// A passing failure (a busy server, a time-out, a cut body) is held only for a short pause: a user who starts the
// player before the network is up sees the logo once it is, at the next ask after the pause.
TEST_F(ArtworkImageProviderTest, APassingFailureIsAskedAgainAfterAShortPause) {
    struct Case {
        const char *path;
        ScriptedResponse failure;
    };
    ScriptedResponse silent;
    silent.neverAnswer = true;
    ScriptedResponse cut = answer(testing::pngBytes(QSize(200, 100)).left(40));
    cut.announcedLength = 4000;
    cut.closeAfter = 0ms;
    const Case cases[] = {
        {"/busy.png", answer("try later", 503)},
        {"/broken.png", answer("oops", 500)},
        {"/slow-to-ask.png", answer("too slow", 408)},
        {"/too-many.png", answer("slow down", 429)},
        {"/timed-out.png", silent},
        {"/cut.png", cut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto failing = std::make_shared<bool>(true);
        server.route(c.path, [failing, failure = c.failure](const testing::RecordedRequest &) {
            return *failing ? failure : answer(testing::pngBytes(QSize(200, 100)));
        });
        const QString address = server.url(c.path);

        EXPECT_FALSE(serve(address, 76).imageSize.isValid());
        *failing = false;
        now += ArtworkCache::kPassingFailurePause - 1s;
        EXPECT_FALSE(serve(address, 76).imageSize.isValid()) << "held during the pause";
        EXPECT_EQ(asked(c.path), 1);

        now += 1s;
        EXPECT_EQ(serve(address, 76).imageSize, QSize(76, 38));
        EXPECT_EQ(asked(c.path), 2);
        EXPECT_FALSE(cache->hasFailed(address));
    }
}

// Nothing listens at first, so the connection is refused; the port then listens and counts who comes.
TEST_F(ArtworkImageProviderTest, ARefusedConnectionIsTriedAgainAfterAShortPause) {
    const quint16 port = testing::closedPort();
    const QString address = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(port);
    EXPECT_FALSE(serve(address, 76).imageSize.isValid());

    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, port));
    int connections = 0;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            ++connections;
            socket->close();
            socket->deleteLater();
        }
    });
    EXPECT_FALSE(serve(address, 76).imageSize.isValid());
    EXPECT_EQ(connections, 0) << "held during the pause";

    now += ArtworkCache::kPassingFailurePause;
    EXPECT_FALSE(serve(address, 76).imageSize.isValid());
    EXPECT_EQ(connections, 1);
}

TEST_F(ArtworkImageProviderTest, ForgottenFailuresAreAskedForAgain) {
    server.route("/missing.png", answer("not here", 404));
    server.route("/busy.png", answer("try later", 503));
    for (const char *path : {"/missing.png", "/busy.png"})
        EXPECT_FALSE(serve(server.url(path), 76).imageSize.isValid());

    cache->forgetFailures();

    for (const char *path : {"/missing.png", "/busy.png"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(serve(server.url(path), 76).imageSize.isValid());
        EXPECT_EQ(asked(path), 2);
    }
}

// Views that ask for the same picture at once (a cast photo in several rows, a logo in the list and the stage)
// share one request and one decode; another width is another picture.
TEST_F(ArtworkImageProviderTest, AsksForTheSamePictureAtOnceShareOneFetch) {
    ScriptedResponse slow = answer(testing::pngBytes(QSize(200, 100)));
    slow.headDelay = 200ms;
    server.route("/cast.png", slow);

    bool finished[4] = {};
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    for (int i = 0; i < 3; ++i)
        responses.push_back(ask(server.url("/cast.png"), 240, &finished[i]));
    responses.push_back(ask(server.url("/cast.png"), 120, &finished[3]));
    ASSERT_TRUE(
        testing::spinUntil([&] { return std::all_of(std::begin(finished), std::end(finished), std::identity()); }));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(imageSize(*responses[i]), QSize(240, 120)) << i;
    EXPECT_EQ(imageSize(*responses[3]), QSize(120, 60));
    EXPECT_EQ(asked("/cast.png"), 2);
}

// A view scrolled away gives up its ask, not the others' that share the fetch.
TEST_F(ArtworkImageProviderTest, OneAskerCancellingLeavesTheSharedFetchToTheOthers) {
    ScriptedResponse slow = answer(testing::pngBytes(QSize(200, 100)));
    slow.headDelay = 300ms;
    server.route("/logo.png", slow);
    bool leaverFinished = false;
    bool stayerFinished = false;
    std::unique_ptr<QQuickImageResponse> leaver = ask(server.url("/logo.png"), 76, &leaverFinished);
    std::unique_ptr<QQuickImageResponse> stayer = ask(server.url("/logo.png"), 76, &stayerFinished);
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() == 1; }));

    leaver->cancel();

    ASSERT_TRUE(testing::spinUntil([&] { return leaverFinished && stayerFinished; }));
    EXPECT_EQ(imageSize(*stayer), QSize(76, 38));
    EXPECT_EQ(asked("/logo.png"), 1);
}

// A tall logo is decoded small and kept, so a list that shows it again asks nobody; a logo of a few hundred bytes
// declaring 1 × 65,535 pixels shows the monogram, and is not fetched again either.
TEST_F(ArtworkImageProviderTest, ATallPictureIsServedSmallAndKeptAndAnExtremeOneIsNotAskedForAgain) {
    server.route("/tall.png", answer(testing::pngBytes(QSize(40, 640))));
    server.route("/extreme.png", answer(testing::pngBytes(QSize(1, 65535))));
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(serve(server.url("/tall.png"), 76).imageSize, QSize(14, 228));
        EXPECT_FALSE(serve(server.url("/extreme.png"), 76).imageSize.isValid());
    }
    EXPECT_TRUE(cache->contains(server.url("/tall.png"), 76));
    EXPECT_EQ(asked("/tall.png"), 1);
    EXPECT_EQ(asked("/extreme.png"), 1);
}

// An image the cache cannot keep is too large for a view as well; it is not decoded again at each ask either.
TEST_F(ArtworkImageProviderTest, AnImagePastTheCacheBudgetIsNeverHandedToAView) {
    auto small = std::make_shared<ArtworkCache>(ArtworkCache::kMaxImages, 76 * 38 * 4 - 1);
    ArtworkImageProvider tight(small);
    server.route("/logo.png", answer(testing::pngBytes(QSize(200, 100))));
    const QString id = artworkImageSource(server.url("/logo.png"), 76).mid(QStringLiteral("image://art/").size());
    for (int shown = 0; shown < 2; ++shown) {
        std::unique_ptr<QQuickImageResponse> response(tight.requestImageResponse(id, QSize()));
        bool finished = false;
        QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
        ASSERT_TRUE(testing::spinUntil([&] { return finished; }));
        EXPECT_FALSE(imageSize(*response).isValid()) << shown;
    }
    EXPECT_EQ(asked("/logo.png"), 1);
}

TEST_F(ArtworkImageProviderTest, ACancelledRequestStillFinishesKeepsNothingAndIsAskedForAgain) {
    // The first request hangs until it is given up; the next one is answered. The count is the test's own, so a
    // repeated run hangs its first request too.
    server.route("/slow.png", [calls = std::make_shared<int>(0)](const testing::RecordedRequest &) {
        ScriptedResponse response = answer(testing::pngBytes(QSize(200, 100)));
        response.neverAnswer = ++*calls == 1;
        return response;
    });
    const QString id = artworkImageSource(server.url("/slow.png"), 76).mid(12);
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize()));
    bool finished = false;
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() == 1; }));

    response->cancel();

    EXPECT_TRUE(testing::spinUntil([&] { return finished; }));
    EXPECT_FALSE(cache->contains(server.url("/slow.png"), 76));
    // A row that scrolled away did not fail: when it comes back its logo is fetched.
    EXPECT_EQ(serve(server.url("/slow.png"), 76).imageSize, QSize(76, 38));
    EXPECT_EQ(server.requests().size(), 2);
}

// Decodes run on threads of their own: with every one of them held by a picture waiting for memory, and more
// pictures queued than the shared workers number, an import still parses at once on the shared workers. Once the
// memory is back every picture is served.
TEST_F(ArtworkImageProviderTest, AnImportDoesNotWaitBehindHeldDecodes) {
    ArtworkImageProvider process(cache); // on the process's decode pool, as the player's
    const int asks = QThreadPool::globalInstance()->maxThreadCount() + artworkDecodePool().threads();
    testing::HeldDecodeMemory memory;
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    auto finished = std::make_unique<bool[]>(asks);
    for (int i = 0; i < asks; ++i) {
        const QByteArray path = "/logo-" + QByteArray::number(i) + ".png";
        server.route(path, answer(testing::pngBytes(QSize(200, 100))));
        const QString id = artworkImageSource(server.url(path), 76).mid(QStringLiteral("image://art/").size());
        responses.emplace_back(process.requestImageResponse(id, QSize()));
        QObject::connect(responses.back().get(), &QQuickImageResponse::finished,
                         [&finished, i] { finished[i] = true; });
    }
    ASSERT_TRUE(testing::spinUntil([&] { return artworkDecodeBudget().waiting() >= artworkDecodePool().threads(); }));

    const PlaylistDocumentPtr imported = testing::runTask(M3uParser().parseAsync(
        QStringLiteral("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1/1\n#EXTINF:-1,Two\nhttp://127.0.0.1/2\n"),
        QStringLiteral("list.m3u"), PlaylistSourceType::localFile, QStringLiteral("List"), std::nullopt));

    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->channels().size(), 2U);
    EXPECT_GE(artworkDecodeBudget().waiting(), artworkDecodePool().threads()) << "the pictures were still held";
    memory.release();
    ASSERT_TRUE(testing::spinUntil([&] { return std::all_of(&finished[0], &finished[asks], std::identity()); }));
    for (const std::unique_ptr<QQuickImageResponse> &response : responses)
        EXPECT_EQ(imageSize(*response), QSize(76, 38));
}

// A view destroyed or reused before its picture's decode began gives the decode up: it leaves the queue at once,
// the view's request ends without waiting for the decodes ahead of it, and nothing is kept.
TEST_F(ArtworkImageProviderTest, AViewGoneBeforeItsDecodeBeganDropsTheDecode) {
    ArtworkDecodePool decodes(1);
    ArtworkImageProvider oneThread(cache, std::make_shared<ArtworkFetches>(quickLimits(), decodes));
    server.route("/first.png", answer(testing::pngBytes(QSize(200, 100))));
    server.route("/gone.png", answer(testing::pngBytes(QSize(200, 100))));
    const auto ask = [&](const char *path, bool *finished) {
        const QString id = artworkImageSource(server.url(path), 76).mid(QStringLiteral("image://art/").size());
        std::unique_ptr<QQuickImageResponse> response(oneThread.requestImageResponse(id, QSize()));
        QObject::connect(response.get(), &QQuickImageResponse::finished, [finished] { *finished = true; });
        return response;
    };
    testing::HeldDecodeMemory memory;
    bool firstFinished = false;
    bool goneFinished = false;
    std::unique_ptr<QQuickImageResponse> first = ask("/first.png", &firstFinished);
    ASSERT_TRUE(testing::spinUntil([] { return artworkDecodeBudget().waiting() == 1; }));
    std::unique_ptr<QQuickImageResponse> gone = ask("/gone.png", &goneFinished);
    ASSERT_TRUE(testing::spinUntil([&] { return decodes.waiting() == 1; }));

    gone->cancel();

    ASSERT_TRUE(testing::spinUntil([&] { return goneFinished; }));
    EXPECT_EQ(decodes.waiting(), 0);
    EXPECT_EQ(artworkDecodeBudget().waiting(), 1) << "the only thread was still held";
    EXPECT_FALSE(firstFinished);
    memory.release();
    ASSERT_TRUE(testing::spinUntil([&] { return firstFinished; }));
    EXPECT_EQ(imageSize(*first), QSize(76, 38));
    EXPECT_FALSE(cache->contains(server.url("/gone.png"), 76));
    EXPECT_EQ(asked("/gone.png"), 1);
}

} // namespace
} // namespace nimbral
