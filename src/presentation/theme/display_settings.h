#pragma once

#include "presentation/theme/provided_singleton.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

struct DisplayPreferences {
    double textScale = 1.0;
    bool reduceMotion = false;

    bool operator==(const DisplayPreferences &) const = default;
};

// The values of NIMBRAL_TEXT_SCALE (a positive finite number) and NIMBRAL_REDUCE_MOTION ("1", "true", "yes"
// or "on", any case); anything else keeps the default.
DisplayPreferences parseDisplayPreferences(const QString &textScale, const QString &reduceMotion);
DisplayPreferences displayPreferencesFromEnvironment();

// The application-wide text scale and reduced-motion switch (Linux offers no platform setting for either).
// Items read them through the attached Display, which lets a subtree override them.
class DisplaySettings : public QObject, public ProvidedSingleton<DisplaySettings> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    explicit DisplaySettings(const DisplayPreferences &initial = {}, QObject *parent = nullptr);

    double textScale() const { return m_values.textScale; }
    void setTextScale(double scale);
    bool reduceMotion() const { return m_values.reduceMotion; }
    void setReduceMotion(bool reduce);

signals:
    void textScaleChanged();
    void reduceMotionChanged();

private:
    DisplayPreferences m_values;
};

} // namespace nimbral
