/*
 * Builds a whole in-memory library from a row counter and a seeded random sequence, with no
 * parsing or network access. The generator fills channels, then movies, then series, and passes
 * each finished list to one shared grouping step that derives the category map and category list.
 * Ids, numbers and categories follow from the row index, while names, years and ratings come from
 * the random sequence. That sequence runs on through the three sections, so changing the channel
 * count also changes the movie and series names.
 */
#pragma once

#include "domain/models/playlist_document.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// A large library document built directly from records, the way ingestion hands one to the controller:
// live channels in groups, movies with ratings and years, series, each section with "__all__" (live also
// "__favorites__") and its categories. Deterministic for a given size.
namespace nimbral::bench {

// Item counts may be zero, which leaves that section with its virtual categories alone. A group or
// category count must be at least 1 whenever its items are present, because rows are dealt out by
// remainder.
struct CatalogueSize {
    int channels = 100'000;
    int channelGroups = 500;
    int movies = 50'000;
    int movieCategories = 60;
    int series = 10'000;
    int seriesCategories = 30;
    // When set, every second channel gets a logo under it: "<base>/logo/<n>.png" with n below 1,000, more
    // distinct images than the artwork cache keeps.
    QString channelLogoBaseUrl{};
    // When set, channels play "<base>/hls/index.m3u8?channel=<n>" (one loopback stream under as many
    // addresses) and every movie has a poster "<base>/poster/<n>.png" with n below 1,000.
    QString streamBaseUrl{};
    // Posters hang on this base alone: movie row i gets image i % 1000, so rows 0 and 1,000 share
    // one. Left empty, no movie has a poster.
    QString posterBaseUrl{};
    // A cached Xtream library keeps no stream addresses; a playlist file's keeps them.
    PlaylistSourceType sourceType = PlaylistSourceType::xtreamCodes;
};

// The random state is a member, so one instance must not generate on two threads at once.
class CatalogueDocumentGenerator {
public:
    PlaylistDocumentPtr generate(const CatalogueSize &size) {
        // Restarting from the same non-zero seed lets a second call on this instance reproduce the
        // first document.
        m_state = 0x9E3779B97F4A7C15ULL;
        PlaylistDocument::Fields fields;
        fields.title = QStringLiteral("Catalogue benchmark");
        // Passed through only: ids and addresses keep the same form whichever type is chosen.
        fields.sourceType = size.sourceType;

        auto channels = std::make_shared<ChannelList>();
        channels->reserve(static_cast<std::size_t>(size.channels));
        for (int i = 0; i < size.channels; ++i) {
            Channel::Fields channel;
            // Ids, numbers and guide ids count from 1, while the remainders below use the row from
            // 0: row 100 is "xtream_live_101" with name suffix 3 (100 % 97).
            channel.id = QStringLiteral("xtream_live_%1").arg(i + 1);
            channel.number = i + 1;
            channel.name = word() + u' ' + word() + (next() % 3 == 0 ? QStringLiteral(" HD") : QString()) +
                           QStringLiteral(" %1").arg(i % 97);
            channel.group = QStringLiteral("Group %1 %2").arg(i % size.channelGroups).arg(kWords[i % kWordCount]);
            // The base must come without a trailing slash, since the path adds its own. The
            // fallback host lies under the reserved .invalid domain, which never resolves.
            channel.streamUrl = size.streamBaseUrl.isEmpty()
                                    ? QStringLiteral("http://provider.invalid/live/u/p/%1.ts").arg(i + 1)
                                    : size.streamBaseUrl + QStringLiteral("/hls/index.m3u8?channel=%1").arg(i + 1);
            channel.tvgId = QStringLiteral("ch%1.tv").arg(i + 1);
            if (!size.channelLogoBaseUrl.isEmpty() && i % 2 == 0)
                channel.logoUrl = size.channelLogoBaseUrl + QStringLiteral("/logo/%1.png").arg(i % 1000);
            channels->push_back(std::make_shared<const Channel>(std::move(channel)));
        }
        fields.channels = channels;
        group<Channel>(
            *channels, [](const Channel &c) { return c.group(); }, {"__all__", "__favorites__"},
            fields.channelsByCategory, fields.channelCategories);

        auto movies = std::make_shared<VodItemList>();
        movies->reserve(static_cast<std::size_t>(size.movies));
        for (int i = 0; i < size.movies; ++i) {
            VodItem::Fields movie;
            movie.id = QStringLiteral("xtream_vod_%1").arg(i + 1);
            movie.number = i + 1;
            // Years run from 1950 to 2024.
            movie.name = word() + u' ' + word() + QStringLiteral(" (%1)").arg(1950 + next() % 75);
            movie.category = QStringLiteral("Movies %1").arg(i % size.movieCategories);
            movie.streamUrl = QStringLiteral("http://provider.invalid/movie/u/p/%1.mp4").arg(i + 1);
            movie.containerExtension = QStringLiteral("mp4");
            // About one movie in five stays unrated; the others get "0.0" to "9.9". A rated movie
            // takes two more draws, which shifts the names of the movies after it.
            if (next() % 5 != 0) movie.rating = QStringLiteral("%1.%2").arg(next() % 10).arg(next() % 10);
            movie.isXtream = true;
            if (!size.posterBaseUrl.isEmpty())
                movie.posterUrl = size.posterBaseUrl + QStringLiteral("/poster/%1.png").arg(i % 1000);
            movies->push_back(std::make_shared<const VodItem>(std::move(movie)));
        }
        fields.movies = movies;
        group<VodItem>(
            *movies, [](const VodItem &m) { return m.category(); }, {"__all__"}, fields.moviesByCategory,
            fields.movieCategories);

        auto series = std::make_shared<SeriesItemList>();
        series->reserve(static_cast<std::size_t>(size.series));
        for (int i = 0; i < size.series; ++i) {
            SeriesItem::Fields item;
            item.id = QStringLiteral("xtream_series_%1").arg(i + 1);
            item.seriesId = QString::number(i + 1);
            item.number = i + 1;
            item.name = word() + u' ' + word();
            item.category = QStringLiteral("Series %1").arg(i % size.seriesCategories);
            item.rating = QStringLiteral("%1.5").arg(next() % 10);
            item.isXtream = true;
            series->push_back(std::make_shared<const SeriesItem>(std::move(item)));
        }
        fields.series = series;
        group<SeriesItem>(
            *series, [](const SeriesItem &s) { return s.category(); }, {"__all__"}, fields.seriesByCategory,
            fields.seriesCategories);
        return std::make_shared<const PlaylistDocument>(std::move(fields));
    }

