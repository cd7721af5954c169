#include "infrastructure/storage/library_cache_codec.h"

#include "core/async/job_threads.h"
#include "core/io/gzip.h"
#include "core/json/flat_json.h"
#include "core/json/json_streamed_members.h"
#include "core/json/streamed_element_cutter.h"
#include "core/memory/large_heap_growth.h"
#include "core/text/text.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_list_assembly.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/series_episode.h"
#include "domain/models/xtream_stream_format.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <QUtf8StringView>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;

std::string quoted(std::string_view key) {
    return '"' + std::string(key) + '"';
}

// The items are read from their own flat values, the rest of the cache from its tree; the rules below hold for
// both.
using Element = json::FlatJson::Value;

std::optional<Element> memberOf(const Element &object, std::string_view key) {
    return object.member(key);
}
const Json *memberOf(const Json &object, std::string_view key) {
    return json::member(object, key);
}
bool isNull(const Element &value) {
    return value.kind() == json::FlatJson::Kind::null;
}
bool isNull(const Json &value) {
    return value.is_null();
}
bool isNumber(const Element &value) {
    using Kind = json::FlatJson::Kind;
    return value.kind() == Kind::integer || value.kind() == Kind::unsignedInteger || value.kind() == Kind::floating;
}
bool isNumber(const Json &value) {
    return value.is_number();
}
std::optional<int64_t> truncated(const Element &value) {
    return value.readInt64Truncated();
}
std::optional<int64_t> truncated(const Json &value) {
    return json::readInt64Truncated(value);
}
std::optional<QString> textForm(const Element &object, std::string_view key) {
    const std::optional<Element> value = object.member(key);
    return value ? value->textForm() : std::nullopt;
}
std::optional<QString> textForm(const Json &object, std::string_view key) {
    return json::textForm(object, key);
}

// Where a member sits, for the message of a failure; written out only then.
struct Place {
    const char *kind;
    qsizetype index = -1;
    const Place *within = nullptr;

    std::string text() const {
        std::string out = kind;
        if (index >= 0) out += ' ' + std::to_string(index);
        if (within != nullptr) out += " of " + within->text();
        return out;
    }
};

// A member where the writer puts a number: none when missing or null, the number truncated toward zero,
// and a failure of the whole load for anything else.
template <typename Object>
std::optional<int64_t> numberMember(const Object &object, std::string_view key, const Place &where) {
    const auto value = memberOf(object, key);
    if (!value || isNull(*value)) return std::nullopt;
    if (isNumber(*value)) {
        if (std::optional<int64_t> number = truncated(*value)) return number;
        throw VaultContentError(quoted(key) + " of " + where.text() + " is out of range");
    }
    throw VaultContentError(quoted(key) + " of " + where.text() + " is not a number");
}

template <typename Object> QString textOr(const Object &object, std::string_view key, const QString &fallback) {
    return textForm(object, key).value_or(fallback);
}

bool isTrue(const Element &object, std::string_view key) {
    const std::optional<Element> value = object.member(key);
    return value && value->readBool().value_or(false);
}

HttpHeaders headersFrom(const Element &object) {
    HttpHeaders headers;
    const std::optional<Element> members = object.member("httpHeaders");
    if (!members) return headers;
    members->forEachMember([&headers](std::string_view name, const Element &value) {
        if (std::optional<QString> text = value.textForm())
            headers.insertOrAssign(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), *text);
    });
    return headers;
}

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

// What records in a row often repeat (a category, request headers, a poster of episodes), kept once and shared
// by them as a playlist's reading shares them: at a million records, copies would take a third more memory.
class Repeats {
public:
    QString text(QString value, QString &last) {
        if (value != last) last = std::move(value);
        return last;
    }
    QString group(QString value) { return text(std::move(value), m_group); }

    // Null for none.
    HttpHeadersPtr headers(HttpHeaders value) {
        if (value.empty()) return nullptr;
        if (!m_headers || !(*m_headers == value)) m_headers = std::make_shared<const HttpHeaders>(std::move(value));
        return m_headers;
    }

private:
    QString m_group;
    HttpHeadersPtr m_headers;
};

