#pragma once

#include "l10n/app_localizations.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace nimbral {

// Translations that a call site gives for its English text, by language code. An empty text is a
// translation too; an absent one falls back to the fixed progress patterns and phrases, then English.
struct TrVariants {
    // Defaulted members let call sites name only the languages they give: {.fr = ..., .de = ...}.
    std::optional<QString> fr = std::nullopt;
    std::optional<QString> es = std::nullopt;
    std::optional<QString> de = std::nullopt;
    std::optional<QString> tr = std::nullopt;
    std::optional<QString> it = std::nullopt;
    std::optional<QString> nl = std::nullopt;
    std::optional<QString> pt = std::nullopt;
    std::optional<QString> ar = std::nullopt;
};

// The text to show for a call-site English text in a catalogue language: English as given, else the
// call's variant for that language, else the progress patterns and the phrase table, else English.
QString translateForLanguage(QStringView languageCode, const QString &english, const TrVariants &variants = {});

// translateForLanguage in the table's language. The table's code decides, not the scope's locale: the
// code is always canonical, whatever country or script the locale carries.
QString tr(const AppLocalizations &l10n, const QString &english, const TrVariants &variants = {});

// What a view sees of the localization scope it is built in. Outside any scope it reads the English
// table, one process-wide instance, and an English locale.
class NimbralLocalizationBuildContext {
public:
    NimbralLocalizationBuildContext() = default;
    NimbralLocalizationBuildContext(std::shared_ptr<const AppLocalizations> localizations, QLocale locale);

    const AppLocalizations &l10n() const;
    QLocale uiLocale() const;
    QString tr(const QString &english, const TrVariants &variants = {}) const;

private:
    std::shared_ptr<const AppLocalizations> _localizations;
    std::optional<QLocale> _locale;
};

} // namespace nimbral
