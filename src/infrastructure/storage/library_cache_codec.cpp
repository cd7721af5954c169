#include "infrastructure/storage/library_cache_codec.h"

#include "core/async/parallel_for.h"
#include "core/io/gzip.h"
#include "core/json/json_text_writer.h"
#include "core/json/json_streamed_members.h"
#include "core/text/text.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/series_episode.h"
#include "domain/models/xtream_stream_format.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;

const QString kXtreamLivePrefix = u"xtream_live_"_s;

// --- Writer ---

void writeHeaders(json::JsonTextWriter &out, const HttpHeaders &headers) {
    // Two names that differ only in lone surrogates are one key in UTF-8; the tree kept the first place and
    // the last value, so such headers go through it.
    const bool anySurrogate = std::any_of(headers.begin(), headers.end(), [](const auto &header) {
        return std::any_of(header.first.begin(), header.first.end(), [](QChar c) { return c.isSurrogate(); });
    });
    if (anySurrogate) {
        Json object = Json::object();
        for (const auto &[name, value] : headers)
            object[json::keyOf(name)] = json::fromText(value);
        out.value(object);
        return;
    }
    out.raw('{');
    bool first = true;
    for (const auto &[name, value] : headers) {
        if (!first) out.raw(',');
        first = false;
        out.string(name);
        out.raw(':');
        out.string(value);
    }
    out.raw('}');
}

void writeChannel(json::JsonTextWriter &out, const Channel &channel, bool isXtreamDocument) {
    const bool rebuiltOnReading = isXtreamDocument && channel.id().startsWith(kXtreamLivePrefix);
    out.raw(R"({"id":)");
    out.string(channel.id());
    out.raw(R"(,"number":)");
    out.integer(channel.number());
    out.raw(R"(,"name":)");
    out.string(channel.name());
    out.raw(R"(,"streamUrl":)");
    if (rebuiltOnReading) {
        out.raw(R"("","xtreamStreamId":)");
        out.string(QStringView(channel.id()).mid(kXtreamLivePrefix.size()));
        out.raw(R"(,"xtreamExt":)");
        out.optionalString(LibraryCacheCodec::liveStreamExtension(channel.streamUrl()));
    } else {
        out.string(channel.streamUrl());
        out.raw(R"(,"xtreamStreamId":null,"xtreamExt":null)");
    }
    out.raw(R"(,"group":)");
    out.string(channel.group());
    out.raw(R"(,"logoUrl":)");
    out.optionalString(channel.logoUrl());
    out.raw(R"(,"tvgId":)");
    out.optionalString(channel.tvgId());
    out.raw(R"(,"tvgName":)");
    out.optionalString(channel.tvgName());
    out.raw(R"(,"language":)");
    out.optionalString(channel.language());
    out.raw(R"(,"country":)");
    out.optionalString(channel.country());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, channel.httpHeaders());
    out.raw('}');
}

void writeMovie(json::JsonTextWriter &out, const VodItem &movie) {
    const bool rebuiltOnReading = movie.isXtream() && movie.vodStreamId().has_value();
    out.raw(R"({"id":)");
    out.string(movie.id());
    out.raw(R"(,"vodStreamId":)");
    out.optionalString(movie.vodStreamId());
    out.raw(R"(,"number":)");
    out.integer(movie.number());
    out.raw(R"(,"name":)");
    out.string(movie.name());
    out.raw(R"(,"streamUrl":)");
    out.string(rebuiltOnReading ? QStringView() : QStringView(movie.streamUrl()));
    out.raw(R"(,"category":)");
    out.string(movie.category());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(movie.posterUrl());
    out.raw(R"(,"backdropUrl":)");
    out.optionalString(movie.backdropUrl());
    out.raw(R"(,"containerExtension":)");
    out.string(movie.containerExtension());
    out.raw(R"(,"rating":)");
    out.optionalString(movie.rating());
    out.raw(R"(,"releaseYear":)");
    out.optionalString(movie.releaseYear());
    out.raw(R"(,"plot":)");
    out.optionalString(movie.plot());
    out.raw(R"(,"durationLabel":)");
    out.optionalString(movie.durationLabel());
    out.raw(R"(,"genre":)");
    out.optionalString(movie.genre());
    out.raw(R"(,"isXtream":)");
    out.boolean(movie.isXtream());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, movie.httpHeaders());
    out.raw('}');
}

