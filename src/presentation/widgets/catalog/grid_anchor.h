#pragma once

#include "presentation/widgets/catalog/poster_grid_geometry.h"

#include <cstdint>
#include <optional>

namespace nimbral::GridAnchor {

// What a poster grid remembers across relayouts so the item at the top of the view stays there.
struct State {
    std::optional<int> lastColumnCount;       // P
    std::optional<double> lastRowStride;      // Q
    std::optional<int64_t> anchorItemIndex;   // the item kept at the top
    std::optional<double> lastAnchoredOffset; // the offset anchoring last set or recorded
};

struct Relayout {
    bool newItemList = false; // another list object than at the previous layout
    int64_t itemCount = 0;    // C
    bool scrollAttached = false;
    double scrollOffset = 0; // o
    double viewportHeight = 0;
};

inline constexpr double kTopSlack = 19;         // offsets up to here anchor item 0 and stay
inline constexpr double kUnscrolledSlack = 1.5; // an offset this close to the anchored one was not scrolled
inline constexpr double kStrideSlack = 0.5;     // stride changes up to this, same columns, move nothing

// Records the new geometry and, when the columns or the row stride changed under the same list, returns the
// offset that puts the anchor item's row at the top (to be set before the grid lays out). None leaves the
// offset alone.
std::optional<double> relayout(State &state, const PosterGridGeometry::Metrics &metrics, const Relayout &in);

// After the frame: the target clamped to the grid's real extent, recorded; returns where to jump when the
// position is more than 0.5 away from it.
std::optional<double> settle(State &state, double target, double realMaxOffset, double currentOffset);

// A change of the active source forgets everything.
void reset(State &state);

} // namespace nimbral::GridAnchor
