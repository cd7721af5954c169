/*
 * Drives the home screen's QML in a real window, with a controller built on fakes behind it, and
 * checks which panes exist, where they lie and what survives a change of view, language or dialog.
 * One fixture loads small snippets around LazyPane alone; the other builds the controller, router
 * and view models and then loads the whole screen around them. Tests act through the controller,
 * the shared home state or mouse events, then spin the event loop until the item tree has caught
 * up before they read geometry. Items are found by objectName, so the names in the QML snippets
 * and in the lookups must match.
 */
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/workspace_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::spinUntil;

class LazyPaneTest : public testing::NimbralQmlFixture {};

// The pane is taken through inactive, active, inactive and active again, and the content pointer
// from the first showing is compared after each later switch. Equality there means the content was
// kept, not rebuilt.
TEST_F(LazyPaneTest, AShownPaneStaysAliveOffstageAtItsLastSizeAndTakesNoFocus) {
    QQuickItem *root = loadNimbral(R"(
Item {
    property bool active: false
    property real layoutWidth: 300
    LazyPane {
        objectName: "pane"
        paneActive: parent.active
        paneWidth: parent.layoutWidth
        paneHeight: 200
        content: Component {
            FocusScope {
                objectName: "standin"
                property bool paneActive: false
                TextInput { objectName: "field"; width: 100; height: 20 }
            }
        }
    }
})",
                                   QSize(400, 300));
    ASSERT_NE(root, nullptr);
    auto *pane = item("pane");
    // A lookup that finds nothing gives null, so this proves the content has not been created yet.
    EXPECT_EQ(item("standin"), nullptr) << "nothing is built before the pane is first shown";

    root->setProperty("active", true);
    QQuickItem *standin = item("standin");
    ASSERT_NE(standin, nullptr);
    EXPECT_TRUE(standin->property("paneActive").toBool());
    EXPECT_EQ(pane->width(), 400) << "shown, it fills the stack";
    // Changes the layout width while the pane is shown. The pane still fills its 400 wide parent,
    // but 350 becomes the size it must fall back to once hidden.
    root->setProperty("layoutWidth", 350);

    root->setProperty("active", false);
    // Comes after hiding, so it must have no effect: the width expected below is 350, neither this
    // 500 nor the 400 the pane had while it filled the stack.
    root->setProperty("layoutWidth", 500);
    EXPECT_EQ(item("standin"), standin);
    EXPECT_FALSE(standin->property("paneActive").toBool());
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(pane->isEnabled());
    EXPECT_EQ(pane->width(), 350) << "hidden, it keeps the last size the layout gave it while shown";
    EXPECT_EQ(pane->height(), 200);
    auto *field = item("field");
    field->forceActiveFocus();
    EXPECT_FALSE(field->hasActiveFocus()) << "an offstage pane takes no focus";

    root->setProperty("active", true);
    EXPECT_EQ(item("standin"), standin);
    // The same call that was refused above now succeeds, which shows the refusal came from the
    // pane being offstage and not from the field itself.
    field->forceActiveFocus();
    EXPECT_TRUE(field->hasActiveFocus());
}

// Unlike an ordinary pane, one with buildWhenInactive has its content from the start and stays
// visible while inactive. Stacking order and the enabled flag, not visibility, keep it out of the
// way, so z must swap when stageActive flips while the content item stays the same object.
TEST_F(LazyPaneTest, TheStageIsBuiltAtOnceAndLiesDisabledUnderTheActivePane) {
    QQuickItem *root = loadNimbral(R"(
Item {
    property bool stageActive: false
    LazyPane { objectName: "guide"; paneActive: !parent.stageActive; paneWidth: 400; paneHeight: 300
               content: Component { Rectangle { color: "black" } } }
    LazyPane { objectName: "stage"; buildWhenInactive: true; paneActive: parent.stageActive
               paneWidth: 400; paneHeight: 300; content: Component { Item { objectName: "video" } } }
})",
                                   QSize(400, 300));
    ASSERT_NE(root, nullptr);
    // Found although stageActive is still false, which only buildWhenInactive allows; the first
    // test shows that a pane without it starts empty.
    QQuickItem *video = item("video");
    ASSERT_NE(video, nullptr);
    auto *stage = item("stage");
    EXPECT_TRUE(stage->isVisible());
    EXPECT_FALSE(stage->isEnabled());
    EXPECT_LT(stage->z(), item("guide")->z());
    EXPECT_EQ(stage->width(), 400) << "kept at a size that draws";
    root->setProperty("stageActive", true);
    EXPECT_GT(stage->z(), item("guide")->z());
    EXPECT_EQ(item("video"), video);
}

