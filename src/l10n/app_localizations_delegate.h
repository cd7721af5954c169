#pragma once

#include "l10n/app_localizations.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <exception>
#include <memory>

namespace nimbral {

// Raised by lookupAppLocalizations for a locale whose language has no table in this program.
class UnsupportedLocaleError : public std::exception {
public:
    explicit UnsupportedLocaleError(const QString &localeText);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The table for the locale's language; country, script and variant are ignored, so every Portuguese
// locale gives the Portuguese table. Raises UnsupportedLocaleError when no table exists.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// The loader that the application root hands to the interface. A language change takes effect because
// the root supplies a new locale, never because a loader is replaced.
class AppLocalizationsDelegate {
public:
    // True exactly when lookupAppLocalizations has a table for the locale's language.
    bool isSupported(const QLocale &locale) const;
    // Complete on return: the tables are compiled in, so the first frame after a change shows them.
    std::shared_ptr<const AppLocalizations> load(const QLocale &locale) const;
    // Tables already handed out stay valid whatever loader replaces this one.
    bool shouldReload(const AppLocalizationsDelegate &previous) const;
};

} // namespace nimbral
