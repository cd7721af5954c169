/*
 * Checks the about page's view model inside an opened settings window: its shortcut badges, its
 * texts, how both react to a change of language, and the request to show the licences. The
 * fixture's helpers read the variant maps that the page hands out, so the tests compare plain
 * strings. One test needs no window and reads the privacy text line by line.
 */
#include "presentation/dialogs/settings/about_page_view_model.h"

#include "presentation/dialogs/settings/about_page_texts.h"
#include "presentation/dialogs/settings/settings_window_fixture.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::SettingsWindowFixture;
using namespace Qt::StringLiterals;

class AboutPageViewModelTest : public SettingsWindowFixture {
protected:
    AboutPageViewModel &page() { return *window->aboutPage(); }
    // An unknown name gives an empty string, since the map returns an invalid variant, so a
    // misspelt key shows as an empty text and not as an error.
    QString text(const char *name) { return page().texts().value(QString::fromLatin1(name)).toString(); }
    QStringList badgeField(const char *field) {
        QStringList values;
        for (const QVariant &badge : page().badges())
            values << badge.toMap().value(QString::fromLatin1(field)).toString();
        return values;
    }
};

TEST_F(AboutPageViewModelTest, FifteenBadgesInOrderWithTheirKeysAsSingleTexts) {
    open(SettingsSection::about);
    // Comparing the whole list fixes the number of badges, their order and the notation of the
    // keys at once; the labels are only sampled, at 0 and 6.
    EXPECT_EQ(badgeField("keys"), (QStringList{u"Ctrl+K"_s, u"Ctrl+F"_s, u"P"_s, u"F / F11"_s, u"T"_s, u"Space"_s,
                                               u"\u2190 / \u2192 (J / L)"_s, u"M"_s, u"Up / Down"_s, u"PgUp / PgDn"_s,
                                               u"Esc"_s, u"Ctrl+X"_s, u"Ctrl+O"_s, u"Ctrl+D"_s, u"Ctrl+R"_s}));
    EXPECT_EQ(badgeField("label").first(), QStringLiteral("Global Search (Live, Movies, Series)"));
    EXPECT_EQ(badgeField("label").at(6), QStringLiteral("Skip -10s / +10s"));
    EXPECT_EQ(text("version"), QStringLiteral("Version 0.6.0-preview (Build 0.6.0-preview+8 \u2022 v0.6.0-preview)"));
    EXPECT_EQ(text("displayName"), QStringLiteral("DarezaZuruvo"));

    page().openLicenses();
    // The whole list is compared, so the request must arrive exactly once and nothing else may
    // have been recorded before it.
    EXPECT_EQ(calls, QStringList{QStringLiteral("licenses")});
}

TEST_F(AboutPageViewModelTest, InFrenchThePrivacyTextStaysEnglishWhileTheRestTranslates) {
    open(SettingsSection::about);
    // The English texts and labels are copied before the locale changes, as the page gives the
    // French ones afterwards.
    const QVariantMap english = page().texts();
    const QStringList englishLabels = badgeField("label");
    l10n.setLocale(QLocale(QLocale::French));

    EXPECT_EQ(text("privacyText"), english.value(QStringLiteral("privacyText")).toString());
    EXPECT_EQ(text("version"), english.value(QStringLiteral("version")).toString());
    EXPECT_EQ(text("platform"), QStringLiteral("Linux x64 Desktop"));
    EXPECT_EQ(badgeField("keys").at(3), QStringLiteral("F / F11"));
    for (const char *translated : {"title", "subtitle", "privacyTitle", "shortcutsTitle", "licensesButton"}) {
        SCOPED_TRACE(translated);
        EXPECT_NE(text(translated), english.value(QString::fromLatin1(translated)).toString());
    }
    // An empty text would also differ from the English one, so one text is compared with its exact
    // French wording.
    EXPECT_EQ(text("licensesButton"), QStringLiteral("Voir les licences open source"));
    const QStringList frenchLabels = badgeField("label");
    // The loop reads both lists by the same index, so a difference in length has to end the test
    // here.
    ASSERT_EQ(frenchLabels.size(), englishLabels.size());
    for (qsizetype i = 0; i < frenchLabels.size(); ++i) {
        // "Volume +/-" reads the same in French.
        if (englishLabels[i] == QStringLiteral("Volume +/-")) continue;
        EXPECT_NE(frenchLabels[i], englishLabels[i]) << englishLabels[i].toStdString();
    }
}

TEST(AboutPrivacyTextTest, NamesTheHostsTheProgramContacts) {
    const QStringList lines = aboutPrivacyText().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("\u2022 Trailers: Watching a trailer connects to YouTube (www.youtube.com / "
                                       "www.youtube-nocookie.com) inside the trailer popup."));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("queried on demand against v3.sg.media-imdb.com (and headshots "
                                                 "loaded from m.media-amazon.com).")))
        << lines[2].toStdString();
}

} // namespace
} // namespace nimbral