void writeEpisode(json::JsonTextWriter &out, const SeriesEpisode &episode) {
    out.raw(R"({"id":)");
    out.string(episode.id());
    out.raw(R"(,"seasonNumber":)");
    out.optionalInteger(episode.seasonNumber());
    out.raw(R"(,"episodeNumber":)");
    out.optionalInteger(episode.episodeNumber());
    out.raw(R"(,"title":)");
    out.string(episode.title());
    out.raw(R"(,"streamUrl":)");
    out.string(episode.streamUrl());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(episode.posterUrl());
    out.raw(R"(,"plot":)");
    out.optionalString(episode.plot());
    out.raw(R"(,"durationLabel":)");
    out.optionalString(episode.durationLabel());
    out.raw(R"(,"containerExtension":)");
    out.optionalString(episode.containerExtension());
    out.raw(R"(,"hasExplicitThumbnail":)");
    out.boolean(episode.hasExplicitThumbnail());
    out.raw(R"(,"httpHeaders":)");
    writeHeaders(out, episode.httpHeaders());
    out.raw('}');
}

void writeSeries(json::JsonTextWriter &out, const SeriesItem &series) {
    out.raw(R"({"id":)");
    out.string(series.id());
    out.raw(R"(,"seriesId":)");
    out.string(series.seriesId());
    out.raw(R"(,"number":)");
    out.integer(series.number());
    out.raw(R"(,"name":)");
    out.string(series.name());
    out.raw(R"(,"category":)");
    out.string(series.category());
    out.raw(R"(,"posterUrl":)");
    out.optionalString(series.posterUrl());
    out.raw(R"(,"backdropUrl":)");
    out.optionalString(series.backdropUrl());
    out.raw(R"(,"plot":)");
    out.optionalString(series.plot());
    out.raw(R"(,"genre":)");
    out.optionalString(series.genre());
    out.raw(R"(,"releaseDate":)");
    out.optionalString(series.releaseDate());
    out.raw(R"(,"rating":)");
    out.optionalString(series.rating());
    out.raw(R"(,"isXtream":)");
    out.boolean(series.isXtream());
    out.raw(R"(,"m3uEpisodes":[)");
    bool first = true;
    for (const SeriesEpisode &episode : series.m3uEpisodes()) {
        if (!first) out.raw(',');
        first = false;
        writeEpisode(out, episode);
    }
    out.raw("]}");
}

// The members before the item lists, up to the opening of "channels".
void writeHead(json::JsonTextWriter &out, const PlaylistDocument &document) {
    out.raw(R"({"version":1,"title":)");
    out.string(document.title());
    out.raw(R"(,"sourceType":)");
    out.string(enumName(document.sourceType()));
    out.raw(R"(,"sanitizedSourceLabel":)");
    out.string(document.sanitizedSourceLabel());
    out.raw(R"(,"unclassifiedLiveCount":)");
    out.integer(document.unclassifiedLiveCount());
    out.raw(R"(,"parseDurationMs":)");
    out.integer(document.parseDurationMs());
    out.raw(R"(,"malformedLineCount":)");
    out.integer(document.malformedLineCount());
    out.raw(R"(,"duplicateRemovedCount":)");
    out.integer(document.duplicateRemovedCount());
    out.raw(R"(,"warnings":[)");
    bool first = true;
    for (const QString &warning : document.warnings()) {
        if (!first) out.raw(',');
        first = false;
        out.string(warning);
    }
    out.raw(R"(],"sectionErrors":{)");
    first = true;
    for (const auto &[section, message] : document.sectionErrors()) {
        if (!first) out.raw(',');
        first = false;
        out.string(enumName(section));
        out.raw(':');
        out.string(message);
    }
    out.raw(R"(},"xtreamAccountInfo":)");
    if (document.xtreamAccountInfo()) {
        out.value(document.xtreamAccountInfo()->toJson());
    } else {
        out.null();
    }
    out.raw(R"(,"loadedAt":)");
    out.string(document.loadedAt().toIso());
    out.raw(R"(,"channels":[)");
}

