/*
 * Keeps the last computed workspace layout in step with the player, the window and the dragged
 * column widths, and tells the views when it differs. Controller notifications are gathered into
 * one queued recompute, while a new window size or a drag recomputes directly. Both paths end in
 * the same function, which collects flags and stored widths afresh, compares the result with the
 * current layout and signals only a difference. Language changes travel separately and refresh
 * just the handle texts.
 */
#include "presentation/screens/workspace_view_model.h"

#include "application/player_controller.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

WorkspaceViewModel::WorkspaceViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                                       QObject *parent)
    : QObject(parent), m_controller(controller), m_homeState(homeState), m_l10n(l10n) {
    // Computed before the connections and without a signal, so the getters give a usable layout
    // from the start, for the default window size until the real one arrives.
    m_layout = WorkspaceLayout::compute(m_windowWidth, m_windowHeight, flagsOf(m_controller),
                                        {m_homeState.sidebarWidth(), m_homeState.channelListWidth()});
    connect(&m_controller, &PlayerController::changed, this, &WorkspaceViewModel::_scheduleRecompute);
    connect(&m_l10n, &L10nBridge::languageChanged, this, &WorkspaceViewModel::textsChanged);
}

WorkspaceLayout::Flags WorkspaceViewModel::flagsOf(const PlayerController &controller) {
    // May be null before a playlist is loaded; the partial-error test below relies on the null
    // check in front of it.
    const PlaylistDocumentPtr &document = controller.playlist();
    WorkspaceLayout::Flags f;
    f.isFullscreen = controller.isFullscreen();
    f.isDesktopPipMode = controller.isDesktopPipMode();
    f.isTheaterMode = controller.isTheaterMode();
    f.isDedicatedPlaybackOpen = controller.isDedicatedPlaybackOpen();
    f.hasPlaylist = document != nullptr;
    f.isHomeOpen = controller.isHomeOpen();
    f.section = controller.selectedSection();
    f.hasSelectedMovie = controller.selectedMovie() != nullptr;
    f.hasSelectedSeries = controller.selectedSeries() != nullptr;
    f.snapshotHasChannel = controller.currentSnapshot().activeChannel() != nullptr;
    f.isPlaylistLoading = controller.isPlaylistLoading();
    f.hasPlaylistError = controller.playlistErrorMessage().has_value();
    f.hasBackgroundRefreshError = controller.backgroundRefreshError().has_value();
    f.hasSectionErrors = document && document->hasPartialErrors();
    return f;
}

// Looks the text up on each read and caches nothing, so the textsChanged notification is enough to
// bring it into a new language.
QString WorkspaceViewModel::sidebarHandleTooltip() const {
    return nimbral::tr(m_l10n.localizations(), QStringLiteral("Drag to resize Categories"),
                       {.fr = QStringLiteral("Faire glisser pour redimensionner les catégories"),
                        .es = QStringLiteral("Arrastra para cambiar el tamaño de las categorías"),
                        .de = QStringLiteral("Ziehen, um die Kategorien anzupassen"),
                        .tr = QStringLiteral("Kategorileri yeniden boyutlandırmak için sürükleyin"),
                        .it = QStringLiteral("Trascina per ridimensionare le categorie"),
                        .nl = QStringLiteral("Sleep om de categorieën te vergroten of verkleinen"),
                        .pt = QStringLiteral("Arraste para redimensionar as categorias"),
                        .ar = QStringLiteral("اسحب لتغيير حجم الفئات")});
}

QString WorkspaceViewModel::channelListHandleTooltip() const {
    return nimbral::tr(m_l10n.localizations(), QStringLiteral("Drag to resize Channel List"),
                       {.fr = QStringLiteral("Faire glisser pour redimensionner la liste des chaînes"),
                        .es = QStringLiteral("Arrastra para cambiar el tamaño de la lista de canales"),
                        .de = QStringLiteral("Ziehen, um die Senderliste anzupassen"),
                        .tr = QStringLiteral("Kanal listesini yeniden boyutlandırmak için sürükleyin"),
                        .it = QStringLiteral("Trascina per ridimensionare l'elenco dei canali"),
                        .nl = QStringLiteral("Sleep om de zenderlijst te vergroten of verkleinen"),
                        .pt = QStringLiteral("Arraste para redimensionar a lista de canais"),
                        .ar = QStringLiteral("اسحب لتغيير حجم قائمة القنوات")});
}

void WorkspaceViewModel::setWindowSize(double width, double height) {
    // Repeated reports of one size end here, before the flags are collected.
    if (width == m_windowWidth && height == m_windowHeight) return;
    m_windowWidth = width;
    m_windowHeight = height;
    _recompute();
}

void WorkspaceViewModel::dragSidebar(double dx) {
    // The setter takes both widths, so the channel list's is passed back unchanged. In a compact
    // window the stored value moves but the layout stays equal, and no signal follows.
    m_homeState.setColumnWidths(WorkspaceLayout::dragSidebar(m_homeState.sidebarWidth(), _layoutDelta(dx)),
                                m_homeState.channelListWidth());
    _recompute();
}

void WorkspaceViewModel::dragChannelList(double dx) {
    m_homeState.setColumnWidths(m_homeState.sidebarWidth(),
                                WorkspaceLayout::dragChannelList(m_homeState.channelListWidth(), _layoutDelta(dx)));
    _recompute();
}

double WorkspaceViewModel::_layoutDelta(double dx) const {
    // With a right-to-left language a pointer delta of -10 becomes +10, so a stored sidebar of 240
    // grows to 250.
    return m_l10n.isRtl() ? -dx : dx;
}

void WorkspaceViewModel::_scheduleRecompute() {
    // Further notifications before the queued call runs add nothing: that call reads the state as
    // it is then, so it covers them too.
    if (m_recomputeQueued) return;
    m_recomputeQueued = true;
    // Queued with this object as context, so Qt drops the call if the view model is destroyed
    // first.
    QMetaObject::invokeMethod(this, &WorkspaceViewModel::_recompute, Qt::QueuedConnection);
}

void WorkspaceViewModel::_recompute() {
    // Cleared before the work, so a controller change caused by a layoutChanged handler can queue
    // another pass. A direct recompute clears it too; the call already queued still comes and,
    // with nothing new, finds an equal layout.
    m_recomputeQueued = false;
    const WorkspaceLayout::Layout next =
        WorkspaceLayout::compute(m_windowWidth, m_windowHeight, flagsOf(m_controller),
                                 {m_homeState.sidebarWidth(), m_homeState.channelListWidth()});
    // Compares every field, including the sizes of hidden panes, so a change in those is signalled
    // as well.
    if (next == m_layout) return;
    // Stored before the signal, because handlers read the new values through the getters.
    m_layout = next;
    emit layoutChanged();
}

} // namespace nimbral
