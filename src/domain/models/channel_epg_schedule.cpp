/*
 * Holds the guide of one channel, answers questions about it by time and by day, and converts it
 * to and from JSON. The programme list is fixed at construction, so what is derived from it can be
 * kept: the last day asked for behind a mutex, the list of local days behind a once flag, both in
 * a state object that copies share. Both JSON readers run through scheduleFrom(), whose overloaded
 * helpers hide the two value types. LocalDateCollector gathers days without repeats and is emptied
 * by takeSorted().
 */
#include "domain/models/channel_epg_schedule.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using std::chrono::microseconds;

QString padded(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

const EpgProgramListPtr &sharedEmptyList() {
    static const EpgProgramListPtr empty = std::make_shared<const EpgProgramList>();
    return empty;
}

// to - from, held at the int64_t bounds instead of overflowing.
microseconds elapsedBetween(const Instant &from, const Instant &to) {
    int64_t out = 0;
    if (__builtin_sub_overflow(to.micros(), from.micros(), &out))
        return microseconds(to.micros() > from.micros() ? std::numeric_limits<int64_t>::max()
                                                        : std::numeric_limits<int64_t>::min());
    return microseconds(out);
}

} // namespace

int64_t epgDayKey(const Instant &dateTime) {
    const DateTimeFields f = dateTime.fields();
    // 9 March 2024 gives 20240309. Month and day each have two digits of their own, so two days
    // never share a key.
    return int64_t{f.year} * 10000 + f.month * 100 + f.day;
}

void LocalDateCollector::addDaysOf(const EpgProgram &program) {
    // One millisecond before the earliest instant there is nothing to walk.
    if (program.endLocal().micros() - 1000 < -Instant::kMaxMicros) return;
    const DateTimeFields first = program.startLocal().fields();
    const Instant lastInstant = program.endLocal() - std::chrono::milliseconds(1);
    const DateTimeFields last = lastInstant.fields();
    const int64_t firstKey = int64_t{first.year} * 10000 + first.month * 100 + first.day;
    const int64_t lastKey = int64_t{last.year} * 10000 + last.month * 100 + last.day;
    // Most programmes start and end on one day that is already known; that needs no midnight lookups.
    if (firstKey == lastKey && m_keys.count(firstKey)) return;
    const Instant lastDay = Instant::localMidnight(last.year, last.month, last.day);
    for (int step = 0; step < ChannelEpgSchedule::kMaxLocalDaysPerProgram; ++step) {
        // Calendar arithmetic: day + step rolls over into the next month, never a fixed 24 hours.
        const Instant day = Instant::localMidnight(first.year, first.month, first.day + step);
        // Ends the walk after the last day, unless the day limit ends it sooner. When the last day
        // precedes the first, as for a programme of zero length at midnight, the first pass stops
        // here and no day is added.
        if (day > lastDay) break;
        addDay(day);
    }
}

void LocalDateCollector::addDay(const Instant &localMidnight) {
    // insert() reports true only for a new key, which keeps the two containers in step: one date
    // per key.
    if (m_keys.insert(epgDayKey(localMidnight)).second) m_dates.push_back(localMidnight);
}

// Leaves the collector empty, as the dates are moved out and the keys cleared with them; clearing
// only one would let the two disagree.
std::vector<Instant> LocalDateCollector::takeSorted() {
    std::stable_sort(m_dates.begin(), m_dates.end());
    m_keys.clear();
    return std::move(m_dates);
}

// Kept behind a shared pointer because a mutex and a once flag cannot be copied, while schedules
// can. Copies may share it because they hold the same programme list.
struct ChannelEpgSchedule::DerivedState {
    std::mutex memoLock;
    std::optional<int64_t> cachedDateKey;
    EpgProgramListPtr cachedDatePrograms;

    std::once_flag datesOnce;
    std::vector<Instant> availableLocalDates;
};

ChannelEpgSchedule::ChannelEpgSchedule(Fields fields)
    : m_fields(std::move(fields)), m_derived(std::make_shared<DerivedState>()) {
    // From here on the list is not null, and the other methods dereference it unchecked.
    if (!m_fields.programs) m_fields.programs = sharedEmptyList();
    m_fields.fetchedAtUtc = m_fields.fetchedAtUtc.toUtc();
}

bool ChannelEpgSchedule::isExpiredAt(const Instant &now, microseconds ttl) const {
    return elapsedBetween(m_fields.fetchedAtUtc, now) >= ttl;
}

