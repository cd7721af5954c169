#include "presentation/widgets/home/home_notice_state.h"

#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {

HomeNoticeState homeNoticeState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    std::optional<QString> detail = inputs.backgroundRefreshError;
    if (!detail && !inputs.playlistErrorOfOtherSource) detail = inputs.playlistErrorMessage;
    if (!detail && !inputs.sectionErrors.isEmpty()) detail = inputs.sectionErrors.join(QStringLiteral(" \u2022 "));
    if (!detail) return {};
    return {true, l10n.homeCachedLibraryNotice(tr(l10n, *detail)), inputs.canRetryRefresh, l10n.homeRetryRefresh(),
            l10n.homeDismissNoticeTooltip()};
}

} // namespace nimbral
