/*
 * Turns the player's state and a window size into one value that says which elements are shown and
 * how large each is. The raw flags are first reduced to view flags, these decide the shown
 * elements, and both then steer the widths and pane sizes. The order matters, since the sidebar's
 * share depends on whether the channel list is shown, and the list's limit on the sidebar's final
 * width. Nothing is kept between calls, so equal input gives equal layouts that a caller can
 * compare.
 */
#include "presentation/screens/workspace_layout.h"

#include "core/text/number_text.h"

namespace nimbral::WorkspaceLayout {
namespace {

constexpr double kCompactSidebar = 185;
constexpr double kCompactChannelList = 270;
// Lower than kChannelListMin, so that a narrow compact window can squeeze the list below the width
// a drag allows.
constexpr double kChannelListLimitMin = 250;
constexpr double kStackMinWidth = 320;
constexpr double kMaxExtent = 8000;
constexpr double kMinHeightBelowTopBar = 200;
constexpr double kChannelListReserve = 380; // room kept for the stage beside both side panes

ViewFlags viewFlagsOf(const Flags &f) {
    ViewFlags v;
    v.fullscreen = f.isFullscreen;
    v.pictureInPicture = f.isDesktopPipMode;
    // Picture-in-picture overrides theater and dedicated playback here, although their raw flags
    // may stay set and take effect again afterwards.
    v.theater = f.isTheaterMode && !f.isDesktopPipMode;
    v.dedicated = f.isDedicatedPlaybackOpen && !f.isDesktopPipMode;
    v.homeVisible =
        f.hasPlaylist && f.isHomeOpen && !f.isDedicatedPlaybackOpen && !f.isFullscreen && !f.isDesktopPipMode;
    // A selection counts only in its own section: a selected movie opens no details while the
    // series section is shown.
    v.detailsOpen = (f.section == ContentSection::movies && f.hasSelectedMovie) ||
                    (f.section == ContentSection::series && f.hasSelectedSeries);
    // A channel in the snapshot is enough to keep the welcome away, even without a playlist.
    v.cleanInstallation = !f.hasPlaylist && !f.snapshotHasChannel;
    return v;
}

ShownElements shownElementsOf(const Flags &f, const ViewFlags &v) {
    ShownElements s;
    s.upperBand = !v.fullscreen && !v.pictureInPicture && !v.homeVisible;
    s.loadingBanner = s.upperBand && f.isPlaylistLoading;
    s.playlistErrorBanner = s.upperBand && f.hasPlaylistError;
    // Gives way to the playlist error, so the two error banners do not appear together.
    s.backgroundRefreshErrorBanner = s.upperBand && !f.hasPlaylistError && f.hasBackgroundRefreshError;
    s.partialSectionWarning = s.upperBand && f.hasSectionErrors;
    s.welcome = v.cleanInstallation;

    const bool row = f.hasPlaylist && !v.homeVisible && !v.fullscreen && !v.pictureInPicture;
    s.sidebar = row && !v.theater && !v.dedicated && !v.detailsOpen;
    s.channelList = row && f.section == ContentSection::liveTv && !v.theater && !v.dedicated;
    const bool catalogue = row && !v.dedicated && !v.theater;
    s.moviesPane = catalogue && f.section == ContentSection::movies;
    s.seriesPane = catalogue && f.section == ContentSection::series;
    s.tvGuidePane = catalogue && f.section == ContentSection::tvGuide;
    s.homeDashboard = v.homeVisible;
    // The stage takes whatever the other four leave, including the case without a playlist, so
    // exactly one of the five panes is on.
    s.videoStage = !s.moviesPane && !s.seriesPane && !s.tvGuidePane && !s.homeDashboard;
    return s;
}

} // namespace

Layout compute(double width, double height, const Flags &flags, const StoredWidths &stored) {
    Layout l;
    l.view = viewFlagsOf(flags);
    l.shown = shownElementsOf(flags, l.view);
    l.compact = width < kCompactBelowWidth;

    const double sidebarShare = l.shown.channelList ? 0.24 : 0.30;
    // For a width of 1280 with the channel list shown, the share is 307.2, so a stored 240 stays
    // 240. The list's limit is then 1280 - 240 - 380 = 660, cut to 480, and a stored 350 stays
    // 350.
    l.sidebarLimit = num::clamp(sidebarShare * width, kSidebarMin, kSidebarMax);
    l.sidebarWidth = num::clamp(l.compact ? kCompactSidebar : stored.sidebar, kSidebarMin, l.sidebarLimit);
    l.channelListLimit =
        num::clamp(width - l.sidebarWidth - kChannelListReserve, kChannelListLimitMin, kChannelListMax);
    // A compact window 800 wide has a sidebar of 185; 800 - 185 - 380 = 235 raises the limit to
    // 250, which cuts the list's 270 to 250. From 960 upwards the limit is at least 292, so the
    // wide branch's lower bound of 260 stays below it.
    l.channelListWidth = l.compact ? num::clamp(kCompactChannelList, kChannelListLimitMin, l.channelListLimit)
                                   : num::clamp(stored.channelList, kChannelListMin, l.channelListLimit);
    l.widthBesideSidebar = num::clamp(width - l.sidebarWidth - kHandleWidth, kStackMinWidth, kMaxExtent);
    l.widthBesideSidebarAndList =
        num::clamp(width - l.sidebarWidth - l.channelListWidth - 2 * kHandleWidth, kStackMinWidth, kMaxExtent);
    l.heightBelowTopBar = num::clamp(height - kTopBarHeight, kMinHeightBelowTopBar, kMaxExtent);

    const ViewFlags &v = l.view;
    const double below = l.heightBelowTopBar;
    // A catalogue pane shows its details layer whenever its item is selected, also while another section is shown.
    l.movies = {flags.hasSelectedMovie ? width : l.widthBesideSidebar, below};
    l.series = {flags.hasSelectedSeries ? width : l.widthBesideSidebar, below};
    l.homeDashboard = {width, below};
    l.tvGuide = {l.widthBesideSidebar, below};

    // Computed whether or not the stage is shown, so a hidden stage already has its next size.
    const bool stageSpans =
        v.fullscreen || v.pictureInPicture || flags.isTheaterMode || v.dedicated || v.homeVisible || v.detailsOpen;
    const double stageWidth = stageSpans            ? width
                              : l.shown.channelList ? l.widthBesideSidebarAndList
                                                    : l.widthBesideSidebar;
    const bool stageTall = v.fullscreen || v.pictureInPicture || v.homeVisible;
    l.videoStage = {stageWidth, stageTall ? height : below};
    return l;
}

// Bounded by the fixed range and not by the window's limit, so the stored width may exceed the
// drawn one: 360 is drawn as 240 in a window 1000 wide with the channel list shown.
double dragSidebar(double storedWidth, double dx) {
    return num::clamp(storedWidth + dx, kSidebarMin, kSidebarMax);
}

double dragChannelList(double storedWidth, double dx) {
    return num::clamp(storedWidth + dx, kChannelListMin, kChannelListMax);
}

} // namespace nimbral::WorkspaceLayout
