/*
 * Builds details pages from what a catalogue item already holds, without any request. A movie's
 * fields are copied over. A series has its flat episode list grouped into seasons, which are
 * sorted first by season and then by episode. The caller decides whether the result is cached.
 */
#include "application/player_controller.h"

#include <algorithm>
#include <limits>

namespace nimbral {

namespace {

// An address that is set but empty still gives a list of one entry.
QStringList backdropList(const std::optional<QString> &backdrop) {
    return backdrop ? QStringList{*backdrop} : QStringList{};
}

// Specials come after the regular seasons, the episodes without a season after everything.
int64_t seasonSortKey(const std::optional<int64_t> &season) {
    if (!season) return std::numeric_limits<int64_t>::max();
    // Seasons 2, none, 0 and 1 get the keys 2, the maximum, 9000 and 1, and so come out as 1, 2,
    // 0, none.
    return *season == 0 ? 9000 : *season;
}

QString seasonName(const std::optional<int64_t> &season) {
    if (!season) return QStringLiteral("Episodes (Unnumbered Season)");
    if (*season == 0) return QStringLiteral("Specials");
    return QStringLiteral("Season ") + QString::number(*season);
}

// Numbered episodes come before unnumbered ones. Two unnumbered ones compare by title as text, so
// "Part 10" precedes "Part 2".
bool episodeComesFirst(const SeriesEpisode &a, const SeriesEpisode &b) {
    if (a.episodeNumber() && b.episodeNumber()) return *a.episodeNumber() < *b.episodeNumber();
    if (a.episodeNumber() || b.episodeNumber()) return a.episodeNumber().has_value();
    return a.title() < b.title();
}

} // namespace

// The cast stays empty, and the technical data rests on the container extension alone.
VodDetails PlayerController::_buildMovieDetailsFromItem(const VodItemPtr &movie, bool withBackdrop) {
    VodDetails::Fields fields;
    fields.movie = movie;
    fields.plot = movie->plot();
    fields.genre = movie->genre();
    fields.releaseYear = movie->displayYear();
    fields.rating = movie->rating();
    fields.durationLabel = movie->durationLabel();
    fields.posterUrl = movie->posterUrl();
    fields.castMembers = CastMemberList();
    MediaTechnicalSpecs::XtreamProbe probe;
    probe.containerExtension = movie->containerExtension();
    fields.technicalSpecs = MediaTechnicalSpecs::fromXtreamProbe(probe);
    if (withBackdrop) {
        fields.backdropUrl = movie->backdropUrl();
        fields.backdropUrls = backdropList(movie->backdropUrl());
    }
    return VodDetails(std::move(fields));
}

SeriesDetails PlayerController::_buildM3uSeriesDetails(const SeriesItemPtr &series) {
    struct Group {
        std::optional<int64_t> season;
        SeriesEpisodeList episodes;
    };
    std::vector<Group> groups;
    for (const SeriesEpisode &episode : series->m3uEpisodes()) {
        // Two absent season numbers compare equal, so the episodes without a season share one
        // group.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group &candidate) { return candidate.season == episode.seasonNumber(); });
        // Adding a group may move the vector's storage, so the iterator is taken from the
        // insertion.
        if (group == groups.end()) group = groups.insert(groups.end(), Group{episode.seasonNumber(), {}});
        group->episodes.push_back(episode);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return seasonSortKey(a.season) < seasonSortKey(b.season); });

    std::vector<SeriesSeason> seasons;
    seasons.reserve(groups.size());
    for (Group &group : groups) {
        // The stable sort keeps episodes with the same number, or unnumbered ones with the same
        // title, in playlist order. It has to run before the list is moved into its shared,
        // constant form.
        std::stable_sort(group.episodes.begin(), group.episodes.end(), episodeComesFirst);
        SeriesSeason::Fields season;
        season.seasonNumber = group.season;
        season.name = seasonName(group.season);
        season.episodes = std::make_shared<const SeriesEpisodeList>(std::move(group.episodes));
        seasons.emplace_back(std::move(season));
    }

    SeriesDetails::Fields fields;
    fields.series = series;
    fields.plot = series->plot();
    fields.genre = series->genre();
    fields.releaseDate = series->releaseDate();
    fields.rating = series->rating();
    fields.posterUrl = series->posterUrl();
    fields.backdropUrl = series->backdropUrl();
    fields.backdropUrls = backdropList(series->backdropUrl());
    fields.castMembers = CastMemberList();
    fields.seasons = std::move(seasons);
    return SeriesDetails(std::move(fields));
}

} // namespace nimbral