microseconds ChannelEpgSchedule::cacheAgeAt(const Instant &now) const {
    // A fetch time ahead of now, as after the clock was set back, gives an age of zero.
    // isExpiredAt() keeps the negative value, so such a schedule is not expired for a positive
    // ttl.
    return std::max(elapsedBetween(m_fields.fetchedAtUtc, now), microseconds::zero());
}

std::optional<EpgProgram> ChannelEpgSchedule::nowPlayingAt(const Instant &t) const {
    for (const EpgProgram &program : *m_fields.programs)
        if (program.isAiringAt(t)) return program;
    return std::nullopt;
}

std::optional<EpgProgram> ChannelEpgSchedule::nextProgramAt(const Instant &t) const {
    const std::optional<EpgProgram> current = nowPlayingAt(t);
    const Instant anchor = current ? current->endUtc() : t;
    for (const EpgProgram &program : *m_fields.programs) {
        // Without this, a second entry under the current id that starts at the anchor would be
        // reported as the next programme. With a current programme ending at 21:00, one starting
        // at 20:50 is passed over and one at 21:05 is taken.
        if (current && program.idView() == current->idView()) continue;
        if (program.startUtc() >= anchor) return program;
    }
    return std::nullopt;
}

EpgProgramListPtr ChannelEpgSchedule::programsOnLocalDate(const Instant &date) const {
    if (m_fields.programs->empty()) return sharedEmptyList();
    const DateTimeFields f = date.fields();
    const int64_t key = epgDayKey(date);
    // Held while the list is built too, so threads asking for the same day at once get one list
    // rather than one each.
    std::lock_guard lock(m_derived->memoLock);
    if (m_derived->cachedDateKey == key && m_derived->cachedDatePrograms) return m_derived->cachedDatePrograms;

    const Instant dayStart = Instant::localMidnight(f.year, f.month, f.day);
    const Instant dayEnd = Instant::localMidnight(f.year, f.month, f.day + 1);
    auto onDay = std::make_shared<EpgProgramList>();
    // Both tests are strict: a programme from 23:30 to 00:30 is listed on both days, one ending
    // exactly at midnight only on the day before it.
    for (const EpgProgram &program : *m_fields.programs)
        if (program.endUtc() > dayStart && program.startUtc() < dayEnd) onDay->push_back(program);
    onDay->shrink_to_fit();

    m_derived->cachedDateKey = key;
    m_derived->cachedDatePrograms = std::move(onDay);
    return m_derived->cachedDatePrograms;
}

std::optional<int64_t> ChannelEpgSchedule::cachedDateKey() const {
    std::lock_guard lock(m_derived->memoLock);
    return m_derived->cachedDateKey;
}

EpgProgramListPtr ChannelEpgSchedule::cachedDatePrograms() const {
    std::lock_guard lock(m_derived->memoLock);
    return m_derived->cachedDatePrograms;
}

const std::vector<Instant> &ChannelEpgSchedule::availableLocalDates() const {
    // Runs once for all copies; later callers read the vector without a lock, since it does not
    // change again. An exception leaves the flag unset, so the next call tries anew.
    std::call_once(m_derived->datesOnce, [this] {
        LocalDateCollector collector;
        for (const EpgProgram &program : *m_fields.programs)
            collector.addDaysOf(program);
        m_derived->availableLocalDates = collector.takeSorted();
    });
    return m_derived->availableLocalDates;
}

QString ChannelEpgSchedule::formattedAvailableRangeSummary() const {
    const EpgProgramList &programs = *m_fields.programs;
    if (programs.empty()) return u"None (0 programs)"_s;
    // First and last are by list order, so the range relies on the programmes being ascending by
    // start.
    return _formatLocalShortDateTime(programs.front().startLocal()) + u" \u2192 "_s +
           _formatLocalShortDateTime(programs.back().endLocal()) + u" ("_s +
           QString::number(static_cast<qint64>(programs.size())) + u" programs)"_s;
}

QString ChannelEpgSchedule::_formatLocalShortDateTime(const Instant &time) {
    const DateTimeFields f = time.fields();
    return padded(f.year, 4) + u'-' + padded(f.month, 2) + u'-' + padded(f.day, 2) + u' ' + padded(f.hour, 2) + u':' +
           padded(f.minute, 2);
}

