/*
 * Builds the dashboard header from one snapshot of inputs: the title and source kind, a status
 * line with its dot, and the labels, tooltips and flags of the controls. The busy flag is worked
 * out once and then drives the refresh control, so its label and its flags agree. The view model
 * later reads the refresh control's enabled flag to decide whether a refresh request goes through.
 */
#include "presentation/widgets/home/home_header_state.h"

#include "domain/models/channel_epg_schedule.h"
#include "l10n/nimbral_localization.h"
#include "l10n/nimbral_localization_build_context.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/screens/app_identity.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/home/home_dashboard_texts.h"

namespace nimbral {

namespace {

QString statusText(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    // Running work takes precedence over the refresh time. The controller's own loading message is
    // preferred, and the general background text stands in when there is none.
    if (inputs.isBusy())
        return inputs.loadingMessage ? tr(l10n, *inputs.loadingMessage) : l10n.homeRefreshingBackground();
    // Uses the last refresh stored in the saved record. Without a record, or with one that was
    // never refreshed, the time the document was loaded is used.
    const Instant reference = inputs.activeRecord && inputs.activeRecord->lastRefreshAt()
                                  ? *inputs.activeRecord->lastRefreshAt()
                                  : inputs.loadedAt;
    QString time = ChannelEpgSchedule::_formatLocalShortDateTime(reference);
    // Isolated, so a right-to-left sentence keeps the date's digits and dashes in their own order.
    if (NimbralLocalization::optionForLanguageCode(l10n.localeName()).isRtl)
        time = QChar(0x2066) + time + QChar(0x2069);
    return inputs.isShowingCachedLibrary ? l10n.homeCachedLastRefreshed(time) : l10n.homeLastRefreshed(time);
}

} // namespace

QString homeSourceKindLabel(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    // The saved record's kind wins. Without a record there are just two labels, and whatever is
    // not Xtream Codes is shown as M3U.
    if (inputs.activeRecord) return localizeSavedSourceKind(l10n, inputs.activeRecord->kind());
    return inputs.sourceType == PlaylistSourceType::xtreamCodes ? l10n.sourceKindXtream() : l10n.sourceKindM3u();
}

HomeHeaderState homeHeaderState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    HomeHeaderState state;
    state.displayName = app_identity::displayName();
    state.title = inputs.playlistTitle;
    // Renaming needs a saved record, the same condition renamePlaylist() checks in the view model.
    state.renameShown = inputs.activeRecord.has_value();
    state.renameTooltip = l10n.homeRenamePlaylistTooltip();
    state.kindLabel = homeSourceKindLabel(inputs, l10n);
    state.busy = inputs.isBusy();
    state.statusText = statusText(inputs, l10n);
    // Follows the cached flag alone, so a running refresh changes the text but not the dot.
    state.statusDotColor = inputs.isShowingCachedLibrary ? Theme::accent() : Theme::success();

    // The third value is fixed at true; a running sync changes only the label and the last value.
    state.cloudReload = {inputs.isCloudSyncing ? HomeDashboardTexts::cloudSyncing(l10n)
                                               : HomeDashboardTexts::cloudReload(l10n),
                         HomeDashboardTexts::cloudReloadTooltip(l10n), true, inputs.isCloudSyncing};
    state.accountDevice = {HomeDashboardTexts::accountDevice(l10n), HomeDashboardTexts::accountDeviceTooltip(l10n)};
    const auto sourceCount = static_cast<qint64>(inputs.savedSources.size());
    // The count appears from two saved sources on; with none or one the plain label is used.
    state.sourceSwitcher = {sourceCount >= 2 ? l10n.homeSwitchSourceCount(sourceCount) : l10n.homeSourcesButton(),
                            l10n.topBarSourcesTooltip()};
    state.globalSearch = {HomeDashboardTexts::searchAll(l10n), QString()};
    state.tvGuide = {l10n.navTvGuide(), QString()};
    // Enabled only when nothing is loading and a refresh can be asked for; while busy, the label
    // changes as well.
    state.refresh = {state.busy ? l10n.topBarRefreshing() : l10n.topBarRefresh(),
                     HomeDashboardTexts::refreshTooltip(l10n), !state.busy && inputs.canRetryRefresh, state.busy};
    state.manageSources = {l10n.homeManageSources(), QString()};
    // The tooltip repeats the language's native name in parentheses, for example ending in "
    // (Deutsch)" when the label is "Deutsch".
    state.language = {inputs.languageNativeName, l10n.homeChangeLanguageTooltip() + QStringLiteral(" (") +
                                                     inputs.languageNativeName + QStringLiteral(")")};
    state.settings = {l10n.homeSettingsButton(), QString()};
    return state;
}

} // namespace nimbral
