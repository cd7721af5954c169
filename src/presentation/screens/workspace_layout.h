#pragma once

#include "domain/models/content_section.h"

namespace nimbral::WorkspaceLayout {

// Controller state the layout reads at every rebuild.
struct Flags {
    bool isFullscreen = false;
    bool isDesktopPipMode = false;
    bool isTheaterMode = false;
    bool isDedicatedPlaybackOpen = false;
    bool hasPlaylist = false;
    bool isHomeOpen = false;
    ContentSection section = ContentSection::liveTv;
    bool hasSelectedMovie = false;
    bool hasSelectedSeries = false;
    bool snapshotHasChannel = false;
    bool isPlaylistLoading = false;
    bool hasPlaylistError = false;
    bool hasBackgroundRefreshError = false;
    bool hasSectionErrors = false; // the loaded document reports errors for some sections
};

// The column widths chosen by dragging; they start at these values and are never persisted.
struct StoredWidths {
    double sidebar = 240;
    double channelList = 350;
};

struct ViewFlags {
    bool fullscreen = false;
    bool pictureInPicture = false;
    bool theater = false;
    bool dedicated = false;
    bool homeVisible = false;
    bool detailsOpen = false;
    bool cleanInstallation = false;

    friend bool operator==(const ViewFlags &, const ViewFlags &) = default;
};

struct ShownElements {
    bool upperBand = false; // the top bar with the banners below it
    bool loadingBanner = false;
    bool playlistErrorBanner = false;
    bool backgroundRefreshErrorBanner = false;
    bool partialSectionWarning = false;
    bool welcome = false; // replaces the whole row of side panes and pane stack
    bool sidebar = false;
    bool channelList = false;
    bool moviesPane = false;
    bool seriesPane = false;
    bool tvGuidePane = false;
    bool homeDashboard = false;
    bool videoStage = false;

    friend bool operator==(const ShownElements &, const ShownElements &) = default;
};

struct PaneSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const PaneSize &, const PaneSize &) = default;
};

struct Layout {
    ViewFlags view;
    ShownElements shown;
    bool compact = false;
    double sidebarLimit = 0;
    double sidebarWidth = 0; // S
    double channelListLimit = 0;
    double channelListWidth = 0; // L
    double widthBesideSidebar = 0;
    double widthBesideSidebarAndList = 0;
    double heightBelowTopBar = 0;
    // Sizes handed to the five stacked panes; a pane keeps the last one while it is hidden.
    PaneSize movies;
    PaneSize series;
    PaneSize homeDashboard;
    PaneSize tvGuide;
    PaneSize videoStage;

    friend bool operator==(const Layout &, const Layout &) = default;
};

inline constexpr double kCompactBelowWidth = 960;
inline constexpr double kSidebarMin = 180;
inline constexpr double kSidebarMax = 360;
inline constexpr double kChannelListMin = 260;
inline constexpr double kChannelListMax = 480;
inline constexpr double kHandleWidth = 5;
inline constexpr double kTopBarHeight = 58;

// Everything the home screen lays out for a window of width and height in logical pixels.
Layout compute(double width, double height, const Flags &flags, const StoredWidths &stored);

// New stored widths after a handle drag by dx (in layout direction, so a mirrored row negates the pointer's). Compact
// windows store them too and use them once the window is wide again.
double dragSidebar(double storedWidth, double dx);
double dragChannelList(double storedWidth, double dx);

} // namespace nimbral::WorkspaceLayout
