#pragma once

#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/workspace_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"

#include <QVariantMap>

namespace nimbral::testing {

// What HomeScreen.qml is built with besides its state: a controller on fakes, the dialog router and the
// workspace view model. Build it after the QML services, whose language bridge it follows.
struct HomeScreenParts {
    HomeScreenParts(HomeScreenState &home, L10nBridge &l10n)
        : controller(rig.build()), router(home), workspace(controller, home, l10n) {}

    // The screen's required properties, its state included.
    QVariantMap properties(HomeScreenState &home) {
        return {{"homeState", QVariant::fromValue(&home)},
                {"workspace", QVariant::fromValue(&workspace)},
                {"dialogRouter", QVariant::fromValue(&router)}};
    }

    ControllerRig rig;
    PlayerControllerPeer &controller;
    DialogRouter router;
    WorkspaceViewModel workspace;
};

} // namespace nimbral::testing
