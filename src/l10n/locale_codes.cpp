/*
 * Reduces a QLocale to text, as a bare language code or as a tag.
 */
#include "l10n/locale_codes.h"

namespace nimbral {

QString localeLanguageCode(const QLocale &locale) {
    return QLocale::languageToCode(locale.language());
}

QString localeTextForm(const QLocale &locale) {
    if (locale.language() == QLocale::C) return QStringLiteral("C");
    return locale.bcp47Name();
}

} // namespace nimbral
