/*
 * Loads the prompt card and the countdown card into a window, both bound to one view model, and
 * checks clicks, focus, entrance animation, thumbnails and layout. A test calls show() to compute
 * and set a state, then loads the page; later show() calls change the cards in place. Button
 * presses come back as words in calls. Pictures come from a loopback server that the test itself
 * owns, and since loading and animation take time, tests wait for the image status or the opacity
 * before they look at pixels.
 */
#include "presentation/widgets/stage/up_next_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/playback_fixtures.h"
#include "support/file_touch_watch.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// One model feeds both cards, so a single show() updates them together. The different y positions
// keep them apart, so that a click or a pixel belongs to one card.
const QByteArray kCardsPage = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property UpNextViewModel cardModel
    UpNextPromptCard { x: 16; y: 20; width: 700; model: page.cardModel }
    NextEpisodeCountdownCard { x: 16; y: 200; width: 700; model: page.cardModel }
}
)";

// The cards with the artwork served as the player serves it.
class UpNextCardsTest : public testing::LivePaneQmlFixture {
protected:
    void SetUp() override {
        LivePaneQmlFixture::SetUp();
        // The four callbacks are told apart by position alone, in the order focus, play, dismiss,
        // cancel. Each leaves its word in calls, so a test can check order as well as number.
        m_vm = std::make_unique<UpNextViewModel>(UpNextActions{
            [this] { calls << QStringLiteral("focus"); }, [this] { calls << QStringLiteral("play"); },
            [this] { calls << QStringLiteral("dismiss"); }, [this] { calls << QStringLiteral("cancel"); }});
    }
    void TearDown() override {
        // The loaded page still points at the model, so the QML side is torn down before the model
        // is released.
        testing::QmlFixture::TearDown();
        m_vm.reset();
        LivePaneQmlFixture::TearDown();
    }

    // Replaces the whole state for a 1280 by 720 stage. Calling it again with the same label acts
    // as a countdown tick, a different label as a new episode. An empty thumbnail leaves the
    // address unset.
    void show(const QString &label, int seconds, const QString &thumbnail = {}) {
        static const auto english = lookupAppLocalizations(QLocale(QLocale::English));
        StageInputs in;
        in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("e1")), PlaybackStatus::playing);
        in.nextEpisodeLabel = label;
        in.nextEpisodeCountdownSeconds = seconds;
        if (!thumbnail.isEmpty()) in.nextEpisodeThumbnailUrl = thumbnail;
        m_vm->setState(computeUpNext({in, 1280, 720, 1, false}, *english));
    }

    // The address of a red 16:9 still.
    static QString serveRedStill(testing::LoopbackHttpServer &server) {
        testing::ScriptedResponse still;
        still.headers = {{"Content-Type", "image/png"}};
        still.body = testing::pngBytes(QSize(320, 180), Qt::red);
        server.route(QStringLiteral("/e2.png"), still);
        return server.url(QStringLiteral("/e2.png"));
    }

    QQuickItem *loadCards() {
        QQuickItem *root = load(kCardsPage, QSize(800, 400), {{"cardModel", QVariant::fromValue(m_vm.get())}});
        waitForFrame();
        return root;
    }

    // Clicks the centre of the item as it lies in the window. The target is dereferenced at once,
    // so it must exist.
    void click(QQuickItem *target) {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    std::unique_ptr<UpNextViewModel> m_vm;
    QStringList calls;
};

TEST_F(UpNextCardsTest, ButtonsActAndTabMovesThroughTheCardFirst) {
    show(QStringLiteral("S1 E2"), 7);
    ASSERT_TRUE(loadCards());
    click(item(QStringLiteral("up_next_play_button")));
    click(item(QStringLiteral("next_episode_play_now_button")));
    click(item(QStringLiteral("next_episode_cancel_countdown_button")));
    // The prompt's play button gives two entries, because it asks for stage focus before playing;
    // the countdown card's buttons give one each.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("focus"), QStringLiteral("play"), QStringLiteral("play"),
                                  QStringLiteral("cancel")}));

    item(QStringLiteral("up_next_play_button"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view(), Qt::Key_Tab);
    // Tab from the prompt's play button has to reach dismiss in the same card, not a button of the
    // countdown card below.
    EXPECT_EQ(view().activeFocusItem(), item(QStringLiteral("up_next_dismiss_button")));
}

TEST_F(UpNextCardsTest, ACountdownTickKeepsTheEntranceAndANewEpisodeReplaysIt) {
    show(QStringLiteral("S1 E2"), 7);
    ASSERT_TRUE(loadCards());
    QQuickItem *card = item(QStringLiteral("next_episode_countdown_overlay"));
    // The entrance must be over first, or an opacity below 1 would say nothing about a replay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->opacity() == 1; }, nimbral::testing::kPatientWaitMs));

    show(QStringLiteral("S1 E2"), 6);
    // Read straight after the state change, with no wait: a restarted entrance would show here as
    // a lower opacity, as it does for the new episode below.
    EXPECT_EQ(card->opacity(), 1);
    EXPECT_EQ(item(QStringLiteral("next_episode_countdown_title"))->property("value").toString(), u"S1 E2");

    show(QStringLiteral("S1 E3"), 6);
    // The drop has to be seen before events are processed again; the wait that follows then shows
    // that the replayed entrance runs to its end.
    EXPECT_LT(card->opacity(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->opacity() == 1; }, nimbral::testing::kPatientWaitMs));
}

