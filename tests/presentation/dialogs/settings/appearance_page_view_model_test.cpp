/*
 * Checks the poster preview values as a plain table first, then drives the appearance page inside
 * a settings window. The window tests open the appearance section, call a page setter, let pending
 * work run with settle() or spinUntil(), and compare the controller's value with what the page
 * publishes in its state map. Saves are counted from the calls recorded by the fixture's vault, so
 * a test can also prove that nothing was written.
 */
#include "presentation/dialogs/settings/appearance_page_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/dialogs/settings/appearance_page_state.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::SettingsWindowFixture;

TEST(PosterPreviewTest, EachSizeHasItsCardsHeightsGapAndTextSizes) {
    struct Case {
        CatalogPosterSize size;
        PosterPreview expected;
    };
    const Case cases[] = {
        {CatalogPosterSize::small,
         {5, 72, 8, u"Compact grid \u2022 Maximum titles visible at once", 14.5, 11.5, 10, 9.5, 7.65}},
        {CatalogPosterSize::medium,
         {4, 88, 10, u"Balanced default \u2022 Desktop & living room standard", 15.5, 12.5, 11, 10.5, 8.5}},
        {CatalogPosterSize::large,
         {3, 106, 13, u"Large cards \u2022 Easier title reading from a couch", 17.5, 14.5, 12, 11.5, 10.2}},
        // The title's 16.5 is clamped to 15.5.
        {CatalogPosterSize::extraLarge,
         {2, 126, 16, u"Extra Large \u2022 Maximum legibility from across the room", 19.5, 15.5, 13, 13, 11.9}},
    };
    for (const Case &c : cases) {
        // The same expectation lines run for each size, so the trace names the size that failed.
        SCOPED_TRACE(enumName(c.size).toStdString());
        const PosterPreview preview = posterPreview(c.size);
        EXPECT_EQ(preview.cardCount, c.expected.cardCount);
        EXPECT_DOUBLE_EQ(preview.artworkHeight, c.expected.artworkHeight);
        EXPECT_DOUBLE_EQ(preview.gap, c.expected.gap);
        EXPECT_EQ(preview.caption, c.expected.caption);
        EXPECT_DOUBLE_EQ(preview.monogramFontSize, c.expected.monogramFontSize);
        EXPECT_DOUBLE_EQ(preview.titleFontSize, c.expected.titleFontSize);
        EXPECT_DOUBLE_EQ(preview.metaFontSize, c.expected.metaFontSize);
        EXPECT_DOUBLE_EQ(preview.ratingFontSize, c.expected.ratingFontSize);
        // The radius gets an absolute tolerance of 1e-9, wider than the few units in the last
        // place that EXPECT_DOUBLE_EQ allows, so small rounding differences in a value such as
        // 7.65 do not fail the test.
        EXPECT_NEAR(preview.cornerRadius, c.expected.cornerRadius, 1e-9);
    }
    EXPECT_EQ(posterPreviewSamples()[0].monogram, u"DN");
    EXPECT_EQ(posterPreviewSamples()[1].monogram, u"SV") << "the two extra-large cards are Dune and Severance";
}

class AppearancePageViewModelTest : public SettingsWindowFixture {
protected:
    // Goes through the window on each call, so it needs an open window and gives the new page
    // after a reset and a second open().
    AppearancePageViewModel &page() { return *window->appearancePage(); }
    // A key missing from the map yields an invalid QVariant, which reads as an empty string or
    // list. A misspelt name therefore shows up as a wrong value, not as an error.
    QVariant state(const char *name) { return page().stateMap().value(QString::fromLatin1(name)); }
    QStringList chipLabels(bool selectedOnly) {
        QStringList labels;
        for (const QVariant &chip : state("posterChips").toList())
            if (!selectedOnly || chip.toMap().value(QStringLiteral("selected")).toBool())
                labels << chip.toMap().value(QStringLiteral("label")).toString();
        return labels;
    }
    QStringList sortLabels() {
        QStringList labels;
        for (const QVariant &entry : page().sortEntries())
            labels << entry.toMap().value(QStringLiteral("label")).toString();
        return labels;
    }
    // The count is cumulative within a test, so a later check has to include earlier saves.
    qsizetype saves() { return rig.vault->script.callsOf(QStringLiteral("savePlaybackPreferences")).size(); }
};

