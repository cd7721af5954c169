#include "infrastructure/xtream/xtream_library_builder.h"

#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/series_episode.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "infrastructure/xtream/xtream_client.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;

// The first of `keys` that is present and not null; nullptr when none is.
const Json *rawField(const Json &entry, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const Json *value = json::member(entry, key);
        if (value != nullptr && !value->is_null()) return value;
    }
    return nullptr;
}

// The text form of that value, trimmed; "" when there is none.
QString fieldText(const Json &entry, std::initializer_list<std::string_view> keys) {
    const Json *value = rawField(entry, keys);
    if (value == nullptr) return {};
    return text::trim(json::textForm(*value).value_or(QString()));
}

std::optional<QString> nonEmpty(QString value) {
    if (value.isEmpty()) return std::nullopt;
    return value;
}

std::optional<QString> ratingText(QString value) {
    if (value.isEmpty() || value == u"0") return std::nullopt;
    return value;
}

QString liveExtension(const std::optional<XtreamAccountInfo> &account, XtreamStreamFormat preferred) {
    const QString preferredExtension = xtreamStreamFormatExtension(preferred);
    if (!account) return preferredExtension;
    const QStringList &allowed = account->allowedOutputFormats();
    if (allowed.isEmpty() || allowed.contains(preferredExtension)) return preferredExtension;
    if (allowed.contains(u"ts"_s)) return u"ts"_s;
    if (allowed.contains(u"m3u8"_s)) return u"m3u8"_s;
    return preferredExtension;
}

QString groupName(const XtreamCategoryMap &categories, const QString &categoryId, QStringView fallback) {
    if (const QString *name = categories.find(categoryId)) return *name;
    if (!categoryId.isEmpty()) return u"Category "_s + categoryId;
    return fallback.toString();
}

// One section's items in source order and grouped by category name, in order of first use.
template <typename Item> class SectionGrouping {
public:
    using List = std::vector<std::shared_ptr<const Item>>;

    explicit SectionGrouping(std::size_t expected) { m_items->reserve(expected); }

    void add(const QString &category, std::shared_ptr<const Item> item) {
        std::shared_ptr<List> *group = m_byCategory.find(category);
        if (group == nullptr) {
            m_byCategory.insertOrAssign(category, std::make_shared<List>());
            group = m_byCategory.find(category);
        }
        (*group)->push_back(item);
        m_items->push_back(std::move(item));
    }

    std::shared_ptr<const List> items() const { return m_items; }
    int64_t size() const { return static_cast<int64_t>(m_items->size()); }

    OrderedMap<QString, int64_t> countsByCategory() const {
        OrderedMap<QString, int64_t> counts;
        counts.reserve(m_byCategory.size());
        for (const auto &[name, list] : m_byCategory)
            counts.insertOrAssign(name, static_cast<int64_t>(list->size()));
        return counts;
    }

    std::shared_ptr<const OrderedMap<QString, std::shared_ptr<const List>>> byCategory() const {
        auto frozen = std::make_shared<OrderedMap<QString, std::shared_ptr<const List>>>();
        frozen->reserve(m_byCategory.size());
        for (const auto &[name, list] : m_byCategory)
            frozen->insertOrAssign(name, list);
        return frozen;
    }

private:
    std::shared_ptr<List> m_items = std::make_shared<List>();
    OrderedMap<QString, std::shared_ptr<List>> m_byCategory;
};

struct BuildCounters {
    int64_t malformed = 0;
    int64_t duplicates = 0;
};

// Calls `accept(entry, id, number)` for every object with a usable, first-seen id; counts the rest.
template <typename Accept>
void walkCatalogEntries(const std::vector<Json> &entries, std::initializer_list<std::string_view> idKeys,
                        BuildCounters &counters, Accept accept) {
    std::unordered_set<QString> seen;
    seen.reserve(entries.size());
    int64_t accepted = 0;
    for (const Json &entry : entries) {
        if (!entry.is_object()) {
            ++counters.malformed;
            continue;
        }
        QString id = fieldText(entry, idKeys);
        if (id.isEmpty()) {
            ++counters.malformed;
            continue;
        }
        if (!seen.insert(id).second) {
            ++counters.duplicates;
            continue;
        }
        accept(entry, std::move(id), ++accepted);
    }
}

QStringList namesOf(const XtreamCategoryMap &categories) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(categories.size()));
    for (const auto &[id, name] : categories) {
        (void)id;
        names << name;
    }
    return names;
}

