/*
 * Turns the application window's size and the user's text scale into the settings window's size,
 * padding and sidebar width, with plain functions that hold no state.
 */
#include "presentation/dialogs/settings/settings_window_geometry.h"

#include <algorithm>

namespace nimbral {
namespace {

constexpr double kSideMargin = 20;
constexpr double kTopBottomMargin = 18;

} // namespace

SettingsWindowGeometry computeSettingsWindowGeometry(double windowWidth, double windowHeight, double textScale) {
    SettingsWindowGeometry geometry;
    const double width = std::clamp(windowWidth * 0.92, 680.0, 1080.0);
    const double height = std::clamp(windowHeight * 0.9, 480.0, 780.0);
    // Compact follows the clamped width, before the window margins cut it further.
    geometry.compact = width < 780;
    // A 700 by 500 window clamps to 680 by 480 first, then the margins cut it to 660 by 464.
    geometry.width = std::max(0.0, std::min(width, windowWidth - 2 * kSideMargin));
    geometry.height = std::max(0.0, std::min(height, windowHeight - 2 * kTopBottomMargin));
    geometry.pagePadding = geometry.compact ? 18 : 24;
    geometry.sidebarWidth = (geometry.compact ? 204 : 238) * std::clamp(textScale, 1.0, 1.35);
    return geometry;
}

bool isSettingsDropdownStacked(double availableWidth, double textScale) {
    // The second test stacks any row once the scale passes 1.125.
    return availableWidth < 540 || 16 * textScale > 18;
}

} // namespace nimbral
