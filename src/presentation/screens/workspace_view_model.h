/*
 * Offers QML a read-only view of one computed layout, with each layout property read straight from
 * the stored result and all of them announced by a single signal. Input comes back through three
 * invokable methods, for the window's size and the two handles, and none of them returns a value:
 * the effect shows in the properties. The handle texts depend on the language instead and have a
 * signal of their own.
 */
#pragma once

#include "presentation/screens/workspace_layout.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// Only references to these are held, so declarations are enough and users of the header need not
// include the full types.
class HomeScreenState;
class L10nBridge;
class PlayerController;

// What the workspace row shows and how wide each column is, recomputed once per event-loop turn after
// the controller's notifications and at once when the window or a handle moves. The stored column widths
// live in HomeScreenState. UI thread only.
class WorkspaceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell builds the workspace view model.")
    Q_PROPERTY(bool showUpperBand READ showUpperBand NOTIFY layoutChanged)
    Q_PROPERTY(bool showLoadingBanner READ showLoadingBanner NOTIFY layoutChanged)
    Q_PROPERTY(bool showPlaylistErrorBanner READ showPlaylistErrorBanner NOTIFY layoutChanged)
    Q_PROPERTY(bool showBackgroundRefreshErrorBanner READ showBackgroundRefreshErrorBanner NOTIFY layoutChanged)
    Q_PROPERTY(bool showPartialSectionWarning READ showPartialSectionWarning NOTIFY layoutChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY layoutChanged)
    Q_PROPERTY(bool showSidebar READ showSidebar NOTIFY layoutChanged)
    Q_PROPERTY(bool showChannelList READ showChannelList NOTIFY layoutChanged)
    Q_PROPERTY(bool moviesActive READ moviesActive NOTIFY layoutChanged)
    Q_PROPERTY(bool seriesActive READ seriesActive NOTIFY layoutChanged)
    Q_PROPERTY(bool tvGuideActive READ tvGuideActive NOTIFY layoutChanged)
    Q_PROPERTY(bool homeActive READ homeActive NOTIFY layoutChanged)
    Q_PROPERTY(bool stageActive READ stageActive NOTIFY layoutChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY layoutChanged)
    Q_PROPERTY(double channelListWidth READ channelListWidth NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF moviesSize READ moviesSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF seriesSize READ seriesSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF homeSize READ homeSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF tvGuideSize READ tvGuideSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF stageSize READ stageSize NOTIFY layoutChanged)
    Q_PROPERTY(double handleWidth READ handleWidth CONSTANT)
    Q_PROPERTY(QString sidebarHandleTooltip READ sidebarHandleTooltip NOTIFY textsChanged)
    Q_PROPERTY(QString channelListHandleTooltip READ channelListHandleTooltip NOTIFY textsChanged)

public:
    // All three must outlive the view model.
    WorkspaceViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                       QObject *parent = nullptr);

    // The controller's state as the layout reads it.
    static WorkspaceLayout::Flags flagsOf(const PlayerController &controller);

    // Refers to the member that the next differing recompute overwrites; copy it to compare an old
    // layout with a new one.
    const WorkspaceLayout::Layout &layout() const { return m_layout; }
    bool showUpperBand() const { return m_layout.shown.upperBand; }
    bool showLoadingBanner() const { return m_layout.shown.loadingBanner; }
    bool showPlaylistErrorBanner() const { return m_layout.shown.playlistErrorBanner; }
    bool showBackgroundRefreshErrorBanner() const { return m_layout.shown.backgroundRefreshErrorBanner; }
    bool showPartialSectionWarning() const { return m_layout.shown.partialSectionWarning; }
    // Can be true together with stageActive, since the stage is also the active pane when there is
    // no playlist. The view has to give the welcome precedence.
    bool showWelcome() const { return m_layout.shown.welcome; }
    bool showSidebar() const { return m_layout.shown.sidebar; }
    bool showChannelList() const { return m_layout.shown.channelList; }
    // Of this and the next four getters exactly one is true, so the pane stack can choose its pane
    // without a fallback.
    bool moviesActive() const { return m_layout.shown.moviesPane; }
    bool seriesActive() const { return m_layout.shown.seriesPane; }
    bool tvGuideActive() const { return m_layout.shown.tvGuidePane; }
    bool homeActive() const { return m_layout.shown.homeDashboard; }
    bool stageActive() const { return m_layout.shown.videoStage; }
    // The width to draw, after the compact rule and the window's limits, which may differ from the
    // stored one. It stays nonzero while the column is hidden, so visibility has to come from
    // showSidebar.
    double sidebarWidth() const { return m_layout.sidebarWidth; }
    double channelListWidth() const { return m_layout.channelListWidth; }
    // Like the other pane sizes, also computed while the pane is inactive, so a pane can be given
    // its size before it appears.
    QSizeF moviesSize() const { return toSize(m_layout.movies); }
    QSizeF seriesSize() const { return toSize(m_layout.series); }
    QSizeF homeSize() const { return toSize(m_layout.homeDashboard); }
    QSizeF tvGuideSize() const { return toSize(m_layout.tvGuide); }
    QSizeF stageSize() const { return toSize(m_layout.videoStage); }
    // The same width that the layout subtracts for each handle; drawing handles with another one
    // would make the columns miss the window's width.
    static double handleWidth() { return WorkspaceLayout::kHandleWidth; }
    QString sidebarHandleTooltip() const;
    QString channelListHandleTooltip() const;

    // The window's size in logical pixels; the layout follows at once.
    Q_INVOKABLE void setWindowSize(double width, double height);
    // A drag update of a handle by the pointer's horizontal delta. The delta counts in layout direction:
    // in a mirrored row, moving left widens the pane.
    Q_INVOKABLE void dragSidebar(double dx);
    // Each call adds to the stored width, so dx is the movement since the previous update and not
    // since the press. What goes past the range is lost: from a stored 470, +50 stops at 480, and
    // -50 then gives 430.
    Q_INVOKABLE void dragChannelList(double dx);

signals:
    // Announces all layout properties together, also those whose value stayed the same; it is
    // emitted only when some part of the layout differs.
    void layoutChanged();
    void textsChanged();

private:
    // Converts to the Qt type because PaneSize is a plain struct that QML cannot read.
    static QSizeF toSize(const WorkspaceLayout::PaneSize &size) { return {size.width, size.height}; }
    // Turns pointer movement into layout direction; both drag methods pass through it, so
    // WorkspaceLayout needs no knowledge of mirroring.
    double _layoutDelta(double dx) const;
    // For controller notifications, which can come in bursts; the calls from QML use _recompute()
    // directly, so the layout is current when they return.
    void _scheduleRecompute();
    void _recompute();

    PlayerController &m_controller;
    HomeScreenState &m_homeState;
    L10nBridge &m_l10n;
    // Stands until the first setWindowSize(). A first report of exactly 1280 by 800 changes
    // nothing, as the constructor has already laid out for it.
    double m_windowWidth = 1280;
    double m_windowHeight = 800;
    // True from the first notification until the next recompute, whichever path leads to it.
    bool m_recomputeQueued = false;
    // The last published result and the one a new result is compared with; changing it elsewhere
    // would hide a difference from the views.
    WorkspaceLayout::Layout m_layout;
};

} // namespace nimbral
