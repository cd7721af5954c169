/*
 * Breaks boxes into lines greedily, widens the gaps so that each line of two or more fills the
 * width, and centres every box vertically within its line.
 */
#include "presentation/widgets/controls/spread_flow_geometry.h"

#include <algorithm>

namespace nimbral {

namespace {

// Rounding in the sizes must not push the last box of a full line onto the next.
constexpr double kFitTolerance = 1e-6;

} // namespace

SpreadFlowLayout layOutSpreadFlow(const std::vector<QSizeF> &sizes, double width, double spacing, double lineSpacing,
                                  bool mirrored) {
    SpreadFlowLayout layout;
    layout.positions.resize(sizes.size());
    double top = 0;
    std::size_t first = 0;
    while (first < sizes.size()) {
        // A line takes its first box unchecked, so one wider than the width still gets placed and
        // the loop advances.
        std::size_t end = first + 1;
        double used = sizes[first].width();
        while (end < sizes.size() && used + spacing + sizes[end].width() <= width + kFitTolerance) {
            used += spacing + sizes[end].width();
            ++end;
        }
        double lineHeight = 0;
        for (std::size_t i = first; i < end; ++i)
            lineHeight = std::max(lineHeight, sizes[i].height());
        const std::size_t count = end - first;
        // With width 100, spacing 2 and three boxes of 30, used is 94 and the gap 2 + 6 / 2 = 5.
        const double gap = count > 1 ? spacing + std::max(0.0, width - used) / static_cast<double>(count - 1) : 0;
        double x = 0;
        for (std::size_t i = first; i < end; ++i) {
            const QSizeF &size = sizes[i];
            layout.positions[i] =
                QPointF(mirrored ? width - x - size.width() : x, top + (lineHeight - size.height()) / 2);
            x += size.width() + gap;
        }
        top += lineHeight + lineSpacing;
        first = end;
    }
    // The last line adds a lineSpacing too many.
    layout.height = sizes.empty() ? 0 : top - lineSpacing;
    return layout;
}

} // namespace nimbral
