/*
 * Assembles playlist documents for tests from a chain of calls. The adding methods append items to
 * three lists, the setters keep the remaining fields, and build() copies it all into a new
 * document, deriving the category maps and category lists through groupItems(). The idsOf()
 * overloads and categoryIdsOf() turn results back into strings that a test can compare at a
 * glance.
 */
#include "support/controller/document_builder.h"

#include <map>

namespace nimbral::testing {

namespace {

template <typename Item> QStringList itemIds(const std::vector<std::shared_ptr<const Item>> &items) {
    QStringList ids;
    for (const auto &item : items)
        ids.append(item->id());
    return ids;
}

// Only these three virtual ids get a readable name; any other id, virtual or not, is its own name.
QString nameOf(const QString &id) {
    if (id == u"__all__") return QStringLiteral("All");
    if (id == u"__favorites__") return QStringLiteral("Favorites");
    if (id == u"__recent__") return QStringLiteral("Recently Watched");
    return id;
}

// The items of each category in first-appearance order, and the categories the lists name.
template <typename Item, typename GroupOf>
void groupItems(
    const std::vector<std::shared_ptr<const Item>> &items, GroupOf groupOf,
    std::shared_ptr<const OrderedMap<QString, std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>>> &mapOut,
    PlaylistCategoryListPtr &categoriesOut, const std::optional<QStringList> &explicitIds,
    const QStringList &leadingVirtualIds) {
    // std::map sorts its keys, so the order in which groups first appear has to be kept apart.
    // Channels in Sport, News, Sport give the order Sport, News, with two items and one.
    QStringList order;
    std::map<QString, std::vector<std::shared_ptr<const Item>>> groups;
    for (const auto &item : items) {
        const QString group = groupOf(*item);
        if (!groups.count(group)) order.append(group);
        groups[group].push_back(item);
    }
    auto map = std::make_shared<OrderedMap<QString, std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>>>();
    for (const QString &group : order)
        map->insertOrAssign(group, std::make_shared<const std::vector<std::shared_ptr<const Item>>>(groups[group]));
    mapOut = map;

    // An explicit list replaces the whole default, virtual ids included, and an empty one yields
    // no categories at all. It does not affect the map above, which still holds every group that
    // has items.
    const QStringList ids = explicitIds ? *explicitIds : leadingVirtualIds + order;
    auto categories = std::make_shared<PlaylistCategoryList>();
    for (const QString &id : ids) {
        const bool isVirtual = id.startsWith(u"__");
        // The count starts as the total for __all__ and zero for the rest, then a group of that id
        // overrides it. With three channels, two of them in News, __all__ gets 3, __favorites__ 0
        // and News 2, while an explicit id without items stays in the list with 0.
        int64_t count = id == u"__all__" ? static_cast<int64_t>(items.size()) : 0;
        if (const auto found = groups.find(id); found != groups.end())
            count = static_cast<int64_t>(found->second.size());
        categories->push_back(std::make_shared<const PlaylistCategory>(
            PlaylistCategory::Fields{.id = id, .name = nameOf(id), .itemCount = count, .isVirtual = isVirtual}));
    }
    categoriesOut = categories;
}

} // namespace

DocumentBuilder &DocumentBuilder::title(QString value) {
    m_title = std::move(value);
    return *this;
}

DocumentBuilder &DocumentBuilder::sourceType(PlaylistSourceType value) {
    m_sourceType = value;
    return *this;
}

// Numbers follow the position in the list, starting at 1, and items added through channelItem()
// take up positions too. An empty name becomes "Channel " plus the id, so a case that does not
// care about names still gets distinct ones.
DocumentBuilder &DocumentBuilder::channel(const QString &id, const QString &group, const QString &name) {
    Channel::Fields fields;
    fields.id = id;
    fields.number = static_cast<int64_t>(m_channels.size()) + 1;
    fields.name = name.isEmpty() ? QStringLiteral("Channel ") + id : name;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/") + id + QStringLiteral(".ts");
    fields.group = group;
    m_channels.push_back(std::make_shared<const Channel>(std::move(fields)));
    return *this;
}

// Rating and year stay unset unless given, which lets a case cover movies that lack them.
DocumentBuilder &DocumentBuilder::movie(const QString &id, const QString &category, const QString &name,
                                        std::optional<QString> rating, std::optional<QString> year) {
    VodItem::Fields fields;
    fields.id = id;
    fields.number = static_cast<int64_t>(m_movies.size()) + 1;
    fields.name = name.isEmpty() ? QStringLiteral("Movie ") + id : name;
    fields.category = category;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/movie/") + id + QStringLiteral(".mp4");
    fields.containerExtension = QStringLiteral("mp4");
    fields.rating = std::move(rating);
    fields.releaseYear = std::move(year);
    m_movies.push_back(std::make_shared<const VodItem>(std::move(fields)));
    return *this;
}

// The one id serves as both the item's id and its series id; use seriesItem() when they must
// differ.
DocumentBuilder &DocumentBuilder::series(const QString &id, const QString &category, const QString &name) {
    SeriesItem::Fields fields;
    fields.id = id;
    fields.seriesId = id;
    fields.number = static_cast<int64_t>(m_series.size()) + 1;
    fields.name = name.isEmpty() ? QStringLiteral("Series ") + id : name;
    fields.category = category;
    m_series.push_back(std::make_shared<const SeriesItem>(std::move(fields)));
    return *this;
}

// The item is stored as it is, with no number or name filled in. It must not be null, because
// build() dereferences each item to find its group.
DocumentBuilder &DocumentBuilder::seriesItem(SeriesItemPtr series) {
    m_series.push_back(std::move(series));
    return *this;
}

// Fixes the complete list and its order, so a case that still wants __all__ has to name it here.
DocumentBuilder &DocumentBuilder::liveCategories(const QStringList &ids) {
    m_liveCategories = ids;
    return *this;
}

DocumentBuilder &DocumentBuilder::movieCategories(const QStringList &ids) {
    m_movieCategories = ids;
    return *this;
}

DocumentBuilder &DocumentBuilder::seriesCategories(const QStringList &ids) {
    m_seriesCategories = ids;
    return *this;
}

// One message is kept per section: a second call for the same section replaces the first.
DocumentBuilder &DocumentBuilder::sectionError(ContentSection section, const QString &message) {
    m_sectionErrors.insertOrAssign(section, message);
    return *this;
}

DocumentBuilder &DocumentBuilder::detectedXmltvUrl(QString value) {
    m_detectedXmltvUrl = std::move(value);
    return *this;
}

// Like seriesItem(), this takes a finished, non-null item, for fields that channel() does not set.
DocumentBuilder &DocumentBuilder::channelItem(ChannelPtr channel) {
    m_channels.push_back(std::move(channel));
    return *this;
}

DocumentBuilder &DocumentBuilder::xtreamAccountInfo(XtreamAccountInfo value) {
    m_xtreamAccountInfo = std::move(value);
    return *this;
}

DocumentBuilder &DocumentBuilder::movieItem(VodItemPtr movie) {
    m_movies.push_back(std::move(movie));
    return *this;
}

// The lists are copied and the builder is left unchanged, so it can be extended and built again
// without altering an earlier document. The items themselves are shared between such documents.
PlaylistDocumentPtr DocumentBuilder::build() const {
    PlaylistDocument::Fields fields;
    fields.title = m_title;
    fields.sourceType = m_sourceType;
    fields.sanitizedSourceLabel = QStringLiteral("test://playlist");
    fields.channels = std::make_shared<const ChannelList>(m_channels);
    fields.movies = std::make_shared<const VodItemList>(m_movies);
    fields.series = std::make_shared<const SeriesItemList>(m_series);
    // Only live channels get __favorites__ by default; movies and series lead with __all__ alone.
    groupItems(m_channels, [](const Channel &c) { return c.group(); }, fields.channelsByCategory,
               fields.channelCategories, m_liveCategories, {"__all__", "__favorites__"});
    groupItems(m_movies, [](const VodItem &m) { return m.category(); }, fields.moviesByCategory, fields.movieCategories,
               m_movieCategories, {"__all__"});
    groupItems(m_series, [](const SeriesItem &s) { return s.category(); }, fields.seriesByCategory,
               fields.seriesCategories, m_seriesCategories, {"__all__"});
    fields.sectionErrors = std::make_shared<const SectionErrors>(m_sectionErrors);
    fields.detectedXmltvUrl = m_detectedXmltvUrl;
    fields.xtreamAccountInfo = m_xtreamAccountInfo;
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

QStringList idsOf(const ChannelList &items) {
    return itemIds(items);
}

QStringList idsOf(const VodItemList &items) {
    return itemIds(items);
}

QStringList idsOf(const SeriesItemList &items) {
    return itemIds(items);
}

// Virtual categories carry their count and real ones only the id, for example "__all__(3)",
// "__favorites__(0)", "News". One comparison thus checks the order of the list and the virtual
// counts, but not the counts of real categories.
QStringList categoryIdsOf(const PlaylistCategoryList &categories) {
    QStringList ids;
    for (const PlaylistCategoryPtr &category : categories)
        ids.append(category->isVirtual() ? category->id() + u'(' + QString::number(category->itemCount()) + u')'
                                         : category->id());
    return ids;
}

} // namespace nimbral::testing
