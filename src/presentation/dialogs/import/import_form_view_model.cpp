/*
 * Turns the stored English texts into the current language on each read. A language change
 * rebuilds the label map and announces everything that is translated. Once the bridge is
 * destroyed, the labels last built stay and field and card texts fall back to English.
 */
#include "presentation/dialogs/import/import_form_view_model.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/import/import_phase_stepper.h"

#include <algorithm>

namespace nimbral {

ImportFormViewModel::ImportFormViewModel(std::function<void(QVariant)> close, L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_close(std::move(close)), m_l10n(&l10n) {}

ImportFormViewModel::~ImportFormViewModel() {
    // Calls the relay directly, since _releaseRelay would erase from the vector this loop walks.
    for (int relay : m_relays)
        import_progress_relay::release(relay);
}

// Calls _textsFor, which is pure virtual in this class, so the base constructor can't do this
// itself.
void ImportFormViewModel::_followLanguage() {
    m_texts = _textsFor(m_l10n->localizations());
    connect(m_l10n, &L10nBridge::languageChanged, this, [this] {
        m_texts = _textsFor(m_l10n->localizations());
        emit textsChanged();
        emit choicesChanged();
        emit stateChanged();
    });
    connect(m_l10n, &QObject::destroyed, this, [this] { m_l10n = nullptr; });
}

const AppLocalizations *ImportFormViewModel::_catalogue() const {
    return m_l10n ? &m_l10n->localizations() : nullptr;
}

QString ImportFormViewModel::_shown(const std::optional<QString> &english) const {
    if (!english) return {};
    return m_l10n ? nimbral::tr(m_l10n->localizations(), *english) : *english;
}

QVariantMap ImportFormViewModel::_stepperValues(ImportPhase phase, const QString &detail) const {
    return m_l10n ? importPhaseStepperValues(m_l10n->localizations(), phase, detail) : QVariantMap();
}

void ImportFormViewModel::_close(bool result) {
    if (m_closed) return;
    // Set before the callback, so a nested _close does nothing and no member is written after the
    // callback returns.
    m_closed = true;
    if (m_close) m_close(QVariant(result));
}

void ImportFormViewModel::_releaseRelay(int relay) {
    import_progress_relay::release(relay);
    std::erase(m_relays, relay);
}

} // namespace nimbral
