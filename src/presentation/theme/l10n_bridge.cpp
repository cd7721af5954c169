/*
 * Keeps locale, message table and text direction in step and signals QML when the language
 * changes.
 */
#include "presentation/theme/l10n_bridge.h"

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization.h"

namespace nimbral {

L10nBridge::L10nBridge(const QLocale &locale, QObject *parent)
    : QObject(parent), m_locale(locale), m_localizations(AppLocalizations::delegate().load(locale)),
      m_isRtl(NimbralLocalization::optionForLocale(locale).isRtl) {}

L10nBridge::~L10nBridge() = default;

QString L10nBridge::languageCode() const {
    return m_localizations->localeName();
}

void L10nBridge::setLocale(const QLocale &locale) {
    // Loading into a local first means that a throw here leaves all members untouched.
    auto localizations = AppLocalizations::delegate().load(locale);
    const bool changed = localizations->localeName() != m_localizations->localeName();
    m_locale = locale;
    m_localizations = std::move(localizations);
    m_isRtl = NimbralLocalization::optionForLocale(locale).isRtl;
    // Emitted last, so listeners read the new table and direction. A locale that resolves to the
    // same localeName() updates the members without a signal.
    if (changed) emit languageChanged();
}

} // namespace nimbral
