/*
 * Turns the guide list's scroll state into an inclusive range of row numbers, and that range into
 * a string that can be compared to tell whether the rows have changed.
 */
#include "presentation/widgets/guide/guide_visible_rows.h"

#include "core/text/number_text.h"
#include "presentation/widgets/guide/guide_geometry.h"

#include <cmath>

namespace nimbral::GuideVisibleRows {
namespace {

// Rows are counted from a double; a scroll offset that is not a number, or far past the list, lands on an end.
int64_t rowsIn(double extent, int64_t lastRow) {
    // Clamping comes before the conversion, so the integer is made from a value already between 0
    // and the last row.
    const double rows = num::clamp(extent, 0.0, static_cast<double>(lastRow));
    return num::toInt64Checked(rows).value_or(0);
}

} // namespace

std::optional<RowRange> visibleRange(int64_t rowCount, bool laidOut, double scrollOffset, double viewportHeight) {
    if (rowCount <= 0) return std::nullopt;
    const int64_t lastRow = rowCount - 1;
    if (!laidOut) return RowRange{0, std::min(lastRow, kRowsBeforeLayout - 1)};
    // Zero, negative and NaN heights all fail this comparison and take the fallback.
    const double viewport = viewportHeight > 0 ? viewportHeight : kFallbackViewportHeight;
    const int64_t first = rowsIn(std::floor(scrollOffset / GuideGeometry::kRowHeight), lastRow);
    const int64_t shown = rowsIn(std::ceil(viewport / GuideGeometry::kRowHeight), lastRow);
    // With 100 rows of 70 pixels, offset 150 and viewport 520, first is 2 and shown is 8, so the
    // range is 2 to 12.
    return RowRange{first, std::min(first + shown + kRowsBelowView, lastRow)};
}

QString visibleRowsSignature(const std::optional<QString> &sourceId, const RowRange &range,
                             const QStringList &channelIds) {
    return sourceId.value_or(QStringLiteral("null")) + u':' + QString::number(range.first) + u'_' +
           QString::number(range.last) + u':' + channelIds.join(u',');
}

} // namespace nimbral::GuideVisibleRows
