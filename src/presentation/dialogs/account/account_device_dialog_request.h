#pragma once

#include "presentation/dialogs/account/account_device_view_model.h"
#include "presentation/dialogs/dialog_request.h"

#include <memory>

namespace nimbral {

class ClipboardService;
class DialogRouter;
class PlayerController;

// The account and device dialog for `controller` with the intent "playlists", as the router shows it
// (tracked, as the home screen opens it, unless the caller clears `tracked`). Its close button closes it
// through `router`. Without a clipboard nothing is copied; without a browser opener no link opens.
DialogRequest accountDeviceDialogRequest(PlayerController &controller, DialogRouter &router,
                                         std::shared_ptr<ClipboardService> clipboard = nullptr,
                                         AccountDeviceViewModel::BrowserOpener openInBrowser = {});

} // namespace nimbral
