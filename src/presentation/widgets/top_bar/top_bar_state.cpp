/*
 * Derives all that the bar shows from one snapshot of the controller. TopBarInputs::of() does the
 * reading, and TopBarState::compute() then works on that snapshot and the localized texts without
 * touching the controller. Two flags decide most of the layout: hasPlaylist brings the tabs, the
 * status and the search, while freshInstallation swaps the source actions for the buttons that add
 * a first source.
 */
#include "presentation/widgets/top_bar/top_bar_state.h"

#include "application/player_controller.h"
#include "core/text/bidi_isolate.h"
#include "l10n/nimbral_localization.h"
#include "presentation/screens/app_identity.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"
#include "presentation/widgets/xtream_account_texts.h"

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

// Builds the map of one tab. A missing count becomes an empty string and a count of zero becomes
// "0", so the two stay distinct. While dedicated playback is open no tab is marked selected,
// whatever the selected section is.
QVariantMap tab(ContentSection section, const QString &label, std::optional<qsizetype> count, Glyph glyph,
                const TopBarInputs &in) {
    return {{"section", enumName(section)},
            // Plain digits in every language: counts are never grouped or localized here.
            {"count", count ? QString::number(*count) : QString()},
            {"label", label},
            {"glyph", static_cast<int>(glyph)},
            {"selected", section == in.selectedSection && !in.isDedicatedPlaybackOpen}};
}

// The first matching case wins: a running refresh hides both the cached note and an earlier
// refresh error. An error without a cached library has no text here and shows only in the colour
// of the status dot. The playlist is dereferenced, so it must not be null.
QString statusOf(const TopBarInputs &in, const AppLocalizations &l10n) {
    if (in.isBackgroundRefreshing) return l10n.actionRefreshing();
    if (in.isShowingCachedLibrary && in.hasBackgroundRefreshError) return UpperBandTexts::cachedRefreshFailed(l10n);
    if (in.isShowingCachedLibrary) return UpperBandTexts::cached(l10n);
    if (const auto &account = in.playlist->xtreamAccountInfo())
        return UpperBandTexts::ready(l10n) + QStringLiteral(" (") + XtreamAccountTexts::summary(*account, l10n) +
               QStringLiteral(")");
    return UpperBandTexts::ready(l10n);
}

} // namespace

TopBarInputs TopBarInputs::of(const PlayerController &controller) {
    TopBarInputs in;
    in.playlist = controller.playlist();
    in.isShowingCachedLibrary = controller.isShowingCachedLibrary();
    in.isBackgroundRefreshing = controller.isBackgroundRefreshing();
    // Only the presence of an error is kept; its details do not reach the bar.
    in.hasBackgroundRefreshError = controller.backgroundRefreshError().has_value();
    in.isPlaylistLoading = controller.isPlaylistLoading();
    in.hasActiveDescriptorOrId =
        controller.activeSourceDescriptor().has_value() || controller.activeSourceId().has_value();
    in.selectedSection = controller.selectedSection();
    in.isDedicatedPlaybackOpen = controller.isDedicatedPlaybackOpen();
    in.playingChannel = controller.currentSnapshot().activeChannel();
    in.isParentalControlActive = controller.isParentalControlActive();
    in.isParentalSessionUnlocked = controller.isParentalSessionUnlocked();
    in.deviceId = controller.companionState().deviceId();
    in.isCompanionSyncing = controller.companionState().isSyncing();
    in.hasSavedSources = !controller.savedSources().empty();
    in.hasActiveRecord = controller.activeSourceRecord().has_value();
    in.uiLocale = controller.uiLocale();
    return in;
}

