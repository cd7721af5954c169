/*
 * Feeds the series page from the controller: a rebuild gathers the facts, passes them through
 * SeriesDetailsRules and hands the results to the hero, the cast section, the episode rows, the
 * body and the page. User actions run the other way, as calls on the controller, and the shown
 * values follow with a later rebuild. The hero's actions outlive the rebuild that made them, so
 * they carry their own copies of the entry, key or episode they act on.
 */
#include "presentation/widgets/details/series_details_view_model.h"

#include "application/player_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/details/series_details_rules.h"

#include <QQmlEngine>

namespace nimbral {

SeriesDetailsViewModel::SeriesDetailsViewModel(PlayerController &controller, HomeScreenState &homeState,
                                               L10nBridge &l10n, DetailsPageServices services, QObject *parent)
    : DetailsPageViewModel(controller, homeState, l10n, std::move(services), parent) {
    // The rows model is a member of this object, so the QML engine must never take ownership and
    // delete it.
    QQmlEngine::setObjectOwnership(&m_episodes, QQmlEngine::CppOwnership);
    // The actions are given in the order play, start over, remove progress. The first two ask for
    // the selected series when they run, not when they are set, and do nothing if it has been
    // closed by then.
    m_episodes.setActions({[this](const SeriesEpisode &episode) {
                               if (const SeriesItemPtr series = m_controller.selectedSeries())
                                   _playEpisode(series, episode);
                           },
                           [this](const SeriesEpisode &episode) {
                               if (SeriesItemPtr series = m_controller.selectedSeries())
                                   _start(m_controller.selectEpisode(std::move(series), episode, true),
                                          QStringLiteral("Starting an episode over"));
                           },
                           [this](const QString &contentKey) {
                               _start(m_controller.removeContinueWatching(contentKey),
                                      QStringLiteral("Removing saved progress"));
                           }});
    // Called from this constructor because a virtual call made during the base constructor would
    // not reach this class's _rebuild, and the rows model would not exist yet.
    recompute();
}

void SeriesDetailsViewModel::back() {
    m_controller.closeSelectedSeries();
}

void SeriesDetailsViewModel::retry() {
    _start(m_controller.retryLoadSeriesDetails(), QStringLiteral("Retrying the series details"));
}

void SeriesDetailsViewModel::selectSeason(int index) {
    m_controller.selectSeasonIndex(index);
}

EpisodeRowLayout SeriesDetailsViewModel::episodeRowLayout(double innerWidth) const {
    return EpisodeRowRules::layout(innerWidth);
}

void SeriesDetailsViewModel::_playEpisode(const SeriesItemPtr &series, const SeriesEpisode &episode) {
    // The lambda borrows the caller's series and episode by reference, so it must run while both
    // are still alive.
    _startFromStage([&] { return m_controller.selectEpisode(series, episode); }, QStringLiteral("Playing an episode"));
}

void SeriesDetailsViewModel::_setBody(SeriesDetailsBody body) {
    // An equal body is dropped, so a rebuild that changes nothing here does not make QML bindings
    // on it run again.
    if (body == m_body) return;
    m_body = std::move(body);
    emit bodyChanged();
}

void SeriesDetailsViewModel::_rebuild() {
    const SeriesItemPtr series = m_controller.selectedSeries();
    // With no series open, rows, body and page are all reset, so nothing of the last series
    // remains in them.
    if (!series) {
        m_episodes.setRows(nullptr, {});
        _setBody({});
        _setPage({});
        return;
    }
    const AppLocalizations &l10n = m_l10n.localizations();
    SeriesDetailsFacts facts;
    facts.series = series;
    facts.details = m_controller.selectedSeriesDetails();
    facts.isLoadingDetails = m_controller.isLoadingSeriesDetails();
    facts.detailsError = m_controller.seriesDetailsError();
    facts.selectedSeasonIndex = m_controller.selectedSeasonIndex();
    facts.progress = m_controller.getLatestEpisodeProgressForSeries(series->id());
    facts.isFavorite = m_controller.isFavoriteSeries(series->id());
    // The id stays unset when no channel is active, and then no episode is marked as playing.
    if (const ChannelPtr &playing = m_controller.currentSnapshot().activeChannel())
        facts.playingChannelId = playing->id();

    static const std::vector<SeriesSeason> noSeasons;
    // Refers into facts.details when details exist, so facts.details must not be replaced for the
    // rest of this method. The static empty list covers the time before they are loaded.
    const std::vector<SeriesSeason> &seasons = facts.details ? facts.details->seasons() : noSeasons;
    const int k = SeriesDetailsRules::clampedSeasonIndex(facts.selectedSeasonIndex, seasons.size());
    const SeriesDetailsRules::TargetEpisodes targets =
        SeriesDetailsRules::targetEpisodes(seasons, facts.selectedSeasonIndex, facts.progress);

    PlayerController &controller = m_controller;
    DetailsHeroInputs heroValues = SeriesDetailsRules::heroInputs(facts, targets, l10n);
    // With saved progress the primary action resumes the entry itself, so it works even when no
    // target episode is listed. Start over needs a target and is left unset without one.
    if (const std::optional<ContinueWatchingEntry> &progress = facts.progress) {
        heroValues.onPrimaryAction = [this, entry = *progress] {
            _start(m_controller.resumeContinueWatching(entry), QStringLiteral("Resuming an episode"));
        };
        heroValues.onRemoveProgress = [this, key = progress->contentKey()] {
            _start(m_controller.removeContinueWatching(key), QStringLiteral("Removing saved progress"));
        };
        if (targets.target)
            heroValues.onStartOver = [this, series, episode = *targets.target] {
                _start(m_controller.selectEpisode(series, episode, true), QStringLiteral("Starting an episode over"));
            };
    } else if (targets.target) {
        heroValues.onPrimaryAction = [this, series, episode = *targets.target] { _playEpisode(series, episode); };
    }
    // Capturing the local reference binds to the controller itself, so the callback stays valid
    // after this method returns. The series pointer is captured by value.
    heroValues.onToggleFavorite = [&controller, series] { controller.toggleFavoriteSeries(*series); };
    heroValues.onBeforeTrailer = [&controller] { return controller.pauseMainPlaybackForTrailer(); };
    heroValues.onRetryDetails = [this] { retry(); };
    // Read before the move on the next line, which leaves heroValues without dependable contents.
    const QString chip = heroValues.seasonSummary.value_or(QString());
    hero()->setInputs(std::move(heroValues));

    CastSectionInputs castValues = SeriesDetailsRules::castInputs(facts, targets);
    castValues.resolveCastPhotoUrl = _castPhotoResolver();
    cast()->setInputs(std::move(castValues));

    SeriesDetailsBody body;
    const auto kind = SeriesDetailsRules::body(facts.isLoadingDetails, facts.detailsError, seasons.size());
    // The number is read in QML as this class's Body, so both enums must keep the same order; a
    // new case has to be added to both and to the switch below.
    body.kind = static_cast<int>(kind);
    // These stay null and empty for every body but the season one, which clears the rows model
    // while loading, on an error or without seasons.
    SeriesEpisodeListPtr shownEpisodes;
    std::vector<EpisodeRow> rows;
    switch (kind) {
    case SeriesDetailsRules::Body::loading: body.loadingText = l10n.seriesFetchingEpisodes(series->name()); break;
    case SeriesDetailsRules::Body::error:
        body.errorTitle = l10n.seriesLoadErrorTitle();
        // The error body is chosen only when detailsError holds a value, so it can be dereferenced
        // here.
        body.errorText = nimbral::tr(l10n, *facts.detailsError);
        body.retryLabel = l10n.actionRetry();
        break;
    case SeriesDetailsRules::Body::noSeasons: body.noSeasonsText = l10n.seriesNoEpisodesSource(); break;
    case SeriesDetailsRules::Body::season: {
        // This case means there is at least one season, so k is a valid position and facts.details
        // is set, as the poster lookup below relies on.
        const SeriesSeason &season = seasons[static_cast<size_t>(k)];
        for (const SeriesSeason &each : seasons)
            body.seasonLabels.append(SeriesDetailsRules::seasonOptionLabel(each, l10n));
        body.seasonIndex = k;
        body.seasonCountText = l10n.seriesSeasonCount(static_cast<qint64>(seasons.size()));
        body.episodeCountText = l10n.seriesEpisodeCount(static_cast<qint64>(season.episodes().size()));
        body.overview = SeriesDetailsRules::visibleOverview(season, SeriesDetailsRules::plot(facts.details, *series));
        if (season.episodes().empty()) body.noEpisodesText = l10n.seriesNoEpisodesSeason();
        const std::optional<QString> &poster =
            facts.details->posterUrl() ? facts.details->posterUrl() : series->posterUrl();
        shownEpisodes = season.sharedEpisodes();
        rows.reserve(season.episodes().size());
        // Rows are built in the order of the season's episodes, so row i belongs to episode i of
        // the list handed over with them.
        for (const SeriesEpisode &episode : season.episodes())
            rows.push_back(episodeRow(episode, episode.resolveEpisodeThumbnailUrl(season.coverUrl(), poster),
                                      SeriesDetailsRules::isEpisodePlaying(episode, facts.playingChannelId),
                                      m_controller.getEpisodeProgress(series->id(), episode.id()), l10n,
                                      _artworkCache()));
        break;
    }
    }
    m_episodes.setTexts({l10n.cwStartOverButton(), l10n.cwRemoveTooltip()});
    // The rows are replaced before bodyChanged is emitted, so a handler of that signal already
    // finds the episodes of the new season.
    m_episodes.setRows(std::move(shownEpisodes), std::move(rows));
    _setBody(std::move(body));
    _setPage({true, series->id(), series->displayTitle(), l10n.detailsBackToSeries(), chip});
}

} // namespace nimbral
