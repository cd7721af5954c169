/*
 * Keeps the welcome card current and passes its buttons on to the openers or the controller.
 * Controller and language notifications go through m_schedule, which leads back to recompute; the
 * constructor calls that once directly, so the state is filled before anyone connects to it.
 */
#include "presentation/widgets/welcome/welcome_view_model.h"

#include "application/player_controller.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

WelcomeViewModel::WelcomeViewModel(PlayerController &controller, L10nBridge &l10n, const UpperBandOpeners &openers,
                                   QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n), m_openers(openers) {
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    recompute();
}

void WelcomeViewModel::recompute() {
    m_schedule.done();
    WelcomeState next = WelcomeState::compute(WelcomeInputs::of(m_controller), m_l10n.localizations());
    // An equal card emits nothing, so QML bindings on the state are not evaluated again for
    // controller changes that do not show here.
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

void WelcomeViewModel::addXtream() {
    if (m_state.buttonsEnabled) m_openers.openXtreamLogin();
}

void WelcomeViewModel::addM3u() {
    if (m_state.buttonsEnabled) m_openers.openImport();
}

void WelcomeViewModel::openAccountDevice() {
    if (m_state.buttonsEnabled) m_openers.openAccountDevice();
}

void WelcomeViewModel::reloadCompanion() {
    if (m_state.buttonsEnabled)
        runControllerOperation(m_controller, m_controller.reloadCompanionAndPlaylists(), "Cloud reload");
}

void WelcomeViewModel::retry() {
    // Decided by the last computed card, the one whose button was pressed. The return keeps one
    // press from starting the import as well.
    if (m_state.restoreFailed) {
        runControllerOperation(m_controller, m_controller.refreshCurrentSource(), "Retrying the restore");
        return;
    }
    runControllerOperation(m_controller, m_controller.retryLastImport(), "Retrying the import");
}

} // namespace nimbral
