#pragma once

#include <QColor>
#include <QRgb>
#include <QtMath>

namespace nimbral::palette {

// The dark theme's named colours; other code refers to them by these role names.
inline constexpr QRgb canvas = 0xFF0A0D12;
inline constexpr QRgb chrome = 0xFF10151E;
inline constexpr QRgb surface = 0xFF141A26;
inline constexpr QRgb raised = 0xFF1B2332;
inline constexpr QRgb hover = 0xFF222C3F;
inline constexpr QRgb accentTinted = 0xFF162C3D;
inline constexpr QRgb hairline = 0xFF212B3B;
inline constexpr QRgb outline = 0xFF2E3C52;
inline constexpr QRgb accent = 0xFF22D3EE;
inline constexpr QRgb accentHighlight = 0xFF47DCF2;
inline constexpr QRgb onAccent = 0xFF041318;
inline constexpr QRgb switchThumbOn = 0xFF061118;
inline constexpr QRgb primaryText = 0xFFF1F5F9;
inline constexpr QRgb secondaryText = 0xFFB8C5D6;
inline constexpr QRgb muted = 0xFF8899B0;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb error = 0xFFEF4444;
inline constexpr QRgb success = 0xFF10B981;
inline constexpr QRgb brandGradientStart = 0xFF101928;
inline constexpr QRgb brandGradientEnd = 0xFF18283E;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb white = 0xFFFFFFFF;

// The colour with its alpha set to the fraction, rounded to the nearest of 256 steps.
inline QColor withOpacity(QRgb rgb, double opacity) {
    return QColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb), qRound(opacity * 255.0));
}

inline QColor opaque(QRgb rgb) {
    return QColor::fromRgba(rgb);
}

} // namespace nimbral::palette
