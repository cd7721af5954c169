/*
 * Works out where a poster grid must scroll when its columns or row stride change, so that the
 * same item stays at the top. relayout() compares the new metrics with those kept in State and
 * returns a target offset, which settle() then limits to the real extent. Both record the offset
 * they chose, and the next relayout() uses it to tell whether the grid was scrolled since.
 */
#include "presentation/widgets/catalog/grid_anchor.h"

#include "core/text/number_text.h"

#include <cmath>

namespace nimbral::GridAnchor {
namespace {

// The first item of the row whose upper edge is at most 1 pixel below the top of the view.
int64_t firstItemOfTopRow(double offset, int previousColumns, double previousStride, int64_t itemCount) {
    const int64_t rows = (itemCount + previousColumns - 1) / previousColumns;
    // With a stride of 300 and 5 columns, 599 past the padding gives floor(600 / 300) = row 2,
    // hence item 10.
    const double row = std::floor((offset - PosterGridGeometry::kPaddingTop + 1) / previousStride);
    const int64_t topRow =
        num::toInt64Checked(num::clamp(row, 0.0, static_cast<double>(std::max<int64_t>(rows - 1, 0)))).value_or(0);
    return num::clamp<int64_t>(topRow * previousColumns, 0, itemCount - 1);
}

} // namespace

std::optional<double> relayout(State &state, const PosterGridGeometry::Metrics &metrics, const Relayout &in) {
    if (in.newItemList) {
        state.anchorItemIndex.reset();
        state.lastAnchoredOffset.reset();
    }
    const std::optional<int> p = state.lastColumnCount;
    const std::optional<double> q = state.lastRowStride;
    // Stored before the early returns below, so the next call compares with this layout.
    state.lastColumnCount = metrics.columns;
    state.lastRowStride = metrics.rowStride;

    if (in.newItemList || !p || !q || !(*q > 0)) return std::nullopt;
    if (metrics.columns == *p && !(std::abs(*q - metrics.rowStride) > kStrideSlack)) return std::nullopt;
    if (!in.scrollAttached || in.itemCount <= 0) return std::nullopt;

    const double o = in.scrollOffset;
    if (o <= kTopSlack) {
        state.anchorItemIndex = 0;
        state.lastAnchoredOffset = o;
        return std::nullopt;
    }
    // Keeping the old anchor prevents drift: going from 5 to 4 columns, item 10 lands in row 2,
    // whose first item is 8. Back at 5 columns, 10 still gives row 2 where 8 would give row 1.
    const bool unscrolled = state.lastAnchoredOffset && std::abs(o - *state.lastAnchoredOffset) <= kUnscrolledSlack &&
                            state.anchorItemIndex;
    const int64_t anchor = unscrolled ? num::clamp<int64_t>(*state.anchorItemIndex, 0, in.itemCount - 1)
                                      : firstItemOfTopRow(o, *p, *q, in.itemCount);
    state.anchorItemIndex = anchor;
    const int64_t row = anchor / metrics.columns;
    const double target = num::clamp(static_cast<double>(row) * metrics.rowStride + PosterGridGeometry::kPaddingTop,
                                     0.0, PosterGridGeometry::maxOffset(metrics, in.itemCount, in.viewportHeight));
    state.lastAnchoredOffset = target;
    return target;
}

std::optional<double> settle(State &state, double target, double realMaxOffset, double currentOffset) {
    const double settled = num::clamp(target, 0.0, realMaxOffset);
    state.lastAnchoredOffset = settled;
    if (std::abs(currentOffset - settled) > 0.5) return settled;
    return std::nullopt;
}

void reset(State &state) {
    state = State{};
}

} // namespace nimbral::GridAnchor
