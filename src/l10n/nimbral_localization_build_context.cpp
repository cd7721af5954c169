/*
 * Chooses the text shown for an English text written at a call site. A view's context hands its
 * table to the free functions, the table's language code selects the call's own variant, and the
 * dynamic fallback is asked only when there is none. A context built without a table or locale
 * supplies English for both.
 */
#include "l10n/nimbral_localization_build_context.h"

#include "l10n/app_localizations_en.h"
#include "l10n/dynamic_string_translation.h"

namespace nimbral {

namespace {

const AppLocalizations &_fallbackEnLocalizations() {
    static const AppLocalizationsEn english;
    return english;
}

// Points into the caller's variants, so the result must not outlive them. Null means a language
// without a member, as opposed to a member left unset.
const std::optional<QString> *variantFor(const TrVariants &variants, QStringView language) {
    if (language == u"fr") return &variants.fr;
    if (language == u"es") return &variants.es;
    if (language == u"de") return &variants.de;
    if (language == u"tr") return &variants.tr;
    if (language == u"it") return &variants.it;
    if (language == u"nl") return &variants.nl;
    if (language == u"pt") return &variants.pt;
    if (language == u"ar") return &variants.ar;
    return nullptr;
}

} // namespace

QString translateForLanguage(QStringView languageCode, const QString &english, const TrVariants &variants) {
    if (languageCode == u"en") return english;
    // With only .fr given, "fr" returns it, while "de" meets an unset member and "ja" a null
    // pointer; both go on to the fallback.
    if (const std::optional<QString> *given = variantFor(variants, languageCode); given && *given) return **given;
    return _translateDynamicString(english, languageCode);
}

QString tr(const AppLocalizations &l10n, const QString &english, const TrVariants &variants) {
    return translateForLanguage(l10n.localeName(), english, variants);
}

NimbralLocalizationBuildContext::NimbralLocalizationBuildContext(std::shared_ptr<const AppLocalizations> localizations,
                                                                 QLocale locale)
    : _localizations(std::move(localizations)), _locale(std::move(locale)) {}

const AppLocalizations &NimbralLocalizationBuildContext::l10n() const {
    return _localizations ? *_localizations : _fallbackEnLocalizations();
}

QLocale NimbralLocalizationBuildContext::uiLocale() const {
    return _locale.value_or(QLocale(QLocale::English));
}

QString NimbralLocalizationBuildContext::tr(const QString &english, const TrVariants &variants) const {
    // The qualification is needed because the member's name hides the free function here.
    return nimbral::tr(l10n(), english, variants);
}

} // namespace nimbral
