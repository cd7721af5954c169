/*
 * Turns the category and list replies of one account into a single PlaylistDocument of live
 * channels, movies and series. The category maps are read first, because the item callbacks look
 * up group names in them. Each list is then walked entry by entry, filtered by id and grouped by
 * category; the three run in parallel with counters and cuts of their own, which are summed
 * afterwards. Category lists, section errors and warnings are derived from the finished groupings.
 * The artwork helpers also serve the details parser.
 */
#include "infrastructure/xtream/xtream_library_builder.h"

#include "core/async/parallel_for.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/percent_codec.h"
#include "core/text/text.h"
#include "core/uri/uri.h"
#include "domain/models/content_section.h"
#include "domain/models/series_episode.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "infrastructure/playlist/m3u_address_shape.h"
#include "infrastructure/xtream/xtream_catalog_list_reader.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_details_reading.h"

#include <QSet>
#include <QStringBuilder>
#include <array>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using json::Json;

// An entry is a parsed element or one read by XtreamCatalogListReader; both give members the same way.
const Json *memberOf(const Json &entry, std::string_view key) {
    return json::member(entry, key);
}
const Json *memberOf(const XtreamCatalogEntry &entry, std::string_view key) {
    return entry.member(key);
}
bool isObjectEntry(const Json &entry) {
    return entry.is_object();
}
bool isObjectEntry(const XtreamCatalogEntry &entry) {
    return entry.isObject();
}

// The first of `keys` that is present and not null; nullptr when none is.
template <typename Entry> const Json *rawField(const Entry &entry, std::initializer_list<std::string_view> keys) {
    // An empty string counts as present and ends the search, so later keys are alternatives for a
    // missing or null member only.
    for (std::string_view key : keys) {
        const Json *value = memberOf(entry, key);
        if (value != nullptr && !value->is_null()) return value;
    }
    return nullptr;
}

// The text form of that value, trimmed; "" when there is none.
template <typename Entry> QString fieldText(const Entry &entry, std::initializer_list<std::string_view> keys) {
    const Json *value = rawField(entry, keys);
    if (value == nullptr) return {};
    // A value that has no text form is treated like an empty one.
    QString form = json::textForm(*value).value_or(QString());
    const QStringView trimmed = text::trimmedView(form);
    // Most values have nothing to trim; they are kept rather than copied.
    if (trimmed.size() == form.size() && !form.isNull()) return form;
    return trimmed.toString();
}

// Takes text that is already trimmed; an empty one and a plain "0" both mean no rating.
std::optional<QString> ratingText(QString value) {
    if (value.isEmpty() || value == u"0") return std::nullopt;
    return value;
}

// Picks the extension for live addresses. The preferred one is used when the account is unknown,
// lists no formats or allows it. Otherwise "ts" is tried, then "m3u8": with "ts" preferred and
// only "m3u8" allowed the result is "m3u8". When neither is allowed, the preferred one is used
// after all.
QString liveExtension(const std::optional<XtreamAccountInfo> &account, XtreamStreamFormat preferred) {
    const QString preferredExtension = xtreamStreamFormatExtension(preferred);
    if (!account) return preferredExtension;
    const QStringList &allowed = account->allowedOutputFormats();
    if (allowed.isEmpty() || allowed.contains(preferredExtension)) return preferredExtension;
    if (allowed.contains(u"ts"_s)) return u"ts"_s;
    if (allowed.contains(u"m3u8"_s)) return u"m3u8"_s;
    return preferredExtension;
}

// The category's name, cut when the map was read; a name made of an unknown id is cut here.
QString groupName(const XtreamCategoryMap &categories, const QString &categoryId, QStringView fallback,
                  text::IntakeCuts &cuts) {
    // A known id gives its name, an unknown "42" gives "Category 42", and an empty id that the map
    // does not hold gives the section's fallback, such as "Live TV".
    if (const QString *name = categories.find(categoryId)) return *name;
    if (!categoryId.isEmpty()) return cuts.bounded(u"Category "_s + categoryId, text::kShownNameLimit);
    return fallback.toString();
}

