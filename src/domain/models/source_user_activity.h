#pragma once

#include "core/json/json.h"
#include "domain/models/continue_watching_entry.h"
#include "domain/models/ordered_map.h"

#include <QString>
#include <QStringList>

namespace nimbral {

using IdSet = OrderedSet<QString>;
using ContinueWatchingMap = OrderedMap<QString, ContinueWatchingEntry>;
using ManualEpgMappings = OrderedMap<QString, QString>;

// What the user keeps per source: favourites, recent channels, resume points, manual guide mappings
// and category locks. Every collection keeps insertion order. The caps (30 recent ids, 60 resume points)
// are kept by the writers; the reader enforces the recent cap again and drops resume points that the
// policy would not keep.
class SourceUserActivity {
public:
    static constexpr qsizetype kMaxRecentChannels = 30;

    struct Fields {
        QString sourceId{};
        IdSet favoriteChannelIds{};
        IdSet favoriteMovieIds{};
        IdSet favoriteSeriesIds{};
        QStringList recentChannelIds{};         // newest first
        ContinueWatchingMap continueWatching{}; // keyed by each entry's contentKey
        ManualEpgMappings manualEpgMappings{};  // channel id to guide channel id
        IdSet lockedCategoryKeys{};             // "<section name>:<category id>"
    };

    explicit SourceUserActivity(Fields fields) : m_fields(std::move(fields)) {}

    static SourceUserActivity empty(QString sourceId);

    // Never fails: a member of the wrong type reads as empty, a resume point that is not an object or
    // has a member of the wrong type is skipped alone, and a "sourceId" that is not a string counts as
    // missing (the fallback id is used). One bad value never wipes the rest of a source's activity.
    static SourceUserActivity fromJson(const json::Json &object, const QString &fallbackSourceId);
    json::Json toJson() const;

    // The same record with other resume points.
    SourceUserActivity copyWith(ContinueWatchingMap continueWatching) const;

    const QString &sourceId() const { return m_fields.sourceId; }
    const IdSet &favoriteChannelIds() const { return m_fields.favoriteChannelIds; }
    const IdSet &favoriteMovieIds() const { return m_fields.favoriteMovieIds; }
    const IdSet &favoriteSeriesIds() const { return m_fields.favoriteSeriesIds; }
    const QStringList &recentChannelIds() const { return m_fields.recentChannelIds; }
    const ContinueWatchingMap &continueWatching() const { return m_fields.continueWatching; }
    const ManualEpgMappings &manualEpgMappings() const { return m_fields.manualEpgMappings; }
    const IdSet &lockedCategoryKeys() const { return m_fields.lockedCategoryKeys; }
    const Fields &fields() const { return m_fields; }

private:
    Fields m_fields;
};

} // namespace nimbral