std::optional<QString> sharedShortText(std::optional<QString> value) {
    if (value) value = text::sharedShortText(*value);
    return value;
}

ChannelPtr channelFrom(const Element &object, qsizetype n, const StreamAddressParts &parts, Repeats &repeats) {
    const Place where{"channel", n};
    QString streamUrl = textOr(object, "streamUrl", QString());
    const QString streamId = textOr(object, "xtreamStreamId", QString());
    if (streamUrl.isEmpty() && !streamId.isEmpty() && parts.canRebuild()) {
        const QString extension = textOr(object, "xtreamExt", QString());
        streamUrl = parts.livePrefix + streamId + u'.' + (extension.isEmpty() ? parts.liveExtension : extension);
    }
    const QString id = textOr(object, "id", u"ch_"_s + QString::number(n));
    const int64_t number = numberMember(object, "number", where).value_or(n + 1);
    const QString name = textOr(object, "name", u"Channel"_s);
    const std::optional<QString> logoUrl = textForm(object, "logoUrl");
    const std::optional<QString> tvgId = textForm(object, "tvgId");
    const std::optional<QString> tvgName = textForm(object, "tvgName");
    const std::optional<QString> language = textForm(object, "language");
    const std::optional<QString> country = textForm(object, "country");
    return std::make_shared<const Channel>(Channel::Parts{
        .id = id,
        .number = number,
        .name = name,
        .streamUrl = streamUrl,
        .group = repeats.group(textOr(object, "group", u"Live TV"_s)),
        .logoUrl = text::optionalView(logoUrl),
        .tvgId = text::optionalView(tvgId),
        .tvgName = text::optionalView(tvgName),
        .language = text::optionalView(language),
        .country = text::optionalView(country),
        .httpHeaders = repeats.headers(headersFrom(object)),
    });
}

VodItemPtr movieFrom(const Element &object, qsizetype n, const StreamAddressParts &parts, Repeats &repeats) {
    const Place where{"movie", n};
    std::optional<QString> streamId = textForm(object, "vodStreamId");
    QString extension = text::sharedShortText(textOr(object, "containerExtension", u"mp4"_s));
    QString streamUrl = textOr(object, "streamUrl", QString());
    if (streamUrl.isEmpty() && streamId && !streamId->isEmpty() && parts.canRebuild())
        streamUrl = parts.moviePrefix + *streamId + u'.' + extension;
    VodItem::Fields fields{
        .id = textOr(object, "id", u"vod_"_s + QString::number(n)),
        .vodStreamId = std::move(streamId),
        .number = numberMember(object, "number", where).value_or(n + 1),
        .name = textOr(object, "name", u"Movie"_s),
        .streamUrl = std::move(streamUrl),
        .category = repeats.group(textOr(object, "category", u"Movies"_s)),
        .posterUrl = textForm(object, "posterUrl"),
        .backdropUrl = textForm(object, "backdropUrl"),
        .containerExtension = std::move(extension),
        .rating = textForm(object, "rating"),
        .releaseYear = textForm(object, "releaseYear"),
        .plot = textForm(object, "plot"),
        .durationLabel = textForm(object, "durationLabel"),
        .genre = textForm(object, "genre"),
        .isXtream = isTrue(object, "isXtream"),
        .httpHeaders = headersFrom(object),
    };
    // Headers are shared only through the parts, which have no room for the fields a playlist never gives.
    if (fields.httpHeaders.empty() || fields.vodStreamId || fields.backdropUrl || fields.rating || fields.releaseYear ||
        fields.plot || fields.durationLabel || fields.genre)
        return std::make_shared<const VodItem>(std::move(fields));
    return std::make_shared<const VodItem>(VodItem::Parts{
        .id = fields.id,
        .number = fields.number,
        .name = fields.name,
        .streamUrl = fields.streamUrl,
        .category = fields.category,
        .posterUrl = text::optionalView(fields.posterUrl),
        .containerExtension = fields.containerExtension,
        .isXtream = fields.isXtream,
        .httpHeaders = repeats.headers(std::move(fields.httpHeaders)),
    });
}

