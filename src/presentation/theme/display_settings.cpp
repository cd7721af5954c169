/*
 * Holds the application-wide display preferences and parses their initial values from text.
 * Parsing is kept apart from reading the environment, so it works on any pair of strings. The
 * setters emit only when a value differs, which keeps followers from refreshing for nothing.
 */
#include "presentation/theme/display_settings.h"

#include <cmath>

namespace nimbral {

DisplayPreferences parseDisplayPreferences(const QString &textScale, const QString &reduceMotion) {
    DisplayPreferences preferences;
    bool ok = false;
    const double scale = textScale.trimmed().toDouble(&ok);
    if (ok && std::isfinite(scale) && scale > 0) preferences.textScale = scale;
    const QString flag = reduceMotion.trimmed().toLower();
    preferences.reduceMotion = flag == QLatin1String("1") || flag == QLatin1String("true") ||
                               flag == QLatin1String("yes") || flag == QLatin1String("on");
    return preferences;
}

DisplayPreferences displayPreferencesFromEnvironment() {
    return parseDisplayPreferences(qEnvironmentVariable("NIMBRAL_TEXT_SCALE"),
                                   qEnvironmentVariable("NIMBRAL_REDUCE_MOTION"));
}

DisplaySettings::DisplaySettings(const DisplayPreferences &initial, QObject *parent)
    : QObject(parent), m_values(initial) {}

void DisplaySettings::setTextScale(double scale) {
    if (scale == m_values.textScale) return;
    m_values.textScale = scale;
    emit textScaleChanged();
}

void DisplaySettings::setReduceMotion(bool reduce) {
    if (reduce == m_values.reduceMotion) return;
    m_values.reduceMotion = reduce;
    emit reduceMotionChanged();
}

} // namespace nimbral
