/*
 * Builds the channels, documents, programmes, feeds and stored schedules that guide tests work on.
 * The pieces fit together by id: programsFrom fills the lists that xmltvFeed files under each
 * channel id, and its result can also serve as the programmes of storedSchedule. Times come from
 * the caller and no clock is read, so the same arguments give the same data.
 */
#include "support/controller/guide_fixtures.h"

#include "domain/models/xtream_account_info.h"

namespace nimbral::testing {

// The stream id has no field of its own and shows only in the URL path: id "7" with stream id "42"
// ends in "/live/u/p/42.ts", and without a stream id in "/7.ts".
ChannelPtr guideChannel(const QString &id, std::optional<QString> tvgId, std::optional<QString> streamId) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = QStringLiteral("Channel ") + id;
    fields.streamUrl = streamId ? QStringLiteral("http://127.0.0.1:9/live/u/p/") + *streamId + QStringLiteral(".ts")
                                : QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".ts");
    fields.group = QStringLiteral("News");
    fields.tvgId = std::move(tvgId);
    return std::make_shared<const Channel>(std::move(fields));
}

// Takes the shape by value so that its channels and strings can be moved into the document.
PlaylistDocumentPtr guideDocument(GuideDocumentShape shape) {
    PlaylistDocument::Fields fields;
    fields.title = QStringLiteral("Guide playlist");
    fields.sourceType = shape.sourceType;
    fields.sanitizedSourceLabel = std::move(shape.sanitizedSourceLabel);
    fields.channels = std::make_shared<const ChannelList>(std::move(shape.channels));
    fields.detectedXmltvUrl = std::move(shape.detectedXmltvUrl);
    // Account info exists only to carry the timezone, so a shape without one yields a document
    // with no account info at all.
    if (shape.serverTimezone)
        fields.xtreamAccountInfo = XtreamAccountInfo(QStringLiteral("Active"), std::nullopt, true, std::nullopt,
                                                     std::nullopt, false, {}, shape.serverTimezone);
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

// Programmes are half an hour long and back to back, each ending exactly when the next starts.
// With a first start of 10:00, count 3 and prefix "p", the list runs from p1 at 10:00 to p3 at
// 11:00, ending at 11:30. A count of 0 gives an empty list, not a null pointer.
EpgProgramListPtr programsFrom(const Instant &firstStart, int count, const QString &prefix) {
    auto programs = std::make_shared<EpgProgramList>();
    for (int i = 0; i < count; ++i) {
        EpgProgram::Fields fields;
        fields.id = prefix + QString::number(i + 1);
        fields.title = QStringLiteral("Programme ") + fields.id;
        fields.startUtc = firstStart + std::chrono::minutes(30 * i);
        fields.endUtc = firstStart + std::chrono::minutes(30 * (i + 1));
        programs->emplace_back(fields);
    }
    return programs;
}

// Every channel's programmes begin at the same firstStart. The pairs a:2 and b:0 give two
// channels, programmes a-1 and a-2 under a, and a total of 2. List each id once, because the total
// adds up the counts pair by pair.
XmltvParsedFeed xmltvFeed(const Instant &fetchedAt, const Instant &firstStart,
                          const std::vector<std::pair<QString, int>> &programCountsByChannel) {
    auto channels = std::make_shared<XmltvChannelMap>();
    auto programs = std::make_shared<EpgProgramsByChannelId>();
    int64_t total = 0;
    for (const auto &[id, count] : programCountsByChannel) {
        channels->insertOrAssign(id, XmltvChannelDescriptor(id, {QStringLiteral("Guide ") + id}, std::nullopt));
        // The channel is already registered at this point, so a count of 0 describes a channel the
        // feed names but has no programme entry for.
        if (count == 0) continue;
        programs->insertOrAssign(id, programsFrom(firstStart, count, id + QStringLiteral("-")));
        total += count;
    }
    return XmltvParsedFeed{channels, programs, fetchedAt, total};
}

// The match method is fixed to the Xtream stream id. fetchedAt is independent of the programme
// times, so a schedule can be old while its programmes are still current.
ChannelEpgSchedulePtr storedSchedule(const QString &sourceKey, const QString &channelId, const Instant &fetchedAt,
                                     EpgProgramListPtr programs) {
    return std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::Fields{
        .sourceId = sourceKey,
        .channelId = channelId,
        .matchMethod = EpgMatchMethod::xtreamStreamId,
        .programs = std::move(programs),
        .fetchedAtUtc = fetchedAt,
    });
}

SavedSourceRecord savedSource(const QString &sourceId, bool rememberOnDevice, const QString &sanitizedOriginSummary) {
    return SavedSourceRecord(SavedSourceRecord::Fields{.sourceId = sourceId,
                                                       .playlistName = QStringLiteral("Saved ") + sourceId,
                                                       .sanitizedOriginSummary = sanitizedOriginSummary,
                                                       .rememberOnDevice = rememberOnDevice});
}

// Expects a bare host, with a port if needed, since the scheme is put in front here.
XtreamCredentials guideCredentials(const QString &host) {
    return XtreamCredentials{QStringLiteral("http://") + host, QStringLiteral("guideuser"), QStringLiteral("guidepass"),
                             XtreamStreamFormat::mpegTs};
}

} // namespace nimbral::testing
