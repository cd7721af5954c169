#include "l10n/app_localizations_delegate.h"

#include "l10n/catalogue_tables.h"
#include "l10n/nimbral_localization.h"
#include "support/qstring_print.h"

#include <QSet>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

QString languageCodeText(std::u16string_view code) {
    return QString(reinterpret_cast<const QChar *>(code.data()), static_cast<qsizetype>(code.size()));
}

// Every interface language has a table of its own, and nothing else is built: no language is left
// pending, so none can fall back to English.
TEST(AppLocalizationsDelegateTest, EveryLanguageOptionHasABuiltInTable) {
    QSet<QString> built;
    for (const CatalogueTable &table : catalogueTables())
        built.insert(languageCodeText(table.languageCode));
    QSet<QString> options;
    for (const NimbralLanguageOption &option : NimbralLocalization::languageOptions())
        options.insert(option.code);

    EXPECT_TRUE(pendingCatalogueLanguages().empty());
    EXPECT_EQ(built, options);
}

// A regional locale of each language reaches that language's table, whose code carries no region
// (a Brazilian Portuguese locale gives "pt", an Egyptian Arabic one "ar").
TEST(AppLocalizationsDelegateTest, RegionalLocalesLoadTheirLanguage) {
    const char *const tags[] = {"en-GB", "fr-CA", "es-MX", "de-AT", "tr-CY", "it-CH", "nl-BE", "pt-BR", "ar-EG"};
    const AppLocalizationsDelegate &delegate = AppLocalizations::delegate();
    for (const char *tag : tags) {
        SCOPED_TRACE(tag);
        const QLocale locale(QString::fromLatin1(tag));
        const QString code = QString::fromLatin1(tag).left(2);
        EXPECT_TRUE(delegate.isSupported(locale));
        EXPECT_EQ(lookupAppLocalizations(locale)->localeName(), code);
        EXPECT_EQ(delegate.load(locale)->localeName(), code);
    }
}

TEST(AppLocalizationsDelegateTest, UnsupportedLocaleIsRefusedWithTheLoaderMessage) {
    const QLocale japanese(QStringLiteral("ja"));
    EXPECT_FALSE(AppLocalizations::delegate().isSupported(japanese));
    try {
        lookupAppLocalizations(japanese);
        FAIL() << "no error for an unsupported locale";
    } catch (const UnsupportedLocaleError &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"ja\". ")))
            << error.message().toStdString();
        EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
    }
    // A tag without locale data is the C locale to the platform; the message must not call it "en".
    try {
        lookupAppLocalizations(QLocale(QStringLiteral("xx")));
        FAIL() << "no error for an unknown language";
    } catch (const UnsupportedLocaleError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("locale \"C\"")));
    }
}

TEST(AppLocalizationsDelegateTest, NeverAsksToReloadAndHandsOutIndependentTables) {
    const AppLocalizationsDelegate other;
    EXPECT_FALSE(AppLocalizations::delegate().shouldReload(other));
    EXPECT_FALSE(AppLocalizations::delegate().shouldReload(AppLocalizations::delegate()));

    const QLocale english(QLocale::English);
    const std::shared_ptr<const AppLocalizations> first = lookupAppLocalizations(english);
    const std::shared_ptr<const AppLocalizations> second = lookupAppLocalizations(english);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->navTvGuide(), second->navTvGuide());
}

} // namespace
} // namespace nimbral
