#include "presentation/widgets/artwork/artwork_image_provider.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "support/file_touch_watch.h"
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
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace nimbral {
namespace {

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

class ArtworkImageProviderTest : public ::testing::Test {
protected:
    Served serve(const QString &address, int width) {
        const QString id = artworkImageSource(address, width).mid(QStringLiteral("image://art/").size());
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize()));
        bool finished = false;
        QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
        testing::spinUntil([&] { return finished; });
        Served served{finished, {}};
        if (std::unique_ptr<QQuickTextureFactory> texture{response->textureFactory()})
            served.imageSize = texture->image().size();
        return served;
    }

    std::shared_ptr<ArtworkCache> cache = std::make_shared<ArtworkCache>();
    ArtworkImageProvider provider{cache};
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

// Whatever made an address fail, its row coming back shows the fallback at once; the server is not asked
// again this session, not even for another decode width.
TEST_F(ArtworkImageProviderTest, AnAddressThatFailedIsNotAskedForAgain) {
    ScriptedResponse cut;
    cut.closeAfterHead = true;
    ScriptedResponse oversized = answer(QByteArray(17 * 1024 * 1024, 'x'));
    const std::pair<const char *, ScriptedResponse> failures[] = {
        {"/missing.png", answer("not here", 404)},
        {"/busy.png", answer("try later", 503)},
        {"/page.png", answer("<html>surely not a picture</html>")},
        {"/drawing.png", answer(R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)")},
        {"/empty.png", answer(QByteArray())},
        {"/cut.png", cut},
        {"/oversized.png", oversized},
    };
    for (const auto &[path, response] : failures)
        server.route(path, response);

    for (const auto &[path, response] : failures) {
        SCOPED_TRACE(path);
        const QString address = server.url(path);
        for (const int width : {76, 76, 64})
            EXPECT_FALSE(serve(address, width).imageSize.isValid()) << width;
        qsizetype asked = 0;
        for (const testing::RecordedRequest &request : server.requests())
            asked += request.target == path ? 1 : 0;
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(ArtworkImageProviderTest, ACancelledRequestStillFinishesKeepsNothingAndIsAskedForAgain) {
    // The first request hangs until it is given up; the next one is answered.
    server.route("/slow.png", [](const testing::RecordedRequest &) {
        static int calls = 0;
        ScriptedResponse response = answer(testing::pngBytes(QSize(200, 100)));
        response.neverAnswer = ++calls == 1;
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

} // namespace
} // namespace nimbral