namespace {

std::optional<QString> scheduleText(const json::Json &object, std::string_view key) {
    return json::textForm(object, key);
}

std::optional<QString> scheduleText(const json::FlatJson::Value &object, std::string_view key) {
    const std::optional<json::FlatJson::Value> value = object.member(key);
    return value ? value->textForm() : std::nullopt;
}

// The programme objects of the "programs" list, in order; anything else is skipped.
template <typename Visit> void forEachProgram(const json::Json &object, Visit visit) {
    const json::Json *entries = json::member(object, "programs");
    if (!entries || !entries->is_array()) return;
    for (const json::Json &entry : *entries)
        if (entry.is_object()) visit(entry);
}

template <typename Visit> void forEachProgram(const json::FlatJson::Value &object, Visit visit) {
    const std::optional<json::FlatJson::Value> entries = object.member("programs");
    if (!entries) return;
    entries->forEachElement([&visit](const json::FlatJson::Value &entry) {
        if (entry.isObject()) visit(entry);
    });
}

// The pointer is unused here and null for this type; it exists so that scheduleFrom() can call
// either overload alike.
EpgProgram programOf(const json::Json &object, EpgProgram::SharedTexts *) {
    return EpgProgram::fromJson(object);
}

EpgProgram programOf(const json::FlatJson::Value &object, EpgProgram::SharedTexts *shared) {
    return EpgProgram::fromJson(object, *shared);
}

template <typename Object> ChannelEpgSchedule scheduleFrom(const Object &object, EpgProgram::SharedTexts *shared) {
    ChannelEpgSchedule::Fields f;
    f.sourceId = scheduleText(object, "sourceId").value_or(QString());
    f.channelId = scheduleText(object, "channelId").value_or(QString());
    f.matchedEpgChannelId = scheduleText(object, "matchedEpgChannelId");
    f.matchMethod = epgMatchMethodFromName(scheduleText(object, "matchMethod"));
    const std::optional<QString> fetchedAt = scheduleText(object, "fetchedAtUtc");
    // A missing and an unreadable time both fall back to a default Instant rather than failing the
    // whole schedule.
    f.fetchedAtUtc = (fetchedAt ? epg_json::parseUtcInstant(*fetchedAt) : std::nullopt).value_or(Instant());
    f.epgSourceTypeLabel = scheduleText(object, "epgSourceTypeLabel");
    f.sanitizedSourceIdentifier = scheduleText(object, "sanitizedSourceIdentifier");
    f.providerTimezone = scheduleText(object, "providerTimezone");
    f.requestOutcomeSummary = scheduleText(object, "requestOutcomeSummary");
    auto programs = std::make_shared<EpgProgramList>();
    // Programmes keep the order of the JSON list and are not sorted here, so ascending input is
    // needed for the lookups that go by list order.
    forEachProgram(object, [&](const Object &entry) { programs->push_back(programOf(entry, shared)); });
    f.programs = std::move(programs);
    return ChannelEpgSchedule(std::move(f));
}

} // namespace

ChannelEpgSchedule ChannelEpgSchedule::fromJson(const json::Json &object) {
    return scheduleFrom(object, nullptr);
}

ChannelEpgSchedule ChannelEpgSchedule::fromJson(const json::FlatJson::Value &object, EpgProgram::SharedTexts &shared) {
    return scheduleFrom(object, &shared);
}

// The keys must stay the same as those scheduleFrom() reads, or a written schedule would come back
// with defaults for the renamed values.
json::Json ChannelEpgSchedule::toJson() const {
    json::Json object = json::Json::object();
    object["sourceId"] = json::fromText(m_fields.sourceId);
    object["channelId"] = json::fromText(m_fields.channelId);
    object["matchedEpgChannelId"] = json::fromOptionalText(m_fields.matchedEpgChannelId);
    object["matchMethod"] = json::fromText(kEpgMatchMethodTable.name(m_fields.matchMethod));
    object["fetchedAtUtc"] = epg_json::writeUtcInstant(m_fields.fetchedAtUtc);
    object["epgSourceTypeLabel"] = json::fromOptionalText(m_fields.epgSourceTypeLabel);
    object["sanitizedSourceIdentifier"] = json::fromOptionalText(m_fields.sanitizedSourceIdentifier);
    object["providerTimezone"] = json::fromOptionalText(m_fields.providerTimezone);
    object["requestOutcomeSummary"] = json::fromOptionalText(m_fields.requestOutcomeSummary);
    json::Json programs = json::Json::array();
    for (const EpgProgram &program : *m_fields.programs)
        programs.push_back(program.toJson());
    object["programs"] = std::move(programs);
    return object;
}

} // namespace nimbral
