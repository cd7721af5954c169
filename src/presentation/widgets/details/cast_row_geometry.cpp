/*
 * Works out the measurements of the cast row as pure functions: widths, arrow states, scroll
 * targets, visible items and photo size. Nothing is stored, so the caller passes in the current
 * offset and sizes each time.
 */
#include "presentation/widgets/details/cast_row_geometry.h"

#include <algorithm>
#include <cmath>

namespace nimbral::CastRowGeometry {

double availableWidth(std::optional<double> contentWidth, double windowWidth) {
    if (contentWidth && std::isfinite(*contentWidth)) return *contentWidth;
    return windowWidth - kSideMargins;
}

double naturalWidth(int portraits) {
    // Three portraits take 3 × 104 + 2 × 16 = 344; the max keeps an empty row from counting a
    // negative gap.
    return portraits * kItemWidth + std::max(0, portraits - 1) * kItemSpacing;
}

bool overflows(int portraits, double availableWidth) {
    return naturalWidth(portraits) > availableWidth + 2;
}

Arrows arrows(int portraits, bool overflow, bool metricsKnown, bool canScrollBack, bool canScrollForward) {
    Arrows result;
    result.shown = portraits > 0 && (overflow || canScrollBack || canScrollForward);
    result.previousEnabled = metricsKnown && canScrollBack;
    // Until the row is measured, overflow is the only hint that there is more to see.
    result.nextEnabled = metricsKnown ? canScrollForward : overflow;
    return result;
}

ScrollFlags scrollFlags(double offset, double maxOffset) {
    return {offset > 2, offset < maxOffset - 2};
}

std::optional<double> wheelTarget(double offset, double maxOffset, double dx, double dy) {
    // Written as a negation so that a NaN is refused as well.
    if (!(maxOffset > 0)) return std::nullopt;
    const double delta = std::abs(dy) >= std::abs(dx) ? dy : dx;
    if (delta == 0) return std::nullopt;
    const double target = std::clamp(offset + delta, 0.0, maxOffset);
    if (std::abs(target - offset) <= 0.5) return std::nullopt;
    return target;
}

std::optional<double> arrowTarget(double offset, double maxOffset, bool forward) {
    if (!(maxOffset > 0)) return std::nullopt;
    // Unlike the wheel, an arrow at the end of its way still gets a target, equal to the current
    // offset.
    return std::clamp(offset + (forward ? kArrowStep : -kArrowStep), 0.0, maxOffset);
}

int lastVisibleItem(double offset, double viewportWidth) {
    const double end = offset + viewportWidth;
    if (!(end > 0) || !std::isfinite(end)) return -1;
    // Item k starts at k × (width + spacing) and shows when it starts before the viewport's end.
    const double starts = std::ceil(end / (kItemWidth + kItemSpacing));
    // An end of 500 gives ceil(500 / 120) = 5, so item 4, starting at 480, is the last to show.
    // The cap keeps a huge width within the range of int.
    return static_cast<int>(std::min(starts, 1e9)) - 1;
}

int portraitsShown(double viewportWidth) {
    return std::max(1, lastVisibleItem(0, viewportWidth) + 1);
}

double rowHeight(bool anyCharacter, double textScale) {
    return (anyCharacter ? 58 : 42) * textScale + 90;
}

int photoDecodeWidth(double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // A ratio of 1 gives 80, raised to 120; 2 gives 160; 4 gives 320, cut to 240.
    return std::clamp(static_cast<int>(std::lround(ratio * kPortraitDiameter)), 120, 240);
}

} // namespace nimbral::CastRowGeometry
