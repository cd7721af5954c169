/*
 * Runs the channel list pane in a real QML scene: artwork loading while scrolling, clicks and
 * focus, the search field, the scroll offset across new lists, and text that must fit in every
 * language. The rig's controller holds the playlist, the view model turns it into rows, and the
 * pane draws them beside a focusable stage item. Artwork is counted in two places, asks to the
 * image provider and requests reaching a loopback server, and the difference shows what was
 * answered without a fetch. Changes need settle() and often a frame before the scene can be read.
 */
#include "core/async/run_detached.h"
#include "infrastructure/playlist/synthetic_playlist_generator.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/workspace_layout.h"
#include "presentation/text_ink.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QMap>
#include <QTest>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// The pane beside a focusable stand-in for the stage, which the home screen state knows as its stage, mirrored as
// the window mirrors it.
const QByteArray kChannelListPaneSnippet = R"(
Item {
    id: root
    required property ChannelListViewModel viewModel
    required property HomeScreenState homeState
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    FocusScope {
        id: stage
        objectName: "stage"
        x: 400
        width: 100
        height: 100
        Component.onCompleted: root.homeState.registerStageScope(stage)
    }
    ChannelListPane {
        objectName: "pane"
        width: 380
        height: parent.height
        viewModel: root.viewModel
    }
}
)";

class ChannelListPaneTest : public testing::LivePaneQmlFixture {
protected:
    // Detached tasks are awaited while the controller still exists. The scene is then torn down
    // before the view model it points to.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        LivePaneQmlFixture::TearDown();
        m_viewModel.reset();
    }

    // The prepare hook runs after the document is applied and before the view model is built, so
    // what it puts into the controller is there for the first rows. At the default 520 pixels both
    // the 380 wide pane and the stage at x 400 fit side by side.
    QQuickItem *loadPane(PlaylistDocumentPtr document, QSize size = QSize(520, 640),
                         const std::function<void(PlayerControllerPeer &)> &prepare = {}) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        if (prepare) prepare(controller);
        m_viewModel = std::make_unique<ChannelListViewModel>(controller, homeState, services().l10n(), rig.clock,
                                                             [](ChannelPtr) {});
        return loadNimbral(kChannelListPaneSnippet, size);
    }

    // The snippet's root declares both objects as required properties, so they must be passed with
    // the load.
    QQuickItem *loadNimbral(const QByteArray &body, QSize size) {
        return load(
            "import QtQuick\nimport Nimbral\n" + body, size,
            {{"viewModel", QVariant::fromValue(m_viewModel.get())}, {"homeState", QVariant::fromValue(&homeState)}});
    }

    // Sends a mouse click through the window at the item's centre, so whatever lies on top there
    // gets it, as with a real pointer.
    void click(QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Covers only the view model's recompute. A test that reads positions or delegates also waits
    // for a frame.
    void settle() {
        ASSERT_TRUE(testing::spinUntil([&] { return !m_viewModel->isRecomputePending(); }));
    }

    ControllerRig rig;
    HomeScreenState homeState;

private:
    std::unique_ptr<ChannelListViewModel> m_viewModel;
};

// Builds full channels, each with its own logo path on the given server, so requests can be
// counted per logo. With count 400 the paths run from /logo/1.png to /logo/400.png, and the test
// must route the same range.
PlaylistDocumentPtr channelsWithLogos(int count, const testing::LoopbackHttpServer &server) {
    testing::DocumentBuilder builder;
    for (int i = 1; i <= count; ++i) {
        Channel::Fields fields;
        fields.id = QStringLiteral("c%1").arg(i);
        fields.number = i;
        fields.name = QStringLiteral("Channel %1").arg(i);
        fields.group = QStringLiteral("News");
        fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(i);
        fields.logoUrl = server.url(QStringLiteral("/logo/%1.png").arg(i));
        builder.channelItem(std::make_shared<const Channel>(std::move(fields)));
    }
    return builder.build();
}

