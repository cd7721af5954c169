/*
 * Keeps the bar's state in step with the controller and passes user actions on. Controller and
 * language notifications schedule recompute(), which hands the menu its records and emits
 * stateChanged only when the new state differs. Actions go the other way, to a controller
 * operation run detached, to an opener or to the strip arithmetic, and they do not edit the state
 * themselves.
 */
#include "presentation/widgets/top_bar/top_bar_view_model.h"

#include "application/player_controller.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/top_bar/top_bar_strip_geometry.h"

#include <QQmlEngine>

namespace nimbral {

TopBarViewModel::TopBarViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                                 const UpperBandOpeners &openers, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_l10n(l10n), m_openers(openers),
      m_sourcesMenu(controller, home, l10n, openers) {
    // The menu is a member and has no QObject parent, so the QML engine is told explicitly never
    // to delete it.
    QQmlEngine::setObjectOwnership(&m_sourcesMenu, QQmlEngine::CppOwnership);
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    // The state contains finished localized texts, so a new language needs a recompute even when
    // no input has changed.
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    // Fills the state and the menu's records at once instead of waiting for the first
    // notification.
    recompute();
}

void TopBarViewModel::recompute() {
    m_schedule.done();
    // Must stay ahead of the early return below. The state holds only whether saved sources exist,
    // so adding a second one can leave it equal while the menu still needs the new list.
    m_sourcesMenu.capture(m_controller.savedSources(), m_controller.activeSourceRecord());
    TopBarState next = TopBarState::compute(TopBarInputs::of(m_controller), m_l10n.localizations());
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

void TopBarViewModel::selectTab(const QString &sectionName) {
    const std::optional<ContentSection> section = enumFromName<ContentSection>(sectionName);
    // An unknown section name is ignored before the focus moves.
    if (!section) return;
    m_home.requestStageFocus();
    m_controller.selectSection(*section);
}

void TopBarViewModel::openHome() {
    m_home.requestStageFocus();
    m_controller.openHome();
}

void TopBarViewModel::returnToPlayer() {
    m_home.requestStageFocus();
    m_controller.returnToActivePlayback();
}

void TopBarViewModel::stopPlayback() {
    runControllerOperation(m_controller, m_controller.stopPlayback(), "Stopping playback");
}

void TopBarViewModel::renameActiveSource() {
    // Reads the record at the time of the click, not from the last recompute; when there is none,
    // no dialog opens.
    if (std::optional<SavedSourceRecord> record = m_controller.activeSourceRecord())
        m_openers.openRenamePlaylist(std::move(*record));
}

void TopBarViewModel::reloadCompanion() {
    runControllerOperation(m_controller, m_controller.reloadCompanionAndPlaylists(), "Cloud reload");
}

void TopBarViewModel::openAccountDevice() {
    m_openers.openAccountDevice();
}

void TopBarViewModel::openGlobalSearch() {
    m_openers.openGlobalSearch();
}

void TopBarViewModel::tapParentalStatus() {
    m_openers.tapParentalStatus();
}

void TopBarViewModel::refresh() {
    runControllerOperation(m_controller, m_controller.refreshCurrentSource(), "Refreshing the source");
}

void TopBarViewModel::openLanguagePicker() {
    m_openers.openLanguagePicker();
}

void TopBarViewModel::openSettings() {
    m_openers.openSettings();
}

void TopBarViewModel::addXtream() {
    m_openers.openXtreamLogin();
}

void TopBarViewModel::addM3u() {
    m_openers.openImport();
}

void TopBarViewModel::playDirectStream() {
    m_openers.openDirectStream();
}

double TopBarViewModel::stripFadeWidth() {
    return TopBarStripGeometry::kFadeWidth;
}

bool TopBarViewModel::stripContinues(double offset, double maxOffset, bool pastEnd) const {
    return pastEnd ? TopBarStripGeometry::continuesPastEnd(offset, maxOffset)
                   : TopBarStripGeometry::continuesBeforeStart(offset);
}

double TopBarViewModel::stripWheelTarget(double offset, double maxOffset, double dx, double dy,
                                         bool rightToLeft) const {
    // Real targets are clamped to 0 or more, so -1 cannot be mistaken for one. QML thus gets a
    // plain number in place of the optional.
    return TopBarStripGeometry::wheelTarget(offset, maxOffset, dx, dy, rightToLeft).value_or(-1);
}

double TopBarViewModel::stripRevealOffset(double offset, double maxOffset, double viewport, double itemStart,
                                          double itemEnd) const {
    return TopBarStripGeometry::revealOffset(offset, maxOffset, viewport, itemStart, itemEnd);
}

} // namespace nimbral
