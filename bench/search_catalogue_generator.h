/*
 * Builds an in-memory document of live channels, movies and series from one splitmix64 sequence.
 * generate() first has allCategories() reset the sequence and make the category names, then goes
 * on drawing from it for channels, movies and series in that order, so a draw added, removed or
 * moved changes what follows it. lockedCategoryKeys() resets a generator of its own in the same
 * way, so its keys name categories that generated items can carry.
 */
#pragma once

#include "domain/models/playlist_document.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>

// Catalogues for the global search benchmark, built as records: half live channels in 2,000 groups, each with
// a tvg id; 30 % movies in 300 categories; 20 % series in 150 categories with a genre. A few groups and names
// carry adult keywords so the parental filter has something to hide. Deterministic for a given size.
namespace nimbral::bench {

class SearchCatalogueGenerator {
public:
    static constexpr int kChannelGroups = 2000;
    static constexpr int kMovieCategories = 300;
    static constexpr int kSeriesCategories = 150;

    // Series take what the two integer divisions leave, so the three lists add up to `entries`: 7
    // gives 3 channels, 2 movies and 2 series. `entries * 3` leaves the range of int above
    // 715,827,882.
    PlaylistDocumentPtr generate(int entries) {
        const int channelCount = entries / 2;
        const int movieCount = entries * 3 / 10;
        const int seriesCount = entries - channelCount - movieCount;
        // Has to run before the item loops: it sets the state they continue from, so a second call
        // on the same object starts from the same point.
        const auto [channelGroups, movieCategories, seriesCategories] = allCategories();

        auto channels = std::make_shared<ChannelList>();
        channels->reserve(static_cast<std::size_t>(channelCount));
        // Channels are drawn first, so those of a smaller catalogue equal the first ones of a
        // larger catalogue. Movies and series start at a point of the sequence that depends on the
        // channel count.
        for (int i = 0; i < channelCount; ++i) {
            // An adult name takes no title() draws. Index 299 gives "Adult Night 299 299", the
            // second number being i % 1000, with " HD" added for about one channel in three.
            QString name = adultName(i) ? u"Adult Night "_qs + QString::number(i) : title(2);
            name += u' ';
            name += QString::number(i % 1000);
            if (next() % 3 == 0) name += u" HD";
            const QString id = u"c"_qs + QString::number(i);
            channels->push_back(std::make_shared<const Channel>(
                Channel::Fields{.id = id,
                                .number = i + 1,
                                .name = name,
                                .streamUrl = u"http://line.example-provider.invalid/live/"_qs + id + u".ts"_qs,
                                .group = channelGroups[static_cast<qsizetype>(next() % kChannelGroups)],
                                .tvgId = id + u'.' + pick(kWords).toString().toLower() + u".tv"_qs}));
        }
        auto movies = std::make_shared<VodItemList>();
        movies->reserve(static_cast<std::size_t>(movieCount));
        for (int i = 0; i < movieCount; ++i) {
            QString name = adultName(i) ? u"Erotic Tales"_qs : title(2 + static_cast<int>(next() % 2));
            // The remainder is 0 to 74, so years run from 1950 to 2024.
            name += u" ("_qs + QString::number(1950 + static_cast<int>(next() % 75)) + u')';
            movies->push_back(std::make_shared<const VodItem>(
                VodItem::Fields{.id = u"m"_qs + QString::number(i),
                                .number = i + 1,
                                .name = name,
                                .category = movieCategories[static_cast<qsizetype>(next() % kMovieCategories)]}));
        }
        auto series = std::make_shared<SeriesItemList>();
        series->reserve(static_cast<std::size_t>(seriesCount));
        for (int i = 0; i < seriesCount; ++i) {
            const QString name = adultName(i) ? u"XXX Stories"_qs : u"The "_qs + title(1) + u" of "_qs + title(1);
            series->push_back(std::make_shared<const SeriesItem>(
                SeriesItem::Fields{.id = u"s"_qs + QString::number(i),
                                   .number = i + 1,
                                   .name = name,
                                   .category = seriesCategories[static_cast<qsizetype>(next() % kSeriesCategories)],
                                   .genre = pick(kWords).toString()}));
        }
        PlaylistDocument::Fields fields;
        fields.title = u"Search bench"_qs;
        fields.channels = std::move(channels);
        fields.movies = std::move(movies);
        fields.series = std::move(series);
        return std::make_shared<const PlaylistDocument>(std::move(fields));
    }

    // Twenty lock keys: the first 10 live, 5 movie and 5 series categories.
    static QStringList lockedCategoryKeys() {
        QStringList keys;
        // The first adult names are at index 49 (live), 39 (movies) and 29 (series), so none of
        // the locked categories is an adult one.
        const auto [live, movies, series] = SearchCatalogueGenerator().allCategories();
        for (int i = 0; i < 10; ++i)
            keys.append(u"liveTv:"_qs + live[i]);
        for (int i = 0; i < 5; ++i) {
            keys.append(u"movies:"_qs + movies[i]);
            keys.append(u"series:"_qs + series[i]);
        }
        return keys;
    }

private:
    struct Categories {
        QStringList live, movies, series;
    };

    // Starts the sequence afresh, so the categories of every catalogue are the same.
    Categories allCategories() {
        m_state = 0x2545F4914F6CDD1DULL;
        Categories made;
        // The three lists share the sequence, so their order and sizes decide the names: changing
        // kChannelGroups also changes the words of the movie and series categories.
        made.live = categories(kChannelGroups, u"", 50);
        made.movies = categories(kMovieCategories, u"Movies ", 40);
        made.series = categories(kSeriesCategories, u"Series ", 30);
        return made;
    }

    static constexpr std::array<QStringView, 48> kWords{
        u"World",  u"News",    u"Sports",  u"Arena",  u"Cinema",  u"Kids",    u"Music",  u"Life",
        u"Nature", u"Science", u"History", u"Travel", u"Food",    u"Comedy",  u"Drama",  u"Action",
        u"Family", u"Classic", u"Gold",    u"Prime",  u"One",     u"Max",     u"Plus",   u"Live",
        u"Star",   u"City",    u"North",   u"South",  u"Central", u"Global",  u"Royal",  u"Sky",
        u"Ocean",  u"River",   u"Sun",     u"Moon",   u"Matrix",  u"Planet",  u"Legend", u"Hero",
        u"Night",  u"Empire",  u"Galaxy",  u"Road",   u"Café",    u"Kingdom", u"Island", u"Dragon"};

    // splitmix64: the state moves by a fixed odd step and the shifts and multiplications mix a
    // copy of it. Unsigned wrap-around is intended.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    template <std::size_t N> QStringView pick(const std::array<QStringView, N> &values) { return values[next() % N]; }

    QString title(int words) {
        QString text;
        for (int w = 0; w < words; ++w) {
            if (w > 0) text += u' ';
            text += pick(kWords);
        }
        return text;
    }

    // One item in 300 has an adult name.
    bool adultName(int i) const { return i % 300 == 299; }

    // Every `adultEvery`-th category is an adult one.
    QStringList categories(int count, QStringView prefix, int adultEvery) {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            QString name = prefix.toString();
            // With adultEvery 50 the remainder 49 is hit first at i = 49, giving "XXX Adult 50",
            // and 40 times in 2,000 groups. The i + 1 at the end keeps names in one list distinct
            // even when title() draws the same words twice.
            name += i % adultEvery == adultEvery - 1 ? u"XXX Adult"_qs : title(2);
            name += u' ';
            name += QString::number(i + 1);
            names.append(name);
        }
        return names;
    }

    std::uint64_t m_state = 0;
};

} // namespace nimbral::bench