TEST_F(AppearancePageViewModelTest, PosterChipsSelectTheStoredSizeAndOnlyANewSizeIsSaved) {
    open(SettingsSection::appearance);
    EXPECT_EQ(chipLabels(false), (QStringList{QStringLiteral("Small"), QStringLiteral("Medium (Default)"),
                                              QStringLiteral("Large"), QStringLiteral("Extra Large")}));
    EXPECT_EQ(chipLabels(true), QStringList{QStringLiteral("Medium (Default)")});
    EXPECT_EQ(state("posterChips").toList().at(3).toMap().value(QStringLiteral("key")).toString(),
              QStringLiteral("pref_poster_size_extraLarge"));
    EXPECT_EQ(state("preview").toMap().value(QStringLiteral("samples")).toList().size(), 4);

    // Index 1 is Medium, which is already selected. Settling before the count gives a delayed save
    // the chance to appear, so the zero means something.
    page().choosePosterSize(1);
    settle();
    EXPECT_EQ(saves(), 0) << "the selected chip saves nothing";

    // The save arrives asynchronously, so the test waits for it and stops here if it never comes.
    // Index 3 is Extra Large, whose preview drops from four sample cards to two.
    page().choosePosterSize(3);
    ASSERT_TRUE(testing::spinUntil([&] { return saves() == 1; }));
    settle();
    EXPECT_EQ(controller().playbackPreferences().posterSize(), CatalogPosterSize::extraLarge);
    EXPECT_EQ(chipLabels(true), QStringList{QStringLiteral("Extra Large")});
    const QVariantMap preview = state("preview").toMap();
    EXPECT_EQ(preview.value(QStringLiteral("samples")).toList().size(), 2);
    EXPECT_EQ(preview.value(QStringLiteral("heading")).toString(), QStringLiteral("Live Preview \u2022 Extra Large"));
}

TEST_F(AppearancePageViewModelTest, SortDropDownsSetTheirOwnOrderAndAnUnknownNameIsTheSourceOrder) {
    open(SettingsSection::appearance);
    EXPECT_EQ(sortLabels(), (QStringList{QStringLiteral("Default Order"), QStringLiteral("Title (A\u2013Z)"),
                                         QStringLiteral("Highest Rated"), QStringLiteral("Release Year (Newest)")}));
    // The two drop-downs get different values, so a setter that wrote to the other one's order
    // would be noticed.
    page().setMovieSortOrder(QStringLiteral("ratingDesc"));
    page().setSeriesSortOrder(QVariant()); // a change without a value
    settle();
    EXPECT_EQ(controller().movieSortOrder(), CatalogSortOrder::ratingDesc);
    EXPECT_EQ(controller().seriesSortOrder(), CatalogSortOrder::sourceOrder);
    EXPECT_EQ(state("movieSortOrder").toString(), QStringLiteral("ratingDesc"));
    EXPECT_EQ(state("seriesSortOrder").toString(), QStringLiteral("sourceOrder"));

    // The movie order is ratingDesc at this point, so the check proves that an unknown name resets
    // it to the source order and does not leave the previous choice standing.
    page().setMovieSortOrder(QStringLiteral("popularity"));
    EXPECT_EQ(controller().movieSortOrder(), CatalogSortOrder::sourceOrder);

    // The expected labels come from a separately loaded French table, which keeps translations out
    // of the test. The window stays open, so the entries must follow a language change without
    // being rebuilt by a new open().
    const auto french = AppLocalizationsDelegate().load(QLocale(QLocale::French));
    l10n.setLocale(QLocale(QLocale::French));
    EXPECT_EQ(sortLabels(), (QStringList{french->catalogSortDefault(), french->catalogSortTitleAsc(),
                                         french->catalogSortRatingDesc(), french->catalogSortNewest()}));
}

TEST_F(AppearancePageViewModelTest, TheaterFlipsWhateverTheSwitchSaysAndFullscreenPrefersTheCallback) {
    open(SettingsSection::appearance);
    // Passing false both times turns the mode on and then off: the argument is ignored and each
    // call toggles the controller's current value.
    page().setTheaterMode(false);
    EXPECT_TRUE(controller().isTheaterMode());
    page().setTheaterMode(false);
    EXPECT_FALSE(controller().isTheaterMode());

    page().setFullscreen(true);
    EXPECT_TRUE(controller().isFullscreen()) << "without a callback only the flag is set";
    page().setFullscreen(false);
    EXPECT_FALSE(controller().isFullscreen());

    // The first window is dropped before the callback is assigned, so the page under test belongs
    // to a window opened with the callback already in place.
    window.reset();
    int toggles = 0;
    toggleFullscreen = [&toggles] { ++toggles; };
    open(SettingsSection::appearance);
    page().setFullscreen(true);
    EXPECT_EQ(toggles, 1);
    // The callback here only counts, so the flag staying false shows that the page leaves the
    // controller alone when a callback exists.
    EXPECT_FALSE(controller().isFullscreen()) << "the home screen's toggle decides";
}

TEST_F(AppearancePageViewModelTest, TheLanguageButtonOpensThePickerAndShowsTheChosenLanguage) {
    open(SettingsSection::appearance);
    EXPECT_EQ(state("languageName").toString(), QStringLiteral("English"));
    page().openLanguagePicker();
    // Opening the picker only leaves an entry in the call log here, so the language is changed
    // through the controller below. The exact list also rules out any other logged call up to this
    // point.
    EXPECT_EQ(calls, QStringList{QStringLiteral("language picker")});
    testing::runTask(controller().setUiLanguage(QStringLiteral("ar")));
    settle();
    EXPECT_EQ(state("languageName").toString(), QStringLiteral("العربية"));
}

} // namespace
} // namespace nimbral
