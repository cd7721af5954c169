#pragma once

#include <QQuickItem>
#include <QQuickWindow>

namespace nimbral {

// Jumps every Flickable below `root` (the root itself included) that can scroll vertically to `offset`,
// clamped to its own extent, without animation. Nested regions each stop at their own end; a region with
// nothing to scroll stays as it is, and an offset of 0 or less changes nothing. The number of regions moved.
int scrollFlickablesUnder(QQuickItem *root, double offset);

// Moves the window's keyboard focus to the next item of its tab chain, the way a Tab press would; false
// when no item has focus or the chain has no other item.
bool moveFocusLikeTab(QQuickWindow &window);

} // namespace nimbral