// One section's items in source order and grouped by category name, in order of first use.
template <typename Item> class SectionGrouping {
public:
    using List = std::vector<std::shared_ptr<const Item>>;

    explicit SectionGrouping(std::size_t expected) { m_items->reserve(expected); }

    // Back to no items, keeping the room reserved.
    void clear() {
        // Empties the very vector that items() hands out, so it must not run once that list has
        // been shared.
        m_items->clear();
        m_byCategory = {};
    }

    // Files one item under its category and in the full list. A group is created only when its
    // first item arrives, so no group is ever empty.
    void add(const QString &category, std::shared_ptr<const Item> item) {
        std::shared_ptr<List> *group = m_byCategory.find(category);
        if (group == nullptr) {
            m_byCategory.insertOrAssign(category, std::make_shared<List>());
            // Looked up again because `group` is still null after the insertion.
            group = m_byCategory.find(category);
        }
        (*group)->push_back(item);
        // Moved only here, after the group took its copy of the pointer. Both lists then refer to
        // the same item.
        m_items->push_back(std::move(item));
    }

    // Shares the list instead of copying it, so it should be asked for only when all items have
    // been added.
    std::shared_ptr<const List> items() const { return m_items; }
    int64_t size() const { return static_cast<int64_t>(m_items->size()); }

    OrderedMap<QString, int64_t> countsByCategory() const {
        OrderedMap<QString, int64_t> counts;
        counts.reserve(m_byCategory.size());
        for (const auto &[name, list] : m_byCategory)
            counts.insertOrAssign(name, static_cast<int64_t>(list->size()));
        return counts;
    }

    // The map is rebuilt because a map of pointers to changeable lists cannot be passed as one of
    // pointers to const lists. The lists themselves are shared, not copied.
    std::shared_ptr<const OrderedMap<QString, std::shared_ptr<const List>>> byCategory() const {
        auto frozen = std::make_shared<OrderedMap<QString, std::shared_ptr<const List>>>();
        frozen->reserve(m_byCategory.size());
        for (const auto &[name, list] : m_byCategory)
            frozen->insertOrAssign(name, list);
        return frozen;
    }

private:
    // Created together with the object, so the constructor can reserve room in it straight away.
    std::shared_ptr<List> m_items = std::make_shared<List>();
    OrderedMap<QString, std::shared_ptr<List>> m_byCategory;
};

// "malformed" counts entries that are no object or have no id, "duplicates" those whose id was
// seen before. An entry with an oversized id is in neither; it is noted in the cuts.
struct BuildCounters {
    int64_t malformed = 0;
    int64_t duplicates = 0;
};

// Calls `accept(entry, id, number)` for every object with a usable, first-seen id; counts the rest.
template <typename Accept> class CatalogWalk {
public:
    // Keeps references to the counters, the cuts and the callback, so all three must outlive the
    // walk. `expected` only reserves room and limits nothing.
    CatalogWalk(std::initializer_list<std::string_view> idKeys, BuildCounters &counters, text::IntakeCuts &cuts,
                Accept &accept, std::size_t expected)
        : m_idKeys(idKeys), m_counters(counters), m_cuts(cuts), m_accept(accept) {
        m_seen.reserve(expected);
    }

    template <typename Entry> void operator()(const Entry &entry) {
        if (!isObjectEntry(entry)) {
            ++m_counters.malformed;
            return;
        }
        QString id = fieldText(entry, m_idKeys);
        if (id.isEmpty()) {
            ++m_counters.malformed;
            return;
        }
        // The id goes into the item's addresses: one this long could never be asked for.
        if (id.size() > text::kKeptAddressLimit) {
            m_cuts.droppedAddress();
            return;
        }
        // The first entry with an id wins; a later one is counted and dropped, even when its other
        // members differ.
        if (!m_seen.insert(id)) {
            ++m_counters.duplicates;
            return;
        }
        // Numbers run over accepted entries only, starting at 1. For the entries A, one without
        // id, A, B the callback gets A as 1 and B as 2, with one malformed and one duplicate
        // counted.
        m_accept(entry, std::move(id), ++m_accepted);
    }

private:
    // An initializer_list does not own its elements. They belong to the call of readCatalogList,
    // which lasts longer than the walk made inside it.
    std::initializer_list<std::string_view> m_idKeys;
    BuildCounters &m_counters;
    text::IntakeCuts &m_cuts;
    Accept &m_accept;
    IdSet m_seen;
    int64_t m_accepted = 0;
};

