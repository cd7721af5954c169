#pragma once

#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/epg_program.h"
#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/xtream_credentials.h"
#include "infrastructure/epg/xmltv_parsed_feed.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Small guide inputs for controller tests: channels with tvg ids, documents of a given source type,
// programme lists, XMLTV feeds and cached schedules.
namespace nimbral::testing {

// A live channel "Channel <id>" whose stream address ends in "/live/u/p/<streamId>.ts" when a stream id is
// given, else in "/<id>.ts" (no provider stream id).
ChannelPtr guideChannel(const QString &id, std::optional<QString> tvgId = std::nullopt,
                        std::optional<QString> streamId = std::nullopt);

struct GuideDocumentShape {
    ChannelList channels{};
    PlaylistSourceType sourceType = PlaylistSourceType::remoteUrl;
    std::optional<QString> detectedXmltvUrl{};
    std::optional<QString> serverTimezone{}; // gives the document Xtream account information
    QString sanitizedSourceLabel{};
};
PlaylistDocumentPtr guideDocument(GuideDocumentShape shape);

// `count` programmes of 30 minutes back to back from `firstStart`, ids "<prefix>1", "<prefix>2", ...
EpgProgramListPtr programsFrom(const Instant &firstStart, int count, const QString &prefix = QStringLiteral("p"));

// A feed fetched at `fetchedAt` with one guide channel per entry and that many programmes from `firstStart`
// (an entry with 0 has a channel element but no programmes).
XmltvParsedFeed xmltvFeed(const Instant &fetchedAt, const Instant &firstStart,
                          const std::vector<std::pair<QString, int>> &programCountsByChannel);

// A provider schedule as the guide stores it.
ChannelEpgSchedulePtr storedSchedule(const QString &sourceKey, const QString &channelId, const Instant &fetchedAt,
                                     EpgProgramListPtr programs);

SavedSourceRecord savedSource(const QString &sourceId, bool rememberOnDevice,
                              const QString &sanitizedOriginSummary = QString());

XtreamCredentials guideCredentials(const QString &host = QStringLiteral("provider.example.invalid"));

} // namespace nimbral::testing
