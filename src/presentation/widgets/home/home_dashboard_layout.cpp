/*
 * Derives the dashboard's margins, column width and card arrangement from the pane width alone.
 */
#include "presentation/widgets/home/home_dashboard_layout.h"

#include <algorithm>

namespace nimbral {

namespace {

constexpr double kMaxContentWidth = 1320;
constexpr double kWideMarginFrom = 1280;
constexpr double kCardRowFrom = 880;

} // namespace

HomeDashboardLayout HomeDashboardLayout::forWidth(double width) {
    HomeDashboardLayout layout;
    layout.sideMargin = width >= kWideMarginFrom ? 44 : 24;
    // A width of 1400 leaves 1400 - 88 = 1312, 1500 is capped at 1320, and below 48 the result is
    // 0 instead of negative.
    layout.contentWidth = std::clamp(width - 2 * layout.sideMargin, 0.0, kMaxContentWidth);
    layout.cardsInRow = width >= kCardRowFrom;
    layout.cardSpacing = layout.cardsInRow ? 18 : 14;
    return layout;
}

} // namespace nimbral