// `poster` is the previous episode's, which most episodes of a series repeat.
SeriesEpisode episodeFrom(const Element &object, qsizetype k, const Place &series, Repeats &repeats, QString &poster) {
    const Place where{"episode", k, &series};
    std::optional<QString> posterUrl = textForm(object, "posterUrl");
    if (posterUrl) posterUrl = repeats.text(std::move(*posterUrl), poster);
    SeriesEpisode::Fields fields{
        .id = textOr(object, "id", u"ep_"_s + QString::number(k)),
        .seasonNumber = numberMember(object, "seasonNumber", where),
        .episodeNumber = numberMember(object, "episodeNumber", where),
        .title = textOr(object, "title", u"Episode"_s),
        .streamUrl = textOr(object, "streamUrl", QString()),
        .posterUrl = std::move(posterUrl),
        .plot = textForm(object, "plot"),
        .durationLabel = textForm(object, "durationLabel"),
        .containerExtension = sharedShortText(textForm(object, "containerExtension")),
        .hasExplicitThumbnail = isTrue(object, "hasExplicitThumbnail"),
        .httpHeaders = headersFrom(object),
    };
    // As for movies.
    if (fields.httpHeaders.empty() || fields.plot || fields.durationLabel || fields.hasExplicitThumbnail)
        return SeriesEpisode(std::move(fields));
    return SeriesEpisode(SeriesEpisode::Parts{
        .id = fields.id,
        .seasonNumber = fields.seasonNumber,
        .episodeNumber = fields.episodeNumber,
        .title = fields.title,
        .streamUrl = fields.streamUrl,
        .posterUrl = fields.posterUrl,
        .containerExtension = fields.containerExtension,
        .httpHeaders = repeats.headers(std::move(fields.httpHeaders)),
    });
}

