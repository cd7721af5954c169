#pragma once

#include <QCoro/QCoroTask>

namespace nimbral {

// Native fullscreen of the main window. UI thread only. Callers await each step and may ignore its
// failure: the view-mode flags never depend on it.
class NativeFullscreen {
public:
    virtual ~NativeFullscreen() = default;

    virtual QCoro::Task<> showFullScreen() = 0;
    virtual QCoro::Task<> showNormal() = 0;
};

} // namespace nimbral
