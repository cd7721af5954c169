/*
 * Turns a playlist document into gzipped JSON and back. Writing builds one tree from the inside
 * out, episodes into series and items into lists, then dumps and compresses it; the addresses of
 * Xtream channels and movies are left empty. Reading checks the text and passes the elements of
 * the item lists one by one to an assembler, while the other members gather in a separate value.
 * The assembler numbers items by how many it already holds, so they must arrive in text order and
 * finish() must come last. Content it refuses ends the whole load with a VaultContentError.
 */
#pragma once

// The library cache codec as it was before the streaming writer and reader: a JSON tree serialised and
// gzipped on one core, and the reader of that time. Kept so the tests can hold the new codec to its bytes
// and documents.

#include "infrastructure/storage/library_cache_codec.h"

#include "core/io/gzip.h"
#include "core/json/json_streamed_members.h"
#include "core/text/text.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/series_episode.h"
#include "domain/models/xtream_stream_format.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbral::previous_library_cache {

using namespace Qt::StringLiterals;
using json::Json;

// Marks a channel id whose remainder is the stream id: "xtream_live_42" stands for stream "42".
inline const QString kXtreamLivePrefix = u"xtream_live_"_s;

// --- Writer ---

inline Json headersJson(const HttpHeaders &headers) {
    // Starts as an object, so that no headers give {} and not null. Names that become the same
    // key, such as two that differ only in a lone surrogate, fall together and the later value
    // stays.
    Json object = Json::object();
    for (const auto &[name, value] : headers)
        object[json::keyOf(name)] = json::fromText(value);
    return object;
}

// Stores a channel either with its address or, in an Xtream document, with the stream id and
// extension from which channelFrom() builds the address again.
inline Json channelJson(const Channel &channel, bool isXtreamDocument) {
    QString streamUrl = channel.streamUrl();
    // Both stay null for a channel stored with its address, so the members are present in each
    // channel object.
    Json streamId = nullptr;
    Json extension = nullptr;
    // The prefix alone does not decide. In a document of another source type even an id like
    // "xtream_live_42" keeps its full address.
    if (isXtreamDocument && channel.id().startsWith(kXtreamLivePrefix)) {
        streamId = json::fromText(QStringView(channel.id()).mid(kXtreamLivePrefix.size()));
        // The extension is kept because the account's preferred format may have changed by the
        // time of reading. Without it, the rebuilt address would end in the format preferred then.
        extension = json::fromOptionalText(LibraryCacheCodec::liveStreamExtension(channel.streamUrl()));
        // The empty address is the reader's sign to rebuild it. The address contains the account's
        // user name and password, which the reader gets from its own caller.
        streamUrl.clear();
    }
    // Keys, their order in the text and the form of each value have to match the streaming
    // writer's, since the tests compare the two texts byte for byte.
    Json object = Json::object();
    object["id"] = json::fromText(channel.id());
    object["number"] = channel.number();
    object["name"] = json::fromText(channel.name());
    object["streamUrl"] = json::fromText(streamUrl);
    object["xtreamStreamId"] = std::move(streamId);
    object["xtreamExt"] = std::move(extension);
    object["group"] = json::fromText(channel.group());
    object["logoUrl"] = json::fromOptionalText(channel.logoUrl());
    object["tvgId"] = json::fromOptionalText(channel.tvgId());
    object["tvgName"] = json::fromOptionalText(channel.tvgName());
    object["language"] = json::fromOptionalText(channel.language());
    object["country"] = json::fromOptionalText(channel.country());
    object["httpHeaders"] = headersJson(channel.httpHeaders());
    return object;
}