TEST_F(UpNextCardsTest, UnderReducedMotionTheCardsShowAtOnce) {
    show(QStringLiteral("S1 E2"), 7);
    ASSERT_TRUE(load(kCardsPage, QSize(800, 400), {{"cardModel", QVariant::fromValue(m_vm.get())}}));
    // Set after loading, so the cards on screen have to pick it up. The new episode that follows
    // would otherwise start the entrance again, and the opacity is read without waiting.
    services().displaySettings().setReduceMotion(true);
    show(QStringLiteral("S1 E3"), 7);
    EXPECT_EQ(item(QStringLiteral("up_next_prompt_overlay"))->opacity(), 1);
    EXPECT_EQ(item(QStringLiteral("next_episode_countdown_overlay"))->opacity(), 1);
}

// A still fills its box edge to edge; at the rounded corners it gives way to the frame's curve.
TEST_F(UpNextCardsTest, AThumbnailIsClippedToItsRoundedFrame) {
    testing::LoopbackHttpServer server;
    const QString still = serveRedStill(server);
    show(QStringLiteral("S1 E2"), 7, still);
    ASSERT_TRUE(loadCards());
    QQuickItem *image = item(QStringLiteral("up_next_episode_thumbnail"));
    ASSERT_TRUE(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->property("status").toInt() == 1; },
                                nimbral::testing::kPatientWaitMs)); // Image.Ready
    QQuickItem *card = item(QStringLiteral("up_next_prompt_overlay"));
    // A card still fading in would blend the red with what lies behind it and spoil the colour
    // checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->opacity() == 1; }, nimbral::testing::kPatientWaitMs));
    waitForFrame();
    QQuickItem *frame = image->parentItem();
    const QImage shot = view().grabWindow();
    // The grabbed picture may have more pixels than the view has units. At 1600 pixels for a view
    // 800 wide the scale is 2, and the scene point (100, 50) is read at pixel (200, 100).
    const double scale = shot.width() / double(view().width());
    const auto colourAt = [&](double x, double y) {
        const QPointF at = frame->mapToScene(QPointF(x, y)) * scale;
        return QColor(shot.pixel(at.toPoint()));
    };
    // The limits leave room for slight changes from scaling the picture, but not for a pixel mixed
    // half and half with another colour.
    const auto isRed = [](QColor colour) { return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60; };
    EXPECT_TRUE(isRed(colourAt(frame->width() / 2, frame->height() / 2))) << "the still shows";
    const double w = frame->width();
    const double h = frame->height();
    // Points 1.5 px in from both sides are red in a square frame but lie outside a rounded one.
    // With a radius of 8, such a point is 6.5 * 1.41 = 9.2 from the arc's centre, so beyond the
    // curve.
    for (const QPointF corner :
         {QPointF(1.5, 1.5), QPointF(w - 1.5, 1.5), QPointF(1.5, h - 1.5), QPointF(w - 1.5, h - 1.5)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y()).toStdString());
        EXPECT_FALSE(isRed(colourAt(corner.x(), corner.y()))) << "the still stays inside the rounded corner";
    }
}

