#pragma once

#include <optional>

namespace nimbral::ShelfGeometry {

// Height of the strip of cards for the text scale s, which counts between 1.0 and 1.5.
int stripHeight(double textScale);

// Width of one card when the frame leaves w for its strip.
double cardWidth(double availableWidth);

// The wheel's step along the strip: the horizontal delta when it is the larger one, else the vertical one.
double wheelStep(double dx, double dy);

// Where a wheel event moves the strip, or none when it stays (no step, or already at the end).
std::optional<double> wheelTarget(double offset, double dx, double dy, double minOffset, double maxOffset);

} // namespace nimbral::ShelfGeometry
