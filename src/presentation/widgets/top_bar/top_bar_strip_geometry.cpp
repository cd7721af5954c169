/*
 * Arithmetic for the scrolling strip, with no state of its own. New offsets are clamped to
 * 0..maxOffset, and the same half-pixel slack serves the fade tests, the wheel and the reveal, so
 * a rounding error neither shows a fade nor counts as a move.
 */
#include "presentation/widgets/top_bar/top_bar_strip_geometry.h"

#include <algorithm>
#include <cmath>

namespace nimbral::TopBarStripGeometry {
namespace {

constexpr double kSlack = 0.5;

double clampOffset(double offset, double maxOffset) {
    // std::clamp needs its lower bound not to exceed the upper one, so a negative maxOffset is
    // raised to 0.
    return std::clamp(offset, 0.0, std::max(0.0, maxOffset));
}

} // namespace

bool continuesBeforeStart(double offset) {
    return offset > kSlack;
}

bool continuesPastEnd(double offset, double maxOffset) {
    return offset < maxOffset - kSlack;
}

std::optional<double> wheelTarget(double offset, double maxOffset, double dx, double dy, bool rightToLeft) {
    if (!(maxOffset > 0)) return std::nullopt;
    // In a right-to-left UI the start lies on the right, so dx = 30 with dy = 0 gives a step of
    // -30, towards the start.
    const double step = std::abs(dy) >= std::abs(dx) ? dy : (rightToLeft ? -dx : dx);
    if (step == 0) return std::nullopt;
    const double target = clampOffset(offset + step, maxOffset);
    if (std::abs(target - offset) <= kSlack) return std::nullopt;
    return target;
}

double revealOffset(double offset, double maxOffset, double viewport, double itemStart, double itemEnd) {
    maxOffset = std::max(0.0, maxOffset);
    offset = clampOffset(offset, maxOffset);
    const double clearFrom = offset + (continuesBeforeStart(offset) ? kFadeWidth : 0);
    const double clearTo = offset + viewport - (continuesPastEnd(offset, maxOffset) ? kFadeWidth : 0);
    if (itemStart >= clearFrom - kSlack && itemEnd <= clearTo + kSlack) return offset;
    // Moved towards the start, a target of at most the slack has no start fade; towards the end likewise.
    const double showingStart = itemStart - kFadeWidth;
    // With offset 100, maxOffset 300, viewport 200 and a control at 290..340, the clear range is
    // 128..272; the target is min(262, 168) = 168, whose clear range ends at 340.
    const double target =
        itemStart < clearFrom ? showingStart : std::min(showingStart, itemEnd + kFadeWidth - viewport);
    return clampOffset(target, maxOffset);
}

} // namespace nimbral::TopBarStripGeometry
