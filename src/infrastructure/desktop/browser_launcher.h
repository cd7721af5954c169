#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace nimbral {

// Opens an address in the user's default browser. Anything but http and https is refused with false.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    virtual QCoro::Task<bool> open(QUrl address) = 0;
};

// `xdg-open` with the address as its only argument, waited for at most 10 s; when it cannot be started,
// the desktop services' own opener decides.
class XdgBrowserLauncher final : public BrowserLauncher {
public:
    QCoro::Task<bool> open(QUrl address) override;
};

bool isBrowserAddress(const QUrl &address);

} // namespace nimbral
