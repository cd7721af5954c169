/*
 * Builds the guide snapshot of one source, reads and writes it as JSON, and answers how old the
 * feed is and which days it covers. empty(), fromJson() and copyWith() all end in the constructor,
 * which turns null maps into empty ones; the other methods rely on that and dereference the maps
 * without a check. The readers skip entries of the wrong shape instead of failing. The day list is
 * not part of the JSON: it is collected on first request and kept in state that copies of a
 * snapshot share.
 */
#include "domain/models/source_epg_cache_snapshot.h"

#include <limits>
#include <mutex>

namespace nimbral {

namespace {

// A given map is passed on by pointer, so its entries are not copied.
template <typename Map> std::shared_ptr<const Map> orEmpty(std::shared_ptr<const Map> map) {
    return map ? std::move(map) : std::make_shared<const Map>();
}

// Accepts two layouts: the array that toJson() writes, and an object keyed by channel id. A
// missing member or any other type gives an empty map.
XmltvChannelMapPtr readChannels(const json::Json *value) {
    auto channels = std::make_shared<XmltvChannelMap>();
    if (!value) return channels;
    if (value->is_array()) {
        for (const json::Json &entry : *value) {
            if (!entry.is_object()) continue;
            XmltvChannelDescriptor descriptor = XmltvChannelDescriptor::fromJson(entry);
            // An array entry has no key to fall back on, so without an id it cannot be stored.
            if (descriptor.id().isEmpty()) continue;
            // Copied before the descriptor is moved into the map; an id read from the descriptor
            // in the same call could be read too late.
            const QString id = descriptor.id();
            channels->insertOrAssign(id, std::move(descriptor));
        }
    } else if (value->is_object()) {
        for (const auto &[key, entry] : value->items()) {
            if (!entry.is_object()) continue;
            XmltvChannelDescriptor descriptor = XmltvChannelDescriptor::fromJson(entry);
            // The descriptor's own id wins over the key: an entry under "a" whose id is "b" is
            // stored under "b", and under "a" only when its id is empty.
            const QString id = descriptor.id().isEmpty() ? json::keyText(key) : descriptor.id();
            channels->insertOrAssign(id, std::move(descriptor));
        }
    }
    return channels;
}

// Programmes keep the order of their JSON array; nothing is sorted here.
EpgProgramsByChannelIdPtr readPrograms(const json::Json *value) {
    auto programsByChannel = std::make_shared<EpgProgramsByChannelId>();
    if (!value || !value->is_object()) return programsByChannel;
    for (const auto &[key, entries] : value->items()) {
        if (!entries.is_array()) continue;
        auto programs = std::make_shared<EpgProgramList>();
        for (const json::Json &entry : entries)
            if (entry.is_object()) programs->push_back(EpgProgram::fromJson(entry));
        // A channel whose list held no objects is left out, so a channel read from JSON has at
        // least one programme.
        if (programs->empty()) continue;
        programsByChannel->insertOrAssign(json::keyText(key), std::move(programs));
    }
    return programsByChannel;
}

// Unlike an empty list in readPrograms(), an empty object still gives its channel a schedule.
ChannelEpgScheduleMapPtr readSchedules(const json::Json *value) {
    auto schedules = std::make_shared<ChannelEpgScheduleMap>();
    if (!value || !value->is_object()) return schedules;
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_object()) continue;
        schedules->insertOrAssign(json::keyText(key),
                                  std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::fromJson(entry)));
    }
    return schedules;
}

} // namespace

// Held through a shared_ptr because a std::once_flag can be neither copied nor moved, and as a
// direct member it would make the snapshot uncopyable. Sharing it between copies is correct
// because they hold the same maps.
struct SourceEpgCacheSnapshot::DerivedState {
    std::once_flag datesOnce;
    std::vector<Instant> availableLocalDates;
};

// Each construction from fields gets new derived state, so the result of copyWith() does not show
// days collected from the old schedules.
SourceEpgCacheSnapshot::SourceEpgCacheSnapshot(Fields fields)
    : m_fields(std::move(fields)), m_derived(std::make_shared<DerivedState>()) {
    if (m_fields.xmltvFetchedAtUtc) m_fields.xmltvFetchedAtUtc = m_fields.xmltvFetchedAtUtc->toUtc();
    m_fields.xmltvChannels = orEmpty(std::move(m_fields.xmltvChannels));
    m_fields.xmltvProgramsByChannelId = orEmpty(std::move(m_fields.xmltvProgramsByChannelId));
    m_fields.channelSchedulesByChannelId = orEmpty(std::move(m_fields.channelSchedulesByChannelId));
}

SourceEpgCacheSnapshot SourceEpgCacheSnapshot::empty(QString sourceId) {
    return SourceEpgCacheSnapshot(Fields{std::move(sourceId), std::nullopt, nullptr, nullptr, nullptr});
}