// Unlike channelJson(), needs no document type, because each movie says for itself whether it is
// an Xtream one.
inline Json movieJson(const VodItem &movie) {
    // Both parts are needed: the flag says that the address follows the provider's pattern, and
    // the id is what the pattern is filled with.
    const bool rebuiltOnReading = movie.isXtream() && movie.vodStreamId().has_value();
    Json object = Json::object();
    object["id"] = json::fromText(movie.id());
    object["vodStreamId"] = json::fromOptionalText(movie.vodStreamId());
    object["number"] = movie.number();
    object["name"] = json::fromText(movie.name());
    // An empty text and not null, the same sign for movieFrom() that channels use. The id and the
    // container extension it needs are stored beside it.
    object["streamUrl"] = json::fromText(rebuiltOnReading ? QString() : movie.streamUrl());
    object["category"] = json::fromText(movie.category());
    object["posterUrl"] = json::fromOptionalText(movie.posterUrl());
    object["backdropUrl"] = json::fromOptionalText(movie.backdropUrl());
    object["containerExtension"] = json::fromText(movie.containerExtension());
    object["rating"] = json::fromOptionalText(movie.rating());
    object["releaseYear"] = json::fromOptionalText(movie.releaseYear());
    object["plot"] = json::fromOptionalText(movie.plot());
    object["durationLabel"] = json::fromOptionalText(movie.durationLabel());
    object["genre"] = json::fromOptionalText(movie.genre());
    object["isXtream"] = movie.isXtream();
    object["httpHeaders"] = headersJson(movie.httpHeaders());
    return object;
}

// Writes null for a missing value, which numberMember() reads back as missing, so "no season"
// stays different from season 0.
inline Json optionalNumber(const std::optional<int64_t> &value) {
    return value ? Json(*value) : Json(nullptr);
}

// Episodes have no rule for rebuilding, so the address is stored whatever the source of the
// series.
inline Json episodeJson(const SeriesEpisode &episode) {
    Json object = Json::object();
    object["id"] = json::fromText(episode.id());
    object["seasonNumber"] = optionalNumber(episode.seasonNumber());
    object["episodeNumber"] = optionalNumber(episode.episodeNumber());
    object["title"] = json::fromText(episode.title());
    object["streamUrl"] = json::fromText(episode.streamUrl());
    object["posterUrl"] = json::fromOptionalText(episode.posterUrl());
    object["plot"] = json::fromOptionalText(episode.plot());
    object["durationLabel"] = json::fromOptionalText(episode.durationLabel());
    object["containerExtension"] = json::fromOptionalText(episode.containerExtension());
    object["hasExplicitThumbnail"] = episode.hasExplicitThumbnail();
    object["httpHeaders"] = headersJson(episode.httpHeaders());
    return object;
}

inline Json seriesJson(const SeriesItem &series) {
    // An explicit array, so that a series without episodes stores [] and not null.
    Json episodes = Json::array();
    for (const SeriesEpisode &episode : series.m3uEpisodes())
        episodes.push_back(episodeJson(episode));
    Json object = Json::object();
    object["id"] = json::fromText(series.id());
    object["seriesId"] = json::fromText(series.seriesId());
    object["number"] = series.number();
    object["name"] = json::fromText(series.name());
    object["category"] = json::fromText(series.category());
    object["posterUrl"] = json::fromOptionalText(series.posterUrl());
    object["backdropUrl"] = json::fromOptionalText(series.backdropUrl());
    object["plot"] = json::fromOptionalText(series.plot());
    object["genre"] = json::fromOptionalText(series.genre());
    object["releaseDate"] = json::fromOptionalText(series.releaseDate());
    object["rating"] = json::fromOptionalText(series.rating());
    object["isXtream"] = series.isXtream();
    // Moved, as a copy would duplicate the tree of every episode.
    object["m3uEpisodes"] = std::move(episodes);
    return object;
}

// --- Reader ---

inline std::string quoted(std::string_view key) {
    // Puts a member name in double quotes for the error messages of numberMember().
    return '"' + std::string(key) + '"';
}