// A catalogue list reply as the build keeps it until its turn: the UTF-8 it is read from, half the size of
// the text. An object keyed by position (as some panels send) keeps its text, to be parsed whole.
struct CatalogListReply {
    // Exactly one of the two members is in use: this one for a list, `object` for a reply that
    // starts with a brace. readCatalogList chooses its path by whether `object` is null.
    QByteArray utf8;
    QString object;

    // Takes the text out of `body` and leaves that empty, so the UTF-16 text of a list is released
    // as soon as the constructor returns.
    explicit CatalogListReply(QString &body) {
        const QString taken = std::exchange(body, QString());
        utf8 = xtream_reading::preparedReplyUtf8(taken);
        if (utf8.startsWith('{')) {
            utf8 = QByteArray();
            object = taken;
        }
    }
    // Room for about one item per 256 bytes.
    std::size_t expectedItems() const { return static_cast<std::size_t>((utf8.size() + object.size()) / 256); }
};

// One catalogue list into its section. A list is read element by element, keeping only the members in
// `keys`; an object is parsed whole, as a list reply always was. A reply that turns out to be no list adds
// nothing.
template <typename Item, typename Accept>
void readCatalogList(CatalogListReply &reply, std::vector<std::string_view> keys,
                     std::initializer_list<std::string_view> idKeys, BuildCounters &counters, text::IntakeCuts &cuts,
                     SectionGrouping<Item> &section, Accept accept) {
    if (!reply.object.isNull()) {
        // The text is handed over, not copied, so a reply can be read only once.
        const std::vector<Json> entries = XtreamClient::_decodeJsonList(std::exchange(reply.object, QString()));
        CatalogWalk walk(idKeys, counters, cuts, accept, entries.size());
        for (const Json &entry : entries)
            walk(entry);
        return;
    }
    // The reader may pass on elements before it finds that the reply is no list. These copies let
    // the counters and cuts go back to where they stood, just as the section is cleared.
    const BuildCounters before = counters;
    const text::IntakeCuts cutsBefore = cuts;
    // The estimate must be taken before the next step, which empties `reply.utf8`.
    CatalogWalk walk(idKeys, counters, cuts, accept, reply.expectedItems());
    // Holds one element at a time with just these members. A key that the callback or `idKeys`
    // asks for must therefore be in `keys` as well, or it will look missing for list replies while
    // object replies still have it.
    XtreamCatalogEntry entry(std::move(keys));
    const auto outcome = XtreamCatalogListReader::read(std::exchange(reply.utf8, QByteArray()), entry,
                                                       [&walk](const XtreamCatalogEntry &read) { walk(read); });
    if (outcome == XtreamCatalogListReader::Outcome::list) return;
    // Undoes whatever was counted and added before the reading failed, so a partly read reply
    // leaves no trace in the document.
    counters = before;
    cuts = cutsBefore;
    section.clear();
}

// A name that two ids share would be listed twice here; _buildOrderedCategoryList drops the
// repeat.
QStringList namesOf(const XtreamCategoryMap &categories) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(categories.size()));
    for (const auto &[id, name] : categories) {
        (void)id;
        names << name;
    }
    return names;
}

