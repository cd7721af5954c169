/*
 * Supplies a browser opener that launches nothing: a call ignores its address, logs one warning
 * and finishes with false, without waiting on anything.
 */
#include "presentation/dialogs/account/browser_launcher_stand_in.h"

#include "core/logging/safe_logger.h"
#include "presentation/screens/app_identity.h"

namespace nimbral {

AccountDeviceViewModel::BrowserOpener browserLauncherStandIn(SafeLogger &logger) {
    SafeLogger *log = &logger;
    return [log](QUrl) -> QCoro::Task<bool> {
        log->warning(app_identity::lifecycleLogTag(),
                     QStringLiteral("No browser launcher yet; the link was not opened."));
        co_return false;
    };
}

} // namespace nimbral
