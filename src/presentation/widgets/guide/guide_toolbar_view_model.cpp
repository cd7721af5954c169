/*
 * Keeps the toolbar's state in step with the guide and passes its controls on. Each
 * buildValuesChanged from the guide leads to recompute, which gathers the controller's facts,
 * computes a new state and signals it if it differs. The controls do not touch the state
 * themselves; they call the controller or a hook, and the result comes back through the guide's
 * next recompute.
 */
#include "presentation/widgets/guide/guide_toolbar_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "domain/models/epg_timestamp_parser.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/guide/guide_view_model.h"

namespace nimbral {

// The closing recompute fills the state before QML can read it, since the guide may have sent its
// signal before this object existed.
GuideToolbarViewModel::GuideToolbarViewModel(PlayerController &controller, GuideViewModel &guide, L10nBridge &l10n,
                                             Hooks hooks, ScheduleDateFormatter dateFormatter, QObject *parent)
    : QObject(parent), m_controller(controller), m_guide(guide), m_l10n(l10n), m_hooks(std::move(hooks)),
      m_dateFormatter(std::move(dateFormatter)) {
    connect(&m_guide, &GuideViewModel::buildValuesChanged, this, [this] { recompute(); });
    recompute();
}

void GuideToolbarViewModel::recompute() {
    GuideToolbarInputs inputs;
    inputs.values = m_guide.buildValues();
    inputs.canSelectPrevious = m_controller.canSelectPreviousTvGuideDate();
    inputs.canSelectNext = m_controller.canSelectNextTvGuideDate();
    // The null test comes first and guards the id lookup.
    inputs.guideChannelMapped =
        inputs.values.guideChannel && m_controller.manualEpgMappings().contains(inputs.values.guideChannel->id());
    inputs.xmltvActive = m_controller.effectiveXmltvUrl().has_value();
    inputs.diagnosticsEnabled = m_controller.isDiagnosticsEnabled();
    inputs.diagnosticsExpanded = m_controller.isEpgDiagnosticsExpanded();
    inputs.loadingEpg = m_controller.isLoadingEpg();
    inputs.errorMessage = m_controller.epgErrorMessage();
    inputs.showingStale = m_controller.isShowingStaleEpg();
    inputs.searchQuery = m_controller.tvGuideSearchQuery();
    // Uses the guide's moment rather than the clock, so the label fits the times in the grid.
    inputs.timeZoneLabel = EpgTimestampParser::formatLocalTimezoneLabel(inputs.values.now);
    GuideToolbarState state = computeGuideToolbarState(inputs, m_l10n.localizations(), m_dateFormatter);
    // The guide signals after every recompute, changed or not; this test spares QML the needless
    // updates.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void GuideToolbarViewModel::previousDay() {
    m_controller.selectPreviousTvGuideDate();
}

void GuideToolbarViewModel::nextDay() {
    m_controller.selectNextTvGuideDate();
}

void GuideToolbarViewModel::selectDate(int index) {
    const auto &dates = m_guide.buildValues().availableDates;
    // The index comes from QML and may be older than the current dates, so one out of range is
    // ignored.
    if (!dates || index < 0 || static_cast<std::size_t>(index) >= dates->size()) return;
    m_controller.selectTvGuideDate((*dates)[static_cast<std::size_t>(index)]);
}

void GuideToolbarViewModel::jumpToNow() {
    m_controller.jumpTvGuideToNow();
}

void GuideToolbarViewModel::refresh() {
    // The callback captures the logger, not this, because the refresh may end after the view model
    // is gone.
    async::runDetached(m_controller.refreshSelectedChannelEpg(), [&log = m_controller.logger()](QString failure) {
        log.error(QStringLiteral("TvGuide"), QStringLiteral("Refreshing the guide failed: ") + failure);
    });
}

void GuideToolbarViewModel::toggleDiagnostics() {
    m_controller.toggleEpgDiagnostics();
}

void GuideToolbarViewModel::openChannelMapping() {
    if (ChannelPtr channel = m_guide.buildValues().guideChannel; channel && m_hooks.openChannelMapping)
        m_hooks.openChannelMapping(std::move(channel));
}

void GuideToolbarViewModel::openXmltvConfig() {
    // Hooks are optional; calling an empty std::function would throw.
    if (m_hooks.openXmltvConfig) m_hooks.openXmltvConfig();
}

void GuideToolbarViewModel::registerSearchField(QQuickItem *field) {
    if (m_hooks.registerSearchField) m_hooks.registerSearchField(field);
}

} // namespace nimbral
