/*
 * Picks one cause for the dashboard's notice from the inputs and words it with the localized
 * strings, or returns the hidden default state.
 */
#include "presentation/widgets/home/home_notice_state.h"

#include "core/text/bidi_isolate.h"
#include "core/text/display_bound.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"

namespace nimbral {

HomeNoticeState homeNoticeState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    // Unsaved changes win over every refresh or import error, which stay unmentioned until this
    // one clears.
    if (inputs.saveFailure)
        return {true, UpperBandTexts::unsavedChanges(l10n, *inputs.saveFailure), false, l10n.homeRetryRefresh(),
                l10n.homeDismissNoticeTooltip()};
    QStringList details;
    // An import error that belongs to another source is passed over, so the section errors get
    // their turn.
    if (inputs.backgroundRefreshError)
        details = {*inputs.backgroundRefreshError};
    else if (inputs.playlistErrorMessage && !inputs.playlistErrorOfOtherSource)
        details = {*inputs.playlistErrorMessage};
    else
        details = inputs.sectionErrors;
    if (details.isEmpty()) return {};
    // Each message may carry a provider's words; isolated, none reorders the separators or the sentence.
    for (QString &detail : details)
        detail = text::isolateBidi(tr(l10n, detail));
    const QString notice = l10n.homeCachedLibraryNotice(details.join(QStringLiteral(" \u2022 ")));
    // The limit is applied after joining, so it bounds the whole sentence and not each message.
    return {true, text::boundForDisplay(notice, text::kShownMessageLimit), inputs.canRetryRefresh,
            l10n.homeRetryRefresh(), l10n.homeDismissNoticeTooltip()};
}

} // namespace nimbral
