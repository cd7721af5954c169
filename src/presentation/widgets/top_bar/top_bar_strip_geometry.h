#pragma once

#include <optional>

// Where the top bar's scrolling strip of tabs and chips sits. Offsets count from the strip's start, which lies
// on the right in a right-to-left UI: 0 shows the home button, maxOffset the strip's far end.
namespace nimbral::TopBarStripGeometry {

// Where the strip continues past an edge, this much of that edge fades into the bar.
inline constexpr double kFadeWidth = 28;

// The strip continues past its start or past its end: it can move more than half a pixel that way.
bool continuesBeforeStart(double offset);
bool continuesPastEnd(double offset, double maxOffset);

// Where a wheel moves the strip, or none when it stays. dx and dy are scroll amounts (positive: right and
// down). A vertical wheel moves it towards its end when rolled down, in either direction; a horizontal
// scroll moves it the way it points on screen. The larger delta wins, the vertical one on a tie.
std::optional<double> wheelTarget(double offset, double maxOffset, double dx, double dy, bool rightToLeft);

// The offset nearest to the given one at which the control spanning itemStart..itemEnd lies whole in the
// viewport and clear of both fades. A control wider than that room shows its start.
double revealOffset(double offset, double maxOffset, double viewport, double itemStart, double itemEnd);

} // namespace nimbral::TopBarStripGeometry
