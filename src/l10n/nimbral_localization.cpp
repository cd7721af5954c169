/*
 * Holds the table of interface languages and picks the one the interface starts in. Lookups go
 * through normalizeLanguageCode, which reduces a code to its language part and checks it against
 * the table, so a saved setting, a preferred locale and the current locale are judged alike. The
 * table is built once and never changes, which lets the option lookups hand out references into
 * it.
 */
#include "l10n/nimbral_localization.h"

#include "core/text/text.h"
#include "l10n/locale_codes.h"

namespace nimbral {

namespace {

std::optional<QString> supportedLanguageOf(const QLocale &locale) {
    return NimbralLocalization::normalizeLanguageCode(localeLanguageCode(locale));
}

} // namespace

PlatformLocales PlatformLocales::fromSystem() {
    const QLocale system = QLocale::system();
    PlatformLocales platform;
    for (const QString &tag : system.uiLanguages())
        platform.preferred.append(QLocale(tag));
    platform.current = system;
    return platform;
}

const std::array<NimbralLanguageOption, 9> &NimbralLocalization::languageOptions() {
    // The size is part of the type: a tenth entry needs it raised here and in the header, and a
    // removed entry would leave an empty option at the end.
    static const std::array<NimbralLanguageOption, 9> options{{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), false},
        {QStringLiteral("fr"), QStringLiteral("Fran\u00E7ais"), QStringLiteral("French"), false},
        {QStringLiteral("es"), QStringLiteral("Espa\u00F1ol"), QStringLiteral("Spanish"), false},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("German"), false},
        {QStringLiteral("tr"), QStringLiteral("T\u00FCrk\u00E7e"), QStringLiteral("Turkish"), false},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("Italian"), false},
        {QStringLiteral("nl"), QStringLiteral("Nederlands"), QStringLiteral("Dutch"), false},
        {QStringLiteral("pt"), QStringLiteral("Portugu\u00EAs"), QStringLiteral("Portuguese"), false},
        {QStringLiteral("ar"), QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064A\u0629"), QStringLiteral("Arabic"),
         true},
    }};
    return options;
}

std::optional<QString> NimbralLocalization::normalizeLanguageCode(const std::optional<QString> &code) {
    if (!code) return std::nullopt;
    const QString lowered = text::toLower(text::trim(*code));
    if (lowered.isEmpty()) return std::nullopt;
    // Without a separator the whole text counts as the language. "fr-CA" is cut at 2 and gives
    // "fr"; "-de" is cut at 0, and the empty rest matches no option.
    qsizetype cut = lowered.size();
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        if (lowered[i] == u'-' || lowered[i] == u'_') {
            cut = i;
            break;
        }
    }
    const QStringView language = QStringView(lowered).left(cut);
    for (const NimbralLanguageOption &option : languageOptions()) {
        if (option.code == language) return option.code;
    }
    return std::nullopt;
}

const NimbralLanguageOption &NimbralLocalization::optionForLanguageCode(const std::optional<QString> &code) {
    const std::optional<QString> normalized = normalizeLanguageCode(code);
    for (const NimbralLanguageOption &option : languageOptions()) {
        if (normalized && option.code == *normalized) return option;
    }
    // An absent or unknown code ends here, so English has to stay first in the table.
    return languageOptions().front();
}

const NimbralLanguageOption &NimbralLocalization::optionForLocale(const QLocale &locale) {
    return optionForLanguageCode(localeLanguageCode(locale));
}

QLocale NimbralLocalization::resolveInitialUiLocale(const std::optional<QString> &savedLanguageCode,
                                                    const PlatformLocales &platform) {
    std::optional<QString> chosen = normalizeLanguageCode(savedLanguageCode);
    // Stops at the first supported locale: ja-JP, pt-BR, de-DE gives "pt". A valid saved code
    // keeps the loop from running.
    for (qsizetype i = 0; !chosen && i < platform.preferred.size(); ++i)
        chosen = supportedLanguageOf(platform.preferred[i]);
    if (!chosen) chosen = supportedLanguageOf(platform.current);
    return QLocale(chosen.value_or(languageOptions().front().code));
}

QLocale NimbralLocalization::resolveInitialUiLocale(const std::optional<QString> &savedLanguageCode) {
    return resolveInitialUiLocale(savedLanguageCode, PlatformLocales::fromSystem());
}

} // namespace nimbral