// Flings the list down hard and reports the artwork requests seen while it was still moving.
int requestsWhileFlinging(QQuickItem *list, const std::function<int()> &requests) {
    // The negative vertical velocity moves towards the end of the list.
    QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -9000));
    int most = requests();
    testing::spinUntil([&] {
        // Counts are sampled only while the list is flicking, since rows may start loading once it
        // settles. The loop itself runs until all movement has ended.
        if (list->property("flicking").toBool()) most = std::max(most, requests());
        return !list->property("moving").toBool();
    });
    return most;
}

TEST_F(ChannelListPaneTest, AFlingThroughTheSyntheticPlaylistRequestsNoLogo) {
    PlaylistDocumentPtr document = testing::runTask(SyntheticPlaylistGenerator::generateAndParseAsync());
    ASSERT_EQ(document->channels().size(), 10000u);
    ASSERT_TRUE(loadPane(document));
    QQuickItem *list = item("channel_list_view");
    ASSERT_TRUE(list);

    requestsWhileFlinging(list, [&] { return artworkRequestCount(); });
    // Without this, a fling that never moved the list would also pass with zero requests.
    EXPECT_GT(list->property("contentY").toDouble(), 1000);
    ASSERT_TRUE(waitForFrame());
    // Still zero after the list has stopped and a frame was drawn, so the benchmark playlist asks
    // for no artwork at all.
    EXPECT_EQ(artworkRequestCount(), 0);
    EXPECT_TRUE(item("channel_list_synthetic_badge")->isVisible());
    EXPECT_FALSE(item("channel_list_toggle_guide_button")->isVisible());
}

TEST_F(ChannelListPaneTest, AFlingOverLoopbackLogosStartsNoRequestBeforeItSettles) {
    testing::LoopbackHttpServer server;
    const QByteArray png = testing::pngBytes(QSize(64, 64), QColor(0xFFF59E0B));
    for (int i = 1; i <= 400; ++i) {
        testing::ScriptedResponse answer;
        answer.body = png;
        server.route(QStringLiteral("/logo/%1.png").arg(i), answer);
    }
    ASSERT_TRUE(loadPane(channelsWithLogos(400, server)));
    QQuickItem *list = item("channel_list_view");
    // The rows on screen have asked for their logos and every ask has reached the server.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return server.requests().size() >= 5 && server.requests().size() == artworkRequestCount(); }));
    // Both counters are taken once they agree, so no ask from the first screen is still on its way
    // and could be blamed on the fling.
    const qsizetype beforeFling = server.requests().size();
    const int providerBefore = artworkRequestCount();

    const int duringFling = requestsWhileFlinging(list, [&] { return artworkRequestCount(); });

    // The highest count seen during the fling must equal the count before it.
    EXPECT_EQ(duringFling, providerBefore) << "logo loads started while the list was flung";
    // The other half of the rule: loads are held back, not dropped, so new requests must follow
    // once the list rests.
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() > beforeFling; }))
        << "the rows where the fling stopped load their logos";
}