SourceEpgCacheSnapshot SourceEpgCacheSnapshot::fromJson(const json::Json &object, const QString &fallbackSourceId) {
    Fields f;
    f.sourceId = json::textForm(object, "sourceId").value_or(fallbackSourceId);
    f.xmltvFetchedAtUtc = epg_json::readUtcInstant(object, "xmltvFetchedAtUtc");
    f.xmltvChannels = readChannels(json::member(object, "xmltvChannels"));
    f.xmltvProgramsByChannelId = readPrograms(json::member(object, "xmltvProgramsByChannelId"));
    f.channelSchedulesByChannelId = readSchedules(json::member(object, "channelSchedulesByChannelId"));
    return SourceEpgCacheSnapshot(std::move(f));
}

json::Json SourceEpgCacheSnapshot::toJson() const {
    json::Json object = json::Json::object();
    object["version"] = 1;
    object["sourceId"] = json::fromText(m_fields.sourceId);
    object["xmltvFetchedAtUtc"] =
        m_fields.xmltvFetchedAtUtc ? epg_json::writeUtcInstant(*m_fields.xmltvFetchedAtUtc) : json::Json();
    // The map keys are not written; readChannels() takes each key back from the descriptor's id.
    json::Json channels = json::Json::array();
    for (const auto &[id, descriptor] : *m_fields.xmltvChannels)
        channels.push_back(descriptor.toJson());
    object["xmltvChannels"] = std::move(channels);
    json::Json programsByChannel = json::Json::object();
    for (const auto &[id, programs] : *m_fields.xmltvProgramsByChannelId) {
        json::Json list = json::Json::array();
        for (const EpgProgram &program : *programs)
            list.push_back(program.toJson());
        programsByChannel[json::keyOf(id)] = std::move(list);
    }
    object["xmltvProgramsByChannelId"] = std::move(programsByChannel);
    json::Json schedules = json::Json::object();
    for (const auto &[id, schedule] : *m_fields.channelSchedulesByChannelId)
        schedules[json::keyOf(id)] = schedule->toJson();
    object["channelSchedulesByChannelId"] = std::move(schedules);
    return object;
}

// Only the map pointers are copied, so both snapshots share the feed. Passing null clears the
// schedules, since the constructor puts an empty map in its place.
SourceEpgCacheSnapshot SourceEpgCacheSnapshot::copyWith(ChannelEpgScheduleMapPtr channelSchedulesByChannelId) const {
    Fields f = m_fields;
    f.channelSchedulesByChannelId = std::move(channelSchedulesByChannelId);
    return SourceEpgCacheSnapshot(std::move(f));
}

bool SourceEpgCacheSnapshot::isXmltvExpiredAt(const Instant &now, std::chrono::microseconds ttl) const {
    if (!m_fields.xmltvFetchedAtUtc) return true;
    int64_t age = 0;
    // Signed overflow is undefined, so the subtraction is checked. On overflow the age is set to
    // the limit on the side of the true difference: far in the past counts as expired, far in the
    // future as fresh. With the default of 7200 s, an age of 7,200,000,000 microseconds is expired
    // and one microsecond less is not.
    if (__builtin_sub_overflow(now.micros(), m_fields.xmltvFetchedAtUtc->micros(), &age))
        age = now.micros() > m_fields.xmltvFetchedAtUtc->micros() ? std::numeric_limits<int64_t>::max()
                                                                  : std::numeric_limits<int64_t>::min();
    return std::chrono::microseconds(age) >= ttl;
}

// One sign is enough: a feed that turned out empty still counts through its fetch time, and stored
// channels or programmes count without one.
bool SourceEpgCacheSnapshot::hasXmltvFeed() const {
    return m_fields.xmltvFetchedAtUtc || !m_fields.xmltvChannels->empty() ||
           !m_fields.xmltvProgramsByChannelId->empty();
}

const std::vector<Instant> &SourceEpgCacheSnapshot::availableLocalDates() const {
    // The first caller collects the days while concurrent callers wait, and later calls return the
    // stored vector. If collecting throws, the flag stays unset and the next call tries again. The
    // returned reference is valid as long as some copy of the snapshot holds the derived state.
    std::call_once(m_derived->datesOnce, [this] {
        LocalDateCollector collector;
        for (const auto &[id, schedule] : *m_fields.channelSchedulesByChannelId)
            for (const Instant &day : schedule->availableLocalDates())
                collector.addDay(day);
        for (const auto &[id, programs] : *m_fields.xmltvProgramsByChannelId)
            for (const EpgProgram &program : *programs)
                collector.addDaysOf(program);
        m_derived->availableLocalDates = collector.takeSorted();
    });
    return m_derived->availableLocalDates;
}

} // namespace nimbral