// The home screen over a controller on fakes, with stand-in panes.
class HomeScreenQmlTest : public testing::NimbralQmlFixture {
protected:
    // The objects are built in dependency order: the controller first, then the router over the
    // home state, then the openers, which take both, and the workspace. They are optionals because
    // they need references that exist only once the base fixture is set up.
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before anything uses the services.
        if (IsSkipped()) return;
        controller = &rig.build();
        router.emplace(home);
        openers.emplace(*controller, home, *router, services().l10n(), *rig.timers);
        workspace.emplace(*controller, home, services().l10n());
    }

    // Wraps HomeScreen in a root item that receives the three objects as required properties and
    // mirrors its whole subtree when the language runs right to left. The panes are simple items
    // with fixed names that tests can look up. The list has 200 rows of 40, so 8000 pixels to
    // scroll through; the guide text is bound to the language code; the sidebar's colour is
    // sampled from a grabbed frame. The properties are pointers to fixture members, which must
    // outlive the loaded screen.
    QQuickItem *loadScreen(QSize size = QSize(1280, 800)) {
        return load(R"(
import QtQuick
import Nimbral
Item {
    id: root
    required property HomeScreenState homeState
    required property WorkspaceViewModel workspace
    required property DialogRouter dialogRouter
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    HomeScreen {
        anchors.fill: parent
        homeState: root.homeState
        workspace: root.workspace
        dialogRouter: root.dialogRouter
        channelListPane: Component {
            ListView {
                objectName: "standin_channel_list"
                model: 200
                delegate: Rectangle { width: 100; height: 40 }
            }
        }
        tvGuidePane: Component { Text { objectName: "standin_guide_text"; text: L10n.languageCode } }
        categorySidebarPane: Component { Rectangle { objectName: "standin_sidebar"; color: "#2040a0" } }
        stagePane: Component { Rectangle { objectName: "standin_video"; color: "#c000c0" } }
    }
})",
                    size,
                    {{"homeState", QVariant::fromValue(&home)},
                     {"workspace", QVariant::fromValue(&*workspace)},
                     {"dialogRouter", QVariant::fromValue(&*router)}});
    }

    // Works before or after loadScreen: some tests start with the row in place, others watch it
    // appear.
    void loadPlaylist() {
        controller->_applyLoadedPlaylist(
            DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("News")).build(), false, false, false);
    }

    // Gives an item's rectangle in window coordinates, so mirroring and the offsets of its parents
    // are included. A missing item gives an empty rectangle at the origin, which makes a size
    // check fail instead of crashing.
    QRectF sceneRect(const char *name) {
        QQuickItem *found = item(QString::fromLatin1(name));
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
    }

    // Drags a handle sideways in four moves; a dx of 40 passes through 10, 20, 30 and 40. The
    // start point is read once, before the press, because the handle itself moves as the column
    // widens.
    void drag(const char *handleName, int dx) {
        const QPoint start = sceneRect(handleName).center().toPoint();
        QTest::mousePress(&view(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&view(), start + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    // Declaration order matters: members are destroyed in reverse, so the view models, openers and
    // router go before the home state and the rig they refer to.
    ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    std::optional<DialogRouter> router;
    std::optional<HomeScreenDialogs> openers;
    std::optional<WorkspaceViewModel> workspace;
};

// Loads the screen before any playlist exists, so the swap from welcome slot to workspace row
// happens in a live window.
TEST_F(HomeScreenQmlTest, TheWelcomeSlotReplacesTheRowUntilAPlaylistComes) {
    ASSERT_NE(loadScreen(), nullptr);
    EXPECT_NE(item("welcome_workspace_slot"), nullptr);
    EXPECT_EQ(item("workspace_row"), nullptr);
    EXPECT_TRUE(item("upper_band_slot")->isVisible());

    loadPlaylist();
    ASSERT_TRUE(spinUntil([&] { return item("workspace_row") != nullptr; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(sceneRect("category_sidebar_pane_slot").width(), 240);
    EXPECT_EQ(sceneRect("channel_list_pane_slot").width(), 350);
    // The numbers close on the 1280 by 800 window: 600 + 680 = 1280 across and 58 + 742 = 800
    // down. The side columns take 240 + 350 = 590, which leaves 10 pixels between them and the
    // stage for what separates the columns.
    EXPECT_EQ(sceneRect("stage_pane_slot"), QRectF(600, 58, 680, 742));
    EXPECT_EQ(sceneRect("nimbral_root_body_expanded").top(), 58);

    // The last playlist gone with nothing playing: the row and its panes go, and come back built afresh.
    const QPointer<QQuickItem> video = item("standin_video");
    // QPointer turns null when its item is destroyed. That proves the old video item is gone even
    // if the new one were to be allocated at the same address, which comparing raw pointers could
    // not.
    ASSERT_FALSE(video.isNull());
    controller->m_playlist.reset();
    controller->selectSection(ContentSection::movies);
    ASSERT_TRUE(spinUntil([&] { return item("workspace_row") == nullptr; }));
    loadPlaylist();
    ASSERT_TRUE(spinUntil([&] { return item("standin_video") != nullptr; }));
    EXPECT_TRUE(video.isNull());
}

TEST_F(HomeScreenQmlTest, TheaterHidesTheSidePanesWhichKeepTheirScroll) {
    loadPlaylist();
    ASSERT_NE(loadScreen(), nullptr);
    auto *list = item("standin_channel_list");
    ASSERT_NE(list, nullptr);
    // Scrolls to row 20 (800 / 40). A list that was rebuilt would start at the top again, so this
    // value doubles as a check that the pane was kept.
    list->setProperty("contentY", 800);
    QQuickItem *video = item("standin_video");

    controller->toggleTheaterMode();
    ASSERT_TRUE(spinUntil([&] { return !item("channel_list_side_pane")->isVisible(); }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(item("category_sidebar_side_pane")->isVisible());
    // With both side panes hidden the stage takes the full window width.
    EXPECT_EQ(sceneRect("stage_pane_slot").width(), 1280);

    controller->toggleTheaterMode();
    ASSERT_TRUE(spinUntil([&] { return item("channel_list_side_pane")->isVisible(); }));
    EXPECT_EQ(item("standin_channel_list"), list);
    EXPECT_EQ(list->property("contentY").toDouble(), 800);
    EXPECT_EQ(item("standin_video"), video) << "the stage's content survives the view change";

    // One step of the walk through the views: how to get there, and whether the channel list is
    // visible and the stage enabled afterwards.
    struct View {
        const char *name;
        std::function<void()> show;
        bool listShown;
        bool stageActive;
    };
    // The order counts, since each step starts from the state the previous one left. Full screen
    // is entered from home, and the stage is the active pane there and in live TV only.
    const View views[] = {
        {"movies", [&] { controller->selectSection(ContentSection::movies); }, false, false},
        {"guide", [&] { controller->selectSection(ContentSection::tvGuide); }, false, false},
        {"home", [&] { controller->openHome(); }, false, false},
        {"fullscreen", [&] { controller->setFullscreen(true); }, false, true},
        {"live",
         [&] {
             // Undoes the previous step; full screen has to end before the list can be shown
             // again.
             controller->setFullscreen(false);
             controller->selectSection(ContentSection::liveTv);
         },
         true, true},
    };
    for (const View &shown : views) {
        SCOPED_TRACE(shown.name);
        shown.show();
        // The workspace lays out on the next turn of the event loop.
        EXPECT_TRUE(spinUntil([&] {
            return item("channel_list_side_pane")->isVisible() == shown.listShown &&
                   item("stage_pane_slot")->isEnabled() == shown.stageActive;
        }));
        // Both items must be the very ones found at the start of the test, in views that hide them
        // as well.
        EXPECT_EQ(item("standin_video"), video);
        EXPECT_EQ(item("standin_channel_list"), list);
    }
    EXPECT_EQ(list->property("contentY").toDouble(), 800);
}

// The guide is opened first so that its text exists, then left, so the language changes while the
// pane is hidden. Its binding must still be live at that point.
TEST_F(HomeScreenQmlTest, ALanguageChangeReachesAHiddenPane) {
    loadPlaylist();
    ASSERT_NE(loadScreen(), nullptr);
    controller->selectSection(ContentSection::tvGuide);
    ASSERT_TRUE(spinUntil([&] { return item("standin_guide_text") != nullptr; }));
    controller->selectSection(ContentSection::liveTv);
    ASSERT_TRUE(spinUntil([&] { return !item("tv_guide_pane_slot")->isVisible(); }));

    // The text is read straight after this call with no wait, so the change has to reach the
    // hidden binding synchronously.
    services().l10n().setLocale(QLocale(QLocale::German));
    EXPECT_EQ(item("standin_guide_text")->property("text").toString(), QStringLiteral("de"));
}

TEST_F(HomeScreenQmlTest, TheRowMirrorsInArabicAndItsHandlesWidenInLayoutDirection) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        const bool rtl = language == QLocale::Arabic;
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        services().l10n().setLocale(QLocale(language));
        // Both passes share one home state, and the first leaves the sidebar at 280. Resetting the
        // widths lets the second pass expect the same 240 + 40 = 280.
        home.setColumnWidths(240, 350);
        loadPlaylist();
        ASSERT_NE(loadScreen(), nullptr);
        ASSERT_TRUE(spinUntil([&] { return item("workspace_row") != nullptr; }));
        ASSERT_TRUE(waitForFrame());
        // In Arabic the sidebar lies right of the stage, in English left of it, so the comparison
        // must equal rtl in both passes.
        EXPECT_EQ(sceneRect("category_sidebar_pane_slot").left() > sceneRect("stage_pane_slot").left(), rtl);

        // Widening means dragging towards the stage, which is to the left in Arabic, hence the
        // negative distance. The stored width is checked at once, the drawn width only after a
        // frame.
        drag("category_sidebar_resize_handle", rtl ? -40 : 40);
        EXPECT_EQ(home.sidebarWidth(), 280);
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(sceneRect("category_sidebar_pane_slot").width(), 280);
    }
}

// A language change in any section, after the user chose a category, dragged the sidebar and went full
// screen and back, leaves every column of the row shown at its width, with nothing of the pane stack drawn
// over it: the stage lies under the active pane at the size the layout gives it.
TEST_F(HomeScreenQmlTest, ALanguageChangeKeepsEveryColumnInEverySection) {
    // Each kind of content gets two categories, and the loop below picks the second, so the
    // selection is an explicit choice in every section.
    controller->_applyLoadedPlaylist(DocumentBuilder()
                                         .channel(QStringLiteral("ch_1"), QStringLiteral("News"))
                                         .channel(QStringLiteral("ch_2"), QStringLiteral("Sport"))
                                         .movie(QStringLiteral("m1"), QStringLiteral("Drama"))
                                         .movie(QStringLiteral("m2"), QStringLiteral("Horror"))
                                         .series(QStringLiteral("s1"), QStringLiteral("Crime"))
                                         .series(QStringLiteral("s2"), QStringLiteral("Comedy"))
                                         .build(),
                                     false, false, false);
    ASSERT_NE(loadScreen(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return item("standin_sidebar") != nullptr; }));

    struct Section {
        const char *name;
        ContentSection section;
        const char *category;
        bool listShown;
    };
    const Section sections[] = {{"live", ContentSection::liveTv, "Sport", true},
                                {"movies", ContentSection::movies, "Horror", false},
                                {"series", ContentSection::series, "Comedy", false},
                                {"guide", ContentSection::tvGuide, "Sport", false}};
    // Lives outside the section loop because the language carries over: each section ends in
    // Arabic, so from the second section on the first drag must already go left.
    bool rtl = false;
    for (const Section &c : sections) {
        SCOPED_TRACE(c.name);
        controller->selectSection(c.section);
        controller->selectCategory(QString::fromLatin1(c.category));
        ASSERT_TRUE(spinUntil([&] { return item("category_sidebar_side_pane")->isVisible(); }));
        ASSERT_TRUE(waitForFrame());
        // The width also carries over between sections, so the drag is checked against the value
        // read just before it and not against a fixed number.
        const double widthBefore = home.sidebarWidth();
        drag("category_sidebar_resize_handle", rtl ? -20 : 20);
        ASSERT_EQ(home.sidebarWidth(), widthBefore + 20);
        controller->setFullscreen(true);
        // Waits until full screen has really hidden the sidebar; otherwise leaving it again could
        // cancel the change before the layout ever saw it.
        ASSERT_TRUE(spinUntil([&] { return !item("category_sidebar_side_pane")->isVisible(); }));
        ASSERT_TRUE(waitForFrame());
        // There is no wait after this, so the first language pass starts while the row may still
        // be on its way back.
        controller->setFullscreen(false);

        // Three passes give a switch in both directions in every section. The live section starts
        // in English and switches on the first pass; later sections are already in Arabic, so
        // their switches come with the second and third.
        for (const QLocale::Language language : {QLocale::Arabic, QLocale::English, QLocale::Arabic}) {
            rtl = language == QLocale::Arabic;
            SCOPED_TRACE(rtl ? "Arabic" : "English");
            services().l10n().setLocale(QLocale(language));
            ASSERT_TRUE(spinUntil([&] { return item("category_sidebar_side_pane")->isVisible(); }));
            ASSERT_TRUE(waitForFrame());
            ASSERT_TRUE(waitForFrame());
            EXPECT_EQ(controller->selectedSection(), c.section);
            const QRectF sidebar = sceneRect("category_sidebar_pane_slot");
            EXPECT_EQ(sidebar.width(), home.sidebarWidth());
            EXPECT_EQ(sidebar.left() > sceneRect("nimbral_main_workspace_expanded").left(), rtl);
            EXPECT_EQ(item("channel_list_side_pane")->isVisible(), c.listShown);
            if (c.listShown) {
                EXPECT_EQ(sceneRect("channel_list_pane_slot").width(), home.channelListWidth());
            }
            const QRectF stack = sceneRect("nimbral_main_workspace_expanded");
            for (const char *pane : {"movies_pane_slot", "series_pane_slot", "home_dashboard_pane_slot",
                                     "tv_guide_pane_slot", "stage_pane_slot"}) {
                // Hidden panes are left out because they keep the size they last had, which need
                // not fit the present stack. All five slots must exist, though, as each lookup is
                // dereferenced.
                if (item(QString::fromLatin1(pane))->isVisible()) {
                    EXPECT_TRUE(stack.contains(sceneRect(pane))) << pane << " reaches beyond the pane stack";
                }
            }
            // What the window shows there: the sidebar, not a pane drawn over it.
            const QImage frame = view().grabWindow();
            // The grabbed image is in device pixels while the scene uses logical ones, so the
            // point is scaled before sampling: at a ratio of 2, (100, 300) becomes (200, 600). The
            // expected colour is the one given to the sidebar in loadScreen; the stage's would
            // read #c000c0.
            const QPoint middle = sidebar.center().toPoint();
            EXPECT_EQ(frame.pixelColor(middle * frame.devicePixelRatio()).name(), "#2040a0")
                << "at " << middle.x() << "," << middle.y();
        }
    }
}

TEST_F(HomeScreenQmlTest, AStandInDialogSetsTheFlagAndAPressOutsideClosesIt) {
    loadPlaylist();
    ASSERT_NE(loadScreen(), nullptr);
    // Opening returns a task that completes when the dialog closes. The callers keep it while they
    // work the dialog, then read the result from it.
    const auto openStandIn = [&] {
        DialogRequest request;
        request.component = QStringLiteral("StandInDialog");
        return router->open(std::move(request));
    };
    QCoro::Task<QVariant> pressedOutside = openStandIn();
    ASSERT_TRUE(spinUntil([&] { return view().contentItem()->findChild<QObject *>("StandInDialog"); }));
    EXPECT_TRUE(home.isTrackedDialogOpen());
    ASSERT_TRUE(waitForFrame());

    // A point near the window's corner, away from the dialog. Dismissal must close it, clear the
    // flag and complete the task with an invalid QVariant, which keeps it distinct from an answer
    // of false.
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(spinUntil([&] { return !router->isAnyOpen(); }));
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_FALSE(testing::runTask(std::move(pressedOutside)).isValid());

    // A result button completes it with its value.
    QCoro::Task<QVariant> answered = openStandIn();
    QObject *stub = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (stub = view().contentItem()->findChild<QObject *>("StandInDialog")); }));
    ASSERT_TRUE(waitForFrame());
    auto *button = stub->findChild<QQuickItem *>("stub_result_true");
    ASSERT_NE(button, nullptr);
    // Clicks 5 pixels inside the button's top left corner, mapped to window coordinates, since the
    // button's own position is relative to its parent.
    QTest::mouseClick(&view(), Qt::LeftButton, {}, button->mapToScene(QPointF(5, 5)).toPoint());
    ASSERT_TRUE(spinUntil([&] { return !router->isAnyOpen(); }));
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_EQ(testing::runTask(std::move(answered)), QVariant(true));
}

// Here the opener yields no result to inspect, so opening and closing are followed through the
// router and the tracked flag on the home state.
TEST_F(HomeScreenQmlTest, TheGlobalSearchDialogOpensTrackedAndClosingItCompletesIt) {
    loadPlaylist();
    ASSERT_NE(loadScreen(), nullptr);
    openers->openGlobalSearchDialog();
    QObject *search = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (search = view().contentItem()->findChild<QObject *>("global_search_dialog")); }));
    EXPECT_TRUE(home.isTrackedDialogOpen());
    auto *model = search->property("viewModel").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->property("isOpen").toBool());
    // Closes through the view model, called by name through the meta-object system; the assertion
    // also fails if no such invokable method exists. The dialog must follow its model and leave
    // the router empty.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "close"));
    ASSERT_TRUE(spinUntil([&] { return !router->isAnyOpen(); }));
    EXPECT_FALSE(home.isTrackedDialogOpen());
}