// A logo that failed is not asked for again when its row scrolls back into view: the row shows its monogram
// at once, for the rest of the session.
TEST_F(ChannelListPaneTest, ALogoThatFailedIsNotAskedForAgainWhenItsRowReturns) {
    testing::LoopbackHttpServer server;
    for (int i = 1; i <= 200; ++i) {
        testing::ScriptedResponse missing;
        missing.status = 404;
        server.route(QStringLiteral("/logo/%1.png").arg(i), missing);
    }
    ASSERT_TRUE(loadPane(channelsWithLogos(200, server)));
    QQuickItem *list = item("channel_list_view");
    ASSERT_TRUE(list);
    // Every row on screen has its answer, whether from the server or from what the session knows.
    const auto settled = [&] { return waitForFrame() && testing::spinUntil([&] { return !anyImageLoading(list); }); };
    // Waiting for five requests first makes sure loading has begun; before that, no image would be
    // loading and the check for an idle list could pass too early.
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() >= 5; }));
    ASSERT_TRUE(settled());
    const qsizetype firstScreen = server.requests().size();

    // Jumps straight to the end, which takes the first rows out of view and brings in rows whose
    // logos were not asked for yet.
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() > firstScreen; }));
    ASSERT_TRUE(settled());
    const int providerBeforeReturn = artworkRequestCount();
    list->setProperty("contentY", 0);
    ASSERT_TRUE(settled());

    // The returning rows must ask the provider again, or the single server request per logo below
    // would prove nothing about remembered failures.
    EXPECT_GT(artworkRequestCount(), providerBeforeReturn) << "the returning rows asked for their logos";
    // Counts requests by path. Each 404 logo may reach the server once, although the first rows
    // were shown twice.
    QMap<QByteArray, int> asked;
    for (const testing::RecordedRequest &request : server.requests())
        ++asked[request.target];
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().constData();
    EXPECT_TRUE(asked.contains("/logo/1.png"));
    QQuickItem *firstRowButton = visualItem("channel_row_c1");
    ASSERT_TRUE(firstRowButton);
    // The named item is the row's button, and the logo is searched from its parent, which holds
    // them both.
    QQuickItem *logo = findVisual(firstRowButton->parentItem(), "channel_logo_image");
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->isVisible()) << "the monogram shows";
}

