/*
 * Checks the wording for poster sizes: the name of each size, its tooltip, and the segments built
 * from both. English is compared with exact strings. The other languages are compared with a
 * literal tooltip for the small size only, while their four names need only differ from English
 * and from each other. Every check starts from lookupAppLocalizations, whose result is
 * dereferenced and passed to the text functions.
 */
#include "l10n/app_localizations_delegate.h"
#include "presentation/widgets/artwork/poster_size_texts.h"
#include "support/qstring_print.h"

#include <QSet>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(PosterSizeTextsTest, EnglishNamesAndTooltipsAndTheSegmentsInOrder) {
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    EXPECT_EQ(localizePosterSizePreset(*english, CatalogPosterSize::extraLarge), "Extra Large");
    EXPECT_EQ(posterSizeToolTip(*english, CatalogPosterSize::small), "Poster Size: Small");

    const std::vector<PosterSizeSegment> segments = posterSizeSegments(*english);
    // This must stop the test on a mismatch, because segments[3] below would read past the end of
    // a shorter vector.
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].name, "small");
    EXPECT_EQ(segments[3].name, "extraLarge");
    EXPECT_EQ(segments[3].shortLabel, "XL");
    EXPECT_EQ(segments[1].toolTip, "Poster Size: Medium");
}

TEST(PosterSizeTextsTest, EveryOtherLanguageHasItsOwnWords) {
    const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    const struct {
        QLocale::Language language;
        const char *smallToolTip;
    } cases[] = {
        {QLocale::French, "Taille des affiches: Petite"},
        {QLocale::Spanish, "Tamaño del póster: Pequeño"},
        {QLocale::German, "Postergröße: Klein"},
        {QLocale::Turkish, "Afiş Boyutu: Küçük"},
        {QLocale::Italian, "Dimensione poster: Piccola"},
        {QLocale::Dutch, "Postergrootte: Klein"},
        {QLocale::Portuguese, "Tamanho do pôster: Pequeno"},
        {QLocale::Arabic, "حجم الملصق: صغير"},
    };
    for (const auto &c : cases) {
        const auto l10n = lookupAppLocalizations(QLocale(c.language));
        SCOPED_TRACE(l10n->localeName().toStdString());
        // The table holds narrow literals with accented and Arabic letters, so they are decoded as
        // UTF-8 before the comparison.
        EXPECT_EQ(posterSizeToolTip(*l10n, CatalogPosterSize::small), QString::fromUtf8(c.smallToolTip));
        // The set drops duplicates: if two sizes shared a word, it would end with three entries
        // instead of four.
        QSet<QString> names;
        for (CatalogPosterSize size : {CatalogPosterSize::small, CatalogPosterSize::medium, CatalogPosterSize::large,
                                       CatalogPosterSize::extraLarge}) {
            names.insert(localizePosterSizePreset(*l10n, size));
            EXPECT_NE(localizePosterSizePreset(*l10n, size), localizePosterSizePreset(*english, size));
        }
        EXPECT_EQ(names.size(), 4) << "two sizes share a name";
    }
}

} // namespace
} // namespace nimbral
