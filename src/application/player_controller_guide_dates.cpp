// The guide's days: which local dates it can show, which one it shows, and moving between them.
#include "application/player_controller.h"

#include <algorithm>

namespace nimbral {

namespace {

// Works out which local days the guide can show and which one is on screen, and moves between
// them. Days come from the guide channel's schedule and the source's cache record, and the list is
// remembered until one of those or the local date changes. Days are compared by key rather than by
// instant, and the list is never empty. The user's choice is kept apart from the day shown, so
// each step starts from selectedTvGuideDate and not from the stored choice.
Instant localMidnightOf(const Instant &moment) {
    const DateTimeFields day = moment.toLocal().fields();
    return Instant::localMidnight(day.year, day.month, day.day);
}

// Index of the date that is the same day, or none.
std::optional<std::size_t> positionOfDay(const std::vector<Instant> &dates, int64_t dayKey) {
    const auto found =
        std::find_if(dates.begin(), dates.end(), [dayKey](const Instant &date) { return epgDayKey(date) == dayKey; });
    if (found == dates.end()) return std::nullopt;
    return static_cast<std::size_t>(found - dates.begin());
}

} // namespace

PlayerController::TvGuideDateListPtr PlayerController::availableTvGuideDates() const {
    const Instant today = localMidnightOf(m_clock->now());
    // Part of the memo's key because the list may hold nothing but today: one made on 4 May would
    // be wrong after midnight even with the same record and schedule.
    const int64_t todayKey = epgDayKey(today);
    const SourceEpgCacheSnapshotPtr *found = m_epgCacheBySource.find(_activeSourceKey());
    const SourceEpgCacheSnapshotPtr record = found ? *found : nullptr;
    // Every rebuild of the guide asks; a new record or schedule object, or a new local day, gives a new list.
    if (m_tvGuideDatesMemo && m_tvGuideDatesMemo->cache == record &&
        m_tvGuideDatesMemo->schedule == m_guideChannelSchedule && m_tvGuideDatesMemo->todayKey == todayKey)
        return m_tvGuideDatesMemo->dates;

    // Both sources are needed, since the schedule on screen may have been built on demand and not
    // be in the record.
    LocalDateCollector collector;
    if (m_guideChannelSchedule)
        for (const Instant &date : m_guideChannelSchedule->availableLocalDates())
            collector.addDay(date);
    if (record)
        for (const Instant &date : record->availableLocalDates())
            collector.addDay(date);
    TvGuideDateList dates = collector.takeSorted();
    // Today stands in when there is no data, and front() in selectedTvGuideDate relies on it.
    if (dates.empty()) dates.push_back(today);

    auto list = std::make_shared<const TvGuideDateList>(std::move(dates));
    m_tvGuideDatesMemo = TvGuideDatesMemo{record, m_guideChannelSchedule, todayKey, list};
    return list;
}

// Shows the chosen day if it is listed, then today, then the first day. With 3, 4 and 5 May
// listed, 7 May chosen and today the 4th, it gives 4 May.
Instant PlayerController::selectedTvGuideDate() const {
    const TvGuideDateListPtr dates = availableTvGuideDates();
    // A chosen day that is gone stays chosen, and is shown again once it is back.
    if (m_chosenTvGuideDate)
        if (const std::optional<std::size_t> chosen = positionOfDay(*dates, epgDayKey(*m_chosenTvGuideDate)))
            return (*dates)[*chosen];
    if (const std::optional<std::size_t> today = positionOfDay(*dates, epgDayKey(localMidnightOf(m_clock->now()))))
        return (*dates)[*today];
    return dates->front();
}

bool PlayerController::canSelectPreviousTvGuideDate() const {
    const TvGuideDateListPtr dates = availableTvGuideDates();
    const std::optional<std::size_t> position = positionOfDay(*dates, epgDayKey(selectedTvGuideDate()));
    return position && *position > 0;
}

bool PlayerController::canSelectNextTvGuideDate() const {
    const TvGuideDateListPtr dates = availableTvGuideDates();
    const std::optional<std::size_t> position = positionOfDay(*dates, epgDayKey(selectedTvGuideDate()));
    // Adding to the position avoids subtracting from an unsigned size. With 3 dates, position 1
    // gives 2 < 3 and can move on, while position 2 gives 3 < 3 and cannot.
    return position && *position + 1 < dates->size();
}

void PlayerController::selectTvGuideDate(const Instant &date) {
    // The calendar fields are used as the date carries them, without a conversion to local time,
    // so callers should pass a local date.
    const DateTimeFields day = date.fields();
    const Instant midnight = Instant::localMidnight(day.year, day.month, day.day);
    const int64_t key = epgDayKey(midnight);
    // A day that is not listed, or is already on screen, is ignored without a repaint.
    if (!positionOfDay(*availableTvGuideDates(), key) || epgDayKey(selectedTvGuideDate()) == key) return;
    m_chosenTvGuideDate = midnight;
    emit changed();
}

void PlayerController::selectPreviousTvGuideDate() {
    const TvGuideDateListPtr dates = availableTvGuideDates();
    const std::optional<std::size_t> position = positionOfDay(*dates, epgDayKey(selectedTvGuideDate()));
    if (!position || *position == 0) return;
    // The step is taken in the list, not in the calendar, so days without data are skipped: from 6
    // May in a list of 3 and 6 May it goes to the 3rd.
    m_chosenTvGuideDate = (*dates)[*position - 1];
    emit changed();
}

void PlayerController::selectNextTvGuideDate() {
    const TvGuideDateListPtr dates = availableTvGuideDates();
    const std::optional<std::size_t> position = positionOfDay(*dates, epgDayKey(selectedTvGuideDate()));
    if (!position || *position + 1 >= dates->size()) return;
    m_chosenTvGuideDate = (*dates)[*position + 1];
    emit changed();
}

void PlayerController::jumpTvGuideToNow() {
    const Instant now = m_clock->now();
    const Instant today = localMidnightOf(now);
    // If today is not listed, the chosen day stays as it was.
    if (positionOfDay(*availableTvGuideDates(), epgDayKey(today))) m_chosenTvGuideDate = today;
    if (m_guideChannelSchedule)
        if (std::optional<EpgProgram> onAir = m_guideChannelSchedule->nowPlayingAt(now))
            m_selectedProgram = std::move(onAir);
    // Goes up on every call, so a second jump can be told from the first even when day and
    // programme stay the same.
    ++m_tvGuideJumpToNowRevision;
    emit changed();
}

} // namespace nimbral