SeriesItemPtr seriesFrom(const Element &object, qsizetype n, Repeats &repeats) {
    const Place where{"series", n};
    std::optional<QString> posterUrl = textForm(object, "posterUrl");
    auto episodes = std::make_shared<SeriesEpisodeList>();
    if (const std::optional<Element> list = object.member("m3uEpisodes")) {
        // A playlist's series takes its poster from its episodes.
        QString poster = posterUrl.value_or(QString());
        list->forEachElement([&](const Element &element) {
            if (element.isObject())
                episodes->push_back(
                    episodeFrom(element, static_cast<qsizetype>(episodes->size()), where, repeats, poster));
        });
    }
    return std::make_shared<const SeriesItem>(SeriesItem::Fields{
        .id = textOr(object, "id", u"series_"_s + QString::number(n)),
        .seriesId = textOr(object, "seriesId", QString::number(n)),
        .number = numberMember(object, "number", where).value_or(n + 1),
        .name = textOr(object, "name", u"Series"_s),
        .category = repeats.group(textOr(object, "category", u"Series"_s)),
        .posterUrl = std::move(posterUrl),
        .backdropUrl = textForm(object, "backdropUrl"),
        .plot = textForm(object, "plot"),
        .genre = textForm(object, "genre"),
        .releaseDate = textForm(object, "releaseDate"),
        .rating = textForm(object, "rating"),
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

const char *const kNotJson = "the content is not valid JSON";

// Buffers for the texts of batches, handed back once built: the same few are filled again and again, so the
// text of a large cache neither scatters the heap between the records nor touches fresh memory.
class TextBuffers {
public:
    std::string take() {
        const std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return {};
        std::string text = std::move(m_spare.back());
        m_spare.pop_back();
        return text;
    }

    void give(std::string text) {
        text.clear();
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(text));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_spare;
};

// A run of the objects of one occurrence of an item list, as texts, and the records made of them.
struct ItemBatch {
    std::size_t occurrence = 0;
    std::size_t list = 0;
    std::size_t firstIndex = 0; // of the first object in its occurrence
    std::size_t count = 0;
    std::string texts;
    std::vector<std::size_t> ends; // of each object in `texts`

    bool validUtf8 = true;
    BatchRecords<Channel> channels;
    BatchRecords<VodItem> movies;
    BatchRecords<SeriesItem> series;
    std::size_t failedAt = 0; // the objects before the first that failed
    std::exception_ptr failure;

    void add(std::string_view text) {
        texts.append(text);
        ends.push_back(texts.size());
        ++count;
    }

    // Reads each object and makes its record, then hands the texts back; stops at the first object that the
    // reader refuses. Anything else (no memory left) fails the whole reading at once.
    void build(const StreamAddressParts &parts, TextBuffers &buffers) {
        failedAt = count;
        // Every object starts and ends with a bracket, so no character spans two of them.
        validUtf8 = QUtf8StringView(texts).isValidUtf8();
        if (validUtf8) {
            thread_local json::FlatJson element;
            Repeats repeats;
            std::size_t begin = 0;
            for (std::size_t i = 0; i < count; begin = ends[i++]) {
                try {
                    // The items sit inside the top-level object and a list.
                    if (!element.read(std::string_view(texts).substr(begin, ends[i] - begin), 2))
                        throw VaultContentError(kNotJson);
                    const Element object = element.root();
                    const auto n = static_cast<qsizetype>(firstIndex + i);
                    if (list == 0) channels.items.push_back(channelFrom(object, n, parts, repeats));
                    if (list == 1) movies.items.push_back(movieFrom(object, n, parts, repeats));
                    if (list == 2) series.items.push_back(seriesFrom(object, n, repeats));
                } catch (const VaultContentError &) {
                    failedAt = i;
                    failure = std::current_exception();
                    break;
                }
            }
            channels.share();
            movies.share();
            series.share();
        }
        buffers.give(std::move(texts));
        ends = std::vector<std::size_t>();
    }
};

// Builds the batches handed to it on threads of its own while the caller goes on reading, holding only a few
// at a time: when they queue up, the caller builds one itself. A builder that fails ends the reading.
class ItemBatchBuilders {
public:
    ItemBatchBuilders(const StreamAddressParts &parts, TextBuffers &buffers) : m_parts(parts), m_buffers(buffers) {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int available = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        for (int t = 1; t < available && m_threads.start([this] { work(); }); ++t) {
        }
        m_maxQueued = 2 * m_threads.started();
    }

    ~ItemBatchBuilders() { stop(); }
    ItemBatchBuilders(const ItemBatchBuilders &) = delete;
    ItemBatchBuilders &operator=(const ItemBatchBuilders &) = delete;

    void submit(ItemBatch *batch) {
        m_threads.rethrowFailure();
        ItemBatch *own = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(batch);
            if (m_queue.size() > m_maxQueued) {
                own = m_queue.front();
                m_queue.pop_front();
            }
        }
        m_ready.notify_one();
        if (own != nullptr) own->build(m_parts, m_buffers);
    }

    // Returns when every batch handed over is built; rethrows what a builder threw.
    void finish() {
        stop();
        m_threads.rethrowFailure();
    }

private:
    void stop() noexcept {
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_ready.notify_all();
        m_threads.join();
    }

    void work() {
        while (!m_threads.failed()) {
            ItemBatch *batch = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_finishing || !m_queue.empty(); });
                if (m_queue.empty()) return;
                batch = m_queue.front();
                m_queue.pop_front();
            }
            batch->build(m_parts, m_buffers);
        }
    }

    const StreamAddressParts &m_parts;
    TextBuffers &m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<ItemBatch *> m_queue;
    std::size_t m_maxQueued = 0;
    bool m_finishing = false;
    JobThreads m_threads; // last, so the threads stop before what they use goes
};

// The objects of the item lists in text order, gathered into batches that are built as they fill.
class ItemReading {
public:
    // Enough objects to outweigh handing a batch to a thread, few enough to keep every core busy and little
    // text held.
    static constexpr std::size_t kObjectsPerBatch = 1024;