// Frees the previous list's decoded form before decoding the next one, and the body text once decoded, so
// the largest list alone sets the peak.
void decodeNextList(std::vector<Json> &entries, QString &body) {
    entries = {};
    const QString taken = std::exchange(body, QString());
    entries = XtreamClient::_decodeJsonList(taken);
}

bool isBareImagePath(const QString &lowered) {
    return lowered.endsWith(u".jpg") || lowered.endsWith(u".jpeg") || lowered.endsWith(u".png") ||
           lowered.endsWith(u".webp");
}

} // namespace

std::optional<QString> XtreamLibraryBuilder::_normalizeLogo(const std::optional<QString> &raw, QStringView tmdbSize) {
    if (!raw) return std::nullopt;
    const QString trimmed = text::trim(*raw);
    if (trimmed.isEmpty()) return std::nullopt;
    const QString lowered = text::toLower(trimmed);
    static constexpr std::array<QStringView, 5> placeholders{u"null", u"none", u"n/a", u"0", u"false"};
    for (QStringView placeholder : placeholders)
        if (lowered == placeholder) return std::nullopt;
    if (trimmed.startsWith(u"//")) return _normalizeLogo(u"https:"_s + trimmed, tmdbSize);
    if (trimmed.startsWith(u'/') && isBareImagePath(lowered))
        return kTmdbImageBaseUrl.toString() + u"/t/p/"_s + tmdbSize.toString() + trimmed;
    const std::optional<Uri> address = Uri::parse(trimmed);
    if (!address || !address->isAbsolute() || address->host().isEmpty()) return std::nullopt;
    if (address->scheme() != u"http" && address->scheme() != u"https") return std::nullopt;
    return trimmed;
}

QStringList XtreamLibraryBuilder::_extractBackdropUrls(const Json *raw, const std::optional<QString> &posterUrl) {
    QStringList urls;
    if (raw == nullptr || raw->is_null()) return urls;
    const auto addCandidate = [&urls, &posterUrl](const QString &candidate) {
        const std::optional<QString> normalized = _normalizeLogo(candidate, u"w1280");
        if (!normalized || SeriesEpisode::isSameArtworkAsset(normalized, posterUrl)) return;
        if (!urls.contains(*normalized)) urls << *normalized;
    };
    const auto addElements = [&addCandidate](const Json &array) {
        for (const Json &element : array)
            if (const std::optional<QString> candidate = json::textForm(element)) addCandidate(*candidate);
    };

    if (raw->is_array()) {
        addElements(*raw);
    } else if (raw->is_string()) {
        const QString trimmed = text::trim(json::readText(*raw).value_or(QString()));
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const json::ParseResult decoded = json::parseLenient(trimmed);
            if (!decoded.ok())
                addCandidate(trimmed);
            else if (decoded.value.is_array())
                addElements(decoded.value);
        } else if (trimmed.contains(u',') && (trimmed.contains(u"http://") || trimmed.contains(u"https://"))) {
            for (const QString &piece : trimmed.split(u','))
                addCandidate(piece);
        } else {
            addCandidate(trimmed);
        }
    }

    if (urls.size() < 2) return urls;
    QStringList secureFirst;
    QStringList others;
    for (const QString &url : urls)
        (url.startsWith(u"https://") ? secureFirst : others) << url;
    return secureFirst + others;
}

std::optional<QString> XtreamLibraryBuilder::extractXtreamStreamId(const Channel &channel) {
    static constexpr QStringView kPrefix = u"xtream_live_";
    if (channel.id().startsWith(kPrefix)) {
        const QString rest = text::trim(QStringView(channel.id()).mid(kPrefix.size()));
        if (!rest.isEmpty()) return rest;
    }
    const std::optional<Uri> address = Uri::parse(channel.streamUrl());
    if (!address) return std::nullopt;
    const QStringList segments = address->pathSegments();
    if (segments.isEmpty()) return std::nullopt;
    QString last = segments.last();
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot >= 1) last.truncate(dot);
    if (last.isEmpty()) return std::nullopt;
    for (QChar unit : last)
        if (unit < u'0' || unit > u'9') return std::nullopt;
    return last;
}