// An artwork address, none when it is longer than any server takes.
std::optional<QString> keptAddress(std::optional<QString> address, text::IntakeCuts &cuts) {
    // An address of exactly the limit is still kept. A missing one passes through without being
    // counted as dropped.
    if (!address || address->size() <= text::kKeptAddressLimit) return address;
    cuts.droppedAddress();
    return std::nullopt;
}

struct Artwork {
    std::optional<QString> poster;
    std::optional<QString> backdrop;
};

// An item's poster (the first of `posterKeys`) and first backdrop, each kept only when a server could take it.
template <typename Entry>
Artwork artworkOf(const Entry &entry, std::initializer_list<std::string_view> posterKeys, text::IntakeCuts &cuts) {
    // The poster has to be known before the backdrops are collected, since a backdrop showing the
    // same picture is left out.
    Artwork artwork{keptAddress(XtreamLibraryBuilder::_normalizeLogo(fieldText(entry, posterKeys)), cuts), {}};
    const QStringList backdrops =
        XtreamLibraryBuilder::_extractBackdropUrls(rawField(entry, {"backdrop_path", "backdrop"}), artwork.poster);
    if (!backdrops.isEmpty()) artwork.backdrop = keptAddress(backdrops.first(), cuts);
    return artwork;
}

// Expects text already in lower case; "/A.JPG" has to arrive as "/a.jpg".
bool isBareImagePath(const QString &lowered) {
    return lowered.endsWith(u".jpg") || lowered.endsWith(u".jpeg") || lowered.endsWith(u".png") ||
           lowered.endsWith(u".webp");
}

} // namespace

// Gives a complete artwork address or none. Blank text and placeholders give none, two kinds of
// shortened address are completed, and the rest must already be a web address with a host.
// `tmdbSize` matters only for bare image paths.
std::optional<QString> XtreamLibraryBuilder::_normalizeLogo(const std::optional<QString> &raw, QStringView tmdbSize) {
    if (!raw) return std::nullopt;
    const QStringView trimmed = text::trimmedView(*raw);
    if (trimmed.isEmpty()) return std::nullopt;
    // No placeholder is longer than five units.
    static constexpr std::array<QStringView, 5> placeholders{u"null", u"none", u"n/a", u"0", u"false"};
    // The length test spares longer texts, which no placeholder can equal, the conversion to lower
    // case.
    if (trimmed.size() <= 5) {
        const QString lowered = text::toLower(trimmed);
        for (QStringView placeholder : placeholders)
            if (lowered == placeholder) return std::nullopt;
    }
    // Must come before the test for a single slash, which such an address would pass too. The call
    // with "https:" in front then checks it like any full address.
    if (trimmed.startsWith(u"//")) return _normalizeLogo(u"https:"_s + trimmed.toString(), tmdbSize);
    // A bare path such as "/abc.jpg" is completed with the size: for "w1280" the part after the
    // base is "/t/p/w1280/abc.jpg".
    if (trimmed.startsWith(u'/') && isBareImagePath(text::toLower(trimmed)))
        return kTmdbImageBaseUrl.toString() + u"/t/p/"_s + tmdbSize.toString() + trimmed.toString();
    // An absolute http(s) address with a host, as Uri would parse it.
    const std::optional<M3uAddressShape> address = M3uAddressShape::scan(trimmed);
    if (!address || !address->hasSchemeAndHost() || !address->isWebScheme()) return std::nullopt;
    // When nothing was trimmed the given QString is returned, which shares its data instead of
    // building a new text.
    return trimmed.size() == raw->size() ? *raw : trimmed.toString();
}

