#include "presentation/screens/shortcut_router.h"

#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/fake_native_fullscreen.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/shortcut_actions.h"
#include "presentation/screens/shortcut_focus.h"
#include "presentation/screens/view_mode_controller.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::kNoFocus;
using testing::kSearchField;
using testing::liveChannel;
using testing::runTask;
using testing::spinUntil;

// The shortcuts over a controller on fakes, a dialog router that shows nothing and the simulated window.
class ShortcutRouterTest : public ::testing::Test {
protected:
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, FocusInfo focus = kNoFocus,
               bool isRepeat = false) {
        return shortcuts.handleKey({key, modifiers}, isRepeat, focus);
    }
    void loadPlaylist() {
        controller._applyLoadedPlaylist(
            testing::DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("News")).build(), false, false,
            false);
    }
    void play(ChannelPtr channel, PlaybackStatus status, const PlaybackSnapshot::Changes &more = {}) {
        rig.engine.publish(testing::snapshotOf(std::move(channel), status, more));
    }
    // Lets detached actions and queued focus requests run.
    void settle() {
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    HomeScreenState home;
    L10nBridge l10n{QLocale(QLocale::English)};
    DialogRouter router{home};
    testing::FakeDialogPresenter presenter{router};
    HomeScreenDialogs dialogs{controller, home, router, l10n, *rig.timers};
    SimulatedDesktopPipWindowDelegate pip;
    std::shared_ptr<testing::FakeNativeFullscreen> native = std::make_shared<testing::FakeNativeFullscreen>();
    ViewModeController viewModes{controller, home, pip, native};
    ShortcutActions actions{controller, home, viewModes, dialogs};
    ShortcutRouter shortcuts{controller, home, router, actions};
};

TEST_F(ShortcutRouterTest, TheActionsTheGuardsLetThroughChangeOnlyWhatTheyShould) {
    loadPlaylist();
    play(liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);

    // T in fullscreen: taken, theater unchanged.
    controller.setFullscreen(true);
    const qint64 interactions = home.interactionCount();
    EXPECT_TRUE(press(Qt::Key_T));
    EXPECT_FALSE(controller.isTheaterMode());
    EXPECT_EQ(home.interactionCount(), interactions);
    controller.setFullscreen(false);
    EXPECT_TRUE(press(Qt::Key_T));
    EXPECT_TRUE(controller.isTheaterMode());
    EXPECT_EQ(home.interactionCount(), interactions + 1);

    // Ctrl+R while an import loads: taken, nothing runs.
    controller.m_activeSourceId = QStringLiteral("src_1");
    controller.m_isPlaylistLoading = true;
    EXPECT_TRUE(press(Qt::Key_R, Qt::ControlModifier));
    settle();
    EXPECT_EQ(controller.seams.count("refreshCurrentSource"), 0);
    controller.m_isPlaylistLoading = false;
    controller.refreshResult = true;
    EXPECT_TRUE(press(Qt::Key_R, Qt::ControlModifier));
    settle();
    EXPECT_EQ(controller.seams.callsOf("refreshCurrentSource"), QStringList{"refreshCurrentSource(silent=false)"});

    // Held Arrow Up: 5 more for every repeat, up to 100.
    runTask(controller.setVolume(85));
    for (int repeat = 0; repeat < 4; ++repeat)
        EXPECT_TRUE(press(Qt::Key_Up, Qt::NoModifier, kNoFocus, repeat > 0));
    settle();
    EXPECT_EQ(rig.engine.script.callsOf("setVolume"),
              (QStringList{"setVolume(85)", "setVolume(90)", "setVolume(95)", "setVolume(100)", "setVolume(100)"}));
}

TEST_F(ShortcutRouterTest, EscapeFirstLeavesTheFieldThenWorksThroughTheViewsInOrder) {
    loadPlaylist();
    play(liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing);
    controller.toggleTheaterMode();
    controller.setFullscreen(true);
    const qint64 interactions = home.interactionCount();

    EXPECT_TRUE(press(Qt::Key_Escape, Qt::NoModifier, kSearchField));
    settle();
    EXPECT_TRUE(controller.isFullscreen()) << "in a search field Escape only moves the focus";
    EXPECT_TRUE(controller.isTheaterMode());
    EXPECT_EQ(home.interactionCount(), interactions);

    EXPECT_TRUE(press(Qt::Key_Escape));
    settle();
    EXPECT_FALSE(controller.isFullscreen());
    EXPECT_TRUE(controller.isTheaterMode()) << "one view at a time";
    EXPECT_EQ(native->calls, QStringList{"showNormal"});

    EXPECT_TRUE(press(Qt::Key_Escape));
    settle();
    EXPECT_FALSE(controller.isTheaterMode());

    // Picture-in-picture comes before everything else and gives the stage back on live TV.
    controller.setFullscreen(true);
    runTask(viewModes.toggleDesktopPip());
    controller.selectSection(ContentSection::tvGuide);
    EXPECT_TRUE(press(Qt::Key_Escape));
    settle();
    EXPECT_FALSE(controller.isDesktopPipMode());
    EXPECT_EQ(pip.exitCount(), 1);
    EXPECT_EQ(controller.selectedSection(), ContentSection::liveTv);
    EXPECT_EQ(home.interactionCount(), interactions + 5);
}

TEST_F(ShortcutRouterTest, CtrlFLeavesTheDedicatedPlayerAndKeepsTheSectionItReturnsTo) {
    loadPlaylist();
    controller.m_activeVodContext = testing::movieContext();
    play(testing::playedChannelOf(*controller.m_activeVodContext), PlaybackStatus::playing);
    controller.m_isDedicatedPlaybackOpen = true;
    controller.m_dedicatedPlaybackReturnSection = ContentSection::movies;
    controller.m_dedicatedPlaybackReturnsToHome = true;
    controller.m_isHomeOpen = true;
    controller.seams.hold("_commitActiveVodProgress");

    EXPECT_TRUE(press(Qt::Key_F, Qt::ControlModifier));
    EXPECT_EQ(controller.seams.waiting("_commitActiveVodProgress"), 1) << "the player is being left";
    EXPECT_TRUE(controller.isHomeOpen()) << "no section change while the player was open";
    controller.seams.release("_commitActiveVodProgress");
    settle();
    EXPECT_FALSE(controller.isDedicatedPlaybackOpen());
    EXPECT_EQ(controller.selectedSection(), ContentSection::movies);
    EXPECT_TRUE(controller.isHomeOpen()) << "the player returned to the dashboard it came from";

    // Without the player, the dashboard gives way to the section, and fullscreen and theater go.
    controller.setFullscreen(true);
    EXPECT_TRUE(press(Qt::Key_F, Qt::ControlModifier));
    settle();
    EXPECT_FALSE(controller.isHomeOpen());
    EXPECT_FALSE(controller.isFullscreen());
    EXPECT_EQ(native->calls, (QStringList{"showNormal"}));
}

} // namespace
} // namespace nimbral
