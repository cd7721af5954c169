#pragma once

#include "infrastructure/desktop/browser_launcher.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace nimbral {

// Opens a trailer in the default browser. A bare video id opens its watch page; only http and https
// addresses reach the launcher.
class ExternalTrailerLauncher {
public:
    // True when the launcher reports success; false for a refused address without starting anything.
    static QCoro::Task<bool> openInDefaultBrowser(BrowserLauncher &launcher, QString address);
};

} // namespace nimbral
