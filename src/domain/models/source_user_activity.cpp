/*
 * Turns the user activity of one source into JSON and back, and makes the empty record and the one
 * with changed resume points. fromJson() gives each collection its own reader, and a reader that
 * finds its member missing or of the wrong type returns an empty collection, so one damaged member
 * leaves the others intact. The readers also clean what they take in, by dropping empty ids and
 * repeats; toJson() writes what is stored without checking it again.
 */
#include "domain/models/source_user_activity.h"

#include "core/text/text.h"
#include "domain/models/continue_watching_policy.h"
#include "domain/models/user_activity_json.h"

namespace nimbral {

namespace {

using user_activity_json::elementText;

ContinueWatchingMap readContinueWatching(const json::Json *array) {
    ContinueWatchingMap entries;
    if (!array || !array->is_array()) return entries;
    for (const json::Json &element : *array) {
        std::optional<ContinueWatchingEntry> entry = ContinueWatchingEntry::fromJson(element);
        // The content key becomes the map key below, so an entry without one has no place in the
        // map.
        if (!entry || entry->contentKey().isEmpty() || entry->itemId().isEmpty()) continue;
        if (!ContinueWatchingPolicy::shouldTrack(entry->durationSeconds(), entry->positionSeconds())) continue;
        // Copied first, because the entry that holds the key is moved in the next call.
        const QString key = entry->contentKey();
        entries.insertOrAssign(key, std::move(*entry));
    }
    return entries;
}

// Both sides are trimmed, and a pair with a blank side is skipped. Trimming can make two names
// equal, such as "12" and " 12"; the one visited later then sets the value.
ManualEpgMappings readMappings(const json::Json *object) {
    ManualEpgMappings mappings;
    if (!object || !object->is_object()) return mappings;
    for (const auto &[name, value] : object->items()) {
        const QString channelId = text::trim(json::keyText(name));
        const QString guideChannelId = text::trim(elementText(value));
        if (!channelId.isEmpty() && !guideChannelId.isEmpty()) mappings.insertOrAssign(channelId, guideChannelId);
    }
    return mappings;
}

// Ids are not trimmed here, unlike in readMappings(), so " 5" and "5" stay two ids. The number 5
// and the string "5" become the same id, because elementText() turns both into the same text.
IdSet readIdSet(const json::Json *array) {
    IdSet ids;
    if (!array || !array->is_array()) return ids;
    for (const json::Json &element : *array) {
        const QString id = elementText(element);
        if (!id.isEmpty()) ids.insert(id);
    }
    return ids;
}

QStringList readRecentIds(const json::Json *array) {
    QStringList ids;
    if (!array || !array->is_array()) return ids;
    for (const json::Json &element : *array) {
        // Counts the ids kept, not the elements read, so repeats and empty strings do not use up a
        // place. As the list is newest first, stopping here leaves out the oldest.
        if (ids.size() >= SourceUserActivity::kMaxRecentChannels) break;
        const QString id = elementText(element);
        // The first occurrence wins, which is the most recent use: 7, 9, 7 is read as 7, 9. The
        // linear search stays cheap because the list is capped.
        if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
    }
    return ids;
}

json::Json idArray(const std::vector<QString> &ids) {
    json::Json array = json::Json::array();
    for (const QString &id : ids)
        array.push_back(json::fromText(id));
    return array;
}

} // namespace

SourceUserActivity SourceUserActivity::empty(QString sourceId) {
    Fields f;
    f.sourceId = std::move(sourceId);
    return SourceUserActivity(std::move(f));
}

SourceUserActivity SourceUserActivity::fromJson(const json::Json &object, const QString &fallbackSourceId) {
    Fields f;
    f.continueWatching = readContinueWatching(json::member(object, "continueWatching"));
    f.manualEpgMappings = readMappings(json::member(object, "manualEpgMappings"));
    f.sourceId = json::readText(object, "sourceId").value_or(fallbackSourceId);
    f.favoriteChannelIds = readIdSet(json::member(object, "favoriteChannelIds"));
    f.favoriteMovieIds = readIdSet(json::member(object, "favoriteMovieIds"));
    f.favoriteSeriesIds = readIdSet(json::member(object, "favoriteSeriesIds"));
    f.recentChannelIds = readRecentIds(json::member(object, "recentChannelIds"));
    f.lockedCategoryKeys = readIdSet(json::member(object, "lockedCategoryKeys"));
    return SourceUserActivity(std::move(f));
}

json::Json SourceUserActivity::toJson() const {
    json::Json entries = json::Json::array();
    for (const auto &[key, entry] : m_fields.continueWatching)
        entries.push_back(entry.toJson());
    json::Json mappings = json::Json::object();
    for (const auto &[channelId, guideChannelId] : m_fields.manualEpgMappings) {
        // keyOf() here and keyText() in readMappings() are the two directions of one conversion,
        // so they must change together.
        mappings[json::keyOf(channelId)] = json::fromText(guideChannelId);
    }
    json::Json recent = json::Json::array();
    for (const QString &id : m_fields.recentChannelIds)
        recent.push_back(json::fromText(id));

    json::Json object = json::Json::object();
    object["version"] = 1;
    object["sourceId"] = json::fromText(m_fields.sourceId);
    object["favoriteChannelIds"] = idArray(m_fields.favoriteChannelIds.keys());
    object["favoriteMovieIds"] = idArray(m_fields.favoriteMovieIds.keys());
    object["favoriteSeriesIds"] = idArray(m_fields.favoriteSeriesIds.keys());
    object["recentChannelIds"] = std::move(recent);
    object["continueWatching"] = std::move(entries);
    object["manualEpgMappings"] = std::move(mappings);
    object["lockedCategoryKeys"] = idArray(m_fields.lockedCategoryKeys.keys());
    return object;
}

// The given map replaces the old one whole, without merging, and is stored unchecked; the tracking
// policy is applied only when reading JSON.
SourceUserActivity SourceUserActivity::copyWith(ContinueWatchingMap continueWatching) const {
    Fields f = m_fields;
    f.continueWatching = std::move(continueWatching);
    return SourceUserActivity(std::move(f));
}

} // namespace nimbral