// Accepts a JSON array, a string holding one, a comma-separated string or a single address; a
// value of another type gives an empty list. Each candidate passes through `addCandidate`, which
// normalises it and drops the poster and repeats. Addresses with https are moved to the front at
// the end.
QStringList XtreamLibraryBuilder::_extractBackdropUrls(const Json *raw, const std::optional<QString> &posterUrl) {
    QStringList urls;
    if (raw == nullptr || raw->is_null()) return urls;
    // SeriesEpisode::isSameArtworkAsset, with the poster's side worked out once.
    std::optional<std::optional<QString>> posterKey;
    const auto isPoster = [&posterKey, &posterUrl](const std::optional<QString> &candidate) {
        // The outer optional tells whether the key has been worked out yet, the inner one whether
        // the poster has a key at all. Without one, no candidate counts as the poster.
        if (!posterKey) posterKey = SeriesEpisode::normalizeArtworkAssetKey(posterUrl);
        if (!*posterKey) return false;
        const std::optional<QString> key = SeriesEpisode::normalizeArtworkAssetKey(candidate);
        return key && *key == **posterKey;
    };
    // A stranger may send any number of addresses: repeats are found by hash, not by walking the list.
    QSet<QString> seen;
    const auto addCandidate = [&urls, &seen, &isPoster](const QString &candidate) {
        // Normalised before the comparisons, so different spellings that lead to one address are
        // recognised as repeats.
        const std::optional<QString> normalized = _normalizeLogo(candidate, u"w1280");
        if (!normalized || isPoster(normalized)) return;
        if (!seen.contains(*normalized)) {
            seen.insert(*normalized);
            urls << *normalized;
        }
    };
    const auto addElements = [&addCandidate](const Json &array) {
        for (const Json &element : array)
            if (const std::optional<QString> candidate = json::textForm(element)) addCandidate(*candidate);
    };

    if (raw->is_array()) {
        addElements(*raw);
    } else if (raw->is_string()) {
        // A string may itself hold a JSON array: the text ["/a.jpg", "/b.jpg"] yields two
        // candidates. If it cannot be decoded, it is tried as one address.
        const QString trimmed = text::trim(json::readText(*raw).value_or(QString()));
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const json::ParseResult decoded = json::parseLenient(trimmed);
            if (!decoded.ok())
                addCandidate(trimmed);
            else if (decoded.value.is_array())
                addElements(decoded.value);
        } else if (trimmed.contains(u',') && (trimmed.contains(u"http://") || trimmed.contains(u"https://"))) {
            // The text is split only when it contains an http or https address, so a lone path
            // with a comma in its name stays whole. Spaces around the pieces are trimmed by
            // _normalizeLogo.
            for (const QString &piece : trimmed.split(u','))
                addCandidate(piece);
        } else {
            addCandidate(trimmed);
        }
    }

    if (urls.size() < 2) return urls;
    // The order within each group is kept: an http address A followed by the https addresses B and
    // C gives B, C, A. Callers use the first entry as the main backdrop, so the order decides
    // which picture is shown.
    QStringList secureFirst;
    QStringList others;
    for (const QString &url : urls)
        (url.startsWith(u"https://") ? secureFirst : others) << url;
    return secureFirst + others;
}

// Reads the id back from the channel's own id, as buildFullLibraryDocumentSync writes it:
// "xtream_live_42" gives "42". For other channels it tries the last path segment of the stream
// address without its extension, so "123.ts" gives "123" and "index.m3u8" gives none.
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
    // A dot at the very start is not taken for an extension, so ".ts" stays whole and then fails
    // the digit test.
    if (dot >= 1) last.truncate(dot);
    if (last.isEmpty()) return std::nullopt;
    // Only the ASCII digits 0 to 9 are accepted; digits of other scripts give none.
    for (QChar unit : last)
        if (unit < u'0' || unit > u'9') return std::nullopt;
    return last;
}

// Puts the built-in entries first, then the server's categories in the server's order, then the
// remaining groups in order of first use. With server names News, Sport, Kids and counts Sport 3,
// News 1, "Category 9" 2, the real entries are News, Sport, "Category 9"; Kids has no items and is
// left out.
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
        // The set makes each name appear once, although the second loop goes over names the first
        // one has already added.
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

