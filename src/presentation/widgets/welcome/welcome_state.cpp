/*
 * Turns what the controller reports into the words and flags of the welcome card.
 * WelcomeInputs::of copies the controller's answers into plain values, and WelcomeState::compute
 * works from those and the language table without touching the controller. A running restore is
 * tested first, then a failed one, then the ordinary welcome. The labels and button flags are set
 * after that choice, because they apply to all three cards.
 */
#include "presentation/widgets/welcome/welcome_state.h"

#include "application/player_controller.h"
#include "core/text/bidi_isolate.h"
#include "presentation/widgets/import/import_phase_stepper.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"
#include "presentation/widgets/welcome/restore_failure_texts.h"

namespace nimbral {

WelcomeInputs WelcomeInputs::of(const PlayerController &controller) {
    WelcomeInputs in;
    in.isRestoringSource = controller.isRestoringSource();
    in.restoreFailure = controller.restoreFailure();
    // With no record the name stays unset, and the restoring panel then says "saved account"
    // instead.
    if (const std::optional<SavedSourceRecord> record = controller.activeSourceRecord())
        in.activeRecordName = record->playlistName();
    in.isPlaylistLoading = controller.isPlaylistLoading();
    in.importPhase = controller.importPhase();
    in.loadingMessage = controller.playlistLoadingMessage().value_or(QString());
    in.hasPlaylistError = controller.playlistErrorMessage().has_value();
    in.hasPendingDescriptor = controller.pendingSourceDescriptor().has_value();
    in.hasActiveDescriptorOrId =
        controller.activeSourceDescriptor().has_value() || controller.activeSourceId().has_value();
    in.isCompanionSyncing = controller.companionState().isSyncing();
    return in;
}

WelcomeState WelcomeState::compute(const WelcomeInputs &in, const AppLocalizations &l10n) {
    WelcomeState s;
    s.restoring = in.isRestoringSource;
    if (s.restoring) {
        s.title = UpperBandTexts::restoringTitle(l10n, in.activeRecordName);
        s.subtitle = UpperBandTexts::restoringSubtitle(l10n);
        s.showRestoringPanel = true;
        // English in every language.
        s.restoringPanelText =
            QStringLiteral("Loading encrypted catalog cache for ") +
            (in.activeRecordName ? text::isolateBidi(*in.activeRecordName) : QStringLiteral("saved account")) +
            QStringLiteral("...");
    } else if (in.restoreFailure) {
        // Reached only when no restore is running, so a failure still recorded during a new
        // attempt leaves restoreFailed false.
        s.restoreFailed = true;
        s.title = RestoreFailureTexts::title(l10n);
        s.subtitle = RestoreFailureTexts::subtitle(l10n, *in.restoreFailure);
        s.failureReason = RestoreFailureTexts::reasonSentence(in.restoreFailure->reason);
    } else {
        s.title = l10n.welcomeTitle();
        s.subtitle = l10n.welcomeSubtitle();
        s.showStepper = in.isPlaylistLoading;
        // The stepper map stays empty unless a playlist is loading.
        if (s.showStepper) s.stepper = importPhaseStepperValues(l10n, in.importPhase, in.loadingMessage);
    }
    s.addXtreamLabel = l10n.menuAddXtreamCodes();
    s.addM3uLabel = l10n.menuAddM3u();
    s.accountDeviceLabel = UpperBandTexts::accountDeviceQrPairing(l10n);
    s.companionSyncing = in.isCompanionSyncing;
    s.reloadLabel = UpperBandTexts::cloudReload(l10n, in.isCompanionSyncing);
    s.buttonsEnabled = !s.restoring;
    // A failed restore is enough for Retry. An import error also needs loading to have ended and a
    // pending or active source: with an error, no descriptor and no id, this is false.
    s.showRetry = s.restoreFailed || (in.hasPlaylistError && !in.isPlaylistLoading &&
                                      (in.hasPendingDescriptor || in.hasActiveDescriptorOrId));
    s.retryLabel = l10n.actionRetry();
    return s;
}

} // namespace nimbral
