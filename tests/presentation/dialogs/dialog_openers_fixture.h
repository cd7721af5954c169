#pragma once

#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <optional>

namespace nimbral::testing {

// The home screen's dialog openers over a controller on fakes, in English, with a router that shows nothing:
// a test reaches each dialog's view model through the router's top request. Tear-down closes what is open
// and lets the detached work end.
class DialogOpenersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        controller = &rig.build();
        openers.emplace(*controller, home, router, *l10n, *rig.timers);
    }

    void TearDown() override {
        rig.vault->script.releaseAll();
        while (router.isAnyOpen())
            router.closeTop();
        spinUntil([] { return async::runningDetachedTasks() == 0; });
    }

    // The view model of the topmost dialog, or null.
    template <typename ViewModel> ViewModel *topViewModel() const {
        const DialogRequest *top = host.top();
        return top ? qobject_cast<ViewModel *>(top->viewModel.get()) : nullptr;
    }

    ControllerRig rig;
    PlayerControllerPeer *controller = nullptr;
    std::optional<L10nBridge> l10n{QLocale(QLocale::English)};
    HomeScreenState home;
    DialogRouter router{home};
    FakeDialogPresenter host{router};
    std::optional<HomeScreenDialogs> openers;
};

} // namespace nimbral::testing
