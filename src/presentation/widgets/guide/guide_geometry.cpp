/*
 * Pure arithmetic behind the guide's timeline: it maps a calendar day to an axis in pixels, places
 * programmes and the current time on it, and works out column widths and scroll targets. Positions
 * count real minutes since local midnight, so cells, slot labels and the now line agree on days
 * with a clock change too. Apart from the small label cache nothing here keeps state.
 */
#include "presentation/widgets/guide/guide_geometry.h"

#include "core/text/number_text.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/epg_timestamp_parser.h"

#include <algorithm>
#include <chrono>

namespace nimbral::GuideGeometry {
namespace {

using std::chrono::minutes;

// Whole minutes from `from` to `to`, truncated toward zero.
int64_t wholeMinutesBetween(const Instant &from, const Instant &to) {
    return std::chrono::duration_cast<minutes>(to - from).count();
}

} // namespace

DayAxis dayAxisFor(const Instant &date) {
    const DateTimeFields f = date.fields();
    DayAxis axis;
    axis.dayStart = Instant::localMidnight(f.year, f.month, f.day);
    // The next midnight is asked for by date, as adding 24 hours would miss it on a clock-change
    // day. After the 31st this passes day 32, so localMidnight has to roll over into the next
    // month.
    axis.dayEnd = Instant::localMidnight(f.year, f.month, f.day + 1);
    axis.minutes = wholeMinutesBetween(axis.dayStart, axis.dayEnd);
    return axis;
}

QStringList slotLabels(const DayAxis &axis) {
    QStringList labels;
    labels.reserve(axis.slotCount());
    for (int64_t i = 0; i < axis.slotCount(); ++i)
        labels.append(EpgTimestampParser::formatLocalTime(axis.dayStart + minutes(kSlotMinutes * i)));
    return labels;
}

const QStringList &SlotLabelCache::labelsFor(const Instant &date) {
    const int64_t key = epgDayKey(date);
    // Keyed by day, so any moment of the same day reuses the labels. The returned reference shows
    // the new labels once another day is asked for.
    if (m_dayKey != key) {
        m_labels = slotLabels(dayAxisFor(date));
        m_dayKey = key;
    }
    return m_labels;
}

std::optional<Cell> cellFor(const EpgProgram &program, const DayAxis &axis) {
    const Instant start = std::max(program.startUtc(), axis.dayStart);
    const Instant end = std::min(program.endUtc(), axis.dayEnd);
    // A programme from 23:30 to 00:30 the next morning, seen on the second day, gives s = 0 and e
    // = 30: x 0, width 120.
    const int64_t s = num::clamp<int64_t>(wholeMinutesBetween(axis.dayStart, start), 0, axis.minutes);
    const int64_t e = num::clamp<int64_t>(wholeMinutesBetween(axis.dayStart, end), 0, axis.minutes);
    // Also drops programmes that fill no whole minute of the axis.
    if (s >= e) return std::nullopt;
    // A 5-minute programme is 20 pixels long but gets 48, so its cell can reach over the start of
    // the next one.
    return Cell{s * kPixelsPerMinute, std::max(kMinCellWidth, (e - s) * kPixelsPerMinute)};
}

bool culled(double x, double width, double offset, double viewportWidth) {
    return x + width < offset - kCellBuildMargin || x > offset + viewportWidth + kCellBuildMargin;
}

double columnWidth(double storedWidth, double paneWidth, bool compact) {
    const double wanted = compact ? std::min(storedWidth, kCompactColumnCap) : storedWidth;
    // Clamped to at least kColumnMin so that the range below is never reversed. A pane 600 wide
    // allows 216, so a stored 264 shrinks to 216.
    const double widest = num::clamp(0.36 * paneWidth, kColumnMin, kColumnMax);
    return num::clamp(wanted, kColumnMin, widest);
}

double dragColumn(double storedWidth, double dx) {
    return num::clamp(storedWidth + dx, kColumnMin, kColumnMax);
}

double timelineViewport(double gridWidth, double columnWidth) {
    return std::max(gridWidth - columnWidth, kMinTimelineViewport);
}

bool isToday(const Instant &selectedDate, const Instant &now) {
    const DateTimeFields date = selectedDate.fields();
    // Only `now` is converted; the selected date must already carry local fields.
    const DateTimeFields today = now.toLocal().fields();
    return date.year == today.year && date.month == today.month && date.day == today.day;
}

double nowX(const Instant &now) {
    const DateTimeFields f = now.toLocal().fields();
    return wholeMinutesBetween(Instant::localMidnight(f.year, f.month, f.day), now) * kPixelsPerMinute;
}

double pillLeft(double nowX, const DayAxis &axis) {
    // On a 1440-minute day the axis is 5760 wide and the pill 56, so the left edge stays within 0
    // to 5704.
    return num::clamp(nowX - kPillHalfWidth, 0.0, axis.width() - 2 * kPillHalfWidth);
}

std::optional<double> nowLineX(double nowX, double offset, double viewportWidth, double columnWidth) {
    const double d = nowX - offset;
    if (d < 0 || d > viewportWidth) return std::nullopt;
    return columnWidth + d;
}

double scrollToNowTarget(double nowX, double viewportWidth, double maxOffset) {
    // With the time at 2880 and a viewport of 1000 the target is 2600. maxOffset must not be
    // negative.
    return num::clamp(nowX - viewportWidth * 0.28, 0.0, maxOffset);
}

std::optional<double> scrollToRowTarget(int64_t index, double offset, double viewportHeight, double maxOffset) {
    const double top = static_cast<double>(index) * kRowHeight;
    // Row 10 starts at 700; in a viewport 500 high at offset 0 it is out of view, so the target is
    // 700 − 150 = 550.
    if (top >= offset && top + kRowHeight <= offset + viewportHeight) return std::nullopt;
    return num::clamp(top - viewportHeight * 0.3, 0.0, maxOffset);
}

} // namespace nimbral::GuideGeometry
