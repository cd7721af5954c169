#pragma once

#include "presentation/dialogs/account/account_device_view_model.h"

namespace nimbral {

class SafeLogger;

// Until the desktop browser launcher lands: logs that nothing was opened (without the address) and
// answers false. The logger must outlive the opener.
AccountDeviceViewModel::BrowserOpener browserLauncherStandIn(SafeLogger &logger);

} // namespace nimbral
