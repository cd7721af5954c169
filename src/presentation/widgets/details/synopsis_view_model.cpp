/*
 * Keeps the last inputs and the expanded flag, and derives the shown state from them again
 * whenever either or the language changes.
 */
#include "presentation/widgets/details/synopsis_view_model.h"

#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

SynopsisViewModel::SynopsisViewModel(L10nBridge &l10n, QObject *parent) : QObject(parent), m_l10n(l10n) {
    connect(&m_l10n, &L10nBridge::languageChanged, this, &SynopsisViewModel::_recompute);
    _recompute();
}

void SynopsisViewModel::setInputs(std::optional<QString> text, bool isLoading, std::optional<QString> errorText,
                                  std::function<void()> onRetry) {
    // Must compare before the new text is moved in. The same text keeps the user's choice.
    if (text != m_inputs.text) _expanded = false;
    // The flag is taken from onRetry before it is moved away below, so an enabled retry button
    // means a callable action.
    m_inputs = {std::move(text), isLoading, std::move(errorText), static_cast<bool>(onRetry)};
    m_onRetry = std::move(onRetry);
    _recompute();
}

void SynopsisViewModel::toggle() {
    // Without a toggle the flag stays untouched.
    if (!m_state.toggleShown) return;
    _expanded = !_expanded;
    _recompute();
}

void SynopsisViewModel::retry() {
    if (!m_state.retryEnabled) return;
    // A copy: the action may hand the page new inputs, which replace the stored one.
    const std::function<void()> onRetry = m_onRetry;
    onRetry();
}

void SynopsisViewModel::_recompute() {
    SynopsisState next = synopsisState(m_inputs, _expanded, m_l10n.localizations());
    if (next == m_state) return;
    m_state = std::move(next);
    emit stateChanged();
}

} // namespace nimbral