TopBarState TopBarState::compute(const TopBarInputs &in, const AppLocalizations &l10n) {
    TopBarState s;
    s.productName = app_identity::displayName();
    s.hasPlaylist = in.playlist != nullptr;
    // Both must be missing. With saved sources but no playlist, the bar still offers refresh and
    // the sources menu.
    s.freshInstallation = !s.hasPlaylist && !in.hasSavedSources;

    if (s.hasPlaylist) {
        const PlaylistDocument &doc = *in.playlist;
        s.tabs = {tab(ContentSection::liveTv, l10n.navLiveTv(), doc.channels().size(), Glyph::LiveTv, in),
                  tab(ContentSection::movies, l10n.navMovies(), doc.movies().size(), Glyph::Film, in),
                  tab(ContentSection::series, l10n.navSeries(), doc.series().size(), Glyph::VideoCollection, in),
                  tab(ContentSection::tvGuide, l10n.navTvGuide(), std::nullopt, Glyph::Calendar, in)};
        s.homeLabel = l10n.navHome();
        // The title can be written in the other direction than the UI; isolating it keeps it from
        // reordering the separator and the status text after it.
        s.statusText = text::isolateBidi(doc.title()) + QStringLiteral(" • ") + statusOf(in, l10n);
        const bool amberBorder =
            doc.sourceType() == PlaylistSourceType::syntheticBenchmark || in.isShowingCachedLibrary;
        s.statusBorder = amberBorder ? palette::withOpacity(palette::warning, 0.5) : palette::opaque(palette::hairline);
        // Errors outrank the cached state: a cached library gets the accent dot, but the warning
        // dot once its refresh has failed or the document has partial errors. The border ignores
        // errors, so a fresh library with partial errors combines a hairline border with a warning
        // dot.
        s.statusDot = doc.hasPartialErrors() || in.hasBackgroundRefreshError ? palette::opaque(palette::warning)
                      : in.isShowingCachedLibrary                            ? palette::opaque(palette::accent)
                                                                             : palette::opaque(palette::success);
        // Set only inside this block, so an active record without a playlist cannot be renamed
        // from the bar.
        s.canRename = in.hasActiveRecord;
    }

    // From here on the values do not depend on the block above. Labels, tooltips and colours are
    // filled even for controls that stay hidden; the show flags alone decide about visibility.
    s.companionSyncing = in.isCompanionSyncing;
    s.companionReloadLabel = UpperBandTexts::cloudReload(l10n, in.isCompanionSyncing);
    s.companionReloadTooltip = UpperBandTexts::cloudReloadTooltip(l10n);
    s.accountDeviceLabel = UpperBandTexts::accountDevice(l10n);
    s.accountDeviceTooltip = QStringLiteral("Account & Device (") + in.deviceId + QStringLiteral(")");

    // The channel test is part of the flag, which makes the dereference on the next line valid. A
    // channel playing while the movies section is selected shows the chip; switching to live TV
    // hides it.
    s.showNowPlaying = in.playingChannel && !in.isDedicatedPlaybackOpen && in.selectedSection != ContentSection::liveTv;
    if (s.showNowPlaying) s.nowPlayingName = in.playingChannel->name();
    s.playerLabel = UpperBandTexts::player(l10n);
    s.stopTooltip = l10n.stageStopTooltip();

    // The exact opposite of showFreshActions, so the two groups never appear together.
    const bool sourceActions = !s.freshInstallation;
    s.showSearch = s.hasPlaylist;
    s.searchTooltip = UpperBandTexts::searchAll(l10n);
    s.showParental = sourceActions && in.isParentalControlActive;
    s.parentalGlyph = static_cast<int>(in.isParentalSessionUnlocked ? Glyph::LockOpen : Glyph::Shield);
    s.parentalColor = palette::opaque(in.isParentalSessionUnlocked ? palette::accent : palette::warning);
    s.parentalTooltip =
        in.isParentalSessionUnlocked ? UpperBandTexts::parentalUnlocked(l10n) : UpperBandTexts::parentalLocked(l10n);

    s.showRefresh = sourceActions;
    // A foreground load and a background refresh both count as busy, and either one disables the
    // button. With an active source that is loading, refreshBusy is true, refreshEnabled is false
    // and the tooltip reads as refreshing, without the shortcut.
    s.refreshBusy = in.isPlaylistLoading || in.isBackgroundRefreshing;
    s.refreshEnabled = in.hasActiveDescriptorOrId && !s.refreshBusy;
    s.refreshTooltip = s.refreshBusy ? l10n.actionRefreshing()
                                     : l10n.menuRefreshActiveSource() +
                                           (in.hasActiveDescriptorOrId ? QStringLiteral(" (Ctrl+R)") : QString());
    s.showSourcesMenu = sourceActions;
    s.sourcesLabel = l10n.navSources();
    s.sourcesTooltip = l10n.topBarSourcesMenuTooltip();

    s.languageTooltip = l10n.tooltipChangeLanguage() + QStringLiteral(" (") +
                        NimbralLocalization::optionForLocale(in.uiLocale).nativeName + QStringLiteral(")");
    s.settingsTooltip = l10n.topBarSettingsTooltip();

    s.showFreshActions = s.freshInstallation;
    s.addXtreamLabel = l10n.menuAddXtreamCodes();
    s.addM3uLabel = l10n.menuAddM3u();
    s.directStreamTooltip = l10n.menuPlayDirectStream() + QStringLiteral(" (Ctrl+D)");
    return s;
}

} // namespace nimbral