    static QString wordAt(int index) { return QString::fromLatin1(kWords[index % kWordCount]); }

private:
    static constexpr int kWordCount = 24;
    static constexpr const char *kWords[kWordCount] = {"news",   "sport",  "movie",  "kids",   "music",   "world",
                                                       "cinema", "drama",  "comedy", "action", "nature",  "science",
                                                       "local",  "prime",  "gold",   "family", "retro",   "extra",
                                                       "plus",   "series", "live",   "arena",  "classic", "one"};

    // A xorshift step: each of the three lines is reversible, so a non-zero state never becomes
    // zero.
    uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    QString word() { return QString::fromLatin1(kWords[next() % kWordCount]); }

    // Copies only shared pointers, so a category's list and the full list refer to the same
    // records. Items keep their relative order inside each category.
    template <typename Item, typename GroupOf>
    static void
    group(const std::vector<std::shared_ptr<const Item>> &items, GroupOf groupOf, const QStringList &virtualIds,
          std::shared_ptr<const OrderedMap<QString, std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>>>
              &mapOut,
          PlaylistCategoryListPtr &categoriesOut) {
        // Remembers first appearance, because the std::map below sorts by text and would put
        // "Movies 10" before "Movies 2".
        QStringList order;
        std::map<QString, std::vector<std::shared_ptr<const Item>>> groups;
        for (const auto &item : items) {
            const QString name = groupOf(*item);
            auto found = groups.find(name);
            if (found == groups.end()) {
                order.append(name);
                found = groups.emplace(name, std::vector<std::shared_ptr<const Item>>()).first;
            }
            found->second.push_back(item);
        }
        auto map =
            std::make_shared<OrderedMap<QString, std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>>>();
        auto categories = std::make_shared<PlaylistCategoryList>();
        // Virtual categories come first and get no map entry. Channels have two, so index 2 is
        // their first real group.
        for (const QString &id : virtualIds)
            categories->push_back(std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{
                .id = id, .name = id, .itemCount = static_cast<int64_t>(items.size()), .isVirtual = true}));
        for (const QString &name : order) {
            auto &members = groups[name];
            // The size must be read here, before the move below empties the vector.
            categories->push_back(std::make_shared<const PlaylistCategory>(PlaylistCategory::Fields{
                .id = name, .name = name, .itemCount = static_cast<int64_t>(members.size()), .isVirtual = false}));
            map->insertOrAssign(name,
                                std::make_shared<const std::vector<std::shared_ptr<const Item>>>(std::move(members)));
        }
        mapOut = map;
        categoriesOut = categories;
    }

    // Zero would make every draw zero; generate() seeds it before the first one.
    uint64_t m_state = 0;
};

} // namespace nimbral::bench
