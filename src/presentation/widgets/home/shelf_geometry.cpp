/*
 * Computes the shelf's sizes and wheel movement as pure functions.
 */
#include "presentation/widgets/home/shelf_geometry.h"

#include <algorithm>
#include <cmath>

namespace nimbral::ShelfGeometry {

int stripHeight(double textScale) {
    const double s = std::clamp(textScale, 1.0, 1.5);
    // Scale 1.0 gives 196, 1.25 gives 219 and 1.5 gives 242.
    return static_cast<int>(std::lround((s - 1.0) * 92.0 + 196.0));
}

double cardWidth(double availableWidth) {
    if (availableWidth >= 460) return 392;
    // A width of 400 gives 376, while 320 would give 296 and is raised to 300.
    return std::clamp(availableWidth - 24, 300.0, 392.0);
}

double wheelStep(double dx, double dy) {
    return std::abs(dx) > std::abs(dy) ? dx : dy;
}

std::optional<double> wheelTarget(double offset, double dx, double dy, double minOffset, double maxOffset) {
    const double step = wheelStep(dx, dy);
    if (step == 0) return std::nullopt;
    // std::clamp needs ordered bounds, so a maximum below the minimum collapses to the minimum.
    const double target = std::clamp(offset + step, minOffset, std::max(minOffset, maxOffset));
    if (target == offset) return std::nullopt;
    return target;
}

} // namespace nimbral::ShelfGeometry
