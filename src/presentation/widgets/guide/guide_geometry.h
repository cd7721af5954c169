#pragma once

#include "core/time/instant.h"
#include "domain/models/epg_program.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace nimbral::GuideGeometry {

inline constexpr double kPixelsPerMinute = 4; // 240 per hour
inline constexpr double kHeaderHeight = 40;
inline constexpr double kRowHeight = 70;
inline constexpr int kSlotMinutes = 30;
inline constexpr double kSlotWidth = kSlotMinutes * kPixelsPerMinute;
inline constexpr double kMinCellWidth = 48;
inline constexpr double kCellGap = 2;
inline constexpr double kCellInset = 4; // from the row's top and bottom
inline constexpr double kCellBuildMargin = 220;
inline constexpr double kMinTimelineViewport = 240;
inline constexpr double kColumnMin = 190;
inline constexpr double kColumnMax = 340;
inline constexpr double kCompactColumnCap = 224;
inline constexpr double kInitialColumnWidth = 264;
inline constexpr double kColumnHandleWidth = 8;
inline constexpr double kPillHalfWidth = 28;
inline constexpr double kNowLineWidth = 2;

// The selected calendar day from its local midnight to the next: 1380, 1440 or 1500 minutes, so the hour a
// daylight-saving change adds or removes is drawn where it happens.
struct DayAxis {
    Instant dayStart;
    Instant dayEnd;
    int64_t minutes = 1440;

    double width() const { return minutes * kPixelsPerMinute; }
    int64_t slotCount() const { return minutes / kSlotMinutes; }
};
// The day of `date`'s own calendar fields (callers pass local dates), as the schedules pick their programmes.
DayAxis dayAxisFor(const Instant &date);

// Clock labels of the axis slots, slot i at day start + 30·i minutes in local time.
QStringList slotLabels(const DayAxis &axis);

// The slot labels of the last day asked for, kept until another day is asked for.
class SlotLabelCache {
public:
    const QStringList &labelsFor(const Instant &date);

private:
    std::optional<int64_t> m_dayKey;
    QStringList m_labels;
};

// A programme's place on the axis: x and w in axis pixels; it is drawn w − 2 wide, 62 high.
struct Cell {
    double x = 0;
    double width = 0;

    double drawnWidth() const { return width - kCellGap; }
    friend bool operator==(const Cell &, const Cell &) = default;
};
// None when the programme does not reach into the day once clamped to it.
std::optional<Cell> cellFor(const EpgProgram &program, const DayAxis &axis);
// Whether a cell lies beyond the build margin on either side of the visible part of the timeline.
bool culled(double x, double width, double offset, double viewportWidth);

// Channel column: the chosen width, capped in compact panes and limited by the pane width.
double columnWidth(double storedWidth, double paneWidth, bool compact);
double dragColumn(double storedWidth, double dx);
double timelineViewport(double gridWidth, double columnWidth);

// Same local year, month and day.
bool isToday(const Instant &selectedDate, const Instant &now);
// Axis position of the current time: whole minutes since today's local midnight, 4 per minute.
double nowX(const Instant &now);
// Left edge of the now pill in the time header, kept inside the axis.
double pillLeft(double nowX, const DayAxis &axis);
// Horizontal position of the now line from the grid's left edge; none while the time is scrolled out.
std::optional<double> nowLineX(double nowX, double offset, double viewportWidth, double columnWidth);

// Header offset that puts the current time 28 % into the viewport.
double scrollToNowTarget(double nowX, double viewportWidth, double maxOffset);
// List offset that brings row `index` into view; none when it is fully visible already.
std::optional<double> scrollToRowTarget(int64_t index, double offset, double viewportHeight, double maxOffset);

} // namespace nimbral::GuideGeometry
