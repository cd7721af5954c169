#pragma once

#include "infrastructure/playback/playback_timer.h"
#include "presentation/widgets/guide/guide_details_view_model.h"
#include "presentation/widgets/guide/guide_diagnostics_view_model.h"
#include "presentation/widgets/guide/guide_toolbar_view_model.h"
#include "presentation/widgets/guide/guide_view_model.h"
#include "presentation/widgets/live/category_sidebar_view_model.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "presentation/widgets/stage/stage_host.h"
#include "presentation/widgets/stage/stage_view_model.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

class HomeScreenDialogs;
class HomeScreenState;
class L10nBridge;
class PlayerController;

// The home screen's part of the stage: the track selectors go through the dialog openers; the window
// operations are stand-ins until the view modes and picture-in-picture chrome land.
class HomeScreenStageHost final : public StageHost {
public:
    explicit HomeScreenStageHost(HomeScreenDialogs &dialogs) : m_dialogs(dialogs) {}

    void openAudioTracks() override;
    void openSubtitleTracks() override;
    void toggleFullscreen() override {}
    void toggleDesktopPip() override {}
    void restoreFromMiniOrPip() override {}
    void closeMiniOrPip() override {}
    void startWindowDrag() override {}
    void startWindowResize(int) override {}
    void resizePipWindowByDelta(int, QPointF) override {}
    void endWindowResize() override {}
    void stepPipWindowSize(bool) override {}
    bool canMakePipSmaller() const override { return false; }
    bool canMakePipLarger() const override { return false; }

private:
    HomeScreenDialogs &m_dialogs;
};

// The view models of the panes the workspace always shows on live TV (stage, channel list, category
// sidebar) and of the TV guide, wired to the controller as the home screen wires them. Lives as long as the shell.
class HomeScreenPanes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell makes the panes.")
    Q_PROPERTY(nimbral::StageViewModel *stage READ stage CONSTANT)
    Q_PROPERTY(nimbral::ChannelListViewModel *channelList READ channelList CONSTANT)
    Q_PROPERTY(nimbral::CategorySidebarViewModel *categorySidebar READ categorySidebar CONSTANT)
    Q_PROPERTY(nimbral::GuideViewModel *tvGuide READ tvGuide CONSTANT)
    Q_PROPERTY(nimbral::GuideToolbarViewModel *tvGuideToolbar READ tvGuideToolbar CONSTANT)
    Q_PROPERTY(nimbral::GuideDiagnosticsViewModel *tvGuideDiagnostics READ tvGuideDiagnostics CONSTANT)
    Q_PROPERTY(nimbral::GuideDetailsViewModel *tvGuideDetails READ tvGuideDetails CONSTANT)

public:
    // Everything given must outlive the panes.
    HomeScreenPanes(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n, HomeScreenDialogs &dialogs,
                    std::shared_ptr<const Clock> clock, PlaybackTimerSource &timers, QObject *parent = nullptr);
    ~HomeScreenPanes() override;

    StageViewModel *stage() { return &m_stage; }
    ChannelListViewModel *channelList() { return &m_channelList; }
    CategorySidebarViewModel *categorySidebar() { return &m_categorySidebar; }
    GuideViewModel *tvGuide() { return &m_tvGuide; }
    GuideToolbarViewModel *tvGuideToolbar() { return &m_tvGuideToolbar; }
    GuideDiagnosticsViewModel *tvGuideDiagnostics() { return &m_tvGuideDiagnostics; }
    GuideDetailsViewModel *tvGuideDetails() { return &m_tvGuideDetails; }

private:
    // Focuses the stage, then opens the guide on the channel.
    std::function<void(ChannelPtr)> _guideOpener();

    PlayerController &m_controller;
    HomeScreenState &m_home;
    HomeScreenStageHost m_stageHost;
    StageViewModel m_stage;
    ChannelListViewModel m_channelList;
    CategorySidebarViewModel m_categorySidebar;
    GuideViewModel m_tvGuide;
    GuideToolbarViewModel m_tvGuideToolbar;
    GuideDiagnosticsViewModel m_tvGuideDiagnostics;
    GuideDetailsViewModel m_tvGuideDetails;
};

} // namespace nimbral