// A member where the writer puts a number: none when missing or null, the number truncated toward zero,
// and a failure of the whole load for anything else.
inline std::optional<int64_t> numberMember(const Json &object, std::string_view key, const std::string &where) {
    // The caller chooses what a missing number means: items fall back on their position, the
    // document's counters on 0, and season and episode stay empty.
    const Json *value = json::member(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (value->is_number()) {
        // A number that fits is cut, so 2.5 gives 2 and -7.9 gives -7. One that does not fit, such
        // as 1e300, gives none and ends the load with a message like: "episodeNumber" of episode 0
        // of series 0 is out of range.
        if (std::optional<int64_t> number = json::readInt64Truncated(*value)) return number;
        throw VaultContentError(quoted(key) + " of " + where + " is out of range");
    }
    // A text is refused even if it looks like a number. The text fields are more lenient and take
    // whatever textForm() can turn into text.
    throw VaultContentError(quoted(key) + " of " + where + " is not a number");
}

// Names an item in messages by its position counted from zero, so the first channel is "channel
// 0".
inline std::string itemPlace(const char *kind, qsizetype index) {
    return std::string(kind) + ' ' + std::to_string(index);
}

// The fallback counts only where textForm() gives no text at all.
inline QString textOr(const Json &object, std::string_view key, const QString &fallback) {
    return json::textForm(object, key).value_or(fallback);
}

// A missing member and one that cannot be read as a boolean both count as false, and neither stops
// the load.
inline bool isTrue(const Json &object, std::string_view key) {
    return json::readBool(object, key).value_or(false);
}

inline HttpHeaders headersFrom(const Json &object) {
    HttpHeaders headers;
    // Missing headers, or a member that is no object, give an empty set. Damage here costs the
    // headers and not the item.
    const Json *members = json::member(object, "httpHeaders");
    if (members == nullptr || !members->is_object()) return headers;
    for (const auto &[name, value] : members->items()) {
        // A value without a text form is skipped, and the remaining headers are still read.
        if (std::optional<QString> text = json::textForm(value)) headers.insertOrAssign(json::keyText(name), *text);
    }
    return headers;
}

// Items in reading order and grouped by category text, groups in order of first appearance.
template <typename Item> class CategoryGrouping {
public:
    using Ptr = std::shared_ptr<const Item>;
    using List = std::vector<Ptr>;

    // Puts the item into the full list and into its group, which share one object. Groups are
    // created when their first item arrives, and that fixes their order.
    void add(const QString &category, Ptr item) {
        std::shared_ptr<List> *group = m_groups.find(category);
        // The pointer is null for a new category, so the group has to be looked up again after it
        // is put in.
        if (group == nullptr) {
            m_groups.insertOrAssign(category, std::make_shared<List>());
            group = m_groups.find(category);
        }
        (*group)->push_back(item);
        // The move has to come second. If it came before the group's push_back, the group would
        // receive an empty pointer.
        m_items->push_back(std::move(item));
    }

    // Gives out the list itself and not a copy, so an item added later would also appear in what
    // the caller holds.
    std::shared_ptr<const List> items() const { return m_items; }

    // The virtual entries first, then one real category per group.
    PlaylistCategoryListPtr categories(std::initializer_list<PlaylistCategory::Fields> virtualEntries) const {
        // Builds a new list on each call from the groups as they stand, so it belongs after the
        // last add().
        auto categories = std::make_shared<PlaylistCategoryList>();
        categories->reserve(virtualEntries.size() + m_groups.size());
        // The caller supplies the counts of the virtual entries, since no group stands behind
        // them.
        for (const PlaylistCategory::Fields &entry : virtualEntries)
            categories->push_back(std::make_shared<const PlaylistCategory>(entry));
        for (const auto &[name, members] : m_groups) {
            // The category text is both id and name. A group "News" with three items becomes an
            // entry "News", "News", 3, not virtual.
            categories->push_back(std::make_shared<const PlaylistCategory>(
                PlaylistCategory::Fields{name, name, static_cast<int64_t>(members->size()), false}));
        }
        return categories;
    }

    // The caller names the map type, as channels, movies and series each have their own. The map
    // takes over the pointers to the member lists, so no items are copied.
    template <typename Map> std::shared_ptr<const Map> byCategory() const {
        auto map = std::make_shared<Map>();
        map->reserve(m_groups.size());
        for (const auto &[name, members] : m_groups)
            map->insertOrAssign(name, members);
        return map;
    }

    // Also serves as the position of the next item, because it is asked before that item is added.
    int64_t count() const { return static_cast<int64_t>(m_items->size()); }

private:
    // Allocated from the start, so a cache without items still gives an empty list and not a null
    // pointer.
    std::shared_ptr<List> m_items = std::make_shared<List>();
    // Keeps the categories in the order they first appeared, which becomes the order of the
    // category list.
    OrderedMap<QString, std::shared_ptr<List>> m_groups;
};

// Where rebuilt Xtream addresses start; empty prefixes when there are no credentials.
struct StreamAddressParts {
    // The id is appended directly, so each prefix has to end with its separator.
    QString livePrefix;
    QString moviePrefix;
    // Used for a live channel without a stored extension; the credentials' preferred format
    // replaces it.
    QString liveExtension = u"ts"_s;

    // Looks at the live prefix alone, because streamAddressParts() sets both prefixes or neither.
    bool canRebuild() const { return !livePrefix.isEmpty(); }
};

// Works out the prefixes once per load, so that a hundred thousand items do not each build them
// again from the credentials.
inline StreamAddressParts streamAddressParts(const std::optional<XtreamCredentials> &credentials) {
    StreamAddressParts parts;
    if (!credentials) return parts;
    parts.liveExtension = xtreamStreamFormatExtension(credentials->preferredFormat);
    // With a blank server address there is nothing to build on. The prefixes stay empty, and items
    // without a stored address are read with an empty one.
    if (text::trim(credentials->serverUrl).isEmpty()) return parts;
    parts.livePrefix = XtreamLibraryBuilder::streamAddressPrefix(credentials->serverUrl, u"live", credentials->username,
                                                                 credentials->password);
    parts.moviePrefix = XtreamLibraryBuilder::streamAddressPrefix(credentials->serverUrl, u"movie",
                                                                  credentials->username, credentials->password);
    return parts;
}

// Turns one stored object into a channel. The position n, counted from zero, supplies the defaults
// and the place named in messages.
inline ChannelPtr channelFrom(const Json &object, qsizetype n, const StreamAddressParts &parts) {
    const std::string where = itemPlace("channel", n);
    QString streamUrl = textOr(object, "streamUrl", QString());
    const QString streamId = textOr(object, "xtreamStreamId", QString());
    // A stored address always wins. Otherwise the stream id "42" with the extension "m3u8" gives
    // the live prefix followed by "42.m3u8". Without an id or without credentials the address
    // stays empty and the channel is still kept.
    if (streamUrl.isEmpty() && !streamId.isEmpty() && parts.canRebuild()) {
        const QString extension = textOr(object, "xtreamExt", QString());
        streamUrl = parts.livePrefix + streamId + u'.' + (extension.isEmpty() ? parts.liveExtension : extension);
    }
    // Ids count from zero and numbers from one: the third channel, stored as {}, becomes "ch_2"
    // with the number 3, the name "Channel" and the group "Live TV". A number that is present but
    // unusable throws and ends the load.
    return std::make_shared<const Channel>(Channel::Fields{
        .id = textOr(object, "id", u"ch_"_s + QString::number(n)),
        .number = numberMember(object, "number", where).value_or(n + 1),
        .name = textOr(object, "name", u"Channel"_s),
        .streamUrl = std::move(streamUrl),
        .group = textOr(object, "group", u"Live TV"_s),
        .logoUrl = json::textForm(object, "logoUrl"),
        .tvgId = json::textForm(object, "tvgId"),
        .tvgName = json::textForm(object, "tvgName"),
        .language = json::textForm(object, "language"),
        .country = json::textForm(object, "country"),
        .httpHeaders = headersFrom(object),
    });
}

// Follows channelFrom(), but takes the ending of a rebuilt address from the container extension.
inline VodItemPtr movieFrom(const Json &object, qsizetype n, const StreamAddressParts &parts) {
    const std::string where = itemPlace("movie", n);
    std::optional<QString> streamId = json::textForm(object, "vodStreamId");
    // The default has to be in place before the address is built, since both the address and the
    // stored field use it.
    QString extension = textOr(object, "containerExtension", u"mp4"_s);
    QString streamUrl = textOr(object, "streamUrl", QString());
    // Does not ask for isXtream: an empty address and a stream id are enough. The id "7" without
    // an extension gives the movie prefix followed by "7.mp4".
    if (streamUrl.isEmpty() && streamId && !streamId->isEmpty() && parts.canRebuild())
        streamUrl = parts.moviePrefix + *streamId + u'.' + extension;
    // The stream id and the extension are moved into the fields, so the address has to be finished
    // by now.
    return std::make_shared<const VodItem>(VodItem::Fields{
        .id = textOr(object, "id", u"vod_"_s + QString::number(n)),
        .vodStreamId = std::move(streamId),
        .number = numberMember(object, "number", where).value_or(n + 1),
        .name = textOr(object, "name", u"Movie"_s),
        .streamUrl = std::move(streamUrl),
        .category = textOr(object, "category", u"Movies"_s),
        .posterUrl = json::textForm(object, "posterUrl"),
        .backdropUrl = json::textForm(object, "backdropUrl"),
        .containerExtension = std::move(extension),
        .rating = json::textForm(object, "rating"),
        .releaseYear = json::textForm(object, "releaseYear"),
        .plot = json::textForm(object, "plot"),
        .durationLabel = json::textForm(object, "durationLabel"),
        .genre = json::textForm(object, "genre"),
        .isXtream = isTrue(object, "isXtream"),
        .httpHeaders = headersFrom(object),
    });
}

// The position k counts within one series, and messages name both places, as in "episode 1 of
// series 0".
inline SeriesEpisode episodeFrom(const Json &object, qsizetype k, const std::string &seriesPlace) {
    const std::string where = itemPlace("episode", k) + " of " + seriesPlace;
    // Season and episode number get no default from the position, because a made-up number would
    // look like a real one. The address is taken as stored.
    return SeriesEpisode(SeriesEpisode::Fields{
        .id = textOr(object, "id", u"ep_"_s + QString::number(k)),
        .seasonNumber = numberMember(object, "seasonNumber", where),
        .episodeNumber = numberMember(object, "episodeNumber", where),
        .title = textOr(object, "title", u"Episode"_s),
        .streamUrl = textOr(object, "streamUrl", QString()),
        .posterUrl = json::textForm(object, "posterUrl"),
        .plot = json::textForm(object, "plot"),
        .durationLabel = json::textForm(object, "durationLabel"),
        .containerExtension = json::textForm(object, "containerExtension"),
        .hasExplicitThumbnail = isTrue(object, "hasExplicitThumbnail"),
        .httpHeaders = headersFrom(object),
    });
}

// Reads a series together with its episodes. An unusable number in any episode ends the whole
// load, not just that series.
inline SeriesItemPtr seriesFrom(const Json &object, qsizetype n) {
    const std::string where = itemPlace("series", n);
    auto episodes = std::make_shared<SeriesEpisodeList>();
    // A missing list, or a member that is no list, gives a series without episodes.
    if (const Json *list = json::member(object, "m3uEpisodes"); list != nullptr && list->is_array()) {
        for (const Json &element : *list) {
            // Elements that are no objects are passed over and use up no position: in [5, {}, {}]
            // the two objects become "ep_0" and "ep_1".
            if (element.is_object())
                episodes->push_back(episodeFrom(element, static_cast<qsizetype>(episodes->size()), where));
        }
    }
    // The first series, stored as {}, gets the id "series_0", the seriesId "0" and the number 1.
    return std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = textOr(object, "id", u"series_"_s + QString::number(n)),
        .seriesId = textOr(object, "seriesId", QString::number(n)),
        .number = numberMember(object, "number", where).value_or(n + 1),
        .name = textOr(object, "name", u"Series"_s),
        .category = textOr(object, "category", u"Series"_s),
        .posterUrl = json::textForm(object, "posterUrl"),
        .backdropUrl = json::textForm(object, "backdropUrl"),
        .plot = json::textForm(object, "plot"),
        .genre = json::textForm(object, "genre"),
        .releaseDate = json::textForm(object, "releaseDate"),
        .rating = json::textForm(object, "rating"),
        .isXtream = isTrue(object, "isXtream"),
        .m3uEpisodes = std::move(episodes),
    });
}

