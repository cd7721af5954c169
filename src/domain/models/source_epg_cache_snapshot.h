#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/epg_program.h"
#include "domain/models/ordered_map.h"
#include "domain/models/xmltv_channel_descriptor.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// Playlist channel id -> the schedule last built for it.
using ChannelEpgScheduleMap = OrderedMap<QString, ChannelEpgSchedulePtr>;
using ChannelEpgScheduleMapPtr = std::shared_ptr<const ChannelEpgScheduleMap>;

// Everything remembered about the guide of one saved source: the last XMLTV feed and the schedules built
// for single channels. Immutable: a change is a new snapshot. The maps are shared, never copied; the date
// list is computed once, guarded, so any thread may read it.
class SourceEpgCacheSnapshot {
public:
    static constexpr std::chrono::seconds kDefaultXmltvTtl{7200};

    struct Fields {
        QString sourceId{};
        std::optional<Instant> xmltvFetchedAtUtc{}; // none when no XMLTV feed was loaded
        XmltvChannelMapPtr xmltvChannels{};         // null is empty
        EpgProgramsByChannelIdPtr xmltvProgramsByChannelId{};
        ChannelEpgScheduleMapPtr channelSchedulesByChannelId{};
    };

    explicit SourceEpgCacheSnapshot(Fields fields);
    // The source id, no fetch time and three empty maps.
    static SourceEpgCacheSnapshot empty(QString sourceId);

    // Never fails on content; `fallbackSourceId` is used when the JSON has no "sourceId".
    static SourceEpgCacheSnapshot fromJson(const json::Json &object, const QString &fallbackSourceId);
    json::Json toJson() const;

    // The same feed with another schedule map.
    SourceEpgCacheSnapshot copyWith(ChannelEpgScheduleMapPtr channelSchedulesByChannelId) const;

    const QString &sourceId() const { return m_fields.sourceId; }
    const std::optional<Instant> &xmltvFetchedAtUtc() const { return m_fields.xmltvFetchedAtUtc; }
    const XmltvChannelMapPtr &xmltvChannels() const { return m_fields.xmltvChannels; }
    const EpgProgramsByChannelIdPtr &xmltvProgramsByChannelId() const { return m_fields.xmltvProgramsByChannelId; }
    const ChannelEpgScheduleMapPtr &channelSchedulesByChannelId() const { return m_fields.channelSchedulesByChannelId; }

    // True without a fetch time; otherwise when now - fetch time >= ttl (a fetch in the future is fresh).
    bool isXmltvExpiredAt(const Instant &now, std::chrono::microseconds ttl = kDefaultXmltvTtl) const;
    bool hasXmltvFeed() const;
    // Local midnights of the days the schedules and the feed's programmes touch, ascending; computed once.
    const std::vector<Instant> &availableLocalDates() const;

private:
    struct DerivedState;

    Fields m_fields;
    std::shared_ptr<DerivedState> m_derived;
};

using SourceEpgCacheSnapshotPtr = std::shared_ptr<const SourceEpgCacheSnapshot>;

} // namespace nimbral
