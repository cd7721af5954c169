/*
 * Checks the layout computation, which turns a window size, a set of flags and the stored column
 * widths into pane sizes and the elements to show. Each test is mostly a table whose rows run
 * through the same call, with the row's name in the failure trace. The sizes fit together by
 * subtraction: 5 px go beside each column and 58 px above the panes. Drags are separate functions
 * that only limit the stored width; the limits that depend on the window come later, in the
 * computation.
 */
#include "presentation/screens/workspace_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbral {
namespace {

using WorkspaceLayout::Flags;
using WorkspaceLayout::PaneSize;
using WorkspaceLayout::ShownElements;
using WorkspaceLayout::StoredWidths;

// Joins the names of the shown elements in the fixed order below, so one string comparison also
// catches an element that should be hidden. Expected strings must use the same order, with single
// spaces.
std::string shownNames(const ShownElements &s) {
    std::string names;
    const auto add = [&names](bool shown, const char *name) {
        if (!shown) return;
        if (!names.empty()) names += ' ';
        names += name;
    };
    add(s.upperBand, "band");
    add(s.loadingBanner, "loading");
    add(s.playlistErrorBanner, "playlistError");
    add(s.backgroundRefreshErrorBanner, "refreshError");
    add(s.partialSectionWarning, "partial");
    add(s.welcome, "welcome");
    add(s.sidebar, "sidebar");
    add(s.channelList, "list");
    add(s.moviesPane, "movies");
    add(s.seriesPane, "series");
    add(s.tvGuidePane, "guide");
    add(s.homeDashboard, "home");
    add(s.videoStage, "stage");
    return names;
}

// The other flags keep their defaults, so no details, banner or special mode is on.
Flags withPlaylist(ContentSection section) {
    Flags f;
    f.hasPlaylist = true;
    f.section = section;
    return f;
}

TEST(WorkspaceLayoutTest, ColumnWidthsFollowTheWindowAndTheStoredWidths) {
    struct Case {
        const char *name;
        double width;
        ContentSection section;
        // Sidebar first, then channel list. An empty value means the defaults, 240 and 350.
        StoredWidths stored;
        double sidebar;
        double channelList;
        // The window less the sidebar and 5 px: 1280 - 240 - 5 = 1035.
        double besideSidebar;
        // Less the list and another 5 px as well: 1035 - 480 - 5 = 550. The result is kept between
        // 320 and 8000. It is worked out even for movies, where no list is shown.
        double besideBoth;
    };
    // Compact ends at 960, tested from both sides. With the list shown, the sidebar may take 24 %
    // of the window: 1280 × 0.24 = 307.2, so a stored 360 is cut. For movies the limit at 1280 is
    // 384 and 360 stays, while at 1000 it is 300.
    const Case cases[] = {
        // Compact windows use 185 and 270 whatever is stored.
        {"900 live, defaults", 900, ContentSection::liveTv, {}, 185, 270, 710, 435},
        {"900 live, widest stored", 900, ContentSection::liveTv, {360, 480}, 185, 270, 710, 435},
        {"700 live", 700, ContentSection::liveTv, {300, 400}, 180, 250, 515, 320}, // 260 wide beside both: 320
        {"960 live brings the stored back", 960, ContentSection::liveTv, {200, 300}, 200, 300, 755, 450},
        {"959 is still compact", 959, ContentSection::liveTv, {200, 300}, 185, 270, 769, 494},
        {"1280 live, sidebar 360 stored", 1280, ContentSection::liveTv, {360, 350}, 307.2, 350, 967.8, 612.8},
        {"1280 live, list limit 480", 1280, ContentSection::liveTv, {240, 900}, 240, 480, 1035, 550},
        {"1280 live, list floor 260", 1280, ContentSection::liveTv, {240, 100}, 240, 260, 1035, 770},
        {"1280 live, sidebar floor 180", 1280, ContentSection::liveTv, {50, 350}, 180, 350, 1095, 740},
        // Without the channel list the sidebar may take 30 % of the window.
        {"1280 movies, sidebar 360 stored", 1280, ContentSection::movies, {360, 350}, 360, 350, 915, 560},
        {"1000 movies", 1000, ContentSection::movies, {360, 350}, 300, 320, 695, 370},
        {"20000 wide caps the stack at 8000", 20000, ContentSection::movies, {240, 350}, 240, 350, 8000, 8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto l = WorkspaceLayout::compute(c.width, 800, withPlaylist(c.section), c.stored);
        // Compares with a tolerance of a few rounding steps, since values such as 307.2 have no
        // exact binary form.
        EXPECT_DOUBLE_EQ(l.sidebarWidth, c.sidebar);
        EXPECT_DOUBLE_EQ(l.channelListWidth, c.channelList);
        EXPECT_DOUBLE_EQ(l.widthBesideSidebar, c.besideSidebar);
        EXPECT_DOUBLE_EQ(l.widthBesideSidebarAndList, c.besideBoth);
    }
}

TEST(WorkspaceLayoutTest, HeightBelowTheTopBarIsClamped) {
    // Window height, then expected result. 58 px come off before the limits apply: 800 gives 742,
    // 258 lands exactly on the floor of 200, 100 would give 42 and is raised to 200, and 9000
    // would give 8942 and is cut to 8000.
    const double cases[][2] = {{800, 742}, {258, 200}, {100, 200}, {9000, 8000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_DOUBLE_EQ(
            WorkspaceLayout::compute(1280, c[0], withPlaylist(ContentSection::liveTv), {}).heightBelowTopBar, c[1]);
    }
}

// Sizes are expected for hidden panes too: on live TV the movies pane still measures 1035 × 742. A
// selected movie widens the movies pane even while the series section is open.
TEST(WorkspaceLayoutTest, EachViewShowsItsElementsAndSizesItsPanes) {
    // 1280 × 800 with the default widths: S 240, L 350, beside the sidebar 1035, beside both 680, below the bar 742.
    struct Case {
        const char *view;
        Flags flags;
        const char *shown;
        PaneSize stage;
        PaneSize movies;
        PaneSize series;
    };
    const PaneSize besideSidebar{1035, 742};
    const PaneSize fullWidth{1280, 742};
    // The full 800 px height, used for the stage when the band is hidden: on the home dashboard,
    // in fullscreen and in picture-in-picture.
    const PaneSize wholeWindow{1280, 800};
    // Rows that set several flags fix which one wins. Dedicated playback hides an open home
    // dashboard, theater mode does not, and an open home without a playlist shows no dashboard.
    // Designated initialisers must name the flags in the order they are declared; those left out
    // keep their defaults.
    const Case cases[] = {
        {"home dashboard",
         {.hasPlaylist = true, .isHomeOpen = true},
         "home",
         wholeWindow,
         besideSidebar,
         besideSidebar},
        {"live TV",
         withPlaylist(ContentSection::liveTv),
         "band sidebar list stage",
         {680, 742},
         besideSidebar,
         besideSidebar},
        {"movies grid", withPlaylist(ContentSection::movies), "band sidebar movies", besideSidebar, besideSidebar,
         besideSidebar},
        {"movie details",
         {.hasPlaylist = true, .section = ContentSection::movies, .hasSelectedMovie = true},
         "band movies",
         fullWidth,
         fullWidth,
         besideSidebar},
        {"series details",
         {.hasPlaylist = true, .section = ContentSection::series, .hasSelectedSeries = true},
         "band series",
         fullWidth,
         besideSidebar,
         fullWidth},
        {"a selected movie does not open details in series",
         {.hasPlaylist = true, .section = ContentSection::series, .hasSelectedMovie = true},
         "band sidebar series",
         besideSidebar,
         fullWidth,
         besideSidebar},
        {"TV guide", withPlaylist(ContentSection::tvGuide), "band sidebar guide", besideSidebar, besideSidebar,
         besideSidebar},
        {"dedicated playback",
         {.isDedicatedPlaybackOpen = true, .hasPlaylist = true, .isHomeOpen = true, .section = ContentSection::movies},
         "band stage",
         fullWidth,
         besideSidebar,
         besideSidebar},
        {"theater on live TV",
         {.isTheaterMode = true, .hasPlaylist = true},
         "band stage",
         fullWidth,
         besideSidebar,
         besideSidebar},
        {"theater on the home dashboard keeps the dashboard",
         {.isTheaterMode = true, .hasPlaylist = true, .isHomeOpen = true},
         "home",
         wholeWindow,
         besideSidebar,
         besideSidebar},
        {"fullscreen",
         {.isFullscreen = true, .hasPlaylist = true, .isHomeOpen = true},
         "stage",
         wholeWindow,
         besideSidebar,
         besideSidebar},
        {"picture-in-picture",
         {.isDesktopPipMode = true, .isTheaterMode = true, .hasPlaylist = true, .section = ContentSection::movies},
         "stage",
         wholeWindow,
         besideSidebar,
         besideSidebar},
        {"no playlist, nothing playing", {}, "band welcome stage", besideSidebar, besideSidebar, besideSidebar},
        {"no playlist, a direct stream playing",
         {.isHomeOpen = true, .snapshotHasChannel = true},
         "band stage",
         besideSidebar,
         besideSidebar,
         besideSidebar},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        const auto l = WorkspaceLayout::compute(1280, 800, c.flags, {});
        // The left side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(shownNames(l.shown), c.shown);
        EXPECT_EQ(l.videoStage, c.stage);
        EXPECT_EQ(l.movies, c.movies);
        EXPECT_EQ(l.series, c.series);
        // These two sizes depend on the window and the widths but not on the flags, so they are
        // checked here rather than in the table.
        EXPECT_EQ(l.homeDashboard, (PaneSize{1280, 742}));
        EXPECT_EQ(l.tvGuide, besideSidebar);
    }
}

TEST(WorkspaceLayoutTest, ViewFlagsLetPictureInPictureWin) {
    // Theater, dedicated playback and an open home are all requested together with
    // picture-in-picture, so each false below shows a request that was overruled.
    const Flags flags{.isFullscreen = false,
                      .isDesktopPipMode = true,
                      .isTheaterMode = true,
                      .isDedicatedPlaybackOpen = true,
                      .hasPlaylist = true,
                      .isHomeOpen = true};
    const auto v = WorkspaceLayout::compute(1280, 800, flags, {}).view;
    EXPECT_TRUE(v.pictureInPicture);
    EXPECT_FALSE(v.theater);
    EXPECT_FALSE(v.dedicated);
    EXPECT_FALSE(v.homeVisible);
    EXPECT_FALSE(v.cleanInstallation);
}

TEST(WorkspaceLayoutTest, BannersShowUnderTheTopBarOnly) {
    struct Case {
        const char *name;
        Flags flags;
        const char *shown;
    };
    // No row names a section, so "sidebar list stage" rests on live TV being the default. Banners
    // go with the band: the home row also sets loading and still shows only "home". A playlist
    // error hides a refresh error, which shows only when alone.
    const Case cases[] = {
        {"loading", {.hasPlaylist = true, .isPlaylistLoading = true}, "band loading sidebar list stage"},
        {"playlist error wins over refresh error",
         {.hasPlaylist = true, .hasPlaylistError = true, .hasBackgroundRefreshError = true},
         "band playlistError sidebar list stage"},
        {"refresh error alone",
         {.hasPlaylist = true, .hasBackgroundRefreshError = true},
         "band refreshError sidebar list stage"},
        {"section errors", {.hasPlaylist = true, .hasSectionErrors = true}, "band partial sidebar list stage"},
        {"section errors on the home dashboard",
         {.hasPlaylist = true, .isHomeOpen = true, .isPlaylistLoading = true, .hasSectionErrors = true},
         "home"},
        {"section errors in fullscreen",
         {.isFullscreen = true, .hasPlaylist = true, .hasSectionErrors = true},
         "stage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownNames(WorkspaceLayout::compute(1280, 800, c.flags, {}).shown), c.shown);
    }
}

TEST(WorkspaceLayoutTest, HandleDragsClampTheStoredWidths) {
    struct Case {
        const char *name;
        // Both drag functions share this signature, so one table can test them.
        double (*drag)(double, double);
        double stored;
        double dx;
        double expected;
    };
    // The stored width plus the drag, kept within 180 to 360 for the sidebar and 260 to 480 for
    // the list: 240 + 500 = 740 becomes 360, and 350 - 1000 = -650 becomes 260. The window's width
    // plays no part, so a compact window can store a width it does not show.
    const Case cases[] = {
        {"sidebar 500 to the right", WorkspaceLayout::dragSidebar, 240, 500, 360},
        {"sidebar far to the left", WorkspaceLayout::dragSidebar, 240, -500, 180},
        {"sidebar within range", WorkspaceLayout::dragSidebar, 240, -12.5, 227.5},
        {"list far to the left", WorkspaceLayout::dragChannelList, 350, -1000, 260},
        {"list far to the right", WorkspaceLayout::dragChannelList, 350, 1000, 480},
        {"list within range", WorkspaceLayout::dragChannelList, 350, 30, 380},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.drag(c.stored, c.dx), c.expected);
    }
}

} // namespace
} // namespace nimbral