// A logo that failed in passing (a busy server) is not asked for again while the pause after the failure lasts,
// however often its row shows again; once the pause is over, the next time the row shows again it asks and draws
// the logo: in another list holding the same rows, after the pane was away, scrolled back into view.
TEST_F(ChannelListPaneTest, ALogoThatFailedInPassingComesBackWhenItsRowShowsAgainAfterThePause) {
    testing::LoopbackHttpServer server;
    bool busy = true;
    const QByteArray png = testing::pngBytes(QSize(64, 64), QColor(0xFFF59E0B));
    constexpr int kLogos = 5;
    // Logos of each way under a path of its own; below them, rows without logos to scroll through.
    const auto rowsOf = [&](int way) {
        // Sixty rows without logos follow the five with logos, so scrolling to the end moves every
        // logo out of view. The way number is part of ids and paths, so no round can profit from
        // failures or images of an earlier one.
        testing::DocumentBuilder builder;
        for (int i = 1; i <= kLogos + 60; ++i) {
            Channel::Fields fields;
            fields.id = QStringLiteral("w%1_c%2").arg(way).arg(i);
            fields.number = i;
            fields.name = QStringLiteral("Channel %1").arg(i);
            fields.group = QStringLiteral("News");
            fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(i);
            if (i <= kLogos) {
                const QString path = QStringLiteral("/%1/logo/%2.png").arg(way).arg(i);
                // The handler holds busy by reference and reads it at each request, so flipping
                // the flag changes later answers without new routes: 503 with no body, or 200 with
                // the image.
                server.route(path, [&busy, png](const testing::RecordedRequest &) {
                    testing::ScriptedResponse answer;
                    answer.status = busy ? 503 : 200;
                    answer.body = busy ? QByteArray() : png;
                    return answer;
                });
                fields.logoUrl = server.url(path);
            }
            builder.channelItem(std::make_shared<const Channel>(std::move(fields)));
        }
        return builder.build();
    };
    ASSERT_TRUE(loadPane(rowsOf(0)));
    QQuickItem *pane = item("pane");
    QQuickItem *list = item("channel_list_view");
    ASSERT_TRUE(pane && list);

    // Remembers which of the two lists is shown, so each call switches to the other. All channels
    // are in News, so both lists hold the same rows.
    bool allChannels = true;
    struct Way {
        const char *name;
        std::function<void()> showAgain;
    };
    const Way ways[] = {
        {"another list holding the same rows",
         [&] {
             allChannels = !allChannels;
             rig.controller().selectCategory(allChannels ? QStringLiteral("__all__") : QStringLiteral("News"));
         }},
        {"the pane shown again",
         [&] {
             pane->setVisible(false);
             ASSERT_TRUE(waitForFrame());
             pane->setVisible(true);
         }},
        {"scrolled back into view",
         [&] {
             list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
             ASSERT_TRUE(waitForFrame());
             list->setProperty("contentY", 0);
         }},
    };
    // Every way goes through the same four stages: fail while the server is busy, show again
    // within the pause, move the clock past the pause, show again and load.
    for (int way = 0; way < int(std::size(ways)); ++way) {
        SCOPED_TRACE(ways[way].name);
        // Looks the tiles up afresh on each call, because showing rows again may give them other
        // delegates. Rows without a delegate are left out.
        const auto tiles = [&] {
            QList<QQuickItem *> found;
            for (int i = 1; i <= kLogos; ++i) {
                QQuickItem *button = visualItem(QStringLiteral("channel_row_w%1_c%2").arg(way).arg(i));
                QQuickItem *image = button ? findVisual(button->parentItem(), "channel_logo_image") : nullptr;
                if (image) found << image->parentItem();
            }
            return found;
        };
        // Requires all five tiles to be found, since all_of on an empty or partial list would be
        // true too early.
        const auto all = [&](const char *property) {
            const QList<QQuickItem *> shown = tiles();
            return shown.size() == kLogos && std::all_of(shown.begin(), shown.end(), [property](QQuickItem *tile) {
                       return tile->property(property).toBool();
                   });
        };
        const auto served = [&] {
            const QByteArray prefix = QStringLiteral("/%1/").arg(way).toUtf8();
            return std::count_if(
                server.requests().begin(), server.requests().end(),
                [&](const testing::RecordedRequest &request) { return request.target.startsWith(prefix); });
        };
        busy = true;
        // The first round's rows came with loadPane. Later rounds set busy before applying their
        // document, so their first answers are failures as well.
        if (way > 0) rig.controller().applyPlaylistDocument(rowsOf(way), false);
        ASSERT_TRUE(testing::spinUntil([&] { return all("failed"); })) << "the busy server's answers show monograms";
        ASSERT_EQ(served(), kLogos);
        busy = false;

        // The server is healthy again from here on. Only the remembered failure can keep the logos
        // away, which is the point of the next checks.
        const int askedBefore = artworkRequestCount();
        ways[way].showAgain();
        // Five more asks to the provider show that the rows really came back, while the server's
        // count for this round stays at five.
        ASSERT_TRUE(testing::spinUntil([&] { return artworkRequestCount() >= askedBefore + kLogos; }))
            << "the rows shown again asked for their logos";
        ASSERT_TRUE(testing::spinUntil([&] { return !anyImageLoading(list); }));
        EXPECT_EQ(served(), kLogos) << "a logo was fetched again while the pause after its failure lasted";
        EXPECT_TRUE(all("failed"));

        *artworkClockAhead += ArtworkCache::kPassingFailurePause + std::chrono::seconds(1);
        // The artwork clock now stands one second past the pause, so the same action that fetched
        // nothing before must bring the logos.
        ways[way].showAgain();
        EXPECT_TRUE(testing::spinUntil([&] { return all("imageShown"); })) << "the logos came back";
        // Five failed requests and five successful ones make ten; more would mean that a logo was
        // fetched twice after the pause.
        EXPECT_EQ(served(), 2 * kLogos);
    }
}