    explicit ItemReading(const std::optional<XtreamCredentials> &credentials)
        : m_parts(streamAddressParts(credentials)) {}

    // Starts the next occurrence of a list.
    void startList(std::size_t list) {
        submitOpenBatch();
        m_occurrenceLists.push_back(list);
        m_occurrenceSizes.push_back(0);
    }

    void addObject(std::string_view text) {
        if (!m_open) {
            m_open = std::make_unique<ItemBatch>();
            m_open->texts = m_buffers.take();
            m_open->ends.reserve(kObjectsPerBatch);
            m_open->occurrence = m_occurrenceLists.size() - 1;
            m_open->list = m_occurrenceLists.back();
            m_open->firstIndex = m_occurrenceSizes.back();
        }
        m_open->add(text);
        ++m_occurrenceSizes.back();
        if (m_open->count == kObjectsPerBatch) submitOpenBatch();
    }

    // Returns when every batch is built.
    void finish() {
        submitOpenBatch();
        m_builders.finish();
    }

    const std::vector<std::unique_ptr<ItemBatch>> &batches() const { return m_batches; }
    std::size_t occurrenceCount() const { return m_occurrenceLists.size(); }
    std::size_t occurrenceList(std::size_t occurrence) const { return m_occurrenceLists[occurrence]; }
    std::size_t occurrenceSize(std::size_t occurrence) const { return m_occurrenceSizes[occurrence]; }

private:
    void submitOpenBatch() {
        if (!m_open) return;
        m_batches.push_back(std::move(m_open));
        m_builders.submit(m_batches.back().get());
    }

    StreamAddressParts m_parts;
    TextBuffers m_buffers;
    std::vector<std::size_t> m_occurrenceLists;
    std::vector<std::size_t> m_occurrenceSizes;
    std::unique_ptr<ItemBatch> m_open;
    std::vector<std::unique_ptr<ItemBatch>> m_batches;
    ItemBatchBuilders m_builders{m_parts, m_buffers}; // last, so its threads stop before the batches go
};

// For each item list, the occurrence read that it ends up with, as the last of repeated members counts; -1
// when it has none with objects.
using FinalOccurrences = std::array<std::ptrdiff_t, 3>;

// Builds the document from the records of the item lists and the cache's other members.
class DocumentAssembler {
public:
    // Fails as reading the text in order would: with the first object, in text order and among the first
    // `objectsRead`, that is no valid JSON or that the reader refuses. Takes the records over from the batches.
    void take(ItemReading &reading, std::size_t objectsRead, const FinalOccurrences &finals) {
        std::size_t seen = 0;
        for (const auto &batch : reading.batches()) {
            if (seen >= objectsRead) break;
            if (batch->failure && seen + batch->failedAt < objectsRead) std::rethrow_exception(batch->failure);
            seen += batch->count;
        }
        std::vector<BatchRecords<Channel> *> channels;
        std::vector<BatchRecords<VodItem> *> movies;
        std::vector<BatchRecords<SeriesItem> *> series;
        for (const auto &batch : reading.batches()) {
            if (static_cast<std::ptrdiff_t>(batch->occurrence) != finals[batch->list]) continue;
            if (batch->list == 0) channels.push_back(&batch->channels);
            if (batch->list == 1) movies.push_back(&batch->movies);
            if (batch->list == 2) series.push_back(&batch->series);
        }
        m_channels.emplace(std::move(channels));
        m_movies.emplace(std::move(movies));
        m_series.emplace(std::move(series));
        std::vector<std::function<void()>> sharing;
        m_channels->addSharingJobs(sharing, false);
        m_movies->addSharingJobs(sharing, true);
        m_series->addSharingJobs(sharing, true);
        runTogether(sharing);
        std::vector<std::function<void()>> taking;
        m_channels->addTakingJob(taking);
        m_movies->addTakingJob(taking);
        m_series->addTakingJob(taking);
        runTogether(taking);
    }

