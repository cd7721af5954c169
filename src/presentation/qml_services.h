#pragma once

#include "presentation/theme/display_settings.h"
#include "presentation/theme/l10n_bridge.h"

#include <QLocale>

class QQmlEngine;

namespace nimbral {

// The C++ objects that Nimbral QML reaches as singletons, built before the engine and provided to it for
// their lifetime; a program holds one at a time.
class QmlServices {
public:
    // Raises UnsupportedLocaleError when the locale's language has no table.
    QmlServices(const QLocale &locale, const DisplayPreferences &display);
    ~QmlServices();
    QmlServices(const QmlServices &) = delete;
    QmlServices &operator=(const QmlServices &) = delete;

    DisplaySettings &displaySettings() { return m_displaySettings; }
    L10nBridge &l10n() { return m_l10n; }

    // Lets the engine find the module and gives the theme's palette and font families to the controls
    // the theme does not draw itself.
    static void prepareEngine(QQmlEngine &engine);

private:
    DisplaySettings m_displaySettings;
    L10nBridge m_l10n;
};

} // namespace nimbral
