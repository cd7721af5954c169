#pragma once

#include "infrastructure/playback/playback_timer.h"
#include "presentation/widgets/banners/banners_view_model.h"
#include "presentation/widgets/catalog/catalog_pane_view_model.h"
#include "presentation/widgets/details/movie_details_view_model.h"
#include "presentation/widgets/details/series_details_view_model.h"
#include "presentation/widgets/guide/guide_details_view_model.h"
#include "presentation/widgets/guide/guide_diagnostics_view_model.h"
#include "presentation/widgets/guide/guide_toolbar_view_model.h"
#include "presentation/widgets/guide/guide_view_model.h"
#include "presentation/widgets/home/home_dashboard_view_model.h"
#include "presentation/widgets/live/category_sidebar_view_model.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "presentation/widgets/stage/stage_host.h"
#include "presentation/widgets/stage/stage_view_model.h"
#include "presentation/widgets/top_bar/top_bar_view_model.h"
#include "presentation/widgets/top_bar/upper_band_actions.h"
#include "presentation/widgets/welcome/welcome_view_model.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

class HomeScreenDialogs;
class HomeScreenState;
class L10nBridge;
class PlayerController;
class ViewModeController;

// The home screen's part of the stage: the track selectors go through the dialog openers, the view modes
// and the window through the view-mode controller once one is attached (nothing before).
class HomeScreenStageHost final : public StageHost {
public:
    explicit HomeScreenStageHost(HomeScreenDialogs &dialogs) : m_dialogs(dialogs) {}

    void setViewModes(ViewModeController *viewModes) { m_viewModes = viewModes; }

    void openAudioTracks() override;
    void openSubtitleTracks() override;
    void toggleFullscreen() override;
    void toggleDesktopPip() override;
    void restoreFromMiniOrPip() override;
    void closeMiniOrPip() override;
    void startWindowDrag() override;
    void startWindowResize(int edge) override;
    void resizePipWindowByDelta(int edge, QPointF delta) override;
    void endWindowResize() override;
    void stepPipWindowSize(bool larger) override;
    bool canMakePipSmaller() const override;
    bool canMakePipLarger() const override;

private:
    HomeScreenDialogs &m_dialogs;
    ViewModeController *m_viewModes = nullptr;
};

// The view models of the workspace's panes (stage, channel list, category sidebar, home dashboard, the movie
// and series catalogues, the TV guide), of the upper band (top bar with its sources menu, banners) and of the
// welcome workspace, wired to the controller as the home screen wires them. Lives as long as the shell.
class HomeScreenPanes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell makes the panes.")
    Q_PROPERTY(nimbral::StageViewModel *stage READ stage CONSTANT)
    Q_PROPERTY(nimbral::ChannelListViewModel *channelList READ channelList CONSTANT)
    Q_PROPERTY(nimbral::CategorySidebarViewModel *categorySidebar READ categorySidebar CONSTANT)
    Q_PROPERTY(nimbral::TopBarViewModel *topBar READ topBar CONSTANT)
    Q_PROPERTY(nimbral::BannersViewModel *banners READ banners CONSTANT)
    Q_PROPERTY(nimbral::WelcomeViewModel *welcome READ welcome CONSTANT)
    Q_PROPERTY(nimbral::HomeDashboardViewModel *homeDashboard READ homeDashboard CONSTANT)
    Q_PROPERTY(nimbral::CatalogPaneViewModel *movies READ movies CONSTANT)
    Q_PROPERTY(nimbral::CatalogPaneViewModel *series READ series CONSTANT)
    Q_PROPERTY(nimbral::GuideViewModel *tvGuide READ tvGuide CONSTANT)
    Q_PROPERTY(nimbral::GuideToolbarViewModel *tvGuideToolbar READ tvGuideToolbar CONSTANT)
    Q_PROPERTY(nimbral::GuideDiagnosticsViewModel *tvGuideDiagnostics READ tvGuideDiagnostics CONSTANT)
    Q_PROPERTY(nimbral::GuideDetailsViewModel *tvGuideDetails READ tvGuideDetails CONSTANT)
    Q_PROPERTY(nimbral::MovieDetailsViewModel *movieDetails READ movieDetails CONSTANT)
    Q_PROPERTY(nimbral::SeriesDetailsViewModel *seriesDetails READ seriesDetails CONSTANT)

public:
    // Everything given must outlive the panes.
    HomeScreenPanes(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n, HomeScreenDialogs &dialogs,
                    std::shared_ptr<const Clock> clock, PlaybackTimerSource &timers, DetailsPageServices details = {},
                    QObject *parent = nullptr);
    ~HomeScreenPanes() override;

    StageViewModel *stage() { return &m_stage; }
    ChannelListViewModel *channelList() { return &m_channelList; }
    CategorySidebarViewModel *categorySidebar() { return &m_categorySidebar; }
    TopBarViewModel *topBar() { return &m_topBar; }
    BannersViewModel *banners() { return &m_banners; }
    WelcomeViewModel *welcome() { return &m_welcome; }
    HomeDashboardViewModel *homeDashboard() { return &m_homeDashboard; }
    // The stage's view modes and window go through `viewModes` from now on; it must outlive the panes.
    void attachViewModes(ViewModeController &viewModes);
    CatalogPaneViewModel *movies() { return &m_movies; }
    CatalogPaneViewModel *series() { return &m_series; }
    GuideViewModel *tvGuide() { return &m_tvGuide; }
    GuideToolbarViewModel *tvGuideToolbar() { return &m_tvGuideToolbar; }
    GuideDiagnosticsViewModel *tvGuideDiagnostics() { return &m_tvGuideDiagnostics; }
    GuideDetailsViewModel *tvGuideDetails() { return &m_tvGuideDetails; }
    MovieDetailsViewModel *movieDetails() { return &m_movieDetails; }
    SeriesDetailsViewModel *seriesDetails() { return &m_seriesDetails; }

private:
    // Focuses the stage, then opens the guide on the channel.
    std::function<void(ChannelPtr)> _guideOpener();
    HomeDashboardActions _homeDashboardActions(HomeScreenDialogs &dialogs);

    PlayerController &m_controller;
    HomeScreenState &m_home;
    HomeScreenStageHost m_stageHost;
    StageViewModel m_stage;
    ChannelListViewModel m_channelList;
    CategorySidebarViewModel m_categorySidebar;
    // The upper band and the welcome workspace.
    UpperBandOpeners m_openers;
    TopBarViewModel m_topBar;
    BannersViewModel m_banners;
    WelcomeViewModel m_welcome;
    HomeDashboardViewModel m_homeDashboard;
    CatalogPaneViewModel m_movies;
    CatalogPaneViewModel m_series;
    GuideViewModel m_tvGuide;
    GuideToolbarViewModel m_tvGuideToolbar;
    GuideDiagnosticsViewModel m_tvGuideDiagnostics;
    GuideDetailsViewModel m_tvGuideDetails;
    MovieDetailsViewModel m_movieDetails;
    SeriesDetailsViewModel m_seriesDetails;
};

} // namespace nimbral
