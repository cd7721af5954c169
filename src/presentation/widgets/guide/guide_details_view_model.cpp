/*
 * Recomputes the panel's state when the guide announces new build values, and passes the panel's
 * actions on to the guide or the controller.
 */
#include "presentation/widgets/guide/guide_details_view_model.h"

#include "application/player_controller.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/guide/guide_view_model.h"

namespace nimbral {

GuideDetailsViewModel::GuideDetailsViewModel(PlayerController &controller, GuideViewModel &guide, L10nBridge &l10n,
                                             QObject *parent)
    : QObject(parent), m_controller(controller), m_guide(guide), m_l10n(l10n) {
    connect(&m_guide, &GuideViewModel::buildValuesChanged, this, [this] { recompute(); });
    // The signal reports later changes only, so the first state is computed here.
    recompute();
}

void GuideDetailsViewModel::recompute() {
    GuideDetailsState state =
        computeGuideDetailsState(m_guide.buildValues(), m_controller.isLoadingEpg(), m_l10n.localizations());
    // Without this check each guide recompute would make QML re-evaluate its bindings for an
    // identical state.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void GuideDetailsViewModel::watch() {
    if (ChannelPtr channel = m_guide.buildValues().guideChannel) m_guide.watch(std::move(channel));
}

void GuideDetailsViewModel::showAiringNow() {
    // Does nothing when no programme is airing.
    if (const auto &airing = m_guide.buildValues().airingProgram) m_controller.selectGuideProgram(*airing);
}

} // namespace nimbral
