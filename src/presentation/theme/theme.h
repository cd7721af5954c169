#pragma once

#include "presentation/theme/control_colors.h"
#include "presentation/theme/theme_enums.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

namespace nimbral {

// The one dark theme as QML sees it: palette roles, text styles, control states and motion. Stateless;
// a language change leaves it alone.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor canvas READ canvas CONSTANT)
    Q_PROPERTY(QColor chrome READ chrome CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor hover READ hover CONSTANT)
    Q_PROPERTY(QColor accentTinted READ accentTinted CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentHighlight READ accentHighlight CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor focusOverlay READ focusOverlay CONSTANT)
    Q_PROPERTY(QColor hoverOverlay READ hover CONSTANT)
    Q_PROPERTY(QColor dividerColor READ hairline CONSTANT)
    Q_PROPERTY(double dividerThickness MEMBER dividerThickness CONSTANT)
    Q_PROPERTY(double dividerSpace MEMBER dividerSpace CONSTANT)
    Q_PROPERTY(QColor selectionColor READ selectionColor CONSTANT)
    Q_PROPERTY(QColor selectionHandleColor READ accent CONSTANT)
    Q_PROPERTY(double scrollBarThickness MEMBER scrollBarThickness CONSTANT)
    Q_PROPERTY(double scrollBarRadius MEMBER scrollBarRadius CONSTANT)
    Q_PROPERTY(double sliderTrackHeight MEMBER sliderTrackHeight CONSTANT)
    Q_PROPERTY(double sliderThumbRadius MEMBER sliderThumbRadius CONSTANT)
    Q_PROPERTY(QColor sliderActiveTrack READ accent CONSTANT)
    Q_PROPERTY(QColor sliderInactiveTrack READ outline CONSTANT)
    Q_PROPERTY(QColor sliderThumb READ primaryText CONSTANT)
    Q_PROPERTY(QColor sliderPressOverlay READ sliderPressOverlay CONSTANT)
    Q_PROPERTY(QColor tooltipBackground READ raised CONSTANT)
    Q_PROPERTY(QColor tooltipBorder READ outline CONSTANT)
    Q_PROPERTY(double tooltipRadius MEMBER tooltipRadius CONSTANT)
    Q_PROPERTY(QColor tooltipShadowColor READ tooltipShadowColor CONSTANT)
    Q_PROPERTY(double tooltipShadowOffset MEMBER tooltipShadowOffset CONSTANT)
    Q_PROPERTY(double tooltipShadowBlur MEMBER tooltipShadowBlur CONSTANT)
    Q_PROPERTY(QColor dialogBackground READ surface CONSTANT)
    Q_PROPERTY(QColor dialogBorder READ outline CONSTANT)
    Q_PROPERTY(double dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(QColor brandGradientStart READ brandGradientStart CONSTANT)
    Q_PROPERTY(QColor brandGradientEnd READ brandGradientEnd CONSTANT)

public:
    explicit Theme(QObject *parent = nullptr);
    static Theme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    Q_INVOKABLE QFont font(int role, double scale) const;
    Q_INVOKABLE double lineHeight(int role, double scale) const;
    // For the sizes a view states itself rather than through a text role.
    Q_INVOKABLE QFont fontAt(double size, int weight, double scale, double letterSpacing = 0) const;
    Q_INVOKABLE QColor textColor(int role) const;
    // The font's own ascent, where a line of its letters alone has its baseline.
    Q_INVOKABLE static double ascent(const QFont &font);
    // The width of one line of the text in the font, uncut: a text item cut with an ellipsis reports less.
    Q_INVOKABLE static double lineWidth(const QString &text, const QFont &font);
    // How much lower than the font's own ascent a text's first line stands its letters, when the fallback fonts
    // some of them (or a direction mark) take reach higher. The first line is laid out as a text of that width and
    // wrap mode lays it out, and only from a short start of the text, so a long text costs no more than a short one.
    // What a display text holds of a value: a long one is cut with an ellipsis, so no view lays out more than it
    // has room for, whoever wrote the value.
    Q_INVOKABLE static QString shownText(const QString &value);
    Q_INVOKABLE static double firstLineDrop(const QString &text, const QFont &font, double width, int wrapMode);
    Q_INVOKABLE nimbral::ControlColors buttonColors(int kind, bool hovered, bool focused, bool enabled,
                                                    bool pressed = false, bool checked = false) const;
    Q_INVOKABLE nimbral::ButtonMetrics buttonMetrics(int kind) const;
    Q_INVOKABLE QString buildBadgeText(bool compact) const;
    // 0 under reduced motion, so an animation jumps to its end value.
    Q_INVOKABLE static int duration(int milliseconds, bool reduceMotion);

    // The colour roles handed to the Basic style, for controls the theme does not draw itself.
    static QPalette controlsPalette();

    static QColor canvas();
    static QColor chrome();
    static QColor surface();
    static QColor raised();
    static QColor hover();
    static QColor accentTinted();
    static QColor hairline();
    static QColor outline();
    static QColor accent();
    static QColor accentHighlight();
    static QColor onAccent();
    static QColor primaryText();
    static QColor secondaryText();
    static QColor muted();
    static QColor warning();
    static QColor error();
    static QColor success();
    static QColor focusOverlay();
    static QColor selectionColor();
    static QColor sliderPressOverlay();
    static QColor tooltipShadowColor();
    static QColor brandGradientStart();
    static QColor brandGradientEnd();

    const double dividerThickness = 1;
    const double dividerSpace = 1;
    const double scrollBarThickness = 6;
    const double scrollBarRadius = 3;
    const double sliderTrackHeight = 4;
    const double sliderThumbRadius = 6;
    const double tooltipRadius = 6;
    const double tooltipShadowOffset = 4;
    const double tooltipShadowBlur = 10;
    const double dialogRadius = 12;
};

} // namespace nimbral