TEST_F(ChannelListPaneTest, ARowClickFocusesTheStageThenPlaysAndTheStarOnlyTogglesTheFavourite) {
    ASSERT_TRUE(loadPane(testing::DocumentBuilder().channel("a", "News").channel("b", "Sport").build()));
    PlayerControllerPeer &controller = rig.controller();
    QQuickItem *stage = item("stage");
    // Focus starts in the search field, so the stage can only have it later because the row click
    // moved it there.
    item("channel_list_search_field_input")->forceActiveFocus();

    bool stageFocusedAtFirstNotice = false;
    bool noticed = false;
    // Records only the first notice after each re-arming. The lambda runs inside the controller's
    // emission, so it sees the focus as it was when the change was announced, not after the click
    // was fully handled.
    QObject::connect(&controller, &PlayerController::changed, stage, [&] {
        if (noticed) return;
        noticed = true;
        stageFocusedAtFirstNotice = stage->hasActiveFocus();
    });

    click(visualItem("channel_row_favorite_b"));
    settle();
    EXPECT_TRUE(controller.favoriteChannelIds().contains("b"));
    EXPECT_EQ(controller.currentSnapshot().activeChannel(), nullptr);
    // The star click may have used up the first notice, so the latch is opened again for the row
    // click.
    noticed = false;

    click(visualItem("channel_row_b"));
    ASSERT_TRUE(testing::spinUntil([&] { return controller.currentSnapshot().activeChannel() != nullptr; }));
    EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), "b");
    EXPECT_TRUE(noticed);
    EXPECT_TRUE(stageFocusedAtFirstNotice) << "the stage had no focus when the channel was selected";
    EXPECT_EQ(view().activeFocusItem(), stage);
}

TEST_F(ChannelListPaneTest, TypingWhileTheControllerEchoesNeverMovesTheCaret) {
    ASSERT_TRUE(loadPane(testing::DocumentBuilder().channel("a", "News").channel("b", "Sport").build()));
    QQuickItem *input = item("channel_list_search_field_input");
    input->forceActiveFocus();

    // Settling after each key lets the controller's echo of the query come back to the field
    // before the next key.
    for (char letter : std::string("chl")) {
        QTest::keyClick(&view(), letter);
        settle();
    }
    // Left moves the caret from 3 to 2, between h and l, so the new letter gives \"chal\" with the
    // caret at 3. If an echo rewrote the text, the caret could land at the end, 4, instead.
    QTest::keyClick(&view(), Qt::Key_Left);
    QTest::keyClick(&view(), 'a');
    settle();
    ASSERT_TRUE(waitForFrame());

    EXPECT_EQ(input->property("text").toString(), "chal");
    EXPECT_EQ(input->property("cursorPosition").toInt(), 3);
    EXPECT_EQ(rig.controller().liveSearchQuery(), "chal");
}

TEST_F(ChannelListPaneTest, ResetSearchClearsTheFieldAndTheQuery) {
    ASSERT_TRUE(loadPane(testing::DocumentBuilder().channel("a", "News").build()));
    // The query is set from the controller's side and matches no channel, so the field must fill
    // itself and the empty state must show.
    rig.controller().setSearchQuery("zzz", ContentSection::liveTv);
    settle();
    ASSERT_TRUE(waitForFrame());
    QQuickItem *input = item("channel_list_search_field_input");
    EXPECT_EQ(input->property("text").toString(), "zzz") << "an unfocused field takes the controller's text";
    EXPECT_TRUE(item("channel_list_empty_state")->isVisible());

    click(item("channel_list_reset_search_button"));
    settle();
    EXPECT_EQ(rig.controller().liveSearchQuery(), "");
    EXPECT_EQ(input->property("text").toString(), "");
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(item("channel_list_empty_state")->isVisible());
}

