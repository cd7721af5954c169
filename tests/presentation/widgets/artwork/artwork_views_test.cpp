/*
 * Loads the artwork QML items in a real view and checks what they show while images arrive, fail,
 * stall or are taken away. Images come from a loopback server: a test gives a path its answer,
 * wraps the URL in an image source and hands that to the QML. Loading is asynchronous, so the
 * tests spin until a property or the server's request count shows that a step has happened, and
 * only then check the rest. The last test needs no images and clicks through the poster size
 * selector instead.
 */
#include "core/async/run_detached.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_placeholders.h"
#include "presentation/widgets/artwork/poster_size_texts.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

namespace nimbral {
namespace {

class ArtworkViewsTest : public testing::LivePaneQmlFixture {
protected:
    // Gives the path its PNG before returning the source, so the answer is in place by the time
    // any QML asks for it.
    QString servedImage(const QString &path, QSize size, int decodeWidth) {
        testing::ScriptedResponse answer;
        answer.body = testing::pngBytes(size);
        server.route(path, answer);
        return artworkImageSource(server.url(path), decodeWidth);
    }

    // Googletest builds a new fixture for each test, so the request counts below start from zero.
    testing::LoopbackHttpServer server;
};

TEST_F(ArtworkViewsTest, ChannelLogoShowsTheMonogramUntilTheLogoLoadsAndWhenItFails) {
    const QString good = servedImage("/logo.png", QSize(120, 60), 76);
    // This path is never given an answer, which makes it the logo that fails.
    const QString missing = artworkImageSource(server.url("/missing.png"), 76);
    QQuickItem *root = loadNimbral(QStringLiteral(R"(
Row {
    ChannelLogo { objectName: "none"; monogram: "AB" }
    ChannelLogo { objectName: "good"; monogram: "CD"; source: "%1"; active: true }
    ChannelLogo { objectName: "missing"; monogram: "EF"; source: "%2" }
}
)")
                                       .arg(good, missing)
                                       .toUtf8());
    ASSERT_TRUE(root);
    QQuickItem *goodLogo = item("good");
    ASSERT_TRUE(testing::spinUntil([&] { return goodLogo->property("imageShown").toBool(); }));
    // Two requests, since the logo without a source asks for nothing. Without this wait, the check
    // on the missing logo could pass simply because its image had not been asked for yet.
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(waitForFrame());

    EXPECT_FALSE(item("none")->property("imageShown").toBool());
    EXPECT_FALSE(item("missing")->property("imageShown").toBool());
    EXPECT_EQ(goodLogo->width(), 38);
    QQuickItem *image = testing::LivePaneQmlFixture::findVisual(goodLogo, "channel_logo_image");
    ASSERT_TRUE(image);
    // The 120 × 60 picture is twice as wide as high, so a decode width of 76 gives 76 × 38. The
    // item is 38 wide, and 3 off each side leaves the 32 below.
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(76, 38));
    EXPECT_EQ(image->width(), 32) << "drawn inset by 3";
}

TEST_F(ArtworkViewsTest, PosterPlaceholderShowsTheSubtitleOnlyWhenGivenAndClipsOnlyWithARadius) {
    QQuickItem *root = loadNimbral(R"(
Row {
    PosterArtwork { objectName: "plain"; width: 140; height: 210; monogram: "TM"; title: "The Movie"; cacheWidth: 260 }
    PosterArtwork {
        objectName: "withSubtitle"; width: 180; height: 270; monogram: "TM"; title: "The Movie"; subtitle: "Drama"
        borderRadius: 11; cacheWidth: 440
    }
}
)",
                                   QSize(400, 300));
    ASSERT_TRUE(root);
    QQuickItem *plain = item("plain");
    QQuickItem *withSubtitle = item("withSubtitle");
    EXPECT_FALSE(testing::LivePaneQmlFixture::findVisual(plain, "poster_placeholder_subtitle")->isVisible());
    EXPECT_TRUE(testing::LivePaneQmlFixture::findVisual(withSubtitle, "poster_placeholder_subtitle")->isVisible());
    // The layer does the clipping to rounded corners, so it is on only for the poster with a
    // borderRadius.
    EXPECT_FALSE(plain->property("layer").value<QObject *>()->property("enabled").toBool());
    EXPECT_TRUE(withSubtitle->property("layer").value<QObject *>()->property("enabled").toBool());
    // The disc follows cacheWidth, not the item's own width: 260 falls in the small class with a
    // disc of 40, 440 in the large one with 56.
    EXPECT_DOUBLE_EQ(plain->property("look").value<PlaceholderLook>().discDiameter, 40);
    EXPECT_DOUBLE_EQ(withSubtitle->property("look").value<PlaceholderLook>().discDiameter, 56);
}

