#pragma once

#include "presentation/theme/text_styles.h"
#include "presentation/theme/theme_enums.h"

#include <QColor>
#include <QMetaType>
#include <QtQmlIntegration>

namespace nimbral {

struct ButtonState {
    bool enabled = true;
    bool hovered = false;
    bool focused = false;
    bool pressed = false; // a scroll-bar thumb being dragged
    bool checked = false; // a switch that is on
};

// Colours of one control in one state. Buttons use foreground, background and side; a switch uses thumb,
// background (track), side (track outline) and foreground (the check or cross on the thumb); a scroll bar
// uses thumb. A side width of 0 draws no side.
struct ControlColors {
    Q_GADGET
    QML_VALUE_TYPE(controlColors)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor side MEMBER side CONSTANT)
    Q_PROPERTY(double sideWidth MEMBER sideWidth CONSTANT)
    Q_PROPERTY(QColor thumb MEMBER thumb CONSTANT)

public:
    QColor foreground = Qt::transparent;
    QColor background = Qt::transparent;
    QColor side = Qt::transparent;
    double sideWidth = 0;
    QColor thumb = Qt::transparent;

    bool operator==(const ControlColors &) const = default;
};

// The state tables of the controls: within each colour the first matching state wins.
ControlColors colorsFor(ButtonKind kind, const ButtonState &state);

// Text style, paddings and corner radius of a button kind.
struct ButtonMetrics {
    Q_GADGET
    QML_VALUE_TYPE(buttonMetrics)
    Q_PROPERTY(int labelRole READ labelRoleValue CONSTANT)
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(double paddingVertical MEMBER paddingVertical CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)

public:
    TextRole labelRole = TextRole::ButtonLabel;
    double paddingHorizontal = 0;
    double paddingVertical = 0;
    double radius = 0;

    int labelRoleValue() const { return static_cast<int>(labelRole); }
    bool operator==(const ButtonMetrics &) const = default;
};

ButtonMetrics buttonMetrics(ButtonKind kind);

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::ControlColors)
Q_DECLARE_METATYPE(nimbral::ButtonMetrics)