TEST_F(ChannelListPaneTest, ANewListKeepsTheOffsetAsFarAsItReaches) {
    testing::DocumentBuilder builder;
    // Two categories of very different length: 280 channels in Big and the last 20, c281 to c300,
    // in Small.
    for (int i = 1; i <= 300; ++i)
        builder.channel(QStringLiteral("c%1").arg(i), i <= 280 ? QStringLiteral("Big") : QStringLiteral("Small"));
    ASSERT_TRUE(loadPane(builder.build()));
    QQuickItem *list = item("channel_list_view");
    // Distance from the list's real top. The origin of a list view can move as rows are laid out,
    // so contentY alone is not comparable between lists; with the origin and top margin taken in,
    // the top is 0.
    const auto offset = [&] {
        return list->property("contentY").toDouble() - list->property("originY").toDouble() +
               list->property("topMargin").toDouble();
    };
    list->setProperty("contentY", list->property("originY").toDouble() + 3000);
    ASSERT_TRUE(waitForFrame());
    const double before = offset();
    ASSERT_GT(before, 2000);

    rig.controller().selectCategory("Big");
    settle();
    ASSERT_TRUE(waitForFrame());
    EXPECT_DOUBLE_EQ(offset(), before) << "280 rows still reach the offset";

    rig.controller().selectCategory("Small");
    settle();
    ASSERT_TRUE(waitForFrame());
    // The largest offset a list allows: its content and both margins, less the height of the view.
    const double reach = list->property("contentHeight").toDouble() + list->property("topMargin").toDouble() +
                         list->property("bottomMargin").toDouble() - list->height();
    EXPECT_NEAR(offset(), reach, 0.5) << "20 rows: as far as they reach";
    EXPECT_LT(offset(), before);
    // The rows shown are the new list's, drawn by delegates handed over from the old one.
    const auto shown = [&](const char *id) {
        QQuickItem *row = visualItem(QStringLiteral("channel_row_") + QLatin1String(id));
        return row && row->isVisible() && row->parentItem() && row->parentItem()->isVisible();
    };
    EXPECT_TRUE(shown("c300"));
    // c140 belongs to Big only, so a row for it would be a leftover of the old list.
    EXPECT_FALSE(shown("c140"));
}

// A new source, imported or switched to, opens its list at the top, whatever offset the list had: the offset kept
// across another category or search belongs to one source's channels.
TEST_F(ChannelListPaneTest, AnImportAndASourceSwitchOpenTheListAtItsTop) {
    const auto document = [](const QString &prefix) {
        testing::DocumentBuilder builder;
        for (int i = 1; i <= 300; ++i)
            builder.channel(prefix + QString::number(i), QStringLiteral("News"));
        return builder.build();
    };
    // Starts with an empty document, so the first import also replaces an existing list.
    ASSERT_TRUE(loadPane(testing::DocumentBuilder().build()));
    PlayerControllerPeer &controller = rig.controller();
    QQuickItem *list = item("channel_list_view");
    const auto offset = [&] {
        return list->property("contentY").toDouble() - list->property("originY").toDouble() +
               list->property("topMargin").toDouble();
    };
    // Where a user leaves it: a row and a third down a long list.
    const auto scrollDown = [&] {
        list->setProperty("contentY", list->property("originY").toDouble() + 2000 + 24);
        ASSERT_TRUE(waitForFrame());
        ASSERT_GT(offset(), 2000);
    };
    // Checks both the number and the picture: the offset is 0, and the first row's rectangle lies
    // wholly within the list's, so no part of it is cut off.
    const auto expectAtTop = [&](const char *firstId) {
        settle();
        ASSERT_TRUE(waitForFrame());
        EXPECT_DOUBLE_EQ(offset(), 0);
        QQuickItem *first = visualItem(QStringLiteral("channel_row_") + QLatin1String(firstId));
        ASSERT_TRUE(first);
        const QRectF row = first->mapRectToScene(QRectF(0, 0, first->width(), first->height()));
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_TRUE(shown.contains(row)) << "the first row is cut: " << row.top() << " above " << shown.top();
    };
    FileImportOptions options;
    options.rememberOnDevice = true;

    // The fake loader's results are queued in the order of the two imports, so the first file
    // gives a1 to a300 and the second b1 to b300.
    rig.playlistLoader->results.push(document(QStringLiteral("a")));
    rig.playlistLoader->results.push(document(QStringLiteral("b")));
    ASSERT_TRUE(testing::runTask(controller.loadPlaylistFromFile(QStringLiteral("/media/a.m3u"), options)));
    expectAtTop("a1");
    // The id of the first source is kept for the switch back to it at the end. It must differ from
    // the id after the second import, or no switch would take place.
    const std::optional<QString> first = controller.activeSourceId();
    ASSERT_TRUE(first);

    scrollDown();
    ASSERT_TRUE(testing::runTask(controller.loadPlaylistFromFile(QStringLiteral("/media/b.m3u"), options)));
    ASSERT_NE(controller.activeSourceId(), first);
    {
        SCOPED_TRACE("after an import");
        expectAtTop("b1");
    }

    // Scrolled down again, because the import has just put the list at 0 and the switch would
    // otherwise have nothing to undo.
    scrollDown();
    ASSERT_TRUE(testing::runTask(controller.selectSavedSource(*first)));
    {
        SCOPED_TRACE("after a switch");
        expectAtTop("a1");
    }
}