PlaylistCategoryListPtr
XtreamLibraryBuilder::_buildOrderedCategoryList(const OrderedMap<QString, int64_t> &itemCountsByCategory,
                                                bool includeFavorites, const QStringList &serverCategoryNames,
                                                int64_t totalItemCount) {
    auto categories = std::make_shared<PlaylistCategoryList>();
    categories->reserve(itemCountsByCategory.size() + 2);
    categories->push_back(std::make_shared<const PlaylistCategory>(
        PlaylistCategory::Fields{u"__all__"_s, u"All"_s, totalItemCount, true}));
    if (includeFavorites) {
        categories->push_back(std::make_shared<const PlaylistCategory>(
            PlaylistCategory::Fields{u"__favorites__"_s, u"Favorites"_s, 0, true}));
    }
    std::unordered_set<QString> listed;
    const auto addReal = [&](const QString &name, int64_t count) {
        if (count <= 0 || !listed.insert(name).second) return;
        categories->push_back(
            std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{name, name, count, false}));
    };
    for (const QString &name : serverCategoryNames)
        if (const int64_t *count = itemCountsByCategory.find(name)) addReal(name, *count);
    for (const auto &[name, count] : itemCountsByCategory)
        addReal(name, count);
    return categories;
}

QString XtreamLibraryBuilder::streamAddressPrefix(QStringView serverUrl, QStringView kind, QStringView username,
                                                  QStringView password) {
    QString base = text::trim(serverUrl);
    if (base.endsWith(u'/')) base.chop(1);
    return base + u'/' + kind.toString() + u'/' + text::encodeComponent(text::trim(username)) + u'/' +
           text::encodeComponent(text::trim(password)) + u'/';
}