inline QStringList warningsFrom(const Json &object) {
    QStringList warnings;
    const Json *list = json::member(object, "warnings");
    if (list == nullptr || !list->is_array()) return warnings;
    for (const Json &element : *list) {
        // Elements without a text form become empty here and are dropped with the blank ones, so
        // ["a ", "", "b"] gives "a" and "b".
        QString warning = text::trim(json::textForm(element).value_or(QString()));
        if (!warning.isEmpty()) warnings.append(std::move(warning));
    }
    return warnings;
}

inline SectionErrors sectionErrorsFrom(const Json &object, PlaylistSourceType sourceType, int64_t channels, int64_t movies,
                                int64_t series) {
    SectionErrors errors;
    // Whether the member exists decides, not what it holds. The writer here always stores it, so
    // an empty object means that no section failed, and the guess further down is left for caches
    // that lack it.
    if (const Json *stored = json::member(object, "sectionErrors")) {
        // A member of the wrong kind counts as no errors and does not lead to the guess either.
        if (!stored->is_object()) return errors;
        for (const auto &[name, value] : stored->items()) {
            const std::optional<ContentSection> section = enumFromName<ContentSection>(json::keyText(name));
            const QString message = text::trim(json::textForm(value).value_or(QString()));
            // Names that are no known section and messages that are blank after trimming are
            // dropped, as there would be nothing to show for them.
            if (section && !message.isEmpty()) errors.insertOrAssign(*section, message);
        }
        return errors;
    }
    // A cache written before a section could fail separately: an Xtream catalogue without movies and
    // series most likely lost them, so the caller completes them.
    if (sourceType == PlaylistSourceType::xtreamCodes && channels > 0 && movies == 0 && series == 0) {
        errors.insertOrAssign(ContentSection::movies,
                              u"Cached movie catalog was incomplete; refreshing from server..."_s);
        errors.insertOrAssign(ContentSection::series,
                              u"Cached series catalog was incomplete; refreshing from server..."_s);
    }
    // Reached without the member. The list is empty unless an Xtream cache had channels but
    // neither movies nor series.
    return errors;
}

