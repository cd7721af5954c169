#include "presentation/screens/shortcut_router.h"

#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/fake_native_fullscreen.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/interaction_key_hook.h"
#include "presentation/screens/shortcut_actions.h"
#include "presentation/screens/view_mode_controller.h"
#include "presentation/screens/workspace_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using testing::spinUntil;

// The home screen with its shortcuts and interaction hook on the window, a movie playing on a controller
// on fakes, and a stand-in stage pane holding a text field, a theme button, a popup and a tooltip.
class ShortcutRouterQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        if (IsSkipped()) return;
        controller = &rig.build();
        controller->_applyLoadedPlaylist(
            testing::DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("News")).build(), false, false,
            false);
        controller->m_activeVodContext = testing::movieContext();
        rig.engine.publish(testing::snapshotOf(testing::playedChannelOf(*controller->m_activeVodContext),
                                               PlaybackStatus::playing,
                                               {.isLiveStream = false, .duration = std::chrono::minutes(90)}));
        router.emplace(home);
        openers.emplace(*controller, home, *router, services().l10n(), *rig.timers);
        workspace.emplace(*controller, home, services().l10n());
        viewModes.emplace(*controller, home, pip, native);
        actions.emplace(*controller, home, *viewModes, *openers);
        shortcuts.emplace(*controller, home, *router, *actions);
    }

    void TearDown() override {
        hook.reset();
        shortcuts.reset();
        NimbralQmlFixture::TearDown();
    }

    QQuickItem *loadScreen() {
        QQuickItem *root = load(R"(
import QtQuick
import QtQuick.Controls.Basic as C
import Nimbral
Item {
    id: root
    required property HomeScreenState homeState
    required property WorkspaceViewModel workspace
    required property DialogRouter dialogRouter
    required property HomeScreenDialogs dialogs
    property int clicks: 0
    HomeScreen {
        anchors.fill: parent
        homeState: root.homeState
        workspace: root.workspace
        dialogRouter: root.dialogRouter
        dialogs: root.dialogs
        stagePane: Component {
            Item {
                TextInput { objectName: "field"; width: 200; height: 30; text: "abc" }
                FilledButton { objectName: "button"; y: 40; text: "Go"; onClicked: root.clicks += 1 }
                C.Popup { objectName: "menu"; y: 80; width: 100; height: 60 }
                ThemeToolTip { objectName: "tip"; text: "Tip"; delay: 0 }
            }
        }
    }
})",
                                QSize(1280, 800),
                                {{"homeState", QVariant::fromValue(&home)},
                                 {"workspace", QVariant::fromValue(&*workspace)},
                                 {"dialogRouter", QVariant::fromValue(&*router)},
                                 {"dialogs", QVariant::fromValue(&*openers)}});
        if (!root) return nullptr;
        shortcuts->install(view());
        hook.emplace(view(), home);
        return spinUntil([&] { return item("field") != nullptr; }) && waitForFrame() ? root : nullptr;
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view(), Qt::Key(key), modifiers);
    }
    int mutes() const { return rig.engine.script.count("toggleMute"); }
    QQuickItem *stage() { return item("home_stage_focus"); }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    std::optional<DialogRouter> router;
    std::optional<HomeScreenDialogs> openers;
    std::optional<WorkspaceViewModel> workspace;
    SimulatedDesktopPipWindowDelegate pip;
    std::shared_ptr<testing::FakeNativeFullscreen> native = std::make_shared<testing::FakeNativeFullscreen>();
    std::optional<ViewModeController> viewModes;
    std::optional<ShortcutActions> actions;
    std::optional<ShortcutRouter> shortcuts;
    std::optional<InteractionKeyHook> hook;
};

