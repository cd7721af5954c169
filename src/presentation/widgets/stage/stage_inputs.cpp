/*
 * Collects in one pass what the stage needs from the controller, the home screen and the host. The
 * result is a plain value that gatherStageInputs() fills afresh on each call, starting from the
 * defaults of StageInputs. Playback of a movie or episode and everything else take separate
 * branches, so the fields of the branch not taken keep their defaults. The label and programme
 * helpers can also be called on their own.
 */
#include "presentation/widgets/stage/stage_inputs.h"

#include "application/player_controller.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/stage/stage_host.h"

#include <chrono>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

// Designated initialisers must follow the order in which TrVariants declares its fields, so a new
// language has to be inserted at its declared place. The English wording stands at the tr() call.
const TrVariants kBackToHome{.fr = u"Retour à l’accueil"_s,
                             .es = u"Volver al inicio"_s,
                             .de = u"Zurück zur Startseite"_s,
                             .tr = u"Ana Sayfaya Dön"_s,
                             .it = u"Torna alla Home"_s,
                             .nl = u"Terug naar Start"_s,
                             .pt = u"Voltar ao início"_s,
                             .ar = u"العودة إلى الرئيسية"_s};
const TrVariants kBackToSeries{.fr = u"Retour aux séries"_s,
                               .es = u"Volver a series"_s,
                               .de = u"Zurück zu Serien"_s,
                               .tr = u"Dizilere Dön"_s,
                               .it = u"Torna alle serie"_s,
                               .nl = u"Terug naar series"_s,
                               .pt = u"Voltar às séries"_s,
                               .ar = u"العودة إلى المسلسلات"_s};
const TrVariants kBackToMovies{.fr = u"Retour aux films"_s,
                               .es = u"Volver a películas"_s,
                               .de = u"Zurück zu Filmen"_s,
                               .tr = u"Filmlere Dön"_s,
                               .it = u"Torna ai film"_s,
                               .nl = u"Terug naar films"_s,
                               .pt = u"Voltar aos filmes"_s,
                               .ar = u"العودة إلى الأفلام"_s};

// Never during movie or episode playback. Otherwise one of the three sources is enough: a filter
// that matches nothing still allows switching while the total count is above 0 or a last live
// channel is known.
bool canSwitchChannels(const PlayerController &controller) {
    if (controller.activeVodContext()) return false;
    return !controller.filteredChannels()->empty() || controller.totalChannelCount() > 0 ||
           controller.lastLiveChannel() != nullptr;
}

} // namespace

// Returning home is asked first and wins over the section. Every section other than series gets
// the movies label.
QString backToLibraryLabelFor(const PlayerController &controller, const AppLocalizations &l10n) {
    if (controller.dedicatedPlaybackReturnsToHome()) return tr(l10n, QStringLiteral("Back to Home"), kBackToHome);
    if (controller.dedicatedPlaybackReturnSection() == ContentSection::series)
        return tr(l10n, QStringLiteral("Back to Series"), kBackToSeries);
    return tr(l10n, QStringLiteral("Back to Movies"), kBackToMovies);
}

// Reads the schedules the controller has in memory; the guide navigation's own now and next getters take
// this place once they exist.
StagePrograms stageProgramsAt(const PlayerController &controller) {
    StagePrograms programs;
    programs.now = controller.activeChannelNowPlayingProgram();
    // Now and next fall back separately, so one may come from the playing channel and the other
    // from the guide channel.
    if (!programs.now) programs.now = controller.nowPlayingProgram();
    programs.next = controller.activeChannelNextProgram();
    if (!programs.next) programs.next = controller.nextProgram();
    return programs;
}

StageInputs gatherStageInputs(const PlayerController &controller, const HomeScreenState &home, const StageHost &host,
                              const AppLocalizations &l10n) {
    StageInputs in;
    in.snapshot = controller.playbackNotifier().value();
    in.hasPlaylist = controller.playlist() != nullptr;
    in.canSwitchChannels = canSwitchChannels(controller);
    in.autoRetryEnabled = controller.autoRetryEnabled();
    in.isTheaterMode = controller.isTheaterMode();
    in.isFullscreen = controller.isFullscreen();
    in.isDesktopPipMode = controller.isDesktopPipMode();
    // Menu state comes from the home screen: a tracked dialog counts as an open menu, and the
    // interaction count is its revision.
    in.isTopMenuOpen = home.isTrackedDialogOpen();
    in.topMenuRevision = home.interactionCount();
    // Uses the picture-in-picture flag read above, so that line must stay before this one. The
    // label remains unset when there is no back button.
    if (controller.isDedicatedPlaybackOpen() && !in.isDesktopPipMode) {
        in.hasBackToLibrary = true;
        in.backToLibraryLabel = backToLibraryLabelFor(controller, l10n);
    }
    in.subtitleFontSize = controller.playbackPreferences().subtitleFontSize();
    // The else branch also runs when nothing is playing, so the guide is offered then too.
    if (controller.activeVodContext()) {
        in.nextEpisodeLabel = controller.nextEpisodeDisplayLabelForActivePlayback();
        in.nextEpisodeThumbnailUrl = controller.nextEpisodeThumbnailForActivePlayback();
        in.isUpNextPromptVisible = controller.isUpNextPromptVisible();
        // Without a countdown the field stays empty, which differs from 0. The cast drops
        // fractions: 4.9 s left gives 4, and the last part of a second gives 0.
        if (const auto &left = controller.nextEpisodeCountdown())
            in.nextEpisodeCountdownSeconds =
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(*left).count());
        // Passes on only whether a next episode exists, not the episode itself.
        in.hasPlayNextEpisode = controller.nextEpisodeForActivePlayback().has_value();
    } else {
        const StagePrograms programs = stageProgramsAt(controller);
        in.nowProgram = programs.now;
        in.nextProgram = programs.next;
        in.hasOpenGuide = true;
    }
    in.canMakePipSmaller = host.canMakePipSmaller();
    in.canMakePipLarger = host.canMakePipLarger();
    return in;
}

} // namespace nimbral