// On the stage of a 1280 px window, and on a wider one, the countdown line shows its seconds whole in every
// language, with a long title and a thumbnail beside it: Cancel gives way, and stays inside the card.
TEST_F(UpNextCardsTest, TheCountdownShowsItsSecondsWholeInEveryLanguage) {
    testing::LoopbackHttpServer server;
    const QString still = serveRedStill(server);
    // The test drives stageWidth from outside. The card takes its natural width up to the stage
    // less 32, which is 648 on a stage of 680 and 1003 on one of 1035; both fit in the 1100 px
    // window.
    const QByteArray page = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property UpNextViewModel cardModel
    property real stageWidth: 680
    NextEpisodeCountdownCard { x: 16; y: 20; width: Math.min(implicitWidth, page.stageWidth - 32); model: page.cardModel }
}
)";
    const auto showIn = [&](QLocale::Language language, double stageWidth) {
        StageInputs in;
        in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("e1")), PlaybackStatus::playing);
        in.nextEpisodeLabel = QStringLiteral("Die Serie \u2013 S01E02 \u2013 Eine sehr lange Folge mit einem langen Titel");
        in.nextEpisodeCountdownSeconds = 6;
        in.nextEpisodeThumbnailUrl = still;
        m_vm->setState(computeUpNext({in, stageWidth, 742, 1, false}, *lookupAppLocalizations(QLocale(language))));
    };
    showIn(QLocale::English, 680);
    ASSERT_TRUE(load(page, QSize(1100, 300), {{"cardModel", QVariant::fromValue(m_vm.get())}}));
    QQuickItem *image = item(QStringLiteral("next_episode_countdown_thumbnail"));
    ASSERT_TRUE(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->property("status").toInt() == 1; },
                                nimbral::testing::kPatientWaitMs)); // Image.Ready
    const auto sceneRect = [](const QQuickItem *of) { return of->mapRectToScene(QRectF(0, 0, of->width(), of->height())); };
    for (const double stageWidth : {680.0, 1035.0}) {
        // The property limits the drawn card, while showIn computes the state for the same stage
        // width. The two must change together, or the card would be laid out for another stage.
        view().rootObject()->setProperty("stageWidth", stageWidth);
        for (const QLocale::Language language : {QLocale::English, QLocale::German, QLocale::Spanish, QLocale::French,
                                                 QLocale::Italian, QLocale::Dutch, QLocale::Portuguese,
                                                 QLocale::Turkish, QLocale::Arabic}) {
            SCOPED_TRACE(QLocale::languageToString(language).toStdString() + " on " + std::to_string(stageWidth));
            showIn(language, stageWidth);
            ASSERT_TRUE(waitForFrame());
            QQuickItem *countdown = item(QStringLiteral("next_episode_countdown_text"));
            QQuickItem *card = item(QStringLiteral("next_episode_countdown_overlay"));
            QQuickItem *playNow = item(QStringLiteral("next_episode_play_now_button"));
            QQuickItem *cancel = item(QStringLiteral("next_episode_cancel_countdown_button"));
            ASSERT_TRUE(countdown && card && playNow && cancel);
            EXPECT_FALSE(countdown->property("truncated").toBool())
                << countdown->property("value").toString().toStdString() << " in " << countdown->width();
            // Text can be whole and still run underneath the button beside it, so not being
            // truncated is not enough.
            EXPECT_FALSE(sceneRect(countdown).intersects(sceneRect(playNow)));
            EXPECT_TRUE(sceneRect(card).contains(sceneRect(cancel)));
        }
    }
}

TEST_F(UpNextCardsTest, AThumbnailThatFailsTakesItsGapAway) {
    // Nothing listens on the discard port of the loopback address: the load fails at once, without a word.
    show(QStringLiteral("S1 E2"), 7, QStringLiteral("http://127.0.0.1:9/e2.jpg"));
    ASSERT_TRUE(loadCards());
    QQuickItem *title = item(QStringLiteral("up_next_episode_title"));
    QQuickItem *card = item(QStringLiteral("up_next_prompt_overlay"));
    ASSERT_TRUE(title && card);
    // The failure arrives later, so the position is polled. Exactly 14 means that neither the box
    // nor its gap is left: a remaining gap of 16 would put the title at 30.
    EXPECT_TRUE(testing::spinUntil([&] { return title->mapToItem(card, QPointF()).x() == 14; }))
        << "the text moves to the card's edge";
}

// An SVG may draw a picture it names by path; served as a still, it is refused like any broken still,
// and the named picture is never opened.
TEST_F(UpNextCardsTest, AnSvgStillIsRefusedWithoutOpeningThePictureItNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString named = folder.filePath(QStringLiteral("named.png"));
    testing::writeFileBytes(named, testing::pngBytes(QSize(320, 180), Qt::red));
    // The watch starts after the picture has been written, so that the test's own write is not
    // counted.
    testing::FileTouchWatch watch(named);
    // A watch that is not running would report no touches whatever happened.
    ASSERT_TRUE(watch.isWatching());
    testing::LoopbackHttpServer server;
    testing::ScriptedResponse svg;
    // Both the header and the path call this a JPEG while the body is SVG, so neither label gives
    // the real format away.
    svg.headers = {{"Content-Type", "image/jpeg"}};
    svg.body = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                              R"(width="320" height="180"><image width="320" height="180" xlink:href="%1"/></svg>)")
                   .arg(named)
                   .toUtf8();
    server.route(QStringLiteral("/e2.jpg"), svg);
    show(QStringLiteral("S1 E2"), 7, server.url(QStringLiteral("/e2.jpg")));
    ASSERT_TRUE(loadCards());
    QQuickItem *title = item(QStringLiteral("up_next_episode_title"));
    QQuickItem *card = item(QStringLiteral("up_next_prompt_overlay"));
    ASSERT_TRUE(title && card);
    // Both cards ask for it.
    ASSERT_TRUE(testing::spinUntil([&] { return !server.requests().isEmpty(); }));

    EXPECT_TRUE(testing::spinUntil([&] { return title->mapToItem(card, QPointF()).x() == 14; }))
        << "the still's box stays";
    // Read last, once the still has been given up, so that an attempt to open the picture while
    // loading it would already be counted.
    EXPECT_EQ(watch.touches(), 0);
}

} // namespace
} // namespace nimbral
