/*
 * Lays out one channel's programmes for a day once, then answers which cells fall into the
 * scrolled window by binary search. The constructor sorts the cells by x and builds a running
 * maximum of their right edges; the lookup needs both orders to hold.
 */
#include "presentation/widgets/guide/guide_row_cells.h"

#include <algorithm>

namespace nimbral {

GuideRowCells::GuideRowCells(EpgProgramListPtr programs, const GuideGeometry::DayAxis &axis)
    : m_programs(std::move(programs)) {
    if (!m_programs) return;
    m_entries.reserve(m_programs->size());
    for (std::size_t i = 0; i < m_programs->size(); ++i)
        if (const auto cell = GuideGeometry::cellFor((*m_programs)[i], axis)) m_entries.push_back({*cell, i});
    // Stable, so programmes starting at the same x keep their list order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.cell.x < b.cell.x; });
    m_reach.reserve(m_entries.size());
    double reach = 0;
    for (const Entry &entry : m_entries) {
        // Right edges 480, 100, 600 give reaches 480, 480, 600: never falling, as the search
        // requires even when programmes overlap.
        reach = std::max(reach, entry.cell.x + entry.cell.width);
        m_reach.push_back(reach);
    }
}

std::vector<GuideRowCells::Entry> GuideRowCells::visible(double offset, double viewportWidth) const {
    const double low = offset - GuideGeometry::kCellBuildMargin;
    const double high = offset + viewportWidth + GuideGeometry::kCellBuildMargin;
    // Every entry before `begin` ends left of the window; every entry from `end` on starts right of it.
    const auto begin = std::lower_bound(m_reach.begin(), m_reach.end(), low) - m_reach.begin();
    // Searching from `begin` keeps the range from running backwards.
    const auto end = std::upper_bound(m_entries.begin() + begin, m_entries.end(), high,
                                      [](double x, const Entry &e) { return x < e.cell.x; }) -
                     m_entries.begin();
    std::vector<Entry> shown;
    for (auto i = begin; i < end; ++i) {
        const GuideGeometry::Cell &cell = m_entries[i].cell;
        // A short programme under an earlier long one can still end left of the window.
        if (!GuideGeometry::culled(cell.x, cell.width, offset, viewportWidth)) shown.push_back(m_entries[i]);
    }
    // Puts the cells back into the order of the programme list, which can differ from their order
    // on the axis.
    std::sort(shown.begin(), shown.end(),
              [](const Entry &a, const Entry &b) { return a.programIndex < b.programIndex; });
    return shown;
}

} // namespace nimbral
