/*
 * Finds the compiled-in text table for a locale and creates its texts. Both isSupported and load
 * rest on tableForLocale, so they agree on which languages exist; load throws where isSupported is
 * false.
 */
#include "l10n/app_localizations_delegate.h"

#include "core/text/text.h"
#include "l10n/catalogue_tables.h"
#include "l10n/locale_codes.h"

namespace nimbral {

namespace {

// Returns a pointer into the catalogue's own tables, or null when no language code matches
// exactly.
const CatalogueTable *tableForLocale(const QLocale &locale) {
    const QString code = localeLanguageCode(locale);
    for (const CatalogueTable &table : catalogueTables()) {
        if (code == QStringView(table.languageCode.data(), static_cast<qsizetype>(table.languageCode.size())))
            return &table;
    }
    return nullptr;
}

} // namespace

// `m_utf8` is built from `m_message`, so that member must stay declared first. Keeping the bytes
// lets what() return a pointer that lives as long as the exception.
UnsupportedLocaleError::UnsupportedLocaleError(const QString &localeText)
    : m_message(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + localeText +
                QStringLiteral("\". This is likely an issue with the localizations generation tool. Please report "
                               "it with a sample application that reproduces it and the language lists passed to "
                               "scripts/gen_l10n.py.")),
      m_utf8(text::toUtf8(m_message)) {}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
    if (const CatalogueTable *table = tableForLocale(locale)) return table->create();
    throw UnsupportedLocaleError(localeTextForm(locale));
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
    return tableForLocale(locale) != nullptr;
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) const {
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate &) const {
    return false;
}

const AppLocalizationsDelegate &AppLocalizations::delegate() {
    // Created on the first call and shared afterwards, so the returned reference stays valid.
    static const AppLocalizationsDelegate loader;
    return loader;
}

} // namespace nimbral