TEST_F(ArtworkViewsTest, PosterKeepsTheOldImageUntilTheNewOneIsReady) {
    const QString first = servedImage("/first.png", QSize(300, 450), 300);
    // An answer that never comes holds the second poster between asked for and ready for as long
    // as the checks need.
    testing::ScriptedResponse silent;
    silent.neverAnswer = true;
    server.route("/slow.png", silent);
    const QString slow = artworkImageSource(server.url("/slow.png"), 300);
    QQuickItem *poster = loadNimbral(QStringLiteral(R"(
PosterArtwork { width: 200; height: 300; monogram: "TM"; title: "The Movie"; cacheWidth: 300; source: "%1" }
)")
                                         .arg(first)
                                         .toUtf8(),
                                     QSize(200, 300));
    ASSERT_TRUE(poster);
    // Nothing has been shown yet, so the first fetch counts as loading; the later one, behind a
    // visible poster, does not.
    EXPECT_TRUE(poster->property("loading").toBool());
    ASSERT_TRUE(testing::spinUntil([&] { return poster->property("imageShown").toBool(); }));

    poster->setProperty("source", slow);
    // The second request proves that the new source was taken up, so the old image still showing
    // is not just a change that has yet to happen.
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_TRUE(poster->property("imageShown").toBool()) << "the old poster went before the new one was ready";
    EXPECT_FALSE(poster->property("loading").toBool());

    // An empty source, unlike a slow one, removes the old image at once.
    poster->setProperty("source", QString());
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(poster->property("imageShown").toBool());
    // The abandoned slow fetch is cancelled; nothing of it may outlive the test.
    EXPECT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
}

TEST_F(ArtworkViewsTest, TheCurrentSizeSegmentStillReportsItsClick) {
    const auto l10n = lookupAppLocalizations(QLocale(QLocale::English));
    // The handler only records the names and hands no new values back to the selector. Large is
    // the current size from the start, so the first click lands on the segment already chosen.
    QQuickItem *selector =
        load(R"(
import QtQuick
import Nimbral
PosterSizeSelector {
    property var clicked: []
    keyPrefix: "movies"
    onChanged: sizeName => clicked = clicked.concat([sizeName])
}
)",
             QSize(300, 60), {{"values", posterSizeSelectorValues(*l10n, CatalogPosterSize::large)}});
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->objectName(), "movies_poster_size_selector");
    for (const char *name : {"large", "small", "large"}) {
        QQuickItem *segment =
            testing::LivePaneQmlFixture::findVisual(selector, QStringLiteral("movies_poster_size_") + name);
        ASSERT_TRUE(segment) << name;
        // mouseClick takes window coordinates, so the segment's centre is mapped from its own
        // coordinates to the scene's.
        const QPoint centre = segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    EXPECT_EQ(selector->property("clicked").toStringList(), QStringList({"large", "small", "large"}));
    QQuickItem *small = testing::LivePaneQmlFixture::findVisual(selector, "movies_poster_size_small");
    QQuickItem *extraLarge = testing::LivePaneQmlFixture::findVisual(selector, "movies_poster_size_extraLarge");
    // Compares the left edges in the scene: small must stand before extraLarge in the row.
    EXPECT_LT(small->mapToScene(QPointF()).x(), extraLarge->mapToScene(QPointF()).x());
}

} // namespace
} // namespace nimbral