// The cache's three item lists, in the order the writer puts them.
constexpr std::array<std::string_view, 3> kItemLists = {"channels", "movies", "series"};

// Builds the document from the objects of the item lists, given one at a time, and the cache's other members.
class DocumentAssembler {
public:
    explicit DocumentAssembler(const std::optional<XtreamCredentials> &credentials)
        : m_parts(streamAddressParts(credentials)) {}

    // A list read again replaces what was read of it, as the last of repeated members counts.
    void restart(std::size_t list) {
        // The index is the list's position in kItemLists. A fresh grouping also sets the count
        // back to zero, so default ids and numbers start over and the groups of the earlier list
        // are gone.
        if (list == 0) m_channels = {};
        if (list == 1) m_movies = {};
        if (list == 2) m_series = {};
    }

    // Each branch reads the count before adding, so the first item gets position 0. An exception
    // from reading an item leaves the grouping as it was.
    void add(std::size_t list, const Json &element) {
        if (list == 0) {
            ChannelPtr channel = channelFrom(element, m_channels.count(), m_parts);
            // The category is copied out first. Within the call the pointer is moved, and the
            // order in which arguments are evaluated is not fixed, so reading it there could meet
            // an empty pointer.
            const QString group = channel->group();
            m_channels.add(group, std::move(channel));
        } else if (list == 1) {
            VodItemPtr movie = movieFrom(element, m_movies.count(), m_parts);
            const QString category = movie->category();
            m_movies.add(category, std::move(movie));
        } else {
            SeriesItemPtr item = seriesFrom(element, m_series.count());
            const QString category = item->category();
            m_series.add(category, std::move(item));
        }
    }