// The cache text in slices that can be written on several threads at once; joined in order they are the
// whole text.
class CacheTextSlices {
public:
    explicit CacheTextSlices(const PlaylistDocument &document)
        : m_document(document), m_isXtream(document.sourceType() == PlaylistSourceType::xtreamCodes) {
        m_slices.push_back({List::head, 0, 0});
        addRanges(List::channels, document.channels().size(), LibraryCacheCodec::itemsPerSlice);
        addRanges(List::movies, document.movies().size(), LibraryCacheCodec::itemsPerSlice);
        addRanges(List::series, document.series().size(), LibraryCacheCodec::seriesPerSlice);
        m_slices.back().closesDocument = true;
    }

    std::size_t count() const { return m_slices.size(); }

    std::string write(std::size_t index) const {
        const Slice &slice = m_slices[index];
        std::string text;
        json::JsonTextWriter out(text);
        switch (slice.list) {
        case List::head: writeHead(out, m_document); break;
        case List::channels: writeItems(out, slice, m_document.channels(), [this](auto &o, const auto &c) {
                writeChannel(o, c, m_isXtream);
            });
            break;
        case List::movies:
            if (slice.begin == 0) out.raw(R"(],"movies":[)");
            writeItems(out, slice, m_document.movies(), [](auto &o, const auto &m) { writeMovie(o, m); });
            break;
        case List::series:
            if (slice.begin == 0) out.raw(R"(],"series":[)");
            writeItems(out, slice, m_document.series(), [](auto &o, const auto &s) { writeSeries(o, s); });
            break;
        }
        if (slice.closesDocument) out.raw("]}");
        return text;
    }

private:
    enum class List { head, channels, movies, series };
    struct Slice {
        List list;
        std::size_t begin;
        std::size_t end;
        bool closesDocument = false;
    };

    void addRanges(List list, std::size_t size, std::size_t perSlice) {
        // An empty list still opens its array.
        if (size == 0 && list != List::channels) m_slices.push_back({list, 0, 0});
        for (std::size_t begin = 0; begin < size; begin += perSlice)
            m_slices.push_back({list, begin, std::min(size, begin + perSlice)});
    }

    template <typename Items, typename Write>
    static void writeItems(json::JsonTextWriter &out, const Slice &slice, const Items &items, Write write) {
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            if (i > 0) out.raw(',');
            write(out, *items[i]);
        }
    }

    const PlaylistDocument &m_document;
    const bool m_isXtream;
    std::vector<Slice> m_slices;
};

// --- Reader ---

std::string quoted(std::string_view key) {
    return '"' + std::string(key) + '"';
}

