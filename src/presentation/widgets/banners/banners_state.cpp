/*
 * Turns the player controller's state into the flags and texts of the status banners.
 * BannersInputs::of copies what is needed out of the controller, and BannersState::compute derives
 * the banners from that copy and the localizations alone, so it can run without a controller.
 * Several banners may show at once, but an import error and a refresh error exclude each other.
 */
#include "presentation/widgets/banners/banners_state.h"

#include "application/player_controller.h"
#include "core/text/bidi_isolate.h"
#include "core/text/display_bound.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/screens/workspace_layout.h"
#include "presentation/screens/workspace_view_model.h"
#include "presentation/widgets/import/import_phase_stepper.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"
#include "presentation/widgets/welcome/restore_failure_texts.h"

#include <QStringList>

namespace nimbral {

BannersInputs BannersInputs::of(const PlayerController &controller) {
    BannersInputs in;
    // Only the visibility flags are taken from this layout. It is computed for a zero size, so its
    // geometry must not be used.
    const WorkspaceLayout::ShownElements shown =
        WorkspaceLayout::compute(0, 0, WorkspaceViewModel::flagsOf(controller), {}).shown;
    in.upperBandShown = shown.upperBand;
    in.welcomeShown = shown.welcome;
    in.restoreFailure = controller.restoreFailure();
    in.isPlaylistLoading = controller.isPlaylistLoading();
    in.importPhase = controller.importPhase();
    // A missing loading message becomes an empty string, while the error fields stay optional
    // because compute branches on their presence.
    in.loadingMessage = controller.playlistLoadingMessage().value_or(QString());
    in.errorTitle = controller.playlistErrorTitle();
    in.errorMessage = controller.playlistErrorMessage();
    in.errorSourceName = controller.playlistErrorSourceName();
    in.backgroundRefreshError = controller.backgroundRefreshError();
    in.hasPendingDescriptor = controller.pendingSourceDescriptor().has_value();
    in.hasActiveDescriptorOrId =
        controller.activeSourceDescriptor().has_value() || controller.activeSourceId().has_value();
    in.playlist = controller.playlist();
    in.saveFailure = controller.saveFailure();
    return in;
}

BannersState BannersState::compute(const BannersInputs &in, const AppLocalizations &l10n) {
    BannersState s;
    s.cancelLabel = l10n.actionCancel();
    s.retryLabel = l10n.actionRetry();
    // The labels are set before this return, so they are filled even with the band hidden; every
    // banner flag then keeps its default, false.
    if (!in.upperBandShown) return s;

    s.showLoading = in.isPlaylistLoading;
    if (s.showLoading) s.stepper = importPhaseStepperValues(l10n, in.importPhase, in.loadingMessage);

    // An import error takes precedence: a background refresh error is left out while one is
    // present.
    if (in.errorMessage) {
        s.showImportError = true;
        // A title "Failed", source "News" and message "Timed out" read "Failed (News): Timed out".
        // The source and message are isolated so that right-to-left text in them cannot reorder
        // the brackets and colon around them.
        QString title = in.errorTitle ? tr(l10n, *in.errorTitle) : UpperBandTexts::importError(l10n);
        if (in.errorSourceName && !in.errorSourceName->isEmpty())
            title += QStringLiteral(" (") + text::isolateBidi(*in.errorSourceName) + u')';
        s.importErrorText = title + QStringLiteral(": ") + text::isolateBidi(tr(l10n, *in.errorMessage));
        // Retry needs a source to load again and no load already running. A pending source counts
        // here, but not for refreshRetry below.
        s.importErrorRetry = (in.hasPendingDescriptor || in.hasActiveDescriptorOrId) && !in.isPlaylistLoading;
    } else if (in.backgroundRefreshError) {
        s.showRefreshError = true;
        s.refreshErrorText = UpperBandTexts::showingCachedRefreshFailed(l10n) + QStringLiteral(": ") +
                             text::isolateBidi(*in.backgroundRefreshError);
    }

    // Over a channel still playing, the welcome card that names it is not on screen.
    if (in.restoreFailure && !in.welcomeShown) {
        s.showRestoreFailure = true;
        s.restoreFailureText = RestoreFailureTexts::title(l10n) + QStringLiteral(": ") +
                               text::isolateBidi(RestoreFailureTexts::reasonSentence(in.restoreFailure->reason));
        const QString remedy = RestoreFailureTexts::remedy(l10n, *in.restoreFailure);
        // The remedy may be empty; the check avoids a trailing space.
        if (!remedy.isEmpty()) s.restoreFailureText += u' ' + remedy;
    }

    if (in.saveFailure) {
        s.showSaveFailure = true;
        s.saveFailureText = UpperBandTexts::unsavedChanges(l10n, *in.saveFailure);
    }

    if (in.playlist && in.playlist->hasPartialErrors()) {
        s.showPartial = true;
        // Only the error texts are listed, without their section keys. Each is isolated on its own
        // so that its direction does not affect its neighbours or the bullets.
        QStringList errors;
        for (const auto &[section, error] : in.playlist->sectionErrors())
            errors.append(text::isolateBidi(error));
        s.partialText =
            UpperBandTexts::partialImport(l10n) + QStringLiteral(": ") + errors.join(QStringLiteral("  •  "));
    }
    // With only a pending source this stays false, though the import error banner may still offer
    // Retry.
    s.refreshRetry = in.hasActiveDescriptorOrId && !in.isPlaylistLoading;
    // Each wraps in a banner: bounded as a whole, whatever the pieces inside were cut to.
    for (QString *message : {&s.importErrorText, &s.refreshErrorText, &s.restoreFailureText, &s.partialText})
        *message = text::boundForDisplay(*message, text::kShownMessageLimit);
    return s;
}

} // namespace nimbral