TEST_F(ShortcutRouterQmlTest, AFocusedFieldKeepsItsKeysAndEscapeHandsTheFocusToTheStage) {
    ASSERT_NE(loadScreen(), nullptr);
    auto *field = item("field");
    field->forceActiveFocus();
    field->setProperty("cursorPosition", 3);
    key(Qt::Key_Space);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abc "));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 2);
    QMetaObject::invokeMethod(field, "selectAll");
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), QString()) << "Ctrl+X cut the text";
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_FALSE(router->isAnyOpen()) << "and opened no dialog";
    EXPECT_EQ(rig.engine.script.count("togglePlayPause") + rig.engine.script.count("pause"), 0);
    EXPECT_EQ(rig.engine.script.count("seek"), 0);
    EXPECT_EQ(rig.engine.script.count("setVolume"), 0);

    key(Qt::Key_Escape);
    EXPECT_EQ(view().activeFocusItem(), stage());
    // Now the stage has the focus: the keys act.
    key(Qt::Key_Space);
    EXPECT_TRUE(
        spinUntil([&] { return rig.engine.script.count("pause") + rig.engine.script.count("togglePlayPause") == 1; }));
}

TEST_F(ShortcutRouterQmlTest, SpaceActivatesAFocusedButtonInsteadOfPausing) {
    ASSERT_NE(loadScreen(), nullptr);
    item("button")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return view().rootObject()->property("clicks").toInt() == 1; }));
    EXPECT_EQ(rig.engine.script.count("pause") + rig.engine.script.count("togglePlayPause"), 0);
}

TEST_F(ShortcutRouterQmlTest, APopupOverTheScreenTurnsEveryBindingOffButATooltipDoesNot) {
    ASSERT_NE(loadScreen(), nullptr);
    QObject *tip = view().rootObject()->findChild<QObject *>("tip");
    ASSERT_NE(tip, nullptr);
    tip->setProperty("visible", true);
    ASSERT_TRUE(spinUntil([&] { return tip->property("opened").toBool(); }));
    key(Qt::Key_M);
    EXPECT_EQ(mutes(), 1) << "a tooltip leaves the shortcuts on";
    tip->setProperty("visible", false);

    QObject *menu = view().rootObject()->findChild<QObject *>("menu");
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }));
    for (const int k : {Qt::Key_M, Qt::Key_Up, Qt::Key_T, Qt::Key_F11})
        key(k);
    key(Qt::Key_K, Qt::ControlModifier);
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(mutes(), 1);
    EXPECT_EQ(rig.engine.script.count("setVolume"), 0);
    EXPECT_FALSE(controller->isTheaterMode());
    EXPECT_FALSE(controller->isFullscreen());
    EXPECT_FALSE(router->isAnyOpen());
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(spinUntil([&] { return !menu->property("visible").toBool(); }));
    key(Qt::Key_M);
    EXPECT_EQ(mutes(), 2);
}

TEST_F(ShortcutRouterQmlTest, TheDialogKeysOpenTheirDialogsAndTheOpenDialogStopsTheKeys) {
    ASSERT_NE(loadScreen(), nullptr);
    struct Case {
        int key;
        const char *dialog;
    };
    const Case cases[] = {{Qt::Key_K, "global_search_dialog"},
                          {Qt::Key_O, "PlaylistImportDialog"},
                          {Qt::Key_X, "XtreamLoginDialog"},
                          {Qt::Key_D, "DirectStreamDialog"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        const qint64 interactions = home.interactionCount();
        key(c.key, Qt::ControlModifier);
        QObject *dialog = nullptr;
        ASSERT_TRUE(spinUntil(
            [&] { return (dialog = view().contentItem()->findChild<QObject *>(QString::fromLatin1(c.dialog))); }));
        EXPECT_TRUE(home.isTrackedDialogOpen());
        EXPECT_GE(home.interactionCount() - interactions, 2) << "the key press and the opening";
        key(Qt::Key_M);
        EXPECT_EQ(mutes(), 0) << "the open dialog switches the shortcuts off";
        router->closeTop();
        ASSERT_TRUE(spinUntil([&] { return !router->isAnyOpen(); }));
    }
}

} // namespace
} // namespace nimbral