// Takes the inputs by value because it uses them up: the list bodies are emptied early and the
// account info is moved out at the end.
PlaylistDocumentPtr XtreamLibraryBuilder::buildFullLibraryDocumentSync(XtreamLibraryInputs inputs) {
    const auto now = inputs.monotonicNow ? inputs.monotonicNow : [] { return std::chrono::steady_clock::now(); };
    const auto started = now();

    // What every list left out, each list counting its own while the three are read at once.
    text::IntakeCuts cuts;
    text::IntakeCuts liveCuts;
    text::IntakeCuts movieCuts;
    text::IntakeCuts seriesCuts;
    // All three maps are complete before the lists are read and do not change afterwards, so the
    // parallel readings can look names up without a lock.
    const XtreamCategoryMap liveCategories = XtreamClient::_parseCategoriesMap(inputs.liveCategoriesBody, &cuts);
    const XtreamCategoryMap vodCategories = XtreamClient::_parseCategoriesMap(inputs.vodCategoriesBody, &cuts);
    const XtreamCategoryMap seriesCategories = XtreamClient::_parseCategoriesMap(inputs.seriesCategoriesBody, &cuts);

    const QString extension = liveExtension(inputs.accountInfo, inputs.preferredFormat);

    // The lists wait as UTF-8, half the size of their text.
    CatalogListReply liveReply(inputs.liveStreamsBody);
    CatalogListReply movieReply(inputs.vodStreamsBody);
    CatalogListReply seriesReply(inputs.seriesBody);

    // Sized from the reply while it still holds its data; after the reading the estimate would be
    // 0.
    SectionGrouping<Channel> live(liveReply.expectedItems());
    BuildCounters liveCounters;
    // Worked out once per section, so the trimming and encoding are not repeated for each entry.
    const QString livePrefix = streamAddressPrefix(inputs.serverUrl, u"live", inputs.username, inputs.password);
    // Only defined here and run further down. It writes solely to the live section, its counters
    // and its cuts; anything else it touches must stay read-only, because the other two readings
    // run at the same time.
    const auto readLive = [&] {
        readCatalogList(
            liveReply, {"stream_id", "id", "name", "title", "category_id", "stream_icon", "epg_channel_id"},
            {"stream_id", "id"}, liveCounters, liveCuts, live, [&](const auto &entry, QString id, int64_t number) {
                QString name = liveCuts.bounded(fieldText(entry, {"name", "title"}), text::kShownNameLimit);
                // An entry without a name is called after its number, so the third accepted one
                // becomes "Live Channel 3".
                if (name.isEmpty()) name = u"Live Channel "_s + QString::number(number);
                QString group = groupName(liveCategories, fieldText(entry, {"category_id"}), u"Live TV", liveCuts);
                // The id prefix must match the one extractXtreamStreamId looks for, or the stream
                // id can no longer be read back from the channel.
                live.add(group, std::make_shared<const Channel>(Channel::Fields{
                                    .id = u"xtream_live_"_s % id,
                                    .number = number,
                                    .name = name,
                                    .streamUrl = livePrefix % id % u'.' % extension,
                                    .group = group,
                                    .logoUrl = keptAddress(_normalizeLogo(fieldText(entry, {"stream_icon"})), liveCuts),
                                    .tvgId = text::nonEmpty(fieldText(entry, {"epg_channel_id"})),
                                    .tvgName = name,
                                }));
            });
    };

    SectionGrouping<VodItem> movies(movieReply.expectedItems());
    BuildCounters movieCounters;
    const QString moviePrefix = streamAddressPrefix(inputs.serverUrl, u"movie", inputs.username, inputs.password);
    const auto readMovies = [&] {
        readCatalogList(
            movieReply,
            {"stream_id", "id", "name", "title", "category_id", "container_extension", "stream_icon", "cover",
             "backdrop_path", "backdrop", "rating", "year", "releaseDate", "release_date"},
            {"stream_id", "id"}, movieCounters, movieCuts, movies, [&](const auto &entry, QString id, int64_t number) {
                QString name = movieCuts.bounded(fieldText(entry, {"name", "title"}), text::kShownNameLimit);
                if (name.isEmpty()) name = u"Movie "_s + QString::number(number);
                QString category = groupName(vodCategories, fieldText(entry, {"category_id"}), u"Movies", movieCuts);
                QString container = text::toLower(fieldText(entry, {"container_extension"}));
                // The container becomes the end of the stream address, where a slash would add a
                // path segment. "MKV" has become "mkv" by now; an empty value or one with a slash
                // becomes "mp4".
                if (container.isEmpty() || container.contains(u'/')) container = u"mp4"_s;
                Artwork artwork = artworkOf(entry, {"stream_icon", "cover"}, movieCuts);
                // `category` is copied into the fields, not moved: add() receives it by reference
                // in the same call and still needs it.
                movies.add(
                    category,
                    std::make_shared<const VodItem>(VodItem::Fields{
                        .id = u"xtream_vod_"_s % id,
                        .vodStreamId = id,
                        .number = number,
                        .name = std::move(name),
                        .streamUrl = moviePrefix % id % u'.' % container,
                        .category = category,
                        .posterUrl = std::move(artwork.poster),
                        .backdropUrl = std::move(artwork.backdrop),
                        .containerExtension = container,
                        .rating = ratingText(movieCuts.bounded(fieldText(entry, {"rating"}), text::kShownNameLimit)),
                        .releaseYear = text::nonEmpty(movieCuts.bounded(
                            fieldText(entry, {"year", "releaseDate", "release_date"}), text::kShownNameLimit)),
                        .isXtream = true,
                    }));
            });
    };

    // Series carry no stream address. Their seasons and episodes come from the details reply,
    // which XtreamDetailsParser reads for one series at a time.
    SectionGrouping<SeriesItem> series(seriesReply.expectedItems());
    BuildCounters seriesCounters;
    const auto readSeries = [&] {
        readCatalogList(seriesReply,
                        {"series_id", "id", "name", "title", "category_id", "cover", "stream_icon", "backdrop_path",
                         "backdrop", "plot", "genre", "releaseDate", "release_date", "rating"},
                        {"series_id", "id"}, seriesCounters, seriesCuts, series,
                        [&](const auto &entry, QString id, int64_t number) {
                            // Reads a text and cuts it to `limit`, noting the cut in the section's
                            // own cuts. The plot gets the paragraph limit, the shorter fields the
                            // name limit.
                            const auto shown = [&](std::initializer_list<std::string_view> keys, qsizetype limit) {
                                return seriesCuts.bounded(fieldText(entry, keys), limit);
                            };
                            QString name = shown({"name", "title"}, text::kShownNameLimit);
                            if (name.isEmpty()) name = u"Series "_s + QString::number(number);
                            QString category =
                                groupName(seriesCategories, fieldText(entry, {"category_id"}), u"Series", seriesCuts);
                            Artwork artwork = artworkOf(entry, {"cover", "stream_icon"}, seriesCuts);
                            series.add(category,
                                       std::make_shared<const SeriesItem>(SeriesItem::Fields{
                                           .id = u"xtream_series_"_s % id,
                                           .seriesId = id,
                                           .number = number,
                                           .name = std::move(name),
                                           .category = category,
                                           .posterUrl = std::move(artwork.poster),
                                           .backdropUrl = std::move(artwork.backdrop),
                                           .plot = text::nonEmpty(shown({"plot"}, text::kShownParagraphLimit)),
                                           .genre = text::nonEmpty(shown({"genre"}, text::kShownNameLimit)),
                                           .releaseDate = text::nonEmpty(
                                               shown({"releaseDate", "release_date"}, text::kShownNameLimit)),
                                           .rating = ratingText(shown({"rating"}, text::kShownNameLimit)),
                                           .isXtream = true,
                                       }));
                        });
    };

    // The three lists share nothing, so they are read at once, the largest first; what one of them throws
    // reaches the caller as itself, once none of them still uses what lies here.
    const std::array<std::function<void()>, 3> readings = {readMovies, readLive, readSeries};
    parallelFor(readings.size(), [&readings](std::size_t list) { readings[list](); });
    // Added only after parallelFor has returned, when no reading writes to them any more. `cuts`
    // already holds what the category maps left out.
    cuts.add(liveCuts);
    cuts.add(movieCuts);
    cuts.add(seriesCuts);
    const BuildCounters counters{
        .malformed = liveCounters.malformed + movieCounters.malformed + seriesCounters.malformed,
        .duplicates = liveCounters.duplicates + movieCounters.duplicates + seriesCounters.duplicates,
    };

    // Only the live section gets the Favorites entry. The total for "All" is the number of items
    // in the section, whatever their category.
    PlaylistCategoryListPtr channelCategories =
        _buildOrderedCategoryList(live.countsByCategory(), true, namesOf(liveCategories), live.size());
    PlaylistCategoryListPtr movieCategories =
        _buildOrderedCategoryList(movies.countsByCategory(), false, namesOf(vodCategories), movies.size());
    PlaylistCategoryListPtr seriesCategoryList =
        _buildOrderedCategoryList(series.countsByCategory(), false, namesOf(seriesCategories), series.size());

    // A copy of the errors the caller already recorded; the checks below add to it.
    auto sectionErrors = std::make_shared<SectionErrors>(inputs.sectionErrors);
    const auto noteEmptySection = [&](ContentSection section, const XtreamCategoryMap &categories, int64_t items,
                                      QStringView categoryWord, QStringView itemWord) {
        // An error that is already recorded for the section stays. Otherwise 12 movie categories
        // without a movie give "The server reported 12 movie categories but returned 0 movies."
        if (categories.empty() || items > 0 || sectionErrors->contains(section)) return;
        sectionErrors->insertOrAssign(section, u"The server reported "_s + QString::number(categories.size()) + u' ' +
                                                   categoryWord.toString() + u" categories but returned 0 "_s +
                                                   itemWord.toString() + u'.');
    };
    noteEmptySection(ContentSection::liveTv, liveCategories, live.size(), u"Live TV", u"channels");
    noteEmptySection(ContentSection::movies, vodCategories, movies.size(), u"movie", u"movies");
    noteEmptySection(ContentSection::series, seriesCategories, series.size(), u"series", u"series");

    // Built after the empty sections were noted, so the warnings repeat both the caller's errors
    // and the ones added here.
    QStringList warnings;
    for (const auto &[section, message] : *sectionErrors)
        warnings << label(section) + u": "_s + message;

    // Measured on the monotonic source, so a change of the system time does not distort it. It
    // covers the categories, the lists and the category lists.
    const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started).count();
    QString title = text::trim(inputs.title);
    // A blank title is replaced by one made from the host summary.
    if (title.isEmpty()) title = u"Xtream ("_s + inputs.hostSummary + u')';
    const std::shared_ptr<const Clock> clock = inputs.clock ? inputs.clock : std::make_shared<const SystemClock>();

    // The document shares the item lists with the groupings, so they live on when the groupings go
    // out of scope. `sectionErrors` and the account info are moved here because their last
    // readers, the warnings loop and liveExtension, have already run.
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
        .intakeCuts = std::move(cuts),
        .sectionErrors = std::move(sectionErrors),
        .xtreamAccountInfo = std::move(inputs.accountInfo),
        .detectedXmltvUrl = std::nullopt,
        .loadedAt = clock->now().toLocal(),
    });
}

} // namespace nimbral
