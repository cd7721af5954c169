/*
 * Checks the manage and rename dialogs as they are laid out on screen, with QML items found by
 * name and measured in scene coordinates. SetUp joins a controller, the home screen's openers and
 * a router, and loads a DialogHost that shows what the router has open. A test opens a dialog
 * through the openers, waits for a frame so that the layout is settled, and then measures. The
 * selection test measures before and after one mouse click, and the rename test repeats its checks
 * in English and Arabic.
 */
#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qml/item_on_screen.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The manage and rename dialogs in a window of 1280 by 800, opened by the home screen's openers over a controller
// with two saved sources: "src_a", a local file, active, and "src_b", an Xtream account whose library carries
// the provider account.
class SourceDialogsQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        testing::PlayerControllerPeer &controller = rig.build();
        controller.m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_a"), SavedSourceKind::m3uFile),
                                           testing::savedRecord(QStringLiteral("src_b"))};
        // The local file has no provider account and the other document has one, so selecting
        // src_b brings an account section into view.
        const PlaylistDocumentPtr file =
            testing::DocumentBuilder().channel(QStringLiteral("a1"), QStringLiteral("News")).build();
        const PlaylistDocumentPtr account =
            testing::DocumentBuilder()
                .channel(QStringLiteral("b1"), QStringLiteral("News"))
                .xtreamAccountInfo(
                    XtreamAccountInfo(QStringLiteral("Active"), std::nullopt, true, 1, 2, false, {}, std::nullopt))
                .build();
        // With both libraries in memory, switching to src_b needs no import.
        controller.m_documentsBySource.insertOrAssign(QStringLiteral("src_a"), file);
        controller.m_documentsBySource.insertOrAssign(QStringLiteral("src_b"), account);
        // The file is applied and marked as both loaded and active, so the dialog opens with src_a
        // selected.
        controller._applyLoadedPlaylist(file, false, false, false);
        controller.m_loadedSourceId = QStringLiteral("src_a");
        controller.m_activeSourceId = QStringLiteral("src_a");
        openers.emplace(controller, home, router, services().l10n(), *rig.timers);
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { router: parent.router } }",
                         QSize(1280, 800), {{"router", QVariant::fromValue(&router)}}));
    }

    // Open dialogs are closed first, then the detached tasks are given time to end, since they may
    // still use the controller. The openers are reset between the two fixture steps, while the
    // controller, home state and router they were built with still exist.
    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        spinUntil([] { return async::runningDetachedTasks() == 0; });
        testing::QmlFixture::TearDown();
        openers.reset();
        NimbralQmlFixture::TearDown();
    }

    // The item's top edge in the scene, so positions can be compared across different parents.
    static double sceneTop(const QQuickItem *item) { return item->mapToScene(QPointF()).y(); }

    testing::ControllerRig rig;
    HomeScreenState home;
    DialogRouter router{home};
    // Declared last and so destroyed first, because it is built from the rig, the home state and
    // the router. It stays empty until SetUp has a controller to give it.
    std::optional<HomeScreenDialogs> openers;
};

