/*
 * Turns the inputs a details page hands over into one state value, and sends button presses back
 * to the callbacks stored in those inputs. New inputs and a language change both end in the same
 * recompute, which emits only when the derived state differs. Primary, start over, remove and
 * trailer presses first check that state, so a press on a button it does not show does nothing.
 */
#include "presentation/widgets/details/details_hero_view_model.h"

#include "core/async/run_detached.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"

#include <QDebug>

namespace nimbral {

DetailsHeroViewModel::DetailsHeroViewModel(L10nBridge &l10n, TrailerOpener openTrailer,
                                           std::shared_ptr<ArtworkCache> cache, QObject *parent)
    : QObject(parent), m_l10n(l10n), m_openTrailer(std::move(openTrailer)), m_cache(std::move(cache)),
      m_synopsis(l10n) {
    connect(&m_l10n, &L10nBridge::languageChanged, this, &DetailsHeroViewModel::_recompute);
    _recompute();
}

void DetailsHeroViewModel::setInputs(DetailsHeroInputs inputs) {
    m_inputs = std::move(inputs);
    // The synopsis gets its share before the recompute, so a listener of stateChanged finds both
    // parts on the same inputs.
    m_synopsis.setInputs(m_inputs.synopsis, m_inputs.isLoadingDetails, m_inputs.detailsError, m_inputs.onRetryDetails);
    _recompute();
}

DetailsHeroLayout DetailsHeroViewModel::layout(double availableWidth) const {
    return detailsHeroLayout(availableWidth);
}

void DetailsHeroViewModel::primaryAction() {
    if (m_state.primaryShown) _run(m_inputs.onPrimaryAction);
}

void DetailsHeroViewModel::startOver() {
    if (m_state.startOverShown) _run(m_inputs.onStartOver);
}

void DetailsHeroViewModel::removeProgress() {
    if (m_state.removeShown) _run(m_inputs.onRemoveProgress);
}

void DetailsHeroViewModel::toggleFavorite() {
    // The callback itself is the gate here: no flag of the state is consulted, unlike in the other
    // presses.
    if (m_inputs.onToggleFavorite) _run(m_inputs.onToggleFavorite);
}

void DetailsHeroViewModel::watchTrailer() {
    async::runDetached(openTrailer(), [](const QString &) { qWarning("The trailer window could not be shown."); });
}

QCoro::Task<> DetailsHeroViewModel::openTrailer() {
    if (!m_state.trailerShown || !m_openTrailer) co_return;
    // Named copies: the opener outlives a rebuild that replaces the inputs while the trailer plays.
    const TrailerOpener opener = m_openTrailer;
    std::function<QCoro::Task<>()> beforeTrailer = m_inputs.onBeforeTrailer;
    // Calling an empty std::function throws, so the opener is handed a step that completes at once
    // instead.
    if (!beforeTrailer) beforeTrailer = []() -> QCoro::Task<> { co_return; };
    QString title = m_inputs.title;
    QString url = m_inputs.trailerUrl.value_or(QString());
    QCoro::Task<> shown = opener(std::move(beforeTrailer), std::move(title), std::move(url));
    co_await std::move(shown);
}

void DetailsHeroViewModel::_run(const std::function<void()> &action) {
    const std::function<void()> copy = action;
    if (copy) copy();
}

void DetailsHeroViewModel::_recompute() {
    DetailsHeroState next = detailsHeroState(m_inputs, m_l10n.localizations(), m_cache.get());
    // Replaced callbacks take effect even when nothing is emitted here, because presses read them
    // from m_inputs and not from the state.
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace nimbral