// A member where the writer puts a number: none when missing or null, the number truncated toward zero,
// and a failure of the whole load for anything else.
std::optional<int64_t> numberMember(const Json &object, std::string_view key, const std::string &where) {
    const Json *value = json::member(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (value->is_number()) {
        if (std::optional<int64_t> number = json::readInt64Truncated(*value)) return number;
        throw VaultContentError(quoted(key) + " of " + where + " is out of range");
    }
    throw VaultContentError(quoted(key) + " of " + where + " is not a number");
}

std::string itemPlace(const char *kind, qsizetype index) {
    return std::string(kind) + ' ' + std::to_string(index);
}

QString textOr(const Json &object, std::string_view key, const QString &fallback) {
    return json::textForm(object, key).value_or(fallback);
}

bool isTrue(const Json &object, std::string_view key) {
    return json::readBool(object, key).value_or(false);
}

HttpHeaders headersFrom(const Json &object) {
    HttpHeaders headers;
    const Json *members = json::member(object, "httpHeaders");
    if (members == nullptr || !members->is_object()) return headers;
    for (const auto &[name, value] : members->items()) {
        if (std::optional<QString> text = json::textForm(value)) headers.insertOrAssign(json::keyText(name), *text);
    }
    return headers;
}

// Items in reading order and grouped by category text, groups in order of first appearance.
template <typename Item> class CategoryGrouping {
public:
    using Ptr = std::shared_ptr<const Item>;
    using List = std::vector<Ptr>;

    void add(const QString &category, Ptr item) {
        std::shared_ptr<List> *group = m_groups.find(category);
        if (group == nullptr) {
            m_groups.insertOrAssign(category, std::make_shared<List>());
            group = m_groups.find(category);
        }
        (*group)->push_back(item);
        m_items->push_back(std::move(item));
    }

    std::shared_ptr<const List> items() const { return m_items; }

    // The virtual entries first, then one real category per group.
    PlaylistCategoryListPtr categories(std::initializer_list<PlaylistCategory::Fields> virtualEntries) const {
        auto categories = std::make_shared<PlaylistCategoryList>();
        categories->reserve(virtualEntries.size() + m_groups.size());
        for (const PlaylistCategory::Fields &entry : virtualEntries)
            categories->push_back(std::make_shared<const PlaylistCategory>(entry));
        for (const auto &[name, members] : m_groups) {
            categories->push_back(std::make_shared<const PlaylistCategory>(
                PlaylistCategory::Fields{name, name, static_cast<int64_t>(members->size()), false}));
        }
        return categories;
    }

    template <typename Map> std::shared_ptr<const Map> byCategory() const {
        auto map = std::make_shared<Map>();
        map->reserve(m_groups.size());
        for (const auto &[name, members] : m_groups)
            map->insertOrAssign(name, members);
        return map;
    }

    int64_t count() const { return static_cast<int64_t>(m_items->size()); }

private:
    std::shared_ptr<List> m_items = std::make_shared<List>();
    OrderedMap<QString, std::shared_ptr<List>> m_groups;
};

// Where rebuilt Xtream addresses start; empty prefixes when there are no credentials.
struct StreamAddressParts {
    QString livePrefix;
    QString moviePrefix;
    QString liveExtension = u"ts"_s;

    bool canRebuild() const { return !livePrefix.isEmpty(); }
};

StreamAddressParts streamAddressParts(const std::optional<XtreamCredentials> &credentials) {
    StreamAddressParts parts;
    if (!credentials) return parts;
    parts.liveExtension = xtreamStreamFormatExtension(credentials->preferredFormat);
    if (text::trim(credentials->serverUrl).isEmpty()) return parts;
    parts.livePrefix = XtreamLibraryBuilder::streamAddressPrefix(credentials->serverUrl, u"live", credentials->username,
                                                                 credentials->password);
    parts.moviePrefix = XtreamLibraryBuilder::streamAddressPrefix(credentials->serverUrl, u"movie",
                                                                  credentials->username, credentials->password);
    return parts;
}

ChannelPtr channelFrom(const Json &object, qsizetype n, const StreamAddressParts &parts) {
    const std::string where = itemPlace("channel", n);
    QString streamUrl = textOr(object, "streamUrl", QString());
    const QString streamId = textOr(object, "xtreamStreamId", QString());
    if (streamUrl.isEmpty() && !streamId.isEmpty() && parts.canRebuild()) {
        const QString extension = textOr(object, "xtreamExt", QString());
        streamUrl = parts.livePrefix + streamId + u'.' + (extension.isEmpty() ? parts.liveExtension : extension);
    }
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

VodItemPtr movieFrom(const Json &object, qsizetype n, const StreamAddressParts &parts) {
    const std::string where = itemPlace("movie", n);
    std::optional<QString> streamId = json::textForm(object, "vodStreamId");
    QString extension = textOr(object, "containerExtension", u"mp4"_s);
    QString streamUrl = textOr(object, "streamUrl", QString());
    if (streamUrl.isEmpty() && streamId && !streamId->isEmpty() && parts.canRebuild())
        streamUrl = parts.moviePrefix + *streamId + u'.' + extension;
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

SeriesEpisode episodeFrom(const Json &object, qsizetype k, const std::string &seriesPlace) {
    const std::string where = itemPlace("episode", k) + " of " + seriesPlace;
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

SeriesItemPtr seriesFrom(const Json &object, qsizetype n) {
    const std::string where = itemPlace("series", n);
    auto episodes = std::make_shared<SeriesEpisodeList>();
    if (const Json *list = json::member(object, "m3uEpisodes"); list != nullptr && list->is_array()) {
        for (const Json &element : *list) {
            if (element.is_object())
                episodes->push_back(episodeFrom(element, static_cast<qsizetype>(episodes->size()), where));
        }
    }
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

QStringList warningsFrom(const Json &object) {
    QStringList warnings;
    const Json *list = json::member(object, "warnings");
    if (list == nullptr || !list->is_array()) return warnings;
    for (const Json &element : *list) {
        QString warning = text::trim(json::textForm(element).value_or(QString()));
        if (!warning.isEmpty()) warnings.append(std::move(warning));
    }
    return warnings;
}

SectionErrors sectionErrorsFrom(const Json &object, PlaylistSourceType sourceType, int64_t channels, int64_t movies,
                                int64_t series) {
    SectionErrors errors;
    if (const Json *stored = json::member(object, "sectionErrors")) {
        if (!stored->is_object()) return errors;
        for (const auto &[name, value] : stored->items()) {
            const std::optional<ContentSection> section = enumFromName<ContentSection>(json::keyText(name));
            const QString message = text::trim(json::textForm(value).value_or(QString()));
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
        if (list == 0) m_channels = {};
        if (list == 1) m_movies = {};
        if (list == 2) m_series = {};
    }

    void add(std::size_t list, const Json &element) {
        if (list == 0) {
            ChannelPtr channel = channelFrom(element, m_channels.count(), m_parts);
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
        const std::string document = "the document";
        const PlaylistSourceType sourceType =
            enumFromName(textOr(object, "sourceType", QString()), PlaylistSourceType::xtreamCodes);
        QString title = text::trim(playlistName);
        if (title.isEmpty()) title = textOr(object, "title", u"Saved Playlist"_s);
        std::optional<XtreamAccountInfo> accountInfo;
        if (const Json *account = json::member(object, "xtreamAccountInfo"); account != nullptr && account->is_object())
            accountInfo = XtreamAccountInfo::fromJson(*account);
        std::optional<Instant> loadedAt;
        if (std::optional<QString> stamp = json::readText(object, "loadedAt")) loadedAt = Instant::parseIso(*stamp);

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
    StreamAddressParts m_parts;
    CategoryGrouping<Channel> m_channels;
    CategoryGrouping<VodItem> m_movies;
    CategoryGrouping<SeriesItem> m_series;
};

} // namespace

std::optional<QString> LibraryCacheCodec::liveStreamExtension(QStringView streamUrl) {
    QStringView address = streamUrl;
    if (const qsizetype bar = address.indexOf(u'|'); bar >= 0) address = address.left(bar);
    const std::optional<Uri> uri = Uri::parse(address);
    if (!uri) return std::nullopt;
    const QString path = uri->path();
    const QStringView segment = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    if (dot <= 0 || dot == segment.size() - 1) return std::nullopt;
    return segment.mid(dot + 1).toString();
}

QByteArray LibraryCacheCodec::cacheJsonText(const PlaylistDocument &document) {
    const CacheTextSlices slices(document);
    QByteArray text;
    for (std::size_t i = 0; i < slices.count(); ++i) {
        const std::string slice = slices.write(i);
        text.append(slice.data(), static_cast<qsizetype>(slice.size()));
    }
    return text;
}

QByteArray LibraryCacheCodec::_serializeAndCompressDocumentSync(const PlaylistDocument &document) {
    // Each slice of text is deflated as soon as it is written and dropped, so the whole text never exists.
    const CacheTextSlices slices(document);
    std::vector<io::GzipSlice> deflated(slices.count());
    parallelFor(slices.count(), [&](std::size_t index) {
        deflated[index] = io::gzipDeflateSlice(slices.write(index), index + 1 == slices.count());
    });
    return io::gzipJoinSlices(deflated);
}

PlaylistDocumentPtr LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
    QByteArrayView bytes, const QString &playlistName, const std::optional<QString> &detectedXmltvUrl,
    const std::optional<XtreamCredentials> &credentials, const Clock *clock) {
    const QByteArray utf8 = io::gzipDecompressWhole(bytes);
    if (!utf8.isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    // The item lists are turned into records as they are read: the whole cache never exists as one value.
    DocumentAssembler assembler(credentials);
    Json rest;
    const json::ParseOutcome outcome = json::readWithStreamedMembers(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), kItemLists, rest,
        [&assembler](std::size_t list) { assembler.restart(list); },
        [&assembler](std::size_t list, Json &element) { assembler.add(list, element); });
    if (outcome != json::ParseOutcome::Ok) throw VaultContentError("the content is not valid JSON");
    if (!rest.is_object()) throw VaultContentError("the content is not a JSON object");
    const SystemClock systemClock;
    return assembler.finish(rest, playlistName, detectedXmltvUrl, clock ? *clock : systemClock);
}

} // namespace nimbral