// The rename form fits its dialog with room to spare, so it offers nothing to scroll, in either direction of text.
TEST_F(SourceDialogsQmlTest, TheRenameDialogShowsNoScrollBarWhenItsContentFits) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        // The language is set before the dialog opens; Arabic lays the form out from right to
        // left.
        services().l10n().setLocale(QLocale(language));
        QCoro::Task<> renaming = openers->openRenamePlaylistDialog(rig.controller().savedSources().front());
        QQuickItem *save = shownVisualItem(QStringLiteral("rename_playlist_save_button"));
        ASSERT_NE(save, nullptr);
        QQuickItem *scroller = shownVisualItem(QStringLiteral("source_dialog_scroller"));
        ASSERT_NE(scroller, nullptr);
        ASSERT_TRUE(waitForFrame());
        const double contentHeight = scroller->property("contentHeight").toDouble();
        // Half a pixel is allowed, so fractional heights do not count as overflow.
        EXPECT_LE(contentHeight, scroller->height() + 0.5) << "the form fits";
        EXPECT_FALSE(scroller->property("interactive").toBool());
        // Looks for the bar among the scroller's direct children by class name. inherits() also
        // accepts a type derived from QQuickScrollBar, as a styled bar would be.
        QQuickItem *bar = nullptr;
        for (QQuickItem *child : scroller->childItems())
            if (child->inherits("QQuickScrollBar")) bar = child;
        // A bar that was not found must fail here, or its being hidden would prove nothing.
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isVisible()) << "no scroll bar";
        EXPECT_TRUE(testing::isWhollyShown(save)) << "Save Name shows whole";
        // The opener's task ends when its dialog closes, so the dialog is closed before the task
        // is run. The next language then starts with no dialog open.
        router.closeTop();
        testing::runTask(std::move(renaming));
    }
}

// Selecting the Xtream account below the active file shows its provider account in its card. The dialog and
// the rows above keep their places, the selected row stays under the pointer, and Done stays where it was.
TEST_F(SourceDialogsQmlTest, SelectingAnotherSourceMovesNothingUnderThePointer) {
    openers->openManageSourcesDialog();
    QQuickItem *select = shownVisualItem(QStringLiteral("select_source_src_b"));
    QQuickItem *done = shownVisualItem(QStringLiteral("manage_sources_done_button"));
    QQuickItem *first = shownVisualItem(QStringLiteral("source_row_src_a"));
    QQuickItem *second = shownVisualItem(QStringLiteral("source_row_src_b"));
    QQuickItem *close = shownVisualItem(QStringLiteral("manage_sources_close_button"));
    QQuickItem *rename = shownVisualItem(QStringLiteral("rename_source_src_b"));
    // All six are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(select && done && first && second && close && rename);
    ASSERT_TRUE(waitForFrame());
    // The account section exists but is hidden, so it is looked up with visualItem. This is the
    // starting state that makes the later growth meaningful.
    ASSERT_EQ(visualItem(QStringLiteral("source_account_src_b"))->isVisible(), false);
    const double doneTop = sceneTop(done);
    const double secondTop = sceneTop(second);
    const double closeTop = sceneTop(close);
    const QPointF renameAt = rename->mapToScene(QPointF());
    const double firstHeight = first->height();
    const double secondHeight = second->height();

    // The centre of the select button before anything changes. The same point is used for the
    // click and for the last check.
    const QPointF pointer = select->mapToScene(QPointF(select->width() / 2, select->height() / 2));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, pointer.toPoint());
    // The active source can change before the card has shown its account, so both are awaited. The
    // item is looked up on each try, so no pointer from before the switch is relied on.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *account = visualItem(QStringLiteral("source_account_src_b"));
        return rig.controller().activeSourceId() == QStringLiteral("src_b") && account && account->isVisible();
    }));
    ASSERT_TRUE(waitForFrame());
    // The card has to grow, or the unchanged positions below would prove little. Its top stays in
    // place, so the extra height goes downwards.
    EXPECT_GT(second->height(), secondHeight) << "the selected card shows its account";
    EXPECT_EQ(first->height(), firstHeight) << "the row that lost the selection keeps its height";
    EXPECT_EQ(sceneTop(close), closeTop);
    EXPECT_EQ(sceneTop(second), secondTop);
    EXPECT_EQ(rename->mapToScene(QPointF()), renameAt) << "the row's buttons stay where they were";
    EXPECT_EQ(sceneTop(done), doneTop);
    EXPECT_TRUE(testing::isWhollyShown(done));
    // Taken after the card has grown, so it is the new rectangle that must still hold the clicked
    // point.
    const QRectF secondRect = second->mapRectToScene(QRectF(0, 0, second->width(), second->height()));
    EXPECT_TRUE(secondRect.contains(pointer)) << "the pointer is still over the row it selected";
}

} // namespace
} // namespace nimbral
