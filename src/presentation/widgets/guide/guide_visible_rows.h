#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace nimbral::GuideVisibleRows {

// Rows first..last, both included.
struct RowRange {
    int64_t first = 0;
    int64_t last = 0;

    friend bool operator==(const RowRange &, const RowRange &) = default;
};

inline constexpr double kFallbackViewportHeight = 520;
inline constexpr int64_t kRowsBeforeLayout = 12;
inline constexpr int64_t kRowsBelowView = 2;

// The rows on screen plus two below, for `rowCount` rows of 70 pixels; before the list is laid out, the first
// twelve. None for an empty list.
std::optional<RowRange> visibleRange(int64_t rowCount, bool laidOut, double scrollOffset, double viewportHeight);

// sourceId + ":" + first + "_" + last + ":" + the rows' channel ids joined by ","; "null" without a source.
QString visibleRowsSignature(const std::optional<QString> &sourceId, const RowRange &range,
                             const QStringList &channelIds);

} // namespace nimbral::GuideVisibleRows
