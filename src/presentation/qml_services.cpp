/*
 * Publishes the display settings and the L10nBridge through static provide calls for as long as a
 * QmlServices lives, and sets the palette and font families application-wide.
 */
#include "presentation/qml_services.h"

#include "presentation/theme/text_styles.h"
#include "presentation/theme/theme.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>

namespace nimbral {

QmlServices::QmlServices(const QLocale &locale, const DisplayPreferences &display)
    : m_displaySettings(display), m_l10n(locale) {
    DisplaySettings::provide(&m_displaySettings);
    L10nBridge::provide(&m_l10n);
}

// The body runs before the members are destroyed, so both pointers are withdrawn while the objects
// behind them still exist.
QmlServices::~QmlServices() {
    DisplaySettings::provide(nullptr);
    L10nBridge::provide(nullptr);
}

void QmlServices::prepareEngine(QQmlEngine &engine) {
    // The module's qmldir lives in the program's resources under /Nimbral.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QGuiApplication::setPalette(Theme::controlsPalette());
    QFont font = QGuiApplication::font();
    font.setFamilies(themeFontFamilies());
    QGuiApplication::setFont(font);
}

} // namespace nimbral