    // `object` holds the cache's other members.
    PlaylistDocumentPtr finish(const Json &object, const QString &playlistName,
                               const std::optional<QString> &detectedXmltvUrl, const Clock &clock) const {
        const Place document{"the document"};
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
            .channels = m_channels->items(),
            .channelCategories = m_channels->categories({
                {u"__all__"_s, u"All Channels"_s, m_channels->count(), true},
                {u"__favorites__"_s, u"Favorites"_s, 0, true},
            }),
            .channelsByCategory = m_channels->byCategory<ChannelsByCategory>(),
            .unclassifiedLiveCount = numberMember(object, "unclassifiedLiveCount", document).value_or(0),
            .movies = m_movies->items(),
            .movieCategories = m_movies->categories({{u"__all__"_s, u"All Movies"_s, m_movies->count(), true}}),
            .moviesByCategory = m_movies->byCategory<MoviesByCategory>(),
            .series = m_series->items(),
            .seriesCategories = m_series->categories({{u"__all__"_s, u"All Series"_s, m_series->count(), true}}),
            .seriesByCategory = m_series->byCategory<SeriesByCategory>(),
            .parseDurationMs = numberMember(object, "parseDurationMs", document).value_or(0),
            .malformedLineCount = numberMember(object, "malformedLineCount", document).value_or(0),
            .duplicateRemovedCount = numberMember(object, "duplicateRemovedCount", document).value_or(0),
            .warnings = warningsFrom(object),
            .sectionErrors = std::make_shared<const SectionErrors>(
                sectionErrorsFrom(object, sourceType, m_channels->count(), m_movies->count(), m_series->count())),
            .xtreamAccountInfo = std::move(accountInfo),
            .detectedXmltvUrl = detectedXmltvUrl,
            .loadedAt = loadedAt ? *loadedAt : clock.now().toLocal(),
            .channelsById = m_channels->byId(),
            .moviesById = m_movies->byId(),
            .seriesById = m_series->byId(),
            .movieIdSet = m_movies->idSet(),
            .seriesIdSet = m_series->idSet(),
        });
    }

private:
    std::optional<ListAssembly<Channel, ChannelsById>> m_channels;
    std::optional<ListAssembly<VodItem, MoviesById>> m_movies;
    std::optional<ListAssembly<SeriesItem, SeriesById>> m_series;
};

// Where the objects cut from a text as it was inflated sit, checked against a reading of what remained.
struct SkeletonReading {
    json::ParseOutcome outcome = json::ParseOutcome::Broken;
    Json rest;
    std::size_t objectsRead = 0; // the objects in text order up to where the reading stopped
    FinalOccurrences finals = {-1, -1, -1};
};

// None when the cuts do not match where the reading of the skeleton finds the objects.
std::optional<SkeletonReading> readSkeleton(const json::StreamedElementCutter &cutter, const ItemReading &reading) {
    const std::string &skeleton = cutter.skeleton();
    const std::vector<std::size_t> &cuts = cutter.cutPlaces();
    SkeletonReading out;
    bool matches = true;
    std::size_t occurrence = 0;      // of the cutter's, holding the next cut
    std::size_t occurrenceStart = 0; // its first cut
    std::ptrdiff_t matched = -1;     // the cutter's occurrence that the member being read holds
    std::size_t matchedCount = 0;
    const auto onMemberStart = [&](std::size_t list) {
        out.finals[list] = -1;
        matched = -1;
        matchedCount = 0;
    };
    const auto onObject = [&](std::size_t list, std::string_view text) {
        const std::size_t cut = out.objectsRead;
        if (!matches || cut >= cuts.size() || cuts[cut] != static_cast<std::size_t>(text.data() - skeleton.data()) ||
            text != "{}") {
            matches = false;
            return;
        }
        while (cut >= occurrenceStart + reading.occurrenceSize(occurrence))
            occurrenceStart += reading.occurrenceSize(occurrence++);
        const std::size_t index = cut - occurrenceStart;
        if (reading.occurrenceList(occurrence) != list || (matched < 0 && index != 0) ||
            (matched >= 0 && (static_cast<std::size_t>(matched) != occurrence || index != matchedCount))) {
            matches = false;
            return;
        }
        matched = static_cast<std::ptrdiff_t>(occurrence);
        out.finals[list] = matched;
        ++matchedCount;
        ++out.objectsRead;
    };
    out.outcome = json::readWithStreamedElementTexts(skeleton, kItemLists, out.rest, onMemberStart, onObject);
    if (!matches || (out.outcome == json::ParseOutcome::Ok && out.objectsRead != cuts.size())) return std::nullopt;
    return out;
}

