/*
 * Works out what the synopsis block shows from its inputs and the expanded flag, keeping no state
 * of its own.
 */
#include "presentation/widgets/details/synopsis_state.h"

#include "core/text/text.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {

SynopsisState synopsisState(const SynopsisInputs &inputs, bool expanded, const AppLocalizations &l10n) {
    SynopsisState state;
    state.heading = l10n.detailsSynopsisTitle();
    // Whitespace alone counts as no plot. Length is measured after trimming: 180 units are still
    // short, 181 are long.
    const QString plot = inputs.text ? text::trim(*inputs.text) : QString();
    state.isLong = plot.size() > kSynopsisLongThreshold;
    // Loading shows only without a plot, so text that is already there stays visible during a
    // reload.
    if (inputs.isLoading && plot.isEmpty()) {
        state.loading = true;
        state.loadingText = l10n.detailsLoadingMetadata();
    } else if (!plot.isEmpty()) {
        state.plot = plot;
        state.toggleShown = state.isLong;
        state.expanded = state.isLong && expanded;
        state.maximumLines = state.isLong && !expanded ? 3 : 0;
        state.toggleLabel = state.expanded ? l10n.detailsShowLess() : l10n.detailsReadMore();
    } else {
        state.fallback =
            inputs.errorText ? l10n.detailsMetadataUnavailable(tr(l10n, *inputs.errorText)) : l10n.detailsNoSynopsis();
    }
    // Set apart from the branches above, so retry can also appear beside a plot.
    state.retryShown = inputs.errorText.has_value();
    state.retryEnabled = state.retryShown && inputs.canRetry;
    state.retryLabel = l10n.detailsRetryMetadata();
    return state;
}

} // namespace nimbral