// The text inside an item whose value holds `part`, or null.
QQuickItem *textHolding(QQuickItem *from, const QString &part) {
    // Matches on the value property and accepts types derived from QQuickText. The first match in
    // depth-first order wins.
    if (from->inherits("QQuickText") && from->property("value").toString().contains(part)) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = textHolding(child, part)) return found;
    return nullptr;
}

// At the window's first width the count strip reads whole in every language, for a list of five-figure size as for
// one category of it, beside the strip's guide button; and with the benchmark source loaded the count and the
// benchmark badge both read whole, neither over the other, inside the pane.
TEST_F(ChannelListPaneTest, TheCountReadsWholeInEveryLanguageAtTheFirstWindowWidth) {
    // News gets channels 1 to 1861 and Sport the other 18139, so the strip is tried with both
    // \"1861 of 20000\" and a full count of 20000.
    testing::DocumentBuilder builder;
    for (int i = 1; i <= 20000; ++i)
        builder.channel(QStringLiteral("c%1").arg(i), i <= 1861 ? QStringLiteral("News") : QStringLiteral("Sport"));
    ASSERT_TRUE(loadPane(builder.build(), QSize(1280, 800)));
    WorkspaceLayout::Flags flags;
    flags.hasPlaylist = true;
    const WorkspaceLayout::Layout first = WorkspaceLayout::compute(1280, 800, flags, {});
    ASSERT_TRUE(first.shown.channelList);
    // The width comes from the layout code for a 1280 by 800 window and replaces the snippet's
    // fixed 380, so the test follows any change to that layout.
    item("pane")->setWidth(first.channelListWidth);

    // Takes the name of the item at the other end of the strip, since that is the guide button for
    // a normal playlist and the badge for the benchmark one.
    const auto expectWholeInEveryLanguage = [&](qint64 shown, qint64 total, const char *end) {
        for (const NimbralLanguageOption &language : NimbralLocalization::languageOptions()) {
            SCOPED_TRACE(language.code.toStdString());
            services().l10n().setLocale(QLocale(language.code));
            settle();
            const QString expected = lookupAppLocalizations(QLocale(language.code))->channelShowingCount(shown, total);
            QQuickItem *count = visualItem("channel_list_count");
            QQuickItem *beside = visualItem(QString::fromLatin1(end));
            ASSERT_TRUE(count && beside);
            // Confirms that the new language has arrived before measuring; otherwise the previous
            // language's text could be the one that fits.
            ASSERT_EQ(count->property("value").toString(), expected);
            ASSERT_TRUE(waitForFrame());
            EXPECT_FALSE(count->property("truncated").toBool())
                << count->implicitWidth() << " wide in " << count->width();
            // Scene rectangles hold for mirrored languages too, where the count and its neighbour
            // swap sides.
            const auto rectOf = [](QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            EXPECT_FALSE(rectOf(count).intersects(rectOf(beside)));
            EXPECT_TRUE(rectOf(item("pane")).contains(rectOf(beside))) << "whole inside the pane";
        }
    };

    struct Case {
        const char *category;
        qint64 shown;
    };
    const Case cases[] = {{"__all__", 20000}, {"News", 1861}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        rig.controller().selectCategory(QString::fromLatin1(c.category));
        expectWholeInEveryLanguage(c.shown, 20000, "channel_list_toggle_guide_button");
    }

    SCOPED_TRACE("the benchmark source");
    PlaylistDocumentPtr benchmark = testing::runTask(SyntheticPlaylistGenerator::generateAndParseAsync());
    rig.controller().applyPlaylistDocument(benchmark, false);
    rig.controller().selectCategory(QStringLiteral("__all__"));
    settle();
    ASSERT_TRUE(item("channel_list_synthetic_badge")->isVisible());
    // The benchmark source has 10000 channels and no category chosen, so shown and total are
    // equal.
    expectWholeInEveryLanguage(10000, 10000, "channel_list_synthetic_badge");
}

// In every language a row's second line shows the first letters of the programme airing now, also in the
// narrowest channel list the window lays out: the words before the title never take the whole line.
TEST_F(ChannelListPaneTest, TheProgrammeAiringNowShowsItsFirstLettersInEveryLanguage) {
    const QString title = QStringLiteral("Evening News");
    // The schedule goes into the controller's cache before the view model is built. It uses the
    // rig's clock, not the system's: the programme began 10 minutes ago and has 20 left, so it is
    // airing now.
    ASSERT_TRUE(loadPane(testing::DocumentBuilder().channel("a", "News", "Channel A").build(), QSize(520, 640),
                         [&](PlayerControllerPeer &controller) {
                             EpgProgram::Fields airing;
                             airing.id = "p1";
                             airing.title = title;
                             airing.startUtc = rig.clock->now() - std::chrono::minutes(10);
                             airing.endUtc = rig.clock->now() + std::chrono::minutes(20);
                             ChannelEpgSchedule::Fields schedule;
                             schedule.channelId = "a";
                             schedule.programs =
                                 std::make_shared<const EpgProgramList>(EpgProgramList{EpgProgram(airing)});
                             controller.cachedSchedules["a"] = std::make_shared<const ChannelEpgSchedule>(schedule);
                         }));
    WorkspaceLayout::Flags flags;
    flags.hasPlaylist = true;
    // The channel list must still be part of the layout at 640 by 720, which the assertion below
    // checks before its width is used.
    const WorkspaceLayout::Layout narrowest = WorkspaceLayout::compute(640, 720, flags, {});
    ASSERT_TRUE(narrowest.shown.channelList);
    item("pane")->setWidth(narrowest.channelListWidth);

    const QLocale::Language languages[] = {QLocale::English, QLocale::French,     QLocale::Spanish,
                                           QLocale::German,  QLocale::Turkish,    QLocale::Italian,
                                           QLocale::Dutch,   QLocale::Portuguese, QLocale::Arabic};
    for (const QLocale::Language language : languages) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        const QString toolTip = lookupAppLocalizations(QLocale(language))->channelInspectGuideTooltip("Channel A");
        // The translated tool tip serves as the sign that the row has taken the new language. The
        // row is looked up on every turn, since it may be missing or replaced meanwhile.
        ASSERT_TRUE(testing::spinUntil([&] {
            QQuickItem *button = visualItem("channel_row_a");
            return button && button->parentItem()->property("guideToolTip").toString() == toolTip;
        }));
        ASSERT_TRUE(waitForFrame());
        QQuickItem *row = visualItem("channel_row_a")->parentItem();
        // Searches for the text by the title it holds, so the check works whatever words a
        // language puts before it.
        EXPECT_TRUE(testing::showsTitleStart(textHolding(row, title), title, row));
    }
}

} // namespace
} // namespace nimbral