    // `object` holds the cache's other members.
    PlaylistDocumentPtr finish(const Json &object, const QString &playlistName,
                               const std::optional<QString> &detectedXmltvUrl, const Clock &clock) const {
        // Stands in for the item's place in messages, as in: "parseDurationMs" of the document is
        // not a number.
        const std::string document = "the document";
        // A missing or unknown name counts as Xtream, which also opens the way to the guess in
        // sectionErrorsFrom().
        const PlaylistSourceType sourceType =
            enumFromName(textOr(object, "sourceType", QString()), PlaylistSourceType::xtreamCodes);
        // The name given by the caller goes before the stored title, unless it is blank after
        // trimming.
        QString title = text::trim(playlistName);
        if (title.isEmpty()) title = textOr(object, "title", u"Saved Playlist"_s);
        std::optional<XtreamAccountInfo> accountInfo;
        // Account data that is null or no object leaves the document without any, which is not an
        // error.
        if (const Json *account = json::member(object, "xtreamAccountInfo"); account != nullptr && account->is_object())
            accountInfo = XtreamAccountInfo::fromJson(*account);
        std::optional<Instant> loadedAt;
        // A missing or unreadable time stays empty here, and the clock replaces it below.
        if (std::optional<QString> stamp = json::readText(object, "loadedAt")) loadedAt = Instant::parseIso(*stamp);

        // The document takes over the assembler's lists without copying them, so nothing may be
        // added afterwards. The "all" entries carry the item counts, while favourites start at 0.
        // Unusable counters still end the load here, after all items have been read.
        return std::make_shared<const PlaylistDocument>(PlaylistDocument::Fields{
            .title = std::move(title),
            .sourceType = sourceType,
            .sanitizedSourceLabel = textOr(object, "sanitizedSourceLabel", u"Saved Source"_s),
            .channels = m_channels.items(),
            .channelCategories = m_channels.categories({
                {u"__all__"_s, u"All Channels"_s, m_channels.count(), true},
                {u"__favorites__"_s, u"Favorites"_s, 0, true},
            }),
            .channelsByCategory = m_channels.byCategory<ChannelsByCategory>(),
            .unclassifiedLiveCount = numberMember(object, "unclassifiedLiveCount", document).value_or(0),
            .movies = m_movies.items(),
            .movieCategories = m_movies.categories({{u"__all__"_s, u"All Movies"_s, m_movies.count(), true}}),
            .moviesByCategory = m_movies.byCategory<MoviesByCategory>(),
            .series = m_series.items(),
            .seriesCategories = m_series.categories({{u"__all__"_s, u"All Series"_s, m_series.count(), true}}),
            .seriesByCategory = m_series.byCategory<SeriesByCategory>(),
            .parseDurationMs = numberMember(object, "parseDurationMs", document).value_or(0),
            .malformedLineCount = numberMember(object, "malformedLineCount", document).value_or(0),
            .duplicateRemovedCount = numberMember(object, "duplicateRemovedCount", document).value_or(0),
            .warnings = warningsFrom(object),
            .sectionErrors = std::make_shared<const SectionErrors>(
                sectionErrorsFrom(object, sourceType, m_channels.count(), m_movies.count(), m_series.count())),
            .xtreamAccountInfo = std::move(accountInfo),
            .detectedXmltvUrl = detectedXmltvUrl,
            .loadedAt = loadedAt ? *loadedAt : clock.now().toLocal(),
        });
    }

private:
    // Fixed for the whole load, so all rebuilt addresses start from the same credentials.
    StreamAddressParts m_parts;
    // Each grouping holds its items, their categories and, through its count, the position of the
    // next item.
    CategoryGrouping<Channel> m_channels;
    CategoryGrouping<VodItem> m_movies;
    CategoryGrouping<SeriesItem> m_series;
};

