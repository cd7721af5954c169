/*
 * Turns the controller's state and the current localizations into one comparable banners value,
 * and passes the banners' buttons back to the controller as commands. The commands leave the held
 * value alone: a banner changes through a later recompute, scheduled by the controller's change
 * signal or a language change.
 */
#include "presentation/widgets/banners/banners_view_model.h"

#include "application/player_controller.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/top_bar/upper_band_actions.h"

namespace nimbral {

BannersViewModel::BannersViewModel(PlayerController &controller, L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_controller(controller), m_l10n(l10n) {
    connect(&m_controller, &PlayerController::changed, this, [this] { m_schedule.changed(); });
    connect(&m_l10n, &L10nBridge::languageChanged, this, [this] { m_schedule.post(); });
    recompute();
}

void BannersViewModel::recompute() {
    m_schedule.done();
    BannersState next = BannersState::compute(BannersInputs::of(m_controller), m_l10n.localizations());
    // An equal state ends here, so controller changes that do not concern the banners cause no QML
    // update.
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

void BannersViewModel::cancelLoad() {
    m_controller.cancelPlaylistLoad();
}

void BannersViewModel::retryImport() {
    runControllerOperation(m_controller, m_controller.retryLastImport(), "Retrying the import");
}

void BannersViewModel::retryRefresh() {
    runControllerOperation(m_controller, m_controller.refreshCurrentSource(), "Refreshing the source");
}

void BannersViewModel::dismissError() {
    m_controller.clearPlaylistError();
}

void BannersViewModel::dismissSaveFailure() {
    m_controller.dismissSaveFailure();
}

} // namespace nimbral
