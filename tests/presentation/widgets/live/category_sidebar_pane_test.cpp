/*
 * Drives the category sidebar as a user would, with real clicks and scroll offsets in a loaded QML
 * scene. A playlist document goes into the rig's controller, the view model reads that controller,
 * and the QML sidebar shows the view model. Changes reach the tiles through a recompute that may
 * still be pending, so each test calls settle() between a change and its check.
 */
#include "core/async/run_detached.h"
#include "presentation/widgets/live/category_sidebar_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QTest>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;

class CategorySidebarPaneTest : public testing::LivePaneQmlFixture {
protected:
    // Detached tasks get the chance to finish while the controller and view model still exist. The
    // base tear-down then runs before the view model is reset, because the QML scene was given a
    // raw pointer to it.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        LivePaneQmlFixture::TearDown();
        m_viewModel.reset();
    }

    // The document is applied before the view model is built, so the first load already has its
    // tiles. The callback only records the chosen id and does not select it in the controller.
    QQuickItem *loadSidebar(PlaylistDocumentPtr document) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        m_viewModel = std::make_unique<CategorySidebarViewModel>(controller, services().l10n(),
                                                                 [this](QString id) { chosen << id; });
        return load("import QtQuick\nimport Nimbral\nCategorySidebar { }\n", QSize(260, 600),
                    {{"viewModel", QVariant::fromValue(m_viewModel.get())}});
    }

    // The recompute has to end before the frames are awaited, or a frame could still show the old
    // rows. A failed assertion in here leaves only this helper, not the calling test.
    void settle() {
        ASSERT_TRUE(testing::spinUntil([&] { return !m_viewModel->isRecomputePending(); }));
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(waitForFrame());
    }

    void click(QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    double offset() { return item("category_sidebar_list")->property("contentY").toDouble(); }
    void scrollTo(double y) { item("category_sidebar_list")->setProperty("contentY", y); }

    ControllerRig rig;
    QStringList chosen;

private:
    std::unique_ptr<CategorySidebarViewModel> m_viewModel;
};

// Forty categories per section give lists far taller than the 600 pixel view, so offsets such as
// 480 can be reached.
PlaylistDocumentPtr manyCategories() {
    DocumentBuilder builder;
    builder.channel("c", "News");
    for (int i = 1; i <= 40; ++i) {
        builder.movie(QStringLiteral("m%1").arg(i), QStringLiteral("Movies %1").arg(i));
        builder.series(QStringLiteral("s%1").arg(i), QStringLiteral("Series %1").arg(i));
    }
    return builder.build();
}

TEST_F(CategorySidebarPaneTest, ATileClickChoosesItsCategoryAndTheLockToggleOnlyLocks) {
    ASSERT_TRUE(loadSidebar(DocumentBuilder().channel("a", "News").channel("b", "Sport").build()));
    // These fields are written directly, which notifies nobody, so changed() is emitted by hand to
    // make the sidebar show its lock toggles.
    rig.controller().parentalControlActive = true;
    rig.controller().m_isParentalSessionUnlocked = true;
    emit rig.controller().changed();
    settle();

    click(visualItem("category_tile_Sport"));
    EXPECT_EQ(chosen, QStringList{"Sport"});

    QQuickItem *toggle = visualItem("category_lock_toggle_Sport");
    ASSERT_TRUE(toggle && toggle->isVisible());
    EXPECT_FALSE(visualItem("category_lock_toggle___all__")->isVisible());
    click(toggle);
    // The lock is waited for, since it need not be in place when the click returns.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return rig.controller().isCategoryManuallyLocked(ContentSection::liveTv, QStringLiteral("Sport")); }));
    EXPECT_EQ(chosen, QStringList{"Sport"}) << "the toggle's click also chose the tile";
}

TEST_F(CategorySidebarPaneTest, EachSectionComesBackToItsOffsetAndAResetListStartsAtTheTop) {
    ASSERT_TRUE(loadSidebar(manyCategories()));
    PlayerControllerPeer &controller = rig.controller();
    controller.selectSection(ContentSection::movies);
    settle();
    scrollTo(480);
    settle();

    controller.selectSection(ContentSection::series);
    settle();
    // Series has not been scrolled yet, so it must open at 0 and not take over the 480 of movies.
    EXPECT_EQ(offset(), 0);
    scrollTo(240);
    settle();

    controller.selectSection(ContentSection::movies);
    settle();
    EXPECT_EQ(offset(), 480);

    controller.selectCategory("Movies 3");
    settle();
    EXPECT_EQ(offset(), 480) << "a selection change alone moved the list";

    // A new document: new category lists, the selection back on "__all__".
    controller.applyPlaylistDocument(manyCategories(), false);
    // Both remembered offsets must go, 480 for movies and 240 for series, which is why each
    // section is checked after the new document.
    settle();
    EXPECT_EQ(offset(), 0);
    controller.selectSection(ContentSection::series);
    settle();
    EXPECT_EQ(offset(), 0);
}

} // namespace
} // namespace nimbral