// Builds the complete tree before any text is made, so a large document exists twice in memory for
// a while, as records and as JSON.
inline Json toCacheJson(const PlaylistDocument &document) {
    const bool isXtreamDocument = document.sourceType() == PlaylistSourceType::xtreamCodes;

    Json warnings = Json::array();
    // Blank warnings are written too. Dropping them is left to warningsFrom().
    for (const QString &warning : document.warnings())
        warnings.push_back(json::fromText(warning));
    // Stored as {} when there are no errors. If the member were left out, the reader would take an
    // Xtream document with channels but no movies and series for an incomplete one.
    Json sectionErrors = Json::object();
    for (const auto &[section, message] : document.sectionErrors())
        sectionErrors[json::keyOf(enumName(section))] = json::fromText(message);
    Json channels = Json::array();
    // The array inside the JSON value is reached directly, because Json itself has no reserve().
    // With the size known, the list does not have to move its elements as it grows.
    channels.get_ref<Json::array_t &>().reserve(document.channels().size());
    for (const ChannelPtr &channel : document.channels())
        channels.push_back(channelJson(*channel, isXtreamDocument));
    Json movies = Json::array();
    movies.get_ref<Json::array_t &>().reserve(document.movies().size());
    for (const VodItemPtr &movie : document.movies())
        movies.push_back(movieJson(*movie));
    Json series = Json::array();
    series.get_ref<Json::array_t &>().reserve(document.series().size());
    for (const SeriesItemPtr &item : document.series())
        series.push_back(seriesJson(*item));

    // The members in front of the lists are small, and the three lists come last in the order of
    // kItemLists.
    Json object = Json::object();
    object["version"] = 1;
    object["title"] = json::fromText(document.title());
    object["sourceType"] = json::fromText(enumName(document.sourceType()));
    object["sanitizedSourceLabel"] = json::fromText(document.sanitizedSourceLabel());
    object["unclassifiedLiveCount"] = document.unclassifiedLiveCount();
    object["parseDurationMs"] = document.parseDurationMs();
    object["malformedLineCount"] = document.malformedLineCount();
    object["duplicateRemovedCount"] = document.duplicateRemovedCount();
    object["warnings"] = std::move(warnings);
    object["sectionErrors"] = std::move(sectionErrors);
    // Null stands for a document without account data, and finish() reads it back as none.
    object["xtreamAccountInfo"] = document.xtreamAccountInfo() ? document.xtreamAccountInfo()->toJson() : Json(nullptr);
    object["loadedAt"] = json::fromText(document.loadedAt().toIso());
    // The lists are moved in, because copying them would double the largest part of the tree.
    object["channels"] = std::move(channels);
    object["movies"] = std::move(movies);
    object["series"] = std::move(series);
    return object;
}

