#pragma once

#include "infrastructure/desktop/native_fullscreen.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

namespace nimbral::testing {

// Records "showFullScreen" and "showNormal" in order, runs `onCall` inside each, and fails every call
// while `failing` is set.
class FakeNativeFullscreen final : public NativeFullscreen {
public:
    QCoro::Task<> showFullScreen() override { return _call(QStringLiteral("showFullScreen")); }
    QCoro::Task<> showNormal() override { return _call(QStringLiteral("showNormal")); }

    QStringList calls;
    bool failing = false;
    std::function<void(const QString &)> onCall;

private:
    QCoro::Task<> _call(QString name) {
        calls.append(name);
        if (onCall) onCall(name);
        if (failing) throw std::runtime_error("no native window");
        co_return;
    }
};

} // namespace nimbral::testing
