#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace nimbral {

// One interface language.
struct NimbralLanguageOption {
    QString code;       // two letters, lower case
    QString nativeName; // the language's name in that language
    QString englishName;
    bool isRtl = false;

    bool operator==(const NimbralLanguageOption &) const = default;
};

// What the platform reports about the user's languages.
struct PlatformLocales {
    QList<QLocale> preferred; // in the platform's order of preference
    QLocale current;

    static PlatformLocales fromSystem();
};

// The interface languages and the choice among them. No operation fails: unknown codes and locales
// end in English (options) or in no code (normalisation).
class NimbralLocalization {
public:
    // The nine options in the order pickers list them; English first, and the fallback of every lookup.
    static const std::array<NimbralLanguageOption, 9> &languageOptions();

    // Trimmed, lower-cased and cut at the first "-" or "_"; only an option's code survives
    // ("PT_br" gives "pt", "ja" and "" give none).
    static std::optional<QString> normalizeLanguageCode(const std::optional<QString> &code);

    static const NimbralLanguageOption &optionForLanguageCode(const std::optional<QString> &code);
    static const NimbralLanguageOption &optionForLocale(const QLocale &locale);

    // The saved code when it names an option, else the first preferred platform locale that does,
    // else the platform's current locale when it does, else English. The result carries a language only.
    static QLocale resolveInitialUiLocale(const std::optional<QString> &savedLanguageCode,
                                          const PlatformLocales &platform);
    static QLocale resolveInitialUiLocale(const std::optional<QString> &savedLanguageCode = std::nullopt);
};

} // namespace nimbral
