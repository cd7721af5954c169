#pragma once

#include <QString>

namespace nimbral::app_identity {

inline QString displayName() {
    return QStringLiteral("DarezaZuruvo");
}

inline QString versionText() {
    return QStringLiteral("v0.6.0-preview \u2022 Build 20261028.8");
}

// The title the application root gives its window; the native caption set later differs from it.
inline QString applicationTitle() {
    return displayName() + QStringLiteral(" \u2014 ") + versionText();
}

// The log tag of start-up and of the application root.
inline QString lifecycleLogTag() {
    return QStringLiteral("AppLifecycle");
}

} // namespace nimbral::app_identity