// The text is complete before it is compressed as a single stream. The size limit in the generated
// library test is measured against this file.
inline QByteArray serializeAndCompress(const PlaylistDocument &document) {
    return io::gzipCompress(json::dump(toCacheJson(document)));
}

// The clock is optional and matters when the cache has no usable loadedAt; without one the system
// time is used.
inline PlaylistDocumentPtr decompressAndDeserialize(
    QByteArrayView bytes, const QString &playlistName, const std::optional<QString> &detectedXmltvUrl,
    const std::optional<XtreamCredentials> &credentials, const Clock *clock = nullptr) {
    const QByteArray utf8 = io::gzipDecompress(bytes);
    // Checked over the whole text before any parsing, so a file with bad bytes fails with this
    // message even if its JSON is broken as well.
    if (!utf8.isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    // The item lists are turned into records as they are read: the whole cache never exists as one value.
    DocumentAssembler assembler(credentials);
    // Receives the members that are not item lists, which finish() needs once the text has been
    // read.
    Json rest;
    // The view points into utf8, which therefore has to stay alive and unchanged during the call.
    // Items go straight to the assembler, and a list that appears again first clears what was read
    // of it.
    const json::ParseOutcome outcome = json::readWithStreamedMembers(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), kItemLists, rest,
        [&assembler](std::size_t list) { assembler.restart(list); },
        [&assembler](std::size_t list, Json &element) { assembler.add(list, element); });
    // A refused item throws from add() while the text is still being read, so its message comes
    // before this one when the text breaks further on.
    if (outcome != json::ParseOutcome::Ok) throw VaultContentError("the content is not valid JSON");
    // Text can be valid JSON and still be a list or a plain number, which has no members to read.
    if (!rest.is_object()) throw VaultContentError("the content is not a JSON object");
    // Lives until the function returns, so the reference passed to finish() stays valid.
    const SystemClock systemClock;
    return assembler.finish(rest, playlistName, detectedXmltvUrl, clock ? *clock : systemClock);
}

} // namespace nimbral::previous_library_cache
