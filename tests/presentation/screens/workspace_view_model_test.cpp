/*
 * Tests the view model that feeds the workspace layout from the controller, the home state and the
 * translations. Stored widths live in the home state, while the view model reports the widths that
 * fit the window. Changes in the controller reach it through a queued recompute, so those tests
 * must turn the event loop before they read. Window size, drags and language take effect at once.
 */
#include "presentation/screens/workspace_view_model.h"

#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;

class WorkspaceViewModelTest : public ::testing::Test {
protected:
    // `rig` owns the controller; the pointer is null until this runs.
    void SetUp() override { controller = &rig.build(); }

    // Replaces the translations that an earlier view model still refers to, so that one must be
    // gone before the next call. The loop over languages keeps to this, as its view model ends
    // with each pass.
    std::unique_ptr<WorkspaceViewModel> viewModel(const QLocale &locale = QLocale(QLocale::English)) {
        l10n = std::make_unique<L10nBridge>(locale);
        return std::make_unique<WorkspaceViewModel>(*controller, homeState, *l10n);
    }

    void loadPlaylist() {
        controller->_applyLoadedPlaylist(
            DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("News")).build(), false, false, false);
    }

    ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState homeState;
    std::unique_ptr<L10nBridge> l10n;
};

TEST_F(WorkspaceViewModelTest, DragsAreStoredInCompactWindowsAndUsedOnceTheWindowIsWide) {
    loadPlaylist();
    // Waits for the playlist before the view model is built, since the checks below read the
    // layout without turning the event loop.
    ASSERT_TRUE(testing::spinUntil([&] { return controller->playlist() != nullptr; }));
    auto vm = viewModel();
    vm->setWindowSize(900, 800);
    ASSERT_TRUE(vm->showChannelList());
    EXPECT_DOUBLE_EQ(vm->sidebarWidth(), 185);
    EXPECT_DOUBLE_EQ(vm->channelListWidth(), 270);

    vm->dragSidebar(500);
    vm->dragChannelList(-1000);
    // 240 + 500 is held at 360 and 350 - 1000 at 260. The shown widths stay at the compact 185 and
    // 270.
    EXPECT_DOUBLE_EQ(homeState.sidebarWidth(), 360);
    EXPECT_DOUBLE_EQ(homeState.channelListWidth(), 260);
    EXPECT_DOUBLE_EQ(vm->sidebarWidth(), 185);
    EXPECT_DOUBLE_EQ(vm->channelListWidth(), 270);

    vm->setWindowSize(700, 800);
    EXPECT_DOUBLE_EQ(vm->sidebarWidth(), 180);
    EXPECT_DOUBLE_EQ(vm->channelListWidth(), 250);

    vm->setWindowSize(1280, 800);
    EXPECT_DOUBLE_EQ(vm->sidebarWidth(), 307.2); // 360 stored, 24 % of the window
    EXPECT_DOUBLE_EQ(vm->channelListWidth(), 260);
    // The 10 is two gaps of 5 px, which leaves 702.8; the height is 800 - 58.
    EXPECT_EQ(vm->stageSize(), QSizeF(1280 - 307.2 - 260 - 10, 742));
}

TEST_F(WorkspaceViewModelTest, AMirroredRowWidensAPaneWhenDraggedLeft) {
    struct Case {
        const char *language;
        double dx;
        double sidebar;
        double channelList;
    };
    // Arabic runs right to left, so the drag's sign is turned: -20 widens 240 to 260 and 350 to
    // 370.
    const Case cases[] = {
        {"en", 20, 260, 370},
        {"en", -20, 220, 330},
        {"ar", -20, 260, 370},
        {"ar", 20, 220, 330},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.dx));
        // The home state is shared by the cases, so each must start from the same widths.
        homeState.setColumnWidths(240, 350);
        auto vm = viewModel(QLocale(QString::fromLatin1(c.language)));
        vm->dragSidebar(c.dx);
        vm->dragChannelList(c.dx);
        EXPECT_DOUBLE_EQ(homeState.sidebarWidth(), c.sidebar);
        EXPECT_DOUBLE_EQ(homeState.channelListWidth(), c.channelList);
    }
}

TEST_F(WorkspaceViewModelTest, NotificationsOfOneTurnRecomputeOnceAndOnlyChangesAreAnnounced) {
    auto vm = viewModel();
    EXPECT_TRUE(vm->showWelcome());
    QSignalSpy layoutChanges(vm.get(), &WorkspaceViewModel::layoutChanged);

    loadPlaylist();
    controller->selectSection(ContentSection::movies);
    EXPECT_TRUE(vm->showWelcome()) << "the recompute is queued";
    ASSERT_TRUE(testing::spinUntil([&] { return layoutChanges.count() > 0; }));
    // One more turn after the first signal, so that a second recompute, if one had been queued,
    // would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutChanges.count(), 1);
    EXPECT_FALSE(vm->showWelcome());
    EXPECT_TRUE(vm->moviesActive());
    EXPECT_FALSE(vm->showChannelList());
    EXPECT_FALSE(vm->stageActive());

    // A notification that moves nothing the workspace shows.
    controller->selectCategory(QStringLiteral("__all__x"));
    // Two turns, so that work queued during the first still runs before the count is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutChanges.count(), 1);
}

TEST_F(WorkspaceViewModelTest, TheHandleTooltipsFollowTheLanguage) {
    auto vm = viewModel();
    EXPECT_EQ(vm->sidebarHandleTooltip(), QStringLiteral("Drag to resize Categories"));
    EXPECT_EQ(vm->channelListHandleTooltip(), QStringLiteral("Drag to resize Channel List"));
    QSignalSpy textChanges(vm.get(), &WorkspaceViewModel::textsChanged);
    l10n->setLocale(QLocale(QLocale::German));
    // Read without turning the event loop: unlike the layout, the texts are announced directly.
    EXPECT_EQ(textChanges.count(), 1);
    EXPECT_EQ(vm->sidebarHandleTooltip(), QStringLiteral("Ziehen, um die Kategorien anzupassen"));
    l10n->setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(vm->channelListHandleTooltip(), QStringLiteral("اسحب لتغيير حجم قائمة القنوات"));
}

} // namespace
} // namespace nimbral
