#pragma once

#include "domain/models/epg_program.h"
#include "presentation/widgets/guide/guide_geometry.h"

#include <cstddef>
#include <vector>

namespace nimbral {

// The programme cells of one guide row on one day, laid out once; a horizontal scroll then only asks which
// of them reach into the visible part of the timeline, at a cost that follows the cells in view rather than
// the length of the schedule.
class GuideRowCells {
public:
    struct Entry {
        GuideGeometry::Cell cell;
        std::size_t programIndex = 0; // into programs()
    };

    GuideRowCells() = default;
    // `programs` are the day's programmes in schedule order (usually ascending by start, which is not relied on).
    GuideRowCells(EpgProgramListPtr programs, const GuideGeometry::DayAxis &axis);

    const EpgProgramListPtr &programs() const { return m_programs; }
    // The programmes that reach into the day, ordered by x (schedule order among equal x).
    const std::vector<Entry> &entries() const { return m_entries; }

    // The cells not culled for a timeline at `offset` with `viewportWidth`, in schedule order.
    std::vector<Entry> visible(double offset, double viewportWidth) const;

private:
    EpgProgramListPtr m_programs;
    std::vector<Entry> m_entries;
    std::vector<double> m_reach; // running maximum of x + w over entries, so it only grows
};

} // namespace nimbral
