#pragma once

#include "infrastructure/desktop/native_fullscreen.h"

#include <QWindow>

namespace nimbral {

// Fullscreen of the window registered with DesktopWindowHost; nothing happens without one. Leaving gives
// back the maximized state the window had when it entered.
class WindowNativeFullscreen final : public NativeFullscreen {
public:
    QCoro::Task<> showFullScreen() override;
    QCoro::Task<> showNormal() override;

private:
    bool m_wasMaximized = false;
};

} // namespace nimbral