TEST_F(HomeScreenQmlTest, TheTrackSelectorChoosesATrackAndClosesItself) {
    loadPlaylist();
    ASSERT_NE(loadScreen(), nullptr);
    const MediaTrackInfo english(QStringLiteral("1"), std::nullopt, QStringLiteral("en"));
    const MediaTrackInfo french(QStringLiteral("2"), std::nullopt, QStringLiteral("fr"));
    // Puts a playing snapshot with two audio tracks, English selected, straight into the
    // controller, so the selector has something to offer without any real playback.
    controller->m_currentSnapshot =
        testing::snapshotOf(testing::liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing,
                            {.audioTracks = QList<MediaTrackInfo>{english, french}, .selectedAudioTrack = english});
    openers->openAudioTrackSelector();
    QObject *dialog = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (dialog = view().contentItem()->findChild<QObject *>("TrackSelectorDialog")); }));
    EXPECT_TRUE(home.isTrackedDialogOpen());
    auto *model = dialog->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    // One choice must have two effects: the dialog closes and the fake engine records exactly one
    // track selection. Each has its own wait, so the test does not depend on which comes first.
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "choose", Q_ARG(int, 1)));
    ASSERT_TRUE(spinUntil([&] { return !router->isAnyOpen(); }));
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_TRUE(spinUntil([&] { return rig.engine.script.count("selectAudioTrack") == 1; }));
}

} // namespace
} // namespace nimbral
