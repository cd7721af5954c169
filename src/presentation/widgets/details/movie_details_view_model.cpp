/*
 * Builds the movie page from the controller's selected movie and ties its buttons to controller
 * operations. A rebuild gathers the facts, has MovieDetailsRules turn them into values, adds the
 * callbacks, and then updates hero, cast and page state in that order. The play, start over and
 * favorite callbacks hold the movie of their own rebuild, so they act on that one even if the
 * selection has changed since.
 */
#include "presentation/widgets/details/movie_details_view_model.h"

#include "application/player_controller.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/details/movie_details_rules.h"

namespace nimbral {

MovieDetailsViewModel::MovieDetailsViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                                             DetailsPageServices services, QObject *parent)
    : DetailsPageViewModel(controller, homeState, l10n, std::move(services), parent) {
    // The first fill belongs here and not in the base constructor, where a virtual call would not
    // yet reach this class's _rebuild().
    recompute();
}

void MovieDetailsViewModel::back() {
    m_controller.closeSelectedMovie();
}

void MovieDetailsViewModel::_rebuild() {
    const VodItemPtr movie = m_controller.selectedMovie();
    // A default page state has shown set to false. Hero and cast are not touched, so they keep the
    // previous movie's values while nothing is selected.
    if (!movie) {
        _setPage({});
        return;
    }
    const AppLocalizations &l10n = m_l10n.localizations();
    // One copy serves all three video facts, so width, height and codec come from the same
    // snapshot.
    const PlaybackSnapshot playback = m_controller.playback();
    MovieDetailsFacts facts;
    facts.movie = movie;
    facts.details = m_controller.selectedMovieDetails();
    facts.isLoadingDetails = m_controller.isLoadingMovieDetails();
    facts.detailsError = m_controller.movieDetailsError();
    facts.progress = m_controller.getMovieProgress(movie->id());
    facts.isFavorite = m_controller.isFavoriteMovie(movie->id());
    // With nothing playing the id stays unset, and technicalSpecs() then ignores the video facts.
    if (const ChannelPtr &playing = m_controller.currentSnapshot().activeChannel())
        facts.playingChannelId = playing->id();
    facts.videoWidth = playback.videoWidth();
    facts.videoHeight = playback.videoHeight();
    facts.videoCodec = playback.videoCodec();

    // The favorite and trailer callbacks capture this reference instead of the page, so they need
    // only the controller to be alive.
    PlayerController &controller = m_controller;
    DetailsHeroInputs heroValues = MovieDetailsRules::heroInputs(facts, l10n);
    heroValues.onPrimaryAction = [this, movie] {
        // Capturing by reference works because _startFromStage() calls the inner lambda before it
        // returns. The nesting also delays selectMovie() until the stage focus has been requested.
        _startFromStage([&] { return m_controller.selectMovie(movie); }, QStringLiteral("Playing a movie"));
    };
    // Without progress both callbacks stay empty, which the hero tolerates: it tests an action
    // before calling it.
    if (facts.progress) {
        heroValues.onStartOver = [this, movie] {
            _start(m_controller.selectMovie(movie, true), QStringLiteral("Starting a movie over"));
        };
        // The key is copied into the callback, since the facts are gone once the rebuild returns.
        heroValues.onRemoveProgress = [this, key = facts.progress->contentKey()] {
            _start(m_controller.removeContinueWatching(key), QStringLiteral("Removing saved progress"));
        };
    }
    heroValues.onToggleFavorite = [&controller, movie] { controller.toggleFavoriteMovie(*movie); };
    heroValues.onBeforeTrailer = [&controller] { return controller.pauseMainPlaybackForTrailer(); };
    heroValues.onRetryDetails = [this] {
        _start(m_controller.retryLoadMovieDetails(), QStringLiteral("Retrying the movie details"));
    };
    hero()->setInputs(std::move(heroValues));

    CastSectionInputs castValues = MovieDetailsRules::castInputs(facts);
    castValues.resolveCastPhotoUrl = _castPhotoResolver();
    cast()->setInputs(std::move(castValues));

    // Set last, so a listener of pageChanged finds hero and cast already on this movie.
    _setPage({true, movie->id(), movie->displayTitle(), l10n.detailsBackToMovies(), QString()});
}

} // namespace nimbral