PlaylistDocumentPtr XtreamLibraryBuilder::buildFullLibraryDocumentSync(XtreamLibraryInputs inputs) {
    const auto now = inputs.monotonicNow ? inputs.monotonicNow : [] { return std::chrono::steady_clock::now(); };
    const auto started = now();

    const XtreamCategoryMap liveCategories = XtreamClient::_parseCategoriesMap(inputs.liveCategoriesBody);
    const XtreamCategoryMap vodCategories = XtreamClient::_parseCategoriesMap(inputs.vodCategoriesBody);
    const XtreamCategoryMap seriesCategories = XtreamClient::_parseCategoriesMap(inputs.seriesCategoriesBody);

    const QString extension = liveExtension(inputs.accountInfo, inputs.preferredFormat);
    BuildCounters counters;

    std::vector<Json> entries;
    decodeNextList(entries, inputs.liveStreamsBody);
    SectionGrouping<Channel> live(entries.size());
    const QString livePrefix = streamAddressPrefix(inputs.serverUrl, u"live", inputs.username, inputs.password);
    walkCatalogEntries(entries, {"stream_id", "id"}, counters, [&](const Json &entry, QString id, int64_t number) {
        QString name = fieldText(entry, {"name", "title"});
        if (name.isEmpty()) name = u"Live Channel "_s + QString::number(number);
        QString group = groupName(liveCategories, fieldText(entry, {"category_id"}), u"Live TV");
        live.add(group, std::make_shared<const Channel>(Channel::Fields{
                            .id = u"xtream_live_"_s + id,
                            .number = number,
                            .name = name,
                            .streamUrl = livePrefix + id + u'.' + extension,
                            .group = group,
                            .logoUrl = _normalizeLogo(fieldText(entry, {"stream_icon"})),
                            .tvgId = nonEmpty(fieldText(entry, {"epg_channel_id"})),
                            .tvgName = name,
                        }));
    });

    decodeNextList(entries, inputs.vodStreamsBody);
    SectionGrouping<VodItem> movies(entries.size());
    const QString moviePrefix = streamAddressPrefix(inputs.serverUrl, u"movie", inputs.username, inputs.password);
    walkCatalogEntries(entries, {"stream_id", "id"}, counters, [&](const Json &entry, QString id, int64_t number) {
        QString name = fieldText(entry, {"name", "title"});
        if (name.isEmpty()) name = u"Movie "_s + QString::number(number);
        QString category = groupName(vodCategories, fieldText(entry, {"category_id"}), u"Movies");
        QString container = text::toLower(fieldText(entry, {"container_extension"}));
        if (container.isEmpty() || container.contains(u'/')) container = u"mp4"_s;
        std::optional<QString> poster = _normalizeLogo(fieldText(entry, {"stream_icon", "cover"}));
        const QStringList backdrops = _extractBackdropUrls(rawField(entry, {"backdrop_path", "backdrop"}), poster);
        movies.add(category, std::make_shared<const VodItem>(VodItem::Fields{
                                 .id = u"xtream_vod_"_s + id,
                                 .vodStreamId = id,
                                 .number = number,
                                 .name = std::move(name),
                                 .streamUrl = moviePrefix + id + u'.' + container,
                                 .category = category,
                                 .posterUrl = std::move(poster),
                                 .backdropUrl = backdrops.isEmpty() ? std::nullopt : std::optional(backdrops.first()),
                                 .containerExtension = container,
                                 .rating = ratingText(fieldText(entry, {"rating"})),
                                 .releaseYear = nonEmpty(fieldText(entry, {"year", "releaseDate", "release_date"})),
                                 .isXtream = true,
                             }));
    });

    decodeNextList(entries, inputs.seriesBody);
    SectionGrouping<SeriesItem> series(entries.size());
    walkCatalogEntries(entries, {"series_id", "id"}, counters, [&](const Json &entry, QString id, int64_t number) {
        QString name = fieldText(entry, {"name", "title"});
        if (name.isEmpty()) name = u"Series "_s + QString::number(number);
        QString category = groupName(seriesCategories, fieldText(entry, {"category_id"}), u"Series");
        std::optional<QString> poster = _normalizeLogo(fieldText(entry, {"cover", "stream_icon"}));
        const QStringList backdrops = _extractBackdropUrls(rawField(entry, {"backdrop_path", "backdrop"}), poster);
        series.add(category, std::make_shared<const SeriesItem>(SeriesItem::Fields{
                                 .id = u"xtream_series_"_s + id,
                                 .seriesId = id,
                                 .number = number,
                                 .name = std::move(name),
                                 .category = category,
                                 .posterUrl = std::move(poster),
                                 .backdropUrl = backdrops.isEmpty() ? std::nullopt : std::optional(backdrops.first()),
                                 .plot = nonEmpty(fieldText(entry, {"plot"})),
                                 .genre = nonEmpty(fieldText(entry, {"genre"})),
                                 .releaseDate = nonEmpty(fieldText(entry, {"releaseDate", "release_date"})),
                                 .rating = ratingText(fieldText(entry, {"rating"})),
                                 .isXtream = true,
                             }));
    });

    entries = {};

    PlaylistCategoryListPtr channelCategories =
        _buildOrderedCategoryList(live.countsByCategory(), true, namesOf(liveCategories), live.size());
    PlaylistCategoryListPtr movieCategories =
        _buildOrderedCategoryList(movies.countsByCategory(), false, namesOf(vodCategories), movies.size());
    PlaylistCategoryListPtr seriesCategoryList =
        _buildOrderedCategoryList(series.countsByCategory(), false, namesOf(seriesCategories), series.size());

    auto sectionErrors = std::make_shared<SectionErrors>(inputs.sectionErrors);
    const auto noteEmptySection = [&](ContentSection section, const XtreamCategoryMap &categories, int64_t items,
                                      QStringView categoryWord, QStringView itemWord) {
        if (categories.empty() || items > 0 || sectionErrors->contains(section)) return;
        sectionErrors->insertOrAssign(section, u"The server reported "_s + QString::number(categories.size()) + u' ' +
                                                   categoryWord.toString() + u" categories but returned 0 "_s +
                                                   itemWord.toString() + u'.');
    };
    noteEmptySection(ContentSection::liveTv, liveCategories, live.size(), u"Live TV", u"channels");
    noteEmptySection(ContentSection::movies, vodCategories, movies.size(), u"movie", u"movies");
    noteEmptySection(ContentSection::series, seriesCategories, series.size(), u"series", u"series");

    QStringList warnings;
    for (const auto &[section, message] : *sectionErrors)
        warnings << label(section) + u": "_s + message;

    const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started).count();
    QString title = text::trim(inputs.title);
    if (title.isEmpty()) title = u"Xtream ("_s + inputs.hostSummary + u')';
    const std::shared_ptr<const Clock> clock = inputs.clock ? inputs.clock : std::make_shared<const SystemClock>();

    return std::make_shared<const PlaylistDocument>(PlaylistDocument::Fields{
        .title = std::move(title),
        .sourceType = PlaylistSourceType::xtreamCodes,
        .sanitizedSourceLabel = inputs.hostSummary,
        .channels = live.items(),
        .channelCategories = std::move(channelCategories),
        .channelsByCategory = live.byCategory(),
        .unclassifiedLiveCount = 0,
        .movies = movies.items(),
        .movieCategories = std::move(movieCategories),
        .moviesByCategory = movies.byCategory(),
        .series = series.items(),
        .seriesCategories = std::move(seriesCategoryList),
        .seriesByCategory = series.byCategory(),
        .parseDurationMs = elapsedMs,
        .malformedLineCount = counters.malformed,
        .duplicateRemovedCount = counters.duplicates,
        .warnings = std::move(warnings),
        .sectionErrors = std::move(sectionErrors),
        .xtreamAccountInfo = std::move(inputs.accountInfo),
        .detectedXmltvUrl = std::nullopt,
        .loadedAt = clock->now().toLocal(),
    });
}

} // namespace nimbral
