/*
 * Builds small playlist documents from ids and names, and turns search results back into plain
 * strings, so that a test can state a whole expected outcome and compare it in one step. The item
 * builders fill a few fields and return shared const objects, which catalogue() wraps into a
 * document. In the other direction describe() flattens a hit to kind, id and score, and shown()
 * collects those texts with the counts into one comparable value that GoogleTest can print.
 */
#pragma once

#include "application/parental_restriction_snapshot.h"
#include "domain/models/playlist_document.h"
#include "presentation/dialogs/search/global_search_engine.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// Small catalogues for the global search tests, and readable forms of its results.
namespace nimbral::testing {

inline ChannelPtr searchChannel(const QString &id, const QString &name, const QString &group = QStringLiteral("News"),
                                std::optional<QString> tvgId = std::nullopt) {
    // The stream address ends in the id, so channels with different ids also have different
    // addresses.
    return std::make_shared<const Channel>(Channel::Fields{
        .id = id, .name = name, .streamUrl = QStringLiteral("http://127.0.0.1/") + id, .group = group, .tvgId = tvgId});
}

inline VodItemPtr movieItem(const QString &id, const QString &name, const QString &category = QStringLiteral("Films")) {
    return std::make_shared<const VodItem>(VodItem::Fields{.id = id, .name = name, .category = category});
}

inline SeriesItemPtr seriesItem(const QString &id, const QString &name,
                                const QString &category = QStringLiteral("Shows"),
                                std::optional<QString> genre = std::nullopt) {
    return std::make_shared<const SeriesItem>(
        SeriesItem::Fields{.id = id, .name = name, .category = category, .genre = genre});
}

// The lists are taken by value and moved into shared const lists. A list left out becomes an empty
// list, not a null pointer.
inline PlaylistDocumentPtr catalogue(ChannelList channels, VodItemList movies = {}, SeriesItemList series = {}) {
    PlaylistDocument::Fields fields;
    fields.channels = std::make_shared<const ChannelList>(std::move(channels));
    fields.movies = std::make_shared<const VodItemList>(std::move(movies));
    fields.series = std::make_shared<const SeriesItemList>(std::move(series));
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

inline ParentalRestrictionSnapshot parentalSnapshot(bool restricting, bool blockAdult,
                                                    std::initializer_list<const char *> lockedKeys = {}) {
    ParentalRestrictionSnapshot::Fields fields;
    fields.parentalControlActive = restricting;
    fields.blockAdultCategories = blockAdult;
    for (const char *key : lockedKeys)
        fields.lockedCategoryKeys.insert(QString::fromUtf8(key));
    return ParentalRestrictionSnapshot(std::move(fields));
}

// "live:<id>@<score>", "movie:…", "series:…".
inline std::string describe(const GlobalSearchHit &hit) {
    return std::visit(
        [](const auto &kindHit) {
            using Hit = std::decay_t<decltype(kindHit)>;
            // Whatever is neither a live nor a movie hit is labelled "series:", so a further hit
            // type with an item and a score would compile and pass as a series.
            const char *kind = std::is_same_v<Hit, LiveChannelHit> ? "live:"
                               : std::is_same_v<Hit, MovieHit>     ? "movie:"
                                                                   : "series:";
            return kind + kindHit.item->id().toStdString() + "@" + std::to_string(kindHit.score);
        },
        hit);
}

// Each hit is wrapped in the variant first, so the lists of one kind and the mixed list go through
// the same overload above. The order of the hits is kept.
template <typename Hit> std::vector<std::string> describe(const std::vector<Hit> &hits) {
    std::vector<std::string> described;
    for (const Hit &hit : hits)
        described.push_back(describe(GlobalSearchHit(hit)));
    return described;
}

// The lists and counts the dialog shows, without the cache.
struct ShownResults {
    std::vector<std::string> live, movies, series, all;
    std::int64_t liveCount = 0, movieCount = 0, seriesCount = 0;
    bool operator==(const ShownResults &) const = default;
};

inline ShownResults shown(const GlobalSearchResults &results) {
    // The values must follow the member order of ShownResults. Two lists or two counts swapped
    // here would still compile, as they have the same type.
    return ShownResults{describe(results.liveHits), describe(results.movieHits), describe(results.seriesHits),
                        describe(results.allHits),  results.liveCount,           results.movieCount,
                        results.seriesCount};
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ShownResults; elsewhere a failed comparison would no longer print the lists.
inline void PrintTo(const ShownResults &results, std::ostream *out) {
    const auto list = [out](const char *name, const std::vector<std::string> &hits) {
        *out << name << " [";
        for (const std::string &hit : hits)
            *out << hit << ' ';
        *out << "] ";
    };
    list("live", results.live);
    list("movies", results.movies);
    list("series", results.series);
    list("all", results.all);
    *out << "counts " << results.liveCount << '/' << results.movieCount << '/' << results.seriesCount;
}

} // namespace nimbral::testing
