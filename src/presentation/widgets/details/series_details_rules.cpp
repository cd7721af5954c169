/*
 * Turns the facts about a series into plain values for its page, using only what is passed in. The
 * target episode has to be worked out first, because the hero and the cast section both take it as
 * an argument. Poster, rating, genres and plot come from the loaded details when they have them,
 * else from the series item, so the page can fill before the details arrive.
 */
#include "presentation/widgets/details/series_details_rules.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "domain/models/vod_details.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/widgets/details/episode_code.h"

#include <algorithm>

namespace nimbral::SeriesDetailsRules {

// An empty list is answered first, because the upper bound would be -1 and std::clamp is undefined
// when its bounds cross. With 3 seasons, index 7 gives 2 and -1 gives 0. The 0 for an empty list
// is no valid position, so a caller must check the list before indexing with it.
int clampedSeasonIndex(int index, size_t seasonCount) {
    if (seasonCount == 0) return 0;
    return std::clamp(index, 0, static_cast<int>(seasonCount) - 1);
}

// Walks the whole series once, then chooses. The result holds copies of the episodes, so it does
// not depend on the seasons staying alive.
TargetEpisodes targetEpisodes(const std::vector<SeriesSeason> &seasons, int selectedIndex,
                              const std::optional<ContinueWatchingEntry> &progress) {
    TargetEpisodes found;
    const SeriesEpisode *first = nullptr;
    for (const SeriesSeason &season : seasons) {
        for (const SeriesEpisode &episode : season.episodes()) {
            if (!first) first = &episode;
            // The loop does not stop at a match, so when two episodes share the saved id the later
            // one is kept.
            if (progress && episode.id() == progress->itemId()) found.progressEpisode = episode;
        }
    }
    if (found.progressEpisode) {
        found.target = found.progressEpisode;
    } else if (!seasons.empty()) {
        // If season 1 has 3 episodes, season 2 has none and index 1 is selected, the selected
        // season offers nothing and the target becomes the first episode of season 1.
        const SeriesSeason &selected = seasons[static_cast<size_t>(clampedSeasonIndex(selectedIndex, seasons.size()))];
        if (!selected.episodes().empty())
            found.target = selected.episodes().front();
        else if (first)
            found.target = *first;
    }
    return found;
}

// Without a playing channel the first test fails and the id is not read.
bool isEpisodePlaying(const SeriesEpisode &episode, const std::optional<QString> &playingChannelId) {
    return playingChannelId && (*playingChannelId == episode.id() || *playingChannelId == episode.playableChannelId());
}

bool anyEpisodePlaying(const std::vector<SeriesSeason> &seasons, const std::optional<QString> &playingChannelId) {
    if (!playingChannelId) return false;
    for (const SeriesSeason &season : seasons)
        for (const SeriesEpisode &episode : season.episodes())
            if (isEpisodePlaying(episode, playingChannelId)) return true;
    return false;
}

// The cases are tried in order: specials, a plainly numbered season, the unnumbered season, then
// the name as it stands. Only the numbered case leaves the count to the localized label; the
// others append it, such as " (12)".
QString seasonOptionLabel(const SeriesSeason &season, const AppLocalizations &l10n) {
    const qint64 count = static_cast<qint64>(season.episodes().size());
    const QString counted = QStringLiteral(" (") + QString::number(count) + u')';
    const QString name = text::trim(season.name());
    const QString lowered = name.toLower();
    // A missing season number does not compare equal to 0, so a season without one counts as
    // specials only through its name.
    if (season.seasonNumber() == 0 || lowered == u"specials" || lowered == u"season 0")
        return tr(l10n, QStringLiteral("Specials"),
                  {.fr = QStringLiteral("Épisodes spéciaux"),
                   .es = QStringLiteral("Especiales"),
                   .de = QStringLiteral("Specials"),
                   .tr = QStringLiteral("Özel Bölümler"),
                   .it = QStringLiteral("Speciali"),
                   .nl = QStringLiteral("Specials"),
                   .pt = QStringLiteral("Especiais"),
                   .ar = QStringLiteral("حلقات خاصة")}) +
               counted;
    const std::optional<int64_t> &number = season.seasonNumber();
    // The name must match exactly: number 2 with "Season 2" gets the localized label, while number
    // 2 with "Season 2: Winter" falls through and keeps its own name.
    if (number && *number > 0 && name == QStringLiteral("Season ") + QString::number(*number))
        return l10n.seriesSeasonTabLabel(*number, count);
    if (name == u"Episodes (Unnumbered Season)") return tr(l10n, name) + counted;
    // The name may run in the other text direction than the count, so it is isolated to keep the
    // brackets and digits from being reordered around it.
    return text::isolateBidi(name) + counted;
}

std::optional<QString> seasonSummary(const std::optional<SeriesDetails> &details, const AppLocalizations &l10n) {
    if (!details || details->seasons().empty()) return std::nullopt;
    return l10n.seriesSeasonCount(static_cast<qint64>(details->seasons().size())) + QStringLiteral(" • ") +
           l10n.seriesEpisodeCount(details->totalEpisodes());
}

std::optional<QString> plot(const std::optional<SeriesDetails> &details, const SeriesItem &series) {
    if (details && details->plot() && !text::isBlank(*details->plot())) return details->plot();
    // This fallback is returned as it is, so the result may be none or blank.
    return series.plot();
}

QString visibleOverview(const SeriesSeason &season, const std::optional<QString> &plot) {
    const QString overview = season.overview() ? text::trim(*season.overview()) : QString();
    // Returning here keeps an empty overview out of the comparison below, where a missing plot
    // stands as "". Both sides are trimmed, so a difference in outer whitespace alone still hides
    // the overview.
    if (overview.isEmpty()) return QString();
    return overview == (plot ? text::trim(*plot) : QString()) ? QString() : overview;
}

// Loading hides an error that is still set, and an error hides seasons that are already there.
Body body(bool isLoading, const std::optional<QString> &error, size_t seasonCount) {
    if (isLoading) return Body::loading;
    if (error) return Body::error;
    return seasonCount == 0 ? Body::noSeasons : Body::season;
}

// Needs facts.series, which is dereferenced at once.
DetailsHeroInputs heroInputs(const SeriesDetailsFacts &facts, const TargetEpisodes &targets,
                             const AppLocalizations &l10n) {
    const SeriesItem &series = *facts.series;
    const std::optional<SeriesDetails> &d = facts.details;
    DetailsHeroInputs inputs;
    inputs.sourceName = series.name();
    inputs.title = series.displayTitle();
    inputs.monogram = series.monogram();
    inputs.categoryName = series.category();
    inputs.posterUrl = d && d->posterUrl() ? d->posterUrl() : series.posterUrl();
    if (!d) {
        inputs.backdropUrl = series.backdropUrl();
        if (series.backdropUrl()) inputs.backdropUrls = QStringList{*series.backdropUrl()};
    } else {
        // The single backdrop falls back from the details' own to the first of their list, then to
        // the series' one. The list below is taken from the details alone and may be empty.
        inputs.backdropUrl = d->backdropUrl()             ? d->backdropUrl()
                             : !d->backdropUrls().empty() ? std::optional<QString>(d->backdropUrls().front())
                                                          : series.backdropUrl();
        inputs.backdropUrls = d->backdropUrls();
    }
    inputs.yearText = series.displayYear();
    // The details' release date stands in whole, not cut down to a year, and only when the series
    // has no year to show.
    if (!inputs.yearText && d && d->releaseDate() && !d->releaseDate()->isEmpty()) inputs.yearText = d->releaseDate();
    if (d) inputs.durationText = d->readableEpisodeRuntime();
    inputs.ratingText = d && d->formattedRating() ? d->formattedRating() : series.formattedRating();
    inputs.ratingSourceLabel = l10n.detailsRatingSourceProvider();
    if (d) inputs.ageRating = d->ageRating();
    inputs.genres = d && !d->genreList().isEmpty() ? d->genreList() : splitDetailsGenres(std::nullopt, series.genre());
    inputs.progress = facts.progress;
    // Saved progress is tested before playback, so the label offers to resume even while an
    // episode of the series is playing.
    if (const std::optional<ContinueWatchingEntry> &p = facts.progress) {
        inputs.primaryActionLabel =
            l10n.detailsResumeEpisodeWithTime(p->episodeBadge().value_or(QStringLiteral("EP")), p->formattedPosition());
    } else if (const std::optional<SeriesEpisode> &target = targets.target) {
        const std::vector<SeriesSeason> noSeasons;
        inputs.primaryActionLabel =
            anyEpisodePlaying(d ? d->seasons() : noSeasons, facts.playingChannelId)
                ? l10n.detailsPlayingNow()
                : l10n.detailsPlayEpisode(heroEpisodeCode(target->seasonNumber(), target->episodeNumber()));
    }
    inputs.startOverLabel = l10n.cwStartOverButton();
    inputs.isFavorite = facts.isFavorite;
    if (d) inputs.trailerUrl = d->trailerUrl();
    inputs.synopsis = plot(d, series);
    inputs.isLoadingDetails = facts.isLoadingDetails;
    inputs.detailsError = facts.detailsError;
    inputs.seasonSummary = seasonSummary(d, l10n);
    return inputs;
}

CastSectionInputs castInputs(const SeriesDetailsFacts &facts, const TargetEpisodes &targets) {
    const std::optional<SeriesDetails> &d = facts.details;
    CastSectionInputs inputs;
    if (d) {
        inputs.castMembers = d->castMembers();
        inputs.director = d->director();
        inputs.country = d->country();
    }
    // Takes the details' date first, so the series' own date shows while the details are still
    // absent.
    inputs.releaseDate = d && d->releaseDate() ? d->releaseDate() : facts.series->releaseDate();
    if (d && d->technicalSpecs())
        inputs.technicalSpecs = d->technicalSpecs();
    else if (targets.target)
        inputs.technicalSpecs = targets.target->technicalSpecs();
    return inputs;
}

} // namespace nimbral::SeriesDetailsRules