// The document once the item lists are built: the failures of reading in order, then the cache's other members.
PlaylistDocumentPtr assemble(ItemReading &reading, bool validUtf8, const SkeletonReading &read,
                             const QString &playlistName, const std::optional<QString> &detectedXmltvUrl,
                             const Clock *clock) {
    for (const auto &batch : reading.batches())
        validUtf8 = validUtf8 && batch->validUtf8;
    if (!validUtf8) throw VaultContentError("the content is not valid UTF-8");
    DocumentAssembler assembler;
    assembler.take(reading, read.objectsRead, read.finals);
    if (read.outcome != json::ParseOutcome::Ok) throw VaultContentError(kNotJson);
    if (!read.rest.is_object()) throw VaultContentError("the content is not a JSON object");
    const SystemClock systemClock;
    return assembler.finish(read.rest, playlistName, detectedXmltvUrl, clock ? *clock : systemClock);
}

// The text inflated whole and read in one go, with the objects of the item lists still built on several threads.
PlaylistDocumentPtr readWhole(QByteArrayView bytes, const QString &playlistName,
                              const std::optional<QString> &detectedXmltvUrl,
                              const std::optional<XtreamCredentials> &credentials, const Clock *clock) {
    const QByteArray utf8 = io::gzipDecompressWhole(bytes);
    if (!utf8.isValidUtf8()) throw VaultContentError("the content is not valid UTF-8");
    ItemReading reading(credentials);
    SkeletonReading read;
    read.outcome = json::readWithStreamedElementTexts(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), kItemLists, read.rest,
        [&](std::size_t list) {
            reading.startList(list);
            read.finals[list] = -1;
        },
        [&](std::size_t list, std::string_view text) {
            reading.addObject(text);
            read.finals[list] = static_cast<std::ptrdiff_t>(reading.occurrenceCount() - 1);
            ++read.objectsRead;
        });
    reading.finish();
    return assemble(reading, true, read, playlistName, detectedXmltvUrl, clock);
}

} // namespace

PlaylistDocumentPtr LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
    QByteArrayView bytes, const QString &playlistName, const std::optional<QString> &detectedXmltvUrl,
    const std::optional<XtreamCredentials> &credentials, const Clock *clock) {
    // A cache of this size holds a library of about 100,000 entries or more.
    constexpr qsizetype kLargeCacheBytes = 4 * 1024 * 1024;
    std::optional<LargeHeapGrowth> largeHeapGrowth;
    if (bytes.size() >= kLargeCacheBytes) largeHeapGrowth.emplace();
    // The objects of the item lists are cut from the text as it is inflated and built on other threads
    // meanwhile; the whole text never exists.
    ItemReading reading(credentials);
    json::StreamedElementCutter cutter(
        kItemLists, [&reading](std::size_t list) { reading.startList(list); },
        [&reading](std::string_view text) { reading.addObject(text); });
    io::gzipDecompressInPieces(bytes, [&cutter](QByteArrayView piece) {
        cutter.feed(std::string_view(piece.data(), static_cast<std::size_t>(piece.size())));
    });
    reading.finish();
    const bool validUtf8 = QUtf8StringView(cutter.skeleton()).isValidUtf8();
    const std::optional<SkeletonReading> read = readSkeleton(cutter, reading);
    // Only a text that is no valid JSON can be cut where its reading finds no object; read whole, it fails
    // where reading it in order does.
    if (!read) return readWhole(bytes, playlistName, detectedXmltvUrl, credentials, clock);
    return assemble(reading, validUtf8, *read, playlistName, detectedXmltvUrl, clock);
}

} // namespace nimbral
