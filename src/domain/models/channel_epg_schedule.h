#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"
#include "domain/models/epg_match_method.h"
#include "domain/models/epg_program.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace nimbral {

// Day key of a date-time from its own calendar fields: year * 10000 + month * 100 + day.
int64_t epgDayKey(const Instant &dateTime);

// Local calendar days without repeats, as local-midnight date-times; the first date-time met for a day
// key is the one kept.
class LocalDateCollector {
public:
    // At most 14 days per programme, from the local date of its start to the local date of the instant
    // one millisecond before its end (a programme ending at midnight does not reach the next day).
    void addDaysOf(const EpgProgram &program);
    void addDay(const Instant &localMidnight);
    // Ascending by instant.
    std::vector<Instant> takeSorted();

private:
    std::unordered_set<int64_t> m_keys;
    std::vector<Instant> m_dates;
};

// The guide of one playlist channel as fetched from one source at one moment. Immutable apart from the
// one-day memo and the date list, which are guarded, so any thread may query it. Copies share the memo.
class ChannelEpgSchedule {
public:
    static constexpr int kMaxLocalDaysPerProgram = 14;

    struct Fields {
        QString sourceId{};
        QString channelId{};
        std::optional<QString> matchedEpgChannelId{};
        EpgMatchMethod matchMethod = EpgMatchMethod::none;
        EpgProgramListPtr programs{}; // ascending by start, as the producers deliver them; null is empty
        Instant fetchedAtUtc{};
        std::optional<QString> epgSourceTypeLabel{};
        std::optional<QString> sanitizedSourceIdentifier{}; // never an address with credentials
        std::optional<QString> providerTimezone{};
        std::optional<QString> requestOutcomeSummary{};
    };

    // Keeps the list itself; the fetch time is converted to UTC.
    explicit ChannelEpgSchedule(Fields fields);

    // Never fails on content: missing, null and unreadable values take their defaults.
    static ChannelEpgSchedule fromJson(const json::Json &object);
    // The same rules for a schedule read into a flat value, as a large guide cache is read.
    static ChannelEpgSchedule fromJson(const json::FlatJson::Value &object, EpgProgram::SharedTexts &shared);
    json::Json toJson() const;

    const QString &sourceId() const { return m_fields.sourceId; }
    const QString &channelId() const { return m_fields.channelId; }
    const std::optional<QString> &matchedEpgChannelId() const { return m_fields.matchedEpgChannelId; }
    EpgMatchMethod matchMethod() const { return m_fields.matchMethod; }
    const EpgProgramListPtr &programs() const { return m_fields.programs; }
    const Instant &fetchedAtUtc() const { return m_fields.fetchedAtUtc; }
    const std::optional<QString> &epgSourceTypeLabel() const { return m_fields.epgSourceTypeLabel; }
    const std::optional<QString> &sanitizedSourceIdentifier() const { return m_fields.sanitizedSourceIdentifier; }
    const std::optional<QString> &providerTimezone() const { return m_fields.providerTimezone; }
    const std::optional<QString> &requestOutcomeSummary() const { return m_fields.requestOutcomeSummary; }

    bool hasPrograms() const { return !m_fields.programs->empty(); }
    // True when now - fetchedAtUtc >= ttl.
    bool isExpiredAt(const Instant &now, std::chrono::microseconds ttl) const;
    // now - fetchedAtUtc, never negative.
    std::chrono::microseconds cacheAgeAt(const Instant &now) const;

    // The first programme in list order with start <= t < end.
    std::optional<EpgProgram> nowPlayingAt(const Instant &t) const;
    // The first programme starting at or after the end of the current one (or t), skipping the current id.
    std::optional<EpgProgram> nextProgramAt(const Instant &t) const;
    // The programmes overlapping the local calendar day of `date` (its own fields), from local midnight to
    // the next local midnight, so a daylight-saving day is 23 or 25 hours long. A repeated call for the
    // same day returns the very same list.
    EpgProgramListPtr programsOnLocalDate(const Instant &date) const;
    // The memo of the last programsOnLocalDate call.
    std::optional<int64_t> cachedDateKey() const;
    EpgProgramListPtr cachedDatePrograms() const;

    // Local midnights of the days the programmes touch, ascending; computed once.
    const std::vector<Instant> &availableLocalDates() const;
    // "YYYY-MM-DD HH:MM → YYYY-MM-DD HH:MM (<n> programs)" in local time, or "None (0 programs)".
    QString formattedAvailableRangeSummary() const;
    // "YYYY-MM-DD HH:MM" from the value's own fields; callers pass local times.
    static QString _formatLocalShortDateTime(const Instant &time);

private:
    struct DerivedState;

    Fields m_fields;
    std::shared_ptr<DerivedState> m_derived;
};

using ChannelEpgSchedulePtr = std::shared_ptr<const ChannelEpgSchedule>;

} // namespace nimbral
