#pragma once

#include "core/async/run_detached.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/details/details_page_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral::testing {

// A details page's view model over the controller on fakes, in English: arrange the controller, make the
// page, then let each change reach it with settle().
class DetailsPageFixture : public ::testing::Test {
protected:
    void TearDown() override {
        spinUntil([] { return async::runningDetachedTasks() == 0; });
    }

    // Lets the controller's notifications and the page's posted rebuild run.
    static void settle(DetailsPageViewModel &page) {
        ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0 && !page.isRecomputePending(); }));
    }
    void notifyAndSettle(DetailsPageViewModel &page) {
        emit rig.controller().changed();
        settle(page);
    }

    ControllerRig rig;
    HomeScreenState homeState;
    L10nBridge l10n{QLocale(QLocale::English)};
    const AppLocalizations &en = l10n.localizations();
};

} // namespace nimbral::testing
